// The --set options of the commands that write an output format: settings of the chosen filter
// by the names it publishes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vq {
class TVQCustomSaveFilter;
}

namespace vq::cli {

using TFilterSettings = std::vector<std::pair<std::string, std::string>>;

// The commands' own defaults, set on a filter they create before --set: compressed content
// (CompressContent, where the filter publishes it), which a host's filter leaves off.
void ApplyCommandDefaults(TVQCustomSaveFilter& AFilter);

// Sets each NAME=VALUE on AFilter through the property registry; a name the filter does not
// publish or a value of the wrong kind is EUsageError with the registry's text.
void ApplyFilterSettings(TVQCustomSaveFilter& AFilter, const TFilterSettings& ASettings);

} // namespace vq::cli
