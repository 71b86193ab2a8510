// Stops and the spans between them.
#include "kolvex/filters/xls/xlstabs.h"

#include <algorithm>

namespace vq {

// Keeps text edges as stops in one sorted vector and turns them into spans. Insertion and lookup
// use the same binary search, so the ascending order must hold between calls. An insertion or
// removal may move the elements, so a returned reference lasts only until the next change.
TVQXLSTab& TVQXLSTabs::InsertTab(int32_t APosition, int32_t AComplement, const AnsiString& AText,
                                 uint8_t AAlignment) {
    auto it = std::lower_bound(FTabs.begin(), FTabs.end(), APosition,
                               [](const TVQXLSTab& t, int32_t p) { return t.Position < p; });
    if (it != FTabs.end() && it->Position == APosition) {
        // The stop keeps the alignment, complement and text of its first edge; later edges only
        // raise the count.
        ++it->Count;
        return *it;
    }
    return *FTabs.insert(it, TVQXLSTab{APosition, 1, AAlignment, AComplement, AText});
}

int TVQXLSTabs::IndexOf(int32_t APosition) const {
    auto it = std::lower_bound(FTabs.begin(), FTabs.end(), APosition,
                               [](const TVQXLSTab& t, int32_t p) { return t.Position < p; });
    return static_cast<int>(it - FTabs.begin());
}

void TVQXLSTabs::RemoveTab(int32_t APosition) {
    std::erase_if(FTabs, [&](const TVQXLSTab& t) { return t.Position == APosition; });
}

std::vector<TVQXLSTabColumn> TVQXLSTabs::GetColumns(int32_t AMinWidth, int AFirstTab) const {
    std::vector<TVQXLSTabColumn> columns;
    const auto first = static_cast<size_t>(std::max(AFirstTab, 0));
    if (FTabs.size() < first + 2) return columns;
    int32_t start = FTabs[first].Position;
    for (size_t i = first + 1; i < FTabs.size(); ++i) {
        const int32_t position = FTabs[i].Position;
        // With stops 0, 3, 10, 12 and a minimum of 5, only 0 to 10 comes out: 3 is too near 0, and
        // 12 too near the new start 10.
        if (position - start >= AMinWidth) {
            columns.push_back({start, position, position - start});
            start = position;
        }
    }
    return columns;
}

} // namespace vq
