#!/usr/bin/env bash
# Regenerates the definition format's reference page and JSON Schema from the property
# registry; run it after adding or changing a published class or property, and commit both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kolvex=${KOLVEX:-$root/build/cli/kolvex}
"$kolvex" schema > "$root/docs/kolvex.schema.json.tmp"
"$kolvex" reference "$root/docs/definitions_guide.md" > "$root/docs/definitions.md.tmp"
mv "$root/docs/kolvex.schema.json.tmp" "$root/docs/kolvex.schema.json"
mv "$root/docs/definitions.md.tmp" "$root/docs/definitions.md"
