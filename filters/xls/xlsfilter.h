// VQXLSFilter: the save filters that write the recorded pages as a spreadsheet, a BIFF8 workbook
// (".xls") or an Office Open XML one (".xlsx"), both from the same cell grid.
#pragma once

#include "kolvex/filters/filter.h"
#include "kolvex/filters/xls/xlslayout.h"
#include "kolvex/filters/xls/xlsmodel.h"

#include <string>

namespace vq {

// The ".xls" filter: the pages laid out as cells (xlslayout.h), written as a BIFF8 workbook in
// a compound file.
class TVQXLSFilter : public TVQCustomSaveFilter {
public:
    explicit TVQXLSFilter(TComponent* AOwner = nullptr);
    ~TVQXLSFilter() override;
    std::string ClassName() const override { return "TVQXLSFilter"; }

    TVQXLSFilterOptions GetOptions() const { return FOptions; }
    void SetOptions(TVQXLSFilterOptions AValue) { FOptions = AValue; }
    // The workbook's page setup; setting it copies.
    TVQXLSPageSetup& GetPageSetup() { return FWorkbook.GetPageSetup(); }
    const TVQXLSPageSetup& GetPageSetup() const { return FWorkbook.GetPageSetup(); }
    void SetPageSetup(const TVQXLSPageSetup& AValue) { FWorkbook.GetPageSetup().Assign(AValue); }
    // The workbook of the last run (its sheets stay until the next run begins).
    TVQXLSWorkbook& GetWorkbook() { return FWorkbook; }
    const TVQXLSPageLayout& GetLayout() const { return FLayout; }

protected:
    void InternalBeginDoc() override;
    void InternalEndDoc() override;
    void InternalNewPage() override {}
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    // Writes the laid-out workbook into Output().
    virtual void WriteWorkbook();

    TVQXLSWorkbook FWorkbook;

private:
    TVQXLSFilterOptions FOptions;
    TVQXLSPageLayout FLayout{FWorkbook};
};

// The ".xlsx" filter: the same grid, written through libxlsxwriter.
class TVQXLSXFilter : public TVQXLSFilter {
public:
    explicit TVQXLSXFilter(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TVQXLSXFilter"; }

protected:
    void WriteWorkbook() override;
};

} // namespace vq
