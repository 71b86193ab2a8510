// Settings of a filter from the command line.
#include "kolvex/cli/filtersettings.h"

#include "kolvex/cli/options.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/filterclasses.h"
#include "kolvex/platform/properties.h"

namespace vq::cli {

// Sets published filter properties by name, first the command's default and then the user's pairs.
// Both functions register the filter classes before touching a property.
void ApplyCommandDefaults(TVQCustomSaveFilter& AFilter) {
    RegisterFilterClasses();
    if (FindPropInfo(AFilter, "CompressContent")) SetPropText(AFilter, "CompressContent", "true");
}

void ApplyFilterSettings(TVQCustomSaveFilter& AFilter, const TFilterSettings& ASettings) {
    RegisterFilterClasses();
    // Pairs are applied in the order given, so a repeated name ends with its last value. The first
    // failure stops the loop, leaving earlier settings in place.
    for (const auto& [name, value] : ASettings) {
        try {
            SetPropText(AFilter, name, value);
        } catch (const EPropertyError& e) {
            throw EUsageError("--set " + name + "=" + value + ": " + e.what());
        }
    }
}

} // namespace vq::cli
