// The spreadsheet layout: the cell grid recovered from where the texts of recorded pages sit.
// Stops at text edges make columns and rows, each text takes a block of cells, texts that claim
// the same cells are settled, and the pages go to sheets of their own or one below the other.
#pragma once

#include "kolvex/filters/xls/xlsmodel.h"
#include "kolvex/filters/xls/xlstabs.h"

#include <cstdint>

namespace vq {

class TVQGraphicSurface;

enum TVQXLSFilterOption { foFindValueCells, foOneSheetOnly };
using TVQXLSFilterOptions = TSet<TVQXLSFilterOption>;

// A page's horizontal pixel in spreadsheet width units (1/256 of a character): 1440 / 96 x 2.54
// = 38.1 a pixel, to the nearest, halves to even.
int32_t XLSWidthUnits(int32_t APixels);
// Bounds widened horizontally by 1.2 (texts print wider on a sheet than on paper); the width
// never shrinks in the truncation.
TVQMetaRect XLSStretchedBounds(const TVQMetaRect& ABounds);
// The narrowest column a stop may start: ten pixels.
constexpr int32_t XLSMinColumnWidth = 381;

// Lays out pages into a workbook; both spreadsheet filters use one, so the grid is the same.
class TVQXLSPageLayout {
public:
    explicit TVQXLSPageLayout(TVQXLSWorkbook& AWorkbook) : FWorkbook(AWorkbook) {}

    // Empties the workbook and starts a document.
    void BeginDoc(TVQXLSFilterOptions AOptions);
    // The texts of one page into the workbook: a new sheet, or below the earlier pages with
    // foOneSheetOnly (and a new sheet where that one would pass the sheet's last row).
    void LayoutPage(const TVQGraphicSurface& APage);

    const TVQXLSTabs& GetHorzTabs() const { return FHorzTabs; }
    const TVQXLSTabs& GetVertTabs() const { return FVertTabs; }

private:
    TVQXLSWorkbook& FWorkbook;
    TVQXLSFilterOptions FOptions;
    TVQXLSTabs FHorzTabs, FVertTabs;
    std::vector<TVQXLSTabColumn> FColumns; // of the current sheet, from its first page
    bool FFirstPage = true;
    int32_t FOffsetRow = 0;
};

} // namespace vq
