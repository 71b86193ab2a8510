// Laying out recorded pages as cells.
#include "kolvex/filters/xls/xlslayout.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/surface.h"

#include <algorithm>
#include <cstdlib>

namespace vq {

namespace {

// Turns the text objects of recorded pages into ranges on a cell grid. BeginDoc resets the state,
// then LayoutPage runs once per page: it gathers stops from the text edges, makes columns and rows
// of them, and finds the nearest cells for each text. Columns are fixed by the first page of a
// sheet, while rows grow with each page placed on it. FOffsetRow carries the running vertical
// position from page to page, so pages must arrive in order.
struct TPageText {
    const TVQTextObject* Object;
    TVQMetaRect Bounds; // stretched
};

// The span whose start (AEnd: end) is nearest to APosition, the lower index on a tie, among the
// spans from AFrom on; -1 when there is none.
int Nearest(const std::vector<TVQXLSTabColumn>& ASpans, int32_t APosition, bool AEnd,
            size_t AFrom = 0) {
    if (AFrom >= ASpans.size()) return -1;
    auto key = [AEnd](const TVQXLSTabColumn& c) { return AEnd ? c.EndPos : c.StartPos; };
    // The binary search needs the spans sorted by the chosen edge.
    auto it = std::lower_bound(ASpans.begin() + static_cast<long>(AFrom), ASpans.end(), APosition,
                               [&](const TVQXLSTabColumn& c, int32_t p) { return key(c) < p; });
    size_t k = static_cast<size_t>(it - ASpans.begin());
    // Past the last edge there is nothing to compare with, so the last span wins.
    if (k == ASpans.size()) return static_cast<int>(k - 1);
    // With starts 0, 400 and 1000, position 700 first finds 1000; both neighbours are 300 away, so
    // the tie goes to 400. The 64-bit differences cannot overflow.
    if (k > AFrom && int64_t(APosition) - key(ASpans[k - 1]) <= int64_t(key(ASpans[k])) - APosition)
        --k;
    return static_cast<int>(k);
}

TVQXLSHorizontalAlignmentType HorizontalAlignment(uint8_t AAlignment) {
    switch (AAlignment) {
    case gtaRight:
        return haRight;
    case gtaCenter:
        return haCenter;
    case gtaJustify:
        return haJustify;
    default:
        return haLeft;
    }
}

TVQXLSVerticalAlignmentType VerticalAlignment(uint8_t ALayout) {
    switch (ALayout) {
    case gtlBottom:
        return vaBottom;
    case gtlCenter:
        return vaCenter;
    case gtlJustify:
        return vaJustify;
    default:
        return vaTop;
    }
}

// Strips spaces alone, not tabs or line breaks. An empty or all-space text becomes one space, so
// the cell still has a value.
AnsiString TrimmedOrBlank(const AnsiString& AText) {
    const size_t first = AText.find_first_not_of(' ');
    if (first == AnsiString::npos) return " ";
    return AText.substr(first, AText.find_last_not_of(' ') - first + 1);
}

} // namespace

int32_t XLSWidthUnits(int32_t APixels) {
    // 38.1 = 381 / 10, in integers so that halves are exact.
    const int64_t tenths = int64_t(APixels) * 381;
    int64_t q = tenths / 10, r = tenths % 10;
    // Division truncates toward zero; this turns it into a floor, so the rounding below also holds
    // for negative positions.
    if (r < 0) {
        r += 10;
        --q;
    }
    // A remainder of 5 is an exact half and goes to the even neighbour: 5 pixels give 190.5 and
    // stay 190, 15 pixels give 571.5 and become 572.
    if (r > 5 || (r == 5 && (q & 1) != 0)) ++q;
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

TVQMetaRect XLSStretchedBounds(const TVQMetaRect& ABounds) {
    auto stretch = [](int32_t v) { return static_cast<int32_t>(int64_t(v) * 12 / 10); };
    TVQMetaRect r = ABounds;
    r.Left = stretch(ABounds.Left);
    r.Right = stretch(ABounds.Right);
    const int32_t width = stretch(ABounds.Right - ABounds.Left);
    // This matters for bounds that straddle zero, where both edges are truncated inward: -4 to 1
    // becomes -4 to 1, but the width 5 stretches to 6, so the right edge moves to 2.
    if (r.Right - r.Left < width) r.Right = r.Left + width;
    return r;
}

void TVQXLSPageLayout::BeginDoc(TVQXLSFilterOptions AOptions) {
    FOptions = AOptions;
    // Clear leaves the value syntax alone, which the filter sets just before this call.
    FWorkbook.Clear();
    FWorkbook.SetFindValueCells(AOptions.Contains(foFindValueCells));
    FHorzTabs.Clear();
    FVertTabs.Clear();
    FColumns.clear();
    FFirstPage = true;
    FOffsetRow = 0;
}

void TVQXLSPageLayout::LayoutPage(const TVQGraphicSurface& APage) {
    std::vector<TPageText> texts;
    for (int i = 0; i < APage.GetObjectCount(); ++i) {
        const TVQGraphicObject* object = APage.ObjectAt(i);
        // Other kinds of object leave no trace in the grid, and the cast below relies on this
        // test.
        if (object->Kind() != gkText) continue;
        texts.push_back({static_cast<const TVQTextObject*>(object),
                         XLSStretchedBounds(object->GetBoundsRect())});
    }

    bool newSheet = !(FOptions.Contains(foOneSheetOnly) && !FFirstPage);
    // A sheet that this page could carry past its last row is continued on a new one.
    if (!newSheet && FVertTabs.GetCount() + texts.size() + 1 > size_t(XLSMaxRows) + 1)
        newSheet = true;
    FFirstPage = false;
    TVQXLSWorksheet& sheet =
        newSheet ? FWorkbook.NewSheet() : FWorkbook.GetWorkSheet(FWorkbook.GetSheetCount() - 1);
    if (newSheet) {
        FHorzTabs.Clear();
        FVertTabs.Clear();
    }
    if (texts.empty()) return;

    int32_t minTop = texts.front().Bounds.Top;
    for (const TPageText& t : texts)
        minTop = std::min(minTop, t.Bounds.Top);
    // Shifts the page so that its topmost text starts where the previous page's lowest one ended.
    // If page one spans 100 to 900, the offset ends at 800; a second page starting at 50 gets
    // offset 750, and its first text lands at 800.
    FOffsetRow -= minTop;
    // Reading order matters later: SolveConflicts sets each text against those already placed and
    // appends joined text after the older one. Equal positions keep their recorded order.
    std::stable_sort(texts.begin(), texts.end(), [](const TPageText& a, const TPageText& b) {
        return a.Bounds.Top != b.Bounds.Top ? a.Bounds.Top < b.Bounds.Top
                                            : a.Bounds.Left < b.Bounds.Left;
    });

    int32_t maxRight = 0, maxBottom = 0;
    for (const TPageText& t : texts) {
        const TVQTextObject& o = *t.Object;
        const uint8_t alignment = o.GetAlignment();
        const bool unclipped = (o.GetTextFlags() & gtfUnclipped) != 0;
        const int32_t left = XLSWidthUnits(t.Bounds.Left), right = XLSWidthUnits(t.Bounds.Right);
        // Later pages on the same sheet add no column stops; their texts go to the nearest
        // existing columns.
        if (newSheet) {
            const bool both = alignment == gtaCenter || alignment == gtaJustify;
            // Clipped, centred and justified texts set stops at both edges. An unclipped text sets
            // one at its aligned edge alone, since its other edge does not bound it.
            const bool leftStop = both || alignment != gtaRight || !unclipped;
            const bool rightStop = both || alignment == gtaRight || !unclipped;
            if (leftStop) FHorzTabs.InsertTab(left, right, o.GetText(), alignment);
            if (rightStop) FHorzTabs.InsertTab(right, left, o.GetText(), alignment);
        }
        FVertTabs.InsertTab(FOffsetRow + t.Bounds.Top, FOffsetRow + t.Bounds.Bottom, o.GetText(),
                            alignment);
        maxRight = std::max(maxRight, right);
        maxBottom = std::max(maxBottom, t.Bounds.Bottom);
    }

    if (newSheet) {
        // Where a left-aligned text is followed by a right-aligned one, the left text's end
        // becomes a stop too, so the two do not share a column.
        std::vector<int32_t> changes;
        // Positions are collected first and inserted afterwards, because inserting during the walk
        // would shift the indexes.
        for (int i = FHorzTabs.GetCount() - 2; i >= 0; --i)
            if (FHorzTabs[i].Alignment == gtaLeft && FHorzTabs[i + 1].Alignment == gtaRight)
                changes.push_back(FHorzTabs[i].ComplementPosition);
        for (const int32_t position : changes)
            FHorzTabs.InsertTab(position, 0, {}, 0);
        if (maxRight > 0) FHorzTabs.InsertTab(maxRight, 0, {}, 0);
        FColumns = FHorzTabs.GetColumns(XLSMinColumnWidth);
        if (FColumns.empty()) {
            // Texts all narrower than a column: one column holds them.
            const int32_t start = FHorzTabs.GetCount() > 0 ? FHorzTabs[0].Position : 0;
            // A text from 1905 to 2000 gets a column from 1905 to 2286, the minimum width of 381.
            const int32_t end = std::max(maxRight, start + XLSMinColumnWidth);
            FColumns.push_back({start, end, end - start});
        }
        if (FColumns.size() > size_t(XLSMaxCols))
            throw EXLSError("The page needs " + std::to_string(FColumns.size()) +
                            " spreadsheet columns; a sheet has " + std::to_string(XLSMaxCols) +
                            ".");
        // The width must be set before the next column is created, as FindCol adds up the earlier
        // widths to place it. FColumns keeps the uncapped edges, against which texts are matched.
        for (size_t i = 0; i < FColumns.size(); ++i)
            sheet.FindCol(static_cast<int32_t>(i), true)->FWidth =
                std::min(FColumns[i].Width, XLSMaxColumnWidth);
    }
    if (maxBottom > 0) FVertTabs.InsertTab(FOffsetRow + maxBottom, 0, {}, 0);

    // The rows of this page: earlier pages' stops all lie above its first stop, so their rows
    // stay as they are and only those from that stop on are made.
    const int firstTab = newSheet ? 0 : FVertTabs.IndexOf(FOffsetRow + minTop);
    // These rows are numbered from the page's first stop, so firstTab is added wherever a sheet
    // row is meant.
    std::vector<TVQXLSTabColumn> rows = FVertTabs.GetColumns(0, firstTab);
    // Stops that enclose no height still need a row to hold the texts; it gets height 1.
    if (rows.empty()) {
        const int32_t start = FVertTabs[firstTab].Position;
        rows.push_back({start, start + 1, 1});
    }
    if (firstTab + rows.size() > size_t(XLSMaxRows))
        throw EXLSError("The page needs " + std::to_string(rows.size()) +
                        " spreadsheet rows; a sheet has " + std::to_string(XLSMaxRows) + ".");
    for (size_t i = 0; i < rows.size(); ++i)
        sheet.FindRow(firstTab + static_cast<int32_t>(i), true)->FHeight = rows[i].Width;

    for (const TPageText& t : texts) {
        const TVQTextObject& o = *t.Object;
        const uint8_t alignment = o.GetAlignment();
        const bool unclipped = (o.GetTextFlags() & gtfUnclipped) != 0;
        const int32_t left = XLSWidthUnits(t.Bounds.Left), right = XLSWidthUnits(t.Bounds.Right);
        const int32_t top = FOffsetRow + t.Bounds.Top;
        const TVQXLSVerticalAlignmentType vertical = VerticalAlignment(o.GetLayout());
        // A top-aligned text looks for its last row with its top edge, so it does not spread over
        // the rows its box covers.
        const int32_t bottom = o.GetLayout() == gtlTop ? top : FOffsetRow + t.Bounds.Bottom;

        // An unclipped text grows away from the edge it is aligned to: that edge alone places it.
        const bool known =
            alignment == gtaRight || alignment == gtaCenter || alignment == gtaJustify;
        const bool needX0 = !(alignment == gtaRight && unclipped);
        const bool needX1 = !(!known && unclipped);
        int32_t x0 = needX0 ? Nearest(FColumns, left, false) : -1;
        int32_t x1 = needX1 ? Nearest(FColumns, right, true) : -1;
        // The edge not searched for copies the other, which puts an unclipped text in a single
        // column.
        if (!needX0) x0 = x1;
        if (!needX1) x1 = x0;
        // The nearest end can lie before the nearest start. With columns 0-400 and 400-1000, a
        // text from 350 to 450 finds start column 1 and end column 0; it then takes column 1
        // alone.
        x1 = std::max(x0, x1);
        const int y0 = Nearest(rows, top, false);
        const int y1 = std::max(Nearest(rows, bottom, true, static_cast<size_t>(y0)), y0);

        std::unique_ptr<TVQXLSRange> range = sheet.NewRange(x0, firstTab + y0, x1, firstTab + y1);
        range->FHorizontalAlignment = HorizontalAlignment(alignment);
        range->FVerticalAlignment = vertical;
        range->SetValue(TrimmedOrBlank(o.GetDisplayText()));
        range->SetFont(XLSFontFromMeta(o.GetFont()));
        // SolveConflicts reads the alignment and value set above and may narrow the range. When it
        // returns false, the text has been joined to an older cell and this range is dropped.
        if (sheet.SolveConflicts(*range)) sheet.AddRange(std::move(range));
    }
    FOffsetRow += maxBottom;
}

} // namespace vq
