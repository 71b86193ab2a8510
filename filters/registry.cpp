// The registry of live filters, the selected filter and the module routines that pick a filter.
#include "kolvex/filters/filter.h"

#include "kolvex/filters/filter_p.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/tokens.h"

#include <algorithm>
#include <climits>

namespace vq {

// Not owned. FilterPages falls back on it when called without a filter, and UnregisterFilter
// clears it when the selected filter goes away.
TVQCustomFilter* SelectedFilter = nullptr;

namespace {

// Built on first call, so filters created during static initialisation can register. A static
// filter registering in its constructor is destroyed before this vector.
std::vector<TVQCustomFilter*>& Filters() {
    static std::vector<TVQCustomFilter*> filters;
    return filters;
}

// The extension of a file name: from its last "." after the last "/", empty when none.
std::string FileExtension(const std::string& AFileName) {
    // Both positions matter: "dir.v2/report" has its last dot before the slash and yields nothing,
    // while "out/report.pdf" yields ".pdf".
    const size_t slash = AFileName.find_last_of('/');
    const size_t dot = AFileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return AFileName.substr(dot);
}

} // namespace

void RegisterFilter(TVQCustomFilter* AFilter) {
    Filters().push_back(AFilter);
}

// Removes every entry of this pointer; an unregistered one changes nothing.
void UnregisterFilter(TVQCustomFilter* AFilter) {
    auto& filters = Filters();
    filters.erase(std::remove(filters.begin(), filters.end(), AFilter), filters.end());
    if (SelectedFilter == AFilter) SelectedFilter = nullptr;
}

// Pages 2 to 5 in 3 copies give 4 * 3 = 12. Widening before the subtraction avoids int overflow,
// and a reversed range clamps to 0.
int ProgressMaximum(int AFirstPage, int ALastPage, int ACopies) {
    const long long pages = static_cast<long long>(ALastPage) - AFirstPage + 1;
    const long long steps = pages * ACopies;
    return static_cast<int>(std::clamp<long long>(steps, 0, INT_MAX));
}

// This is the live list: registering or unregistering during iteration invalidates iterators.
const std::vector<TVQCustomFilter*>& ActiveFilters() {
    return Filters();
}

int FilterPages(TVQGraphicStorage* APages, TVQCustomFilter* AFilter, int AFirstPage, int ALastPage,
                const std::string& APageSelection, int AOddPages) {
    TVQCustomFilter* filter = AFilter != nullptr          ? AFilter
                              : SelectedFilter != nullptr ? SelectedFilter
                                                          : &SpoolFilter();
    return filter->FilterPages(APages, AFirstPage, ALastPage, APageSelection, AOddPages);
}

// The earliest registered match wins; filters that are not save filters are skipped by the cast.
TVQCustomSaveFilter* SaveFilterByFileName(const std::string& AFileName) {
    const std::string ext = FormatFileExt(FileExtension(AFileName));
    for (TVQCustomFilter* filter : Filters()) {
        auto* save = dynamic_cast<TVQCustomSaveFilter*>(filter);
        if (save != nullptr && SameText(FormatFileExt(save->GetDefaultExt()), ext)) return save;
    }
    return nullptr;
}

} // namespace vq
