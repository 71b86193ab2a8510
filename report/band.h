// Bands: horizontal strips printed as a unit at their pager's current row (headers, titles,
// column headers, details, column footers, summaries, footers), with carbon copies, green-bar
// shading, the page-break test and the splitting of a tall band across pages; and the detail
// grid, a detail band that prints its records into a grid of cells.
#pragma once

#include "kolvex/report/bandset.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vq {

class TVQCustomPager;

class TVQCustomBand : public TVQCustomBandSet {
public:
    explicit TVQCustomBand(TComponent* owner = nullptr);
    ~TVQCustomBand() override;
    std::string ClassName() const override { return "TVQCustomBand"; }

    int GetGroupIndex() const override { return FGroupIndex; }
    int GetSortedBandType() const override { return FBandType; }
    void SetParent(TControl* parent) override;

    // A detail or summary band that is not ballast.
    bool IsDataBand() const;
    // Computable, then OnCompute may change it.
    bool CanCompute();
    // Before the band prints: a new page when it neither fits nor may be split here.
    void CheckPageBreak();
    // The height of the band's last placement, or its design height before the first.
    int32_t GetLastPrintHeight() const {
        return FLastPrintHeight >= 0 ? FLastPrintHeight : GetHeight();
    }
    // Whether a print of this height would stay on the current page (fillers stop otherwise).
    virtual bool FitsOnPage(int32_t height);

    // Band dynamic operations, in their fixed order.
    virtual void VerticalExceeded();
    // Whether a height fits above the band's limit; the space left is given back.
    virtual bool HeightFits(int32_t height, int32_t& available);
    virtual void SkipToNextPosition(int32_t width, int32_t height);
    virtual std::string GetBandTypeName() const;

    void Initialize() override;
    void Paint(TCanvas& canvas) override;

    TVQBandType GetBandType() const { return FBandType; }
    void SetBandType(TVQBandType value);
    bool GetComputable() const { return FComputable; }
    void SetComputable(bool value) { FComputable = value; }
    TVQPageBreaking GetPageBreaking() const { return FPageBreaking; }
    void SetPageBreaking(TVQPageBreaking value) { FPageBreaking = value; }
    TVQCompletionType GetCompletion() const { return FCompletion; }
    void SetCompletion(TVQCompletionType value) { FCompletion = value; }
    bool GetAlignToBottom() const { return FAlignToBottom; }
    void SetAlignToBottom(bool value) { FAlignToBottom = value; }
    int32_t GetCarbonCopies() const { return FCarbonCopies; }
    // Values below 1 become 1; bands of the same positive group index share the value.
    void SetCarbonCopies(int32_t value);
    int32_t GetCarbonIndex() const override { return FCarbonIndex; }
    void SetCarbonIndex(int32_t value) { FCarbonIndex = value; }
    // Negative values become 0; a positive index takes the copies of its group.
    void SetGroupIndex(int32_t value);
    TVQBandOptions GetOptions() const { return FOptions; }
    void SetOptions(TVQBandOptions value) { FOptions = value; }
    bool GetGreenBarPrint() const { return FGreenBarPrint; }
    void SetGreenBarPrint(bool value) { FGreenBarPrint = value; }
    TColor GetGreenBarColor() const { return FGreenBarColor; }
    void SetGreenBarColor(TColor value) { FGreenBarColor = value; }
    // The smallest piece a split band leaves on a page (the platform's size constraint).
    int32_t GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(int32_t value) { FMinHeight = std::max(value, 0); }
    bool GreenBarFlag = false;

    TVQOnDetailComputeEvent OnCompute;

protected:
    void InternalPrint() override;
    void MarkPrintPosition() override;
    void ThrowSurface() override;
    void SurfaceClosed() override;

    TVQCustomPager& Pager() const;
    TVQCustomPager& Report() const;
    // A new page at the band's pager for a forced break (move only unless it is satisfied).
    void ForcedNewPage();
    // A new page for a band that does not fit (nested pagers move whole until satisfied).
    void OverflowNewPage();
    // On a page with nothing placed below its headers, where a new page would change nothing.
    virtual bool StandsFirst() const;
    // Whether PrepareBackgroundSurface would record anything.
    bool HasBackground() const;

    TVQBandType FBandType = btDetail;
    bool FComputable = true;
    TVQPageBreaking FPageBreaking = pbNone;
    TVQCompletionType FCompletion = ctNone;
    bool FAlignToBottom = false;
    int32_t FCarbonCopies = 1;
    int32_t FCarbonIndex = 0;
    int32_t FGroupIndex = 0;
    TVQBandOptions FOptions;
    bool FGreenBarPrint = false;
    TColor FGreenBarColor = 15066597; // red, green and blue 229
    int32_t FLastPrintHeight = -1;
    int32_t FMinHeight = 0;

private:
    TVQCustomBand* FirstOfGroup() const;
    void NotifyPager(TControl* parent, bool inserted);
};

class TVQCustomDetailGrid : public TVQCustomBand {
public:
    explicit TVQCustomDetailGrid(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomDetailGrid"; }

    // Cell (column, row) relative to the band.
    TRect GetClientCellRect(int32_t column, int32_t row) const;
    TRect GetClientRect() const override;
    void Initialize() override;
    bool FitsOnPage(int32_t height) override;

    void VerticalExceeded() override;
    bool HeightFits(int32_t height, int32_t& available) override;
    void SkipToNextPosition(int32_t width, int32_t height) override;
    std::string GetBandTypeName() const override { return "DetailGrid"; }

    int32_t GetColIndex() const { return FColIndex; }
    int32_t GetRowIndex() const { return FRowIndex; }
    int32_t GetTopRow() const { return FTopRow; }
    int32_t GetBottomRow() const { return FBottomRow; }
    int32_t GetColCount() const { return FColCount; }
    void SetColCount(int32_t value);
    double GetColSpacing() const { return FColSpacing; }
    void SetColSpacing(double value);
    double GetColWidth() const { return FColWidth; }
    void SetColWidth(double value);
    TVQDetailGridOrganization GetOrganization() const { return FOrganization; }
    void SetOrganization(TVQDetailGridOrganization value) { FOrganization = value; }

protected:
    void CalcEffectiveRect(TRect& rect) const override;
    void SurfaceOpening() override;
    void MarkPrintPosition() override;
    void SurfaceClosed() override;
    void DrawClient(TCanvas& canvas) const override;
    bool StandsFirst() const override;

    int32_t FColIndex = 0;
    int32_t FColCount = 1;
    double FColSpacing = 0;
    double FColWidth = 0;
    int32_t FRowIndex = 0;
    int32_t FTopRow = 0;
    int32_t FBottomRow = 0;
    TVQDetailGridOrganization FOrganization = goInRows;

private:
    void StartPage();
    void Changed();
    // The pager page on which the grid took its top row.
    int64_t FTopRowPage = -1;
};

class TVQBand : public TVQCustomBand {
public:
    using TVQCustomBand::TVQCustomBand;
    std::string ClassName() const override { return "TVQBand"; }
};

class TVQDetailGrid : public TVQCustomDetailGrid {
public:
    using TVQCustomDetailGrid::TVQCustomDetailGrid;
    std::string ClassName() const override { return "TVQDetailGrid"; }
};

} // namespace vq
