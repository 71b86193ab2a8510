// The text controls: labels, rotated labels, data texts with display masks, system information
// (dates, page and record numbers, continuation notes) and multi-line memos with word wrap and
// justification, each building its caption, sizing itself and recording onto its site's surface.
#pragma once

#include "kolvex/platform/stringlist.h"
#include "kolvex/report/control.h"
#include "kolvex/report/databound.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vq {

class TBitmap;
class TField;

enum TVQInfoType {
    itCarbonCopy,
    itDate,
    itDetailCount,
    itFullDate,
    itHour,
    itJunction,
    itLastPageNumber,
    itMend,
    itNow,
    itPageNumber,
    itPagePreview,
    itTitle,
    itRecNo,
    itCopyNo
};

// "CarbonCopy", "Date", ...: the names design captions show.
const char* InfoTypeName(TVQInfoType info);
// "LastPageNumber" for composite index 0, else "LastPageNumber_" and the index.
std::string LastPageMacroName(int32_t compositeIndex);

// A caption with its measures in one font, kept while caption and font stay; the height and
// the blank's width depend on the font alone and are kept while it stays. Source and
// CaptionCount name the element's own caption Text was last found equal to, and its count of
// writes then: while both stay, the text is not compared again.
struct TVQMeasuredText {
    AnsiString Text;
    uint32_t FontCount = 0;
    const std::string* Source = nullptr;
    uint32_t CaptionCount = 0;
    bool Valid = false;     // Text is measured
    bool FontValid = false; // Height and Space are measured in the font of FontCount
    int32_t Width = 0;      // of Text + " "
    int32_t Height = 0;     // of Text + " "
    int32_t Space = 0;      // of " "
};

// A caption as the element's text event and the report's filter left it at the last print,
// and the caption it was made from, so that the next print starts from the caption again: an
// event that appends to the text, or a blank filler print, would otherwise carry over.
struct TVQCaptionSource {
    std::string Source;
    std::string Filtered;
    bool Valid = false;
    // The caption to start a print from (the element's GetCaption, or the last source when
    // the caption is still what the last print left).
    std::string Start(const TVQCustomControl& element);
    // After CanPrint: the caption it left.
    void Note(const std::string& caption) {
        Filtered = caption;
        Valid = true;
    }
};

class TVQCustomLabel : public TVQCustomControl {
public:
    explicit TVQCustomLabel(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomLabel"; }

    bool CanPrint() override;
    std::string InternalMakeCaption() override;
    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

protected:
    // The caption a size is computed for: at design time an empty caption shows the name.
    const std::string& SizedCaption() const;
    // Measured once for each caption and font, on the shared measuring bitmap.
    const TVQMeasuredText& Measure(const std::string& caption);
    // The caption built when the element is created (no resize: it keeps its first size).
    void InitCaption();

private:
    TVQMeasuredText FMeasured;
    TVQCaptionSource FSource;
};

class TVQLabel : public TVQCustomLabel {
public:
    using TVQCustomLabel::TVQCustomLabel;
    std::string ClassName() const override { return "TVQLabel"; }
};

class TVQCustomAngleLabel : public TVQCustomControl {
public:
    explicit TVQCustomAngleLabel(TComponent* owner = nullptr);
    ~TVQCustomAngleLabel() override;
    std::string ClassName() const override { return "TVQCustomAngleLabel"; }

    double GetAngle() const { return FAngle; }
    void SetAngle(double value);

    bool CanPrint() override;
    std::string InternalMakeCaption() override;
    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

protected:
    // The caption written on a bitmap in Color and turned by Angle; the last one is kept while
    // caption, font, colour, transparency and angle stay.
    const TBitmap& RotatedCaption(const std::string& caption, int32_t width, int32_t height);

    double FAngle = 0;

private:
    TVQCaptionSource FSource;
    std::unique_ptr<TBitmap> FRotated;
    std::string FRotatedCaption;
    uint32_t FRotatedFontCount = 0;
    TColor FRotatedColor = clNone;
    bool FRotatedTransparent = false;
    double FRotatedAngle = 0;
    TPoint FRotatedSize;
};

class TVQAngleLabel : public TVQCustomAngleLabel {
public:
    using TVQCustomAngleLabel::TVQCustomAngleLabel;
    std::string ClassName() const override { return "TVQAngleLabel"; }
};

// A label bound to a data field or to an expression the report evaluates.
class TVQCustomDBText : public TVQDataBound<TVQCustomLabel> {
public:
    explicit TVQCustomDBText(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomDBText"; }

    const std::string& GetText() const { return FText; }
    void SetText(const std::string& value);
    const std::string& GetDisplayMask() const { return FDisplayMask; }
    void SetDisplayMask(const std::string& value);

    // A value as the display mask shows it: empty for null; with a mask, dates and times by the
    // date-time pattern, numbers by the number pattern, anything else by the edit mask; without
    // one, a numeric DataField's formats, else the value as text.
    std::string FormatDisplayValue(const Variant& value);

    // A caption made from data never carries over, so nothing of the last print is kept.
    bool CanPrint() override { return TVQCustomControl::CanPrint(); }
    std::string InternalMakeCaption() override;

protected:
    // The data part of the caption, before Text places it.
    virtual std::string MakeDataText();

    std::string FText;
    std::string FDisplayMask;
};

class TVQDBText : public TVQCustomDBText {
public:
    using TVQCustomDBText::TVQCustomDBText;
    std::string ClassName() const override { return "TVQDBText"; }
};

class TVQCustomSystemInfo : public TVQCustomLabel {
public:
    explicit TVQCustomSystemInfo(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomSystemInfo"; }

    TVQInfoType GetInfo() const { return FInfoType; }
    void SetInfo(TVQInfoType value);
    const std::string& GetText() const { return FText; }
    void SetText(const std::string& value);

    bool CanPrint() override { return TVQCustomControl::CanPrint(); }
    std::string InternalMakeCaption() override;

protected:
    // The fact printed while preparing (two parts joined by a tab for itPagePreview).
    std::string InfoText();
    // The two texts of Text between its first and second "|", split at ";", or the defaults.
    void SplitTexts(std::string& first, std::string& second, const std::string& defaultFirst,
                    const std::string& defaultSecond) const;

    TVQInfoType FInfoType = itDate;
    std::string FText;
};

class TVQSystemInfo : public TVQCustomSystemInfo {
public:
    using TVQCustomSystemInfo::TVQCustomSystemInfo;
    std::string ClassName() const override { return "TVQSystemInfo"; }
};

// One line cut by the line layout: a part of the text, and whether it ended by wrapping.
struct TVQTextLine {
    size_t Start = 0;
    size_t Length = 0;
    bool Wrapped = false;
};

class TVQCustomMultiLine : public TVQCustomControl {
public:
    explicit TVQCustomMultiLine(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomMultiLine"; }

    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);

    void CalcSize(int32_t& width, int32_t& height) override;
    void InternalPrint() override;
    void Paint(TCanvas& canvas) override;

protected:
    // The lines of the caption cut at widthLimit (none: unlimited) in the element's font, cut
    // once for each caption, font and limit.
    const std::vector<TVQTextLine>& CutLines(const std::string& caption, int32_t widthLimit);
    // Width of one ASCII character in the element's font, from a table kept while the font
    // stays; of any other grapheme cluster (UTF-8), from a map kept the same way.
    int32_t CharWidth(unsigned char c);
    int32_t ClusterWidth(std::string_view cluster);
    // The lines laid out in area, from its top, the ones whose top lies inside heightLimit.
    void DrawLines(TVQGraphicSurface* surface, TCanvas* canvas, const TRect& area,
                   int32_t widthLimit, int32_t heightLimit);
    // The width the text wraps at: the print client rectangle's.
    int32_t WrapWidth() const;
    // What drawn top and bottom borders add to an automatic height.
    int32_t BorderHeight() const;

    bool FWordWrap = true;

private:
    void FollowFont();
    uint32_t FWidthsFontCount = 0;
    bool FWidthsValid = false;
    std::array<int32_t, 256> FCharWidths{};
    std::unordered_map<std::string, int32_t> FClusterWidths;
    int32_t FLineHeight = 0;
    int32_t FSpaceWidth = 0;
    std::string FCutCaption;
    int32_t FCutLimit = 0;
    uint32_t FCutFontCount = 0;
    bool FCutValid = false;
    std::vector<TVQTextLine> FLines;
};

class TVQCustomMemo : public TVQCustomMultiLine {
public:
    explicit TVQCustomMemo(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomMemo"; }

    const TStringList& GetLines() const { return FLines; }
    void SetLines(const TStringList& value);

    std::string InternalMakeCaption() override;

protected:
    TStringList FLines;
};

class TVQMemo : public TVQCustomMemo {
public:
    using TVQCustomMemo::TVQCustomMemo;
    std::string ClassName() const override { return "TVQMemo"; }
};

class TVQCustomDBMemo : public TVQDataBound<TVQCustomMultiLine> {
public:
    explicit TVQCustomDBMemo(TComponent* owner = nullptr);
    std::string ClassName() const override { return "TVQCustomDBMemo"; }

    std::string InternalMakeCaption() override;
};

class TVQDBMemo : public TVQCustomDBMemo {
public:
    using TVQCustomDBMemo::TVQCustomDBMemo;
    std::string ClassName() const override { return "TVQDBMemo"; }
};

// Registers the published text controls (called by RegisterReportClasses).
void RegisterTextControls();

} // namespace vq
