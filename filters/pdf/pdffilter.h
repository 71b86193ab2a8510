// VQPDFFilter: the save filter that writes the recorded pages as one PDF file.
#pragma once

#include "kolvex/filters/filter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace vq {

class TVQPDFDocument;
class TVQPDFFaceCache;
class TVQPDFPageComposer;
struct TVQPDFComposedPage;

// How pictures are written: as bitmaps, as JPEG, or as JPEG when they are JPEG already.
enum TVQPDFFilterImageFormat { ifBitmap, ifJPeg, ifOriginal };

// Texts of the information dictionary (host text).
class TVQPDFFilterDocumentInfo {
public:
    std::string Title, Subject, Author, KeyWords, Creator, Producer;
    void Assign(const TVQPDFFilterDocumentInfo& AOther) { *this = AOther; }
    void Clear() { *this = TVQPDFFilterDocumentInfo(); }
};
// What every new filter copies into its DocumentInfo.
TVQPDFFilterDocumentInfo& DefaultPDFDocumentInfo();

struct TVQPDFFilterPaperSizeType {
    uint16_t Width = 0, Height = 0;
};
struct TVQPDFFilterMarginType {
    uint16_t Top = 0, Bottom = 0, Left = 0, Right = 0, Width = 0, Height = 0;
};
struct TVQPDFFilterLocationType {
    uint16_t X = 0, Y = 0;
};
enum TVQPDFFilterColumnBorderType { cbRegular, cbSplitter, cbBorder };
enum TVQPDFFilterDashPatternType { dpRegular, dpSolid, dp33, dp1222, dp2121, dp23535, dp13232 };
enum TVQPDFFilterFontEncodingType { feNoEncoding, feMacRomanEncoding, feWinAnsiEncoding };

// Settings kept for the host; nothing of the written file depends on them.
class TVQPDFFilterPageSetup {
public:
    TVQPDFFilterPaperSizeType PaperSize, MediaSize;
    bool LandScape = false;
    TVQPDFFilterMarginType Margins, ColumnMargin, WorkArea;
    bool PageBorder = false;
    TVQPDFFilterColumnBorderType ColumnBorder = cbRegular;
    TVQPDFFilterDashPatternType BorderDashPattern = dpRegular;
    TVQPDFFilterLocationType ColumnGap;
    uint16_t FontPointSize = 0, ColumnFontPointSize = 0, LeadingPointSize = 0,
             ColumnLeadingPointSize = 0, CharCount = 0;
    uint16_t GetColumnCount() const { return FColumnCount; }
    void SetColumnCount(uint16_t v) { FColumnCount = std::clamp<uint16_t>(v, 1, 8); }
    uint16_t GetRowCount() const { return FRowCount; }
    void SetRowCount(uint16_t v) { FRowCount = std::clamp<uint16_t>(v, 1, 4); }
    void Assign(const TVQPDFFilterPageSetup& AOther) { *this = AOther; }
    void Clear() { *this = TVQPDFFilterPageSetup(); }

private:
    uint16_t FColumnCount = 0, FRowCount = 0;
};

class TVQPDFFilterTextControl {
public:
    bool FormFeed = false;
    bool WordWrap = false;
    int32_t TabSize = 8;
    void Assign(const TVQPDFFilterTextControl& AOther) { *this = AOther; }
    void Clear() { *this = TVQPDFFilterTextControl(); }
};
// FormFeed true, WordWrap false, TabSize 8: what every new filter copies.
TVQPDFFilterTextControl& DefaultPDFTextControl();

class TVQPDFFilter : public TVQCustomSaveFilter {
public:
    explicit TVQPDFFilter(TComponent* AOwner = nullptr);
    ~TVQPDFFilter() override;
    std::string ClassName() const override { return "TVQPDFFilter"; }

    TVQPDFFilterDocumentInfo& GetDocumentInfo() { return FDocumentInfo; }
    void SetDocumentInfo(const TVQPDFFilterDocumentInfo& AValue) { FDocumentInfo.Assign(AValue); }
    TVQPDFFilterImageFormat GetImageFormat() const { return FImageFormat; }
    void SetImageFormat(TVQPDFFilterImageFormat AValue) { FImageFormat = AValue; }
    TVQPDFFilterPageSetup& GetPageSetup() { return FPageSetup; }
    // nullptr clears it.
    void SetPageSetup(const TVQPDFFilterPageSetup* AValue);
    TVQPDFFilterTextControl& GetTextControl() { return FTextControl; }
    void SetTextControl(const TVQPDFFilterTextControl* AValue);
    TVQPDFFilterFontEncodingType GetFontEncoding() const { return FFontEncoding; }

    // Off by default: embed the TrueType programs of the fonts used; compress page content.
    bool GetEmbedFonts() const { return FEmbedFonts; }
    void SetEmbedFonts(bool AValue) { FEmbedFonts = AValue; }
    bool GetCompressContent() const { return FCompressContent; }
    void SetCompressContent(bool AValue) { FCompressContent = AValue; }
    // Threads that compose page content ahead of the writer; 0 (the default) takes the
    // machine's processors but one, at least 2 and at most 16. The file's bytes are the same
    // for every number.
    int GetThreads() const { return FThreads; }
    void SetThreads(int AValue) { FThreads = AValue < 0 ? 0 : AValue; }
    // Pages of the last run that workers composed (the others were composed by the writer).
    int GetPagesComposedAhead() const { return FComposedAhead; }

protected:
    void InternalBeginDoc() override;
    void InternalEndDoc() override;
    void InternalNewPage() override {}
    void InternalDrawPage(TVQGraphicSurface& APage) override;
    // The workers read the pages they compose; the loop need not load them.
    bool TakesPageIndexes() const override { return true; }
    void InternalDrawPageAt(int AIndex) override;
    void InternalAbortDoc() noexcept override;
    // Notes which pages the run will draw, so that workers can compose them ahead.
    bool EmulatesCopies(TVQGraphicStorage& APages, int AFirstPage, int ALastPage,
                        const std::string& APageSelection, int AOddPages) override;

private:
    class TPipeline;
    TVQPDFFilterDocumentInfo FDocumentInfo;
    TVQPDFFilterPageSetup FPageSetup;
    TVQPDFFilterTextControl FTextControl;
    TVQPDFFilterImageFormat FImageFormat = ifJPeg;
    TVQPDFFilterFontEncodingType FFontEncoding = feWinAnsiEncoding;
    bool FEmbedFonts = false;
    bool FCompressContent = false;
    int FThreads = 0;
    int FComposedAhead = 0;

    std::vector<int> FPlan; // page indexes the run draws, in order
    std::unique_ptr<TVQPDFFaceCache> FFaces;
    std::unique_ptr<TVQPDFDocument> FDocument;
    std::unique_ptr<TPipeline> FPipeline;
    std::unique_ptr<TVQPDFPageComposer> FComposer;
    std::unique_ptr<TVQPDFComposedPage> FComposed;
};

} // namespace vq
