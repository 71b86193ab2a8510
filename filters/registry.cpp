// The registry of live filters, the selected filter and the module routines that pick a filter.
#include "kolvex/filters/filter.h"

#include "kolvex/filters/filter_p.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/tokens.h"

#include <algorithm>
#include <climits>

namespace vq {

// Keeps the live filters in order of registration, next to one optional selected filter, and works
// out which of them a call means. The list holds plain pointers and owns nothing, so a filter has
// to be unregistered before it is destroyed.
TVQCustomFilter* SelectedFilter = nullptr;

namespace {

// The list is built on the first call, so it is ready even for a filter registered during static
// initialisation.
std::vector<TVQCustomFilter*>& Filters() {
    static std::vector<TVQCustomFilter*> filters;
    return filters;
}

} // namespace

void RegisterFilter(TVQCustomFilter* AFilter) {
    Filters().push_back(AFilter);
}

void UnregisterFilter(TVQCustomFilter* AFilter) {
    auto& filters = Filters();
    filters.erase(std::remove(filters.begin(), filters.end(), AFilter), filters.end());
    // Without this, FilterPages could fall back to a filter that has left the list.
    if (SelectedFilter == AFilter) SelectedFilter = nullptr;
}

// Both page bounds count: pages 3 to 5 in 2 copies give 6 steps. A reversed range gives 0, and the
// 64-bit product is capped at INT_MAX.
int ProgressMaximum(int AFirstPage, int ALastPage, int ACopies) {
    const long long pages = static_cast<long long>(ALastPage) - AFirstPage + 1;
    const long long steps = pages * ACopies;
    return static_cast<int>(std::clamp<long long>(steps, 0, INT_MAX));
}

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

TVQCustomSaveFilter* SaveFilterByFileName(const std::string& AFileName) {
    const std::string ext = FormatFileExt(FileExtension(AFileName));
    // A live filter answers for every extension its format claims: an HTML filter whose
    // DefaultExt is ".html" also writes "page.htm".
    const TVQSaveFormat* format = SaveFormatByFileName(AFileName);
    for (TVQCustomFilter* filter : Filters()) {
        auto* save = dynamic_cast<TVQCustomSaveFilter*>(filter);
        if (save == nullptr) continue;
        const std::string own = FormatFileExt(save->GetDefaultExt());
        if (SameText(own, ext)) return save;
        // The length test keeps a filter with an empty or one-character extension from matching by
        // format.
        if (format != nullptr && own.size() > 1 && SaveFormatByFileName(own) == format) return save;
    }
    return nullptr;
}

} // namespace vq
