#!/usr/bin/env python3
"""Checks that includes follow the layer order of cmake/Layers.cmake.

Every #include "kolvex/<module>/..." (or <kolvex/<module>/...>) in a module folder names its own
module or one below it; an include that goes up the layers, names a folder missing from the table,
or reaches another folder by "../" is reported with file and line, and the exit code is 1.
Usage: check_layers.py SOURCE_DIR [LAYERS_FILE]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])(.*?)[>"]')


def layers(table: pathlib.Path) -> list[str]:
    text = table.read_text()
    block = re.search(r"set\(KOLVEX_LAYERS\s+([^)]*)\)", text)
    if not block:
        sys.exit(f"{table}: no set(KOLVEX_LAYERS ...)")
    return [w for w in re.sub(r"#.*", "", block.group(1)).split()]


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    here = pathlib.Path(__file__).resolve().parent.parent
    table = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else here / "cmake" / "Layers.cmake"
    order = layers(table)
    faults = []
    for rank, module in enumerate(order):
        folder = root / module
        if not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            shown = source.relative_to(root)
            for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                path = m.group(2)
                target = re.match(r"kolvex/([A-Za-z0-9_]+)/", path)
                if target:
                    name = target.group(1)
                    if name not in order:
                        faults.append(f"{shown}:{number}: {name}/ is not in the layer table: {line}")
                    elif order.index(name) > rank:
                        faults.append(f"{shown}:{number}: {module} includes {name}, a higher layer: {line}")
                elif path.startswith("../"):
                    faults.append(f"{shown}:{number}: another folder is included as kolvex/<module>/: {line}")
    if faults:
        print(f"Includes against the layer order of {table.name}:")
        print("\n".join(faults))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
