// The stops of the spreadsheet layout: the edges of the texts of a page along one axis, and the
// columns (or rows) they make.
#pragma once

#include "kolvex/platform/types.h"

#include <cstdint>
#include <vector>

namespace vq {

struct TVQXLSTab {
    int32_t Position = 0;
    int32_t Count = 1;              // text edges on this position
    uint8_t Alignment = 0;          // of the text that made the stop; 0 for the layout's own stops
    int32_t ComplementPosition = 0; // that text's opposite edge
    AnsiString TextOrigin;          // that text, for information only
};

struct TVQXLSTabColumn {
    int32_t StartPos = 0, EndPos = 0, Width = 0;
};

// Stops in ascending position, one per position.
class TVQXLSTabs {
public:
    // A stop at APosition, or one more edge on the stop already there.
    TVQXLSTab& InsertTab(int32_t APosition, int32_t AComplement, const AnsiString& AText,
                         uint8_t AAlignment);
    void RemoveTab(int32_t APosition);
    void Clear() { FTabs.clear(); }
    // The index of the first stop not below APosition (GetCount when there is none).
    int IndexOf(int32_t APosition) const;
    int GetCount() const { return static_cast<int>(FTabs.size()); }
    const TVQXLSTab& operator[](int AIndex) const { return FTabs[static_cast<size_t>(AIndex)]; }

    // Spans between stops at least AMinWidth apart: a stop nearer than that to the current
    // start is passed over. Empty with fewer than two stops. AFirstTab starts the walk at that
    // stop instead of the first, for a caller that knows a span starts there (with a minimum
    // width of 0 every stop starts one).
    std::vector<TVQXLSTabColumn> GetColumns(int32_t AMinWidth, int AFirstTab = 0) const;

private:
    std::vector<TVQXLSTab> FTabs;
};

} // namespace vq
