// Fuzz target for the definition reader: any bytes either load into the owner or fail with
// EDefinitionError, and a failed load leaves the owner without components.
#include "kolvex/definitions/definition.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/component.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vq;
    EnsureApplication();
    TComponent owner;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        // Relative file names lead into a folder that does not exist, so nothing is read.
        LoadReportDefinitionFromText(text, "fuzz.json", "/nonexistent-kolvex-fuzz", owner);
    } catch (const EDefinitionError&) {
        if (owner.ComponentCount() != 0) std::abort();
    }
    return 0;
}
