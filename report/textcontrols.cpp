// The text controls: captions, sizes and what each records onto its site's surface.
#include "kolvex/report/textcontrols.h"

#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/field.h"
#include "kolvex/platform/formatdate.h"
#include "kolvex/platform/formatmask.h"
#include "kolvex/platform/formatnumber.h"
#include "kolvex/platform/graphemes.h"
#include "kolvex/utils/assign.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/fieldtext.h"
#include "kolvex/utils/geometry.h"

#include <algorithm>
#include <limits>

namespace vq {

namespace {

constexpr uint16_t FlagsUnclippedLine = mtfUnclipped | mtfWholeLine; // 5
constexpr uint16_t FlagsClippedLine = mtfWholeLine;                  // 4
// Stands for a width at which nothing wraps. CutLines sums widths in 64 bits, so a long line can
// be compared with it without overflow.
constexpr int32_t NoLimit = std::numeric_limits<int32_t>::max();

// Indexed directly by the TVQInfoType value in InfoTypeName, without a range check, so the order
// here must follow the enumeration and a new value needs a name at its own place.
const char* const InfoNames[] = {
    "CarbonCopy", "Date", "DetailCount", "FullDate",    "Hour",  "Junction", "LastPageNumber",
    "Mend",       "Now",  "PageNumber",  "PagePreview", "Title", "RecNo",    "CopyNo"};

bool BorderDrawn(const TVQBorders& borders, bool side) {
    return side && borders.GetWidth() > 0;
}

// Where a rotated caption of the given size goes in r.
TPoint PlaceRotated(const TRect& r, TVQTextAlignment alignment, TVQTextLayout layout, int32_t width,
                    int32_t height) {
    // Left and top are the starting values that the other alignments replace. A caption larger
    // than r is not cut here: centred in 0 to 100, a width of 120 starts at -10.
    TPoint p = Point(r.Left, r.Top);
    if (alignment == taRightJustify) p.X = r.Right - width;
    if (alignment == taCenter) p.X = (r.Left + r.Right - width) / 2;
    if (layout == tlCenter) p.Y = (r.Top + r.Bottom - height) / 2;
    if (layout == tlBottom) p.Y = r.Bottom - height;
    return p;
}

bool HasCurrentRecord(const TDataSet* dataSet) {
    return dataSet && dataSet->GetActive() && !dataSet->Eof();
}

// Control characters count as blank and so does an empty text. The cast keeps bytes from 0x80 up
// from comparing as negative, which would make accented letters look blank.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Places a label's text in R: the half space in front keeps the text off a left edge.
TPoint LabelOrigin(const TRect& r, TVQTextAlignment alignment, TVQTextLayout layout, int32_t space,
                   int32_t width, int32_t height) {
    // The width passed in includes one trailing space, so the half space is left at either side.
    // With a right edge of 100, a width of 44 and a space of 4, the text starts at 2 + 100 - 44 =
    // 58 and its 40 pixels of letters end at 98.
    const int32_t d = space / 2;
    TPoint p;
    switch (alignment) {
    case taRightJustify:
        p.X = d + r.Right - width;
        break;
    case taCenter:
        p.X = d + (r.Left + r.Right - width) / 2;
        break;
    default:
        p.X = d + r.Left;
        break;
    }
    switch (layout) {
    case tlCenter:
        p.Y = (r.Top + r.Bottom - height) / 2;
        break;
    case tlBottom:
        p.Y = r.Bottom - height;
        break;
    default:
        p.Y = r.Top;
        break;
    }
    return p;
}

} // namespace

const char* InfoTypeName(TVQInfoType info) {
    return InfoNames[static_cast<int>(info)];
}

// Index 0 gives the plain name and index 2 gives "LastPageNumber_2", so reports of one composite
// keep separate totals. InfoText writes the same name inside braces.
std::string LastPageMacroName(int32_t compositeIndex) {
    return compositeIndex == 0 ? std::string("LastPageNumber")
                               : "LastPageNumber_" + std::to_string(compositeIndex);
}

// Gives the text that caption making starts from. While preparing, a caption still equal to
// Filtered is the result of the previous round, so the kept Source is used again; otherwise
// changes made to the text would pile up from one print to the next. A different caption was set
// since then and becomes the new Source.
std::string TVQCaptionSource::Start(const TVQCustomControl& element) {
    std::string caption = element.GetCaption();
    if (Valid && caption == Filtered && element.IsPreparing()) caption = Source;
    Source = caption;
    return caption;
}

// Labels.

TVQCustomLabel::TVQCustomLabel(TComponent* owner) : TVQCustomControl(owner) {
    FAutoSize = true;
    FAutoSizeDir = {asWidthDir};
    SetBounds(GetLeft(), GetTop(), 65, 17);
}

// The count tells Measure that the caption may have changed even though its string stays at the
// same address. While preparing, only FPreparingCaption is replaced and FCaption keeps its text.
void TVQCustomLabel::InitCaption() {
    ++FCaptionCount;
    FPreparingCaption = GetMadeCaption();
    if (!IsPreparing()) FCaption = FPreparingCaption;
}

bool TVQCustomLabel::CanPrint() {
    const bool printIt = TVQCustomControl::CanPrint();
    // Noted after the inherited check and only for an element that prints, so that Start can
    // recognise this text in the next round.
    if (printIt) FSource.Note(FPreparingCaption);
    return printIt;
}

std::string TVQCustomLabel::InternalMakeCaption() {
    return FSource.Start(*this);
}

// An empty label takes its name while designing, so that it keeps a size and stays visible. In a
// running report an empty caption stays empty.
const std::string& TVQCustomLabel::SizedCaption() const {
    const std::string& caption = GetCaption();
    return caption.empty() && IsDesigning() ? GetName() : caption;
}

// Measures a caption with one space added, keeping the last result. Two shortcuts avoid new work:
// the element's own string with an unchanged caption count is accepted without comparing text, and
// any other string is accepted when its text is equal. The returned reference is to the one kept
// entry, so the next call with another caption overwrites it.
const TVQMeasuredText& TVQCustomLabel::Measure(const std::string& caption) {
    const uint32_t fontCount = GetFont().ChangeCount();
    // A changed font voids both the width of the text and the height and space width, which
    // otherwise outlive a change of caption.
    if (FMeasured.FontCount != fontCount) FMeasured.Valid = FMeasured.FontValid = false;
    const std::string* own = IsOwnCaption(caption) ? &caption : nullptr;
    if (FMeasured.Valid && own && FMeasured.Source == own &&
        FMeasured.CaptionCount == FCaptionCount)
        return FMeasured;
    FMeasured.Source = own;
    FMeasured.CaptionCount = FCaptionCount;
    if (FMeasured.Valid && FMeasured.Text == caption) return FMeasured;
    FMeasured.Valid = false;
    FMeasured.Text = caption;
    FMeasured.FontCount = fontCount;
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(GetFont());
    // The space is there only for measuring and is taken off again below, since callers print
    // FMeasured.Text and the comparison above expects the bare caption.
    FMeasured.Text.push_back(' ');
    FMeasured.Width = canvas.TextWidth(FMeasured.Text);
    // Height and space width depend on the font and not on the caption, so they are taken once per
    // font.
    if (!FMeasured.FontValid) {
        FMeasured.Height = canvas.TextHeight(FMeasured.Text);
        FMeasured.Space = canvas.TextWidth(" ");
        FMeasured.FontValid = true;
    }
    FMeasured.Text.pop_back();
    FMeasured.Valid = true;
    return FMeasured;
}

void TVQCustomLabel::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!FAutoSize) return;
    // The inherited size stands when auto-sizing is off. Otherwise the text replaces both
    // dimensions, and the drawn borders are added last because they lie outside the text.
    const TVQMeasuredText& m = Measure(SizedCaption());
    width = m.Width;
    height = m.Height;
    AddDrawnBorders(GetBorders(), width, height);
}

void TVQCustomLabel::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *RequestParentSurface();
    // The generator id is set before the text is recorded, so that the record carries this element
    // as its origin.
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    surface.SetFont(GetFont());
    // The surface measures on the same bitmap in the same font, so the measures taken for the
    // size serve here too.
    const TVQMeasuredText& m = Measure(GetCaption());
    const TPoint at = LabelOrigin(r, FAlignment, FLayout, m.Space, m.Width, m.Height);
    surface.GetBrush().SetStyle(bsClear);
    // An auto-sized label was measured for its text and prints unclipped; one with a fixed size is
    // clipped to its rectangle.
    surface.TextRectEx(r, at.X, at.Y, m.Text, ToMetaTextAlignment(FAlignment),
                       ToMetaTextLayout(FLayout),
                       FAutoSize ? FlagsUnclippedLine : FlagsClippedLine);
}

void TVQCustomLabel::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    const TRect r = GetClientRect();
    canvas.Font().Assign(GetFont());
    canvas.Brush().SetStyle(bsClear);
    CanvasTextRectEx(canvas, r, r.Left, r.Top, SizedCaption(), ToMetaTextAlignment(FAlignment),
                     ToMetaTextLayout(FLayout), FlagsUnclippedLine);
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

// Angle labels.

TVQCustomAngleLabel::TVQCustomAngleLabel(TComponent* owner) : TVQCustomControl(owner) {
    FAutoSize = true;
    FAutoSizeDir = {asWidthDir};
    SetBounds(GetLeft(), GetTop(), 65, 17);
}

TVQCustomAngleLabel::~TVQCustomAngleLabel() = default;

bool TVQCustomAngleLabel::CanPrint() {
    const bool printIt = TVQCustomControl::CanPrint();
    if (printIt) FSource.Note(FPreparingCaption);
    return printIt;
}

std::string TVQCustomAngleLabel::InternalMakeCaption() {
    return FSource.Start(*this);
}

void TVQCustomAngleLabel::SetAngle(double value) {
    if (!AssignIfChanged(FAngle, value)) return;
    // The angle changes the extent of the rotated text, so the bounds are adjusted before the
    // repaint.
    AdjustBounds();
    Invalidate();
}

void TVQCustomAngleLabel::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!FAutoSize) return;
    std::string caption = GetCaption();
    if (caption.empty() && IsDesigning()) caption = GetName();
    // Measured with the same trailing space that InternalPrint and Paint add, so that the size
    // fits the bitmap they draw.
    const TPoint size = TextBounds(caption + " ", GetFont(), FAngle);
    width = size.X;
    height = size.Y;
    AddDrawnBorders(GetBorders(), width, height);
}

// Returns the caption drawn on a bitmap and rotated, and keeps the last one. The key holds
// everything that affects the pixels: text, font count, colour, transparency, angle and unrotated
// size. A new property that changes the drawing must join both the comparison and the assignments
// at the end, or a stale bitmap is printed. The reference holds until a call with a different key.
const TBitmap& TVQCustomAngleLabel::RotatedCaption(const std::string& caption, int32_t width,
                                                   int32_t height) {
    const uint32_t fontCount = GetFont().ChangeCount();
    const TColor color = GetColor();
    if (FRotated && FRotatedCaption == caption && FRotatedFontCount == fontCount &&
        FRotatedColor == color && FRotatedTransparent == FTransparent && FRotatedAngle == FAngle &&
        FRotatedSize == Point(width, height))
        return *FRotated;
    // An empty size still gets one pixel, so there is always a bitmap to rotate.
    TBitmap bitmap(std::max(width, 1), std::max(height, 1));
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().SetColor(color);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Pen().SetStyle(psClear);
    // With a clear pen a rectangle fills one pixel less at the right and bottom, hence the added
    // 1; without it a strip would keep the bitmap's initial colour.
    canvas.Rectangle(0, 0, width + 1, height + 1);
    canvas.Font().Assign(GetFont());
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(1, -1, caption);
    if (FTransparent) {
        // The background colour is the one that becomes transparent, so it must be the colour the
        // rectangle was filled with.
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(color);
    }
    FRotated = RotatedBitmap(bitmap, FAngle);
    FRotatedCaption = caption;
    FRotatedFontCount = fontCount;
    FRotatedColor = color;
    FRotatedTransparent = FTransparent;
    FRotatedAngle = FAngle;
    FRotatedSize = Point(width, height);
    return *FRotated;
}

void TVQCustomAngleLabel::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    surface.SetFont(GetFont());
    const std::string caption = GetCaption();
    const int32_t w = surface.TextWidth(caption + " ");
    const int32_t h = surface.TextHeight(caption + " ");
    const TBitmap& rotated = RotatedCaption(caption, w, h);
    // Placed by the rotated bitmap's size, not by w and h: text 80 by 16 turned by 90 degrees
    // takes about 16 by 80.
    const TPoint at = PlaceRotated(r, FAlignment, FLayout, rotated.GetWidth(), rotated.GetHeight());
    surface.Draw(at.X, at.Y, &rotated, false);
}

void TVQCustomAngleLabel::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    std::string caption = GetCaption();
    if (caption.empty()) caption = GetName();
    // Measured on the auxiliary bitmap, because the canvas being painted may still have another
    // font selected.
    TCanvas& aux = NeedAuxBitmap().Canvas();
    aux.Font().Assign(GetFont());
    const std::string text = caption + " ";
    const TBitmap& rotated = RotatedCaption(caption, aux.TextWidth(text), aux.TextHeight(text));
    const TPoint at =
        PlaceRotated(GetClientRect(), FAlignment, FLayout, rotated.GetWidth(), rotated.GetHeight());
    canvas.Draw(at.X, at.Y, rotated);
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

// Data texts.

TVQCustomDBText::TVQCustomDBText(TComponent* owner) : TVQDataBound<TVQCustomLabel>(owner) {
    // Called here because virtual calls made in the label's own constructor would not reach this
    // class's overrides.
    InitCaption();
}

void TVQCustomDBText::SetText(const std::string& value) {
    if (!AssignIfChanged(FText, value)) return;
    MakeCaption();
}

void TVQCustomDBText::SetDisplayMask(const std::string& value) {
    if (!AssignIfChanged(FDisplayMask, value)) return;
    Invalidate();
}

// Turns a value into text. A display mask has priority and its meaning follows the type of the
// value: date pattern, number pattern or edit mask. Without a mask, a numeric value of a numeric
// field follows the field's own settings, and anything else is converted plainly. Empty and null
// values give an empty text before any mask can add its literals.
std::string TVQCustomDBText::FormatDisplayValue(const Variant& value) {
    if (value.IsEmptyOrNull()) return std::string();
    if (!FDisplayMask.empty()) {
        // A date's letters are a date pattern, not an edit mask; dates are numbers to the
        // number formatter, so they are told apart first.
        if (value.Type() == varDate) return FormatDateTime(FDisplayMask, value.AsDateTime());
        if (value.IsNumeric()) return FormatNumber(FDisplayMask, value);
        return FormatMaskText(FDisplayMask, VarToStr(value));
    }
    TDataSet* dataSet = GetDataSet();
    TField* field = dataSet ? FindDataField(*dataSet) : nullptr;
    if (field && field->IsNumeric() && value.IsNumeric()) {
        // The display format wins and the edit format stands in when it is empty. Only when both
        // are empty do the currency flag and the precision of a float field decide.
        const std::string& pattern =
            field->GetDisplayFormat().empty() ? field->GetEditFormat() : field->GetDisplayFormat();
        if (!pattern.empty()) return FormatNumber(pattern, value);
        if (dynamic_cast<const TFloatField*>(field)) {
            if (field->GetCurrency())
                return FloatToStrF(value.AsDouble(), ffCurrency, field->GetPrecision(),
                                   FormatSettings().CurrencyDecimals);
            return FloatToStrF(value.AsDouble(), ffGeneral, field->GetPrecision(), 0);
        }
        return value.IsInteger() ? IntToStr(value.AsInt64()) : FloatToStr(value.AsDouble());
    }
    return VarToStr(value);
}

// Tries the sources in order: the design text when not preparing, nothing without a current
// record, then the field, then the formula. A formula is therefore evaluated only when no field is
// found.
std::string TVQCustomDBText::MakeDataText() {
    if (!IsPreparing()) return DesignDataText();
    TDataSet* dataSet = GetDataSet();
    if (!HasCurrentRecord(dataSet)) return std::string();
    if (TField* field = FindDataField(*dataSet)) return SmartGetFieldDisplayText(*field);
    if (!FDataFormula.empty()) return FormatDisplayValue(EvaluateFormula());
    return std::string();
}

std::string TVQCustomDBText::InternalMakeCaption() {
    if (FText.empty()) return MakeDataText(); // handed on without a copy
    const std::string data = MakeDataText();
    // Only the first "#" is replaced: "Sum: # pcs" with "12" gives "Sum: 12 pcs". Without a "#"
    // the data follows the text. The mark is sought in FText alone, so a "#" in the data stays as
    // it is.
    const size_t mark = FText.find('#');
    if (mark == std::string::npos) return FText + data;
    return FText.substr(0, mark) + data + FText.substr(mark + 1);
}

// System information.

TVQCustomSystemInfo::TVQCustomSystemInfo(TComponent* owner) : TVQCustomLabel(owner) {
    InitCaption();
}

void TVQCustomSystemInfo::SetInfo(TVQInfoType value) {
    if (!AssignIfChanged(FInfoType, value)) return;
    MakeCaption();
}

void TVQCustomSystemInfo::SetText(const std::string& value) {
    if (!AssignIfChanged(FText, value)) return;
    MakeCaption();
}

// Reads the two alternatives written after the first bar of FText. "Page #|more;end" gives "more"
// and "end"; "Page #|more" replaces just the first and leaves the second default; without a bar
// both defaults stand. A second bar ends the piece.
void TVQCustomSystemInfo::SplitTexts(std::string& first, std::string& second,
                                     const std::string& defaultFirst,
                                     const std::string& defaultSecond) const {
    first = defaultFirst;
    second = defaultSecond;
    const size_t bar = FText.find('|');
    if (bar == std::string::npos) return;
    const size_t end = FText.find('|', bar + 1);
    const std::string piece =
        FText.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
    const size_t semi = piece.find(';');
    first = piece.substr(0, semi);
    if (semi != std::string::npos) second = piece.substr(semi + 1);
}

std::string TVQCustomSystemInfo::InfoText() {
    const TVQReportFacts* report = FindReportFacts();
    const TVQReportFacts* master = ReportFactsOf(GetMasterReport());
    const TDateTime stamp = master ? master->GetReportDateTime() : 0;
    const TVQCustomControl* pager = FindParentPager();
    const TVQCustomControl* skipper = FindParentSkipper();
    // Yields a reference such as {LastPageNumber} and not a number, so the caption carries the
    // name of the total instead of its value.
    auto lastPage = [&] {
        std::string reference(1, '{');
        reference += LastPageMacroName(report ? report->CompositeIndex() : 0);
        reference += '}';
        return reference;
    };
    auto pageNumber = [&] { return IntToStr(report ? report->GetPageNumber() : 0); };
    std::string first, second;
    switch (FInfoType) {
    case itCarbonCopy: {
        // Outside any band the element prints once: the first copy.
        const TVQCustomControl* band = FindParentBand();
        return IntToStr((band ? band->GetCarbonIndex() : 0) + 1);
    }
    case itDate:
        return DateToStr(stamp);
    case itDetailCount:
        return IntToStr(pager ? pager->GetDetailCount() : 0);
    case itFullDate:
        return FormatDateTime("dddddd", stamp);
    case itHour:
        return TimeToStr(stamp);
    // The second text is chosen once the last report is closing; until then, and also when there
    // is no last report, the first one is used.
    case itJunction: {
        SplitTexts(first, second, LocaleStrings.LS_PageBreakStr, LocaleStrings.LS_ReportEndStr);
        const TVQReportFacts* last = ReportFactsOf(GetLastReport());
        return last && last->GetReportState() == rsClosing ? second : first;
    }
    case itLastPageNumber:
        return lastPage();
    case itMend:
        // At the start of a pager, when no detail has been counted, the second text applies. Its
        // default "^CLEAR" makes InternalMakeCaption empty the whole caption.
        SplitTexts(first, second, LocaleStrings.LS_PageMendStr, "^CLEAR");
        return !pager || pager->GetDetailCount() <= 0 ? second : first;
    case itNow:
        return DateTimeToStr(stamp);
    case itPageNumber:
        return pageNumber();
    case itPagePreview:
        // The tab divides two parts, which InternalMakeCaption puts into successive "#" places.
        return pageNumber() + "\t" + lastPage();
    case itTitle:
        return report ? report->GetReportTitle() : std::string();
    case itRecNo:
        return IntToStr(skipper ? skipper->GetRecNo() : 0);
    case itCopyNo:
        return IntToStr(skipper ? skipper->GetCopyNo() : 0);
    }
    return std::string();
}

std::string TVQCustomSystemInfo::InternalMakeCaption() {
    std::string text;
    if (IsPreparing())
        text = InfoText();
    else if (!FFriendlyName.empty())
        text = FFriendlyName;
    else if (FInfoType == itPagePreview)
        text = std::string("(") + InfoTypeName(itPageNumber) + ")\t(" +
               InfoTypeName(itLastPageNumber) + ")";
    else
        text = std::string("(") + InfoTypeName(FInfoType) + ")";
    // The mark empties everything, including the fixed words around the "#" in FText, so no lone
    // prefix is printed.
    if (text.find("^CLEAR") != std::string::npos) return std::string();
    // Whatever follows the first bar belongs to SplitTexts and must not be printed. Without a bar
    // the whole text is kept.
    std::string caption = FText.substr(0, FText.find('|'));
    // Each part fills the next "#" after the parts placed so far, so a "#" inside a part is
    // never taken for a place.
    size_t from = 0, start = 0;
    // With "Page # of #" and the parts "3" and "{LastPageNumber}", the first mark is at 5 and the
    // search goes on from 6, which gives "Page 3 of {LastPageNumber}". A part that finds no mark
    // is appended, and so are those after it.
    for (;;) {
        const size_t tab = text.find('\t', start);
        const std::string part = text.substr(start, tab == std::string::npos ? tab : tab - start);
        const size_t mark = caption.find('#', from);
        if (mark == std::string::npos) {
            caption += part;
            from = caption.size();
        } else {
            caption.replace(mark, 1, part);
            from = mark + part.size();
        }
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return caption;
}

// Multi-line texts.

TVQCustomMultiLine::TVQCustomMultiLine(TComponent* owner) : TVQCustomControl(owner) {
    FAutoSize = true;
    FAutoSizeDir = {asHeightDir};
    FBehavior = {beSiteExpander};
    SetBounds(GetLeft(), GetTop(), 185, 89);
}

void TVQCustomMultiLine::SetWordWrap(bool value) {
    if (!AssignIfChanged(FWordWrap, value)) return;
    MakeCaption();
}

// Drops all cached widths when the font has changed and measures the line height and the space
// anew. It must run before CharWidth, ClusterWidth or FLineHeight is used, since none of them
// checks the font.
void TVQCustomMultiLine::FollowFont() {
    const uint32_t fontCount = GetFont().ChangeCount();
    if (FWidthsValid && FWidthsFontCount == fontCount) return;
    // A negative width means not measured yet; zero would not do, as it can be a real width.
    FCharWidths.fill(-1);
    FClusterWidths.clear();
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(GetFont());
    FLineHeight = canvas.TextHeight("A");
    FSpaceWidth = canvas.TextWidth(" ");
    FWidthsFontCount = fontCount;
    FWidthsValid = true;
}

int32_t TVQCustomMultiLine::CharWidth(unsigned char c) {
    int32_t& w = FCharWidths[c];
    if (w < 0) {
        TCanvas& canvas = NeedAuxBitmap().Canvas();
        canvas.Font().Assign(GetFont());
        w = canvas.TextWidth(AnsiString(1, static_cast<char>(c)));
    }
    return w;
}

// Clusters of more than one byte cannot index the table of single bytes, so their widths are kept
// in a map by their text.
int32_t TVQCustomMultiLine::ClusterWidth(std::string_view cluster) {
    auto it = FClusterWidths.find(std::string(cluster));
    if (it != FClusterWidths.end()) return it->second;
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().Assign(GetFont());
    const int32_t w = canvas.TextWidth(std::string(cluster));
    FClusterWidths.emplace(std::string(cluster), w);
    return w;
}

// Cuts the caption into lines no wider than the limit where words allow it, and keeps the last
// cut. The lines are offsets into FCutCaption, not copies, so they must be read against that
// string and hold until the next different cut. An empty caption gives no lines.
const std::vector<TVQTextLine>& TVQCustomMultiLine::CutLines(const std::string& caption,
                                                             int32_t widthLimit) {
    FollowFont();
    if (FCutValid && FCutFontCount == FWidthsFontCount && FCutLimit == widthLimit &&
        FCutCaption == caption)
        return FLines;
    FCutCaption = caption;
    FCutLimit = widthLimit;
    FCutFontCount = FWidthsFontCount;
    FCutValid = true;
    FLines.clear();
    const std::string& text = FCutCaption;
    const size_t n = text.size();
    auto isBreak = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t i = 0;
    // Each round makes one line. With letters of 10, spaces of 5 and a limit of 50, "aaa bbb"
    // reaches 35 after the blank and 65 with the second word, so the lines are "aaa " and "bbb".
    // The blank before the wrapped word stays in the first line.
    while (i < n) {
        const size_t start = i;
        size_t end = n;
        int64_t r = 0;
        bool hasWord = false, wrapped = false;
        while (i < n) {
            const char c = text[i];
            if (c == ' ' || c == '\t') {
                // The line is already too wide and ends at this blank. The whole run of blanks is
                // skipped, so the next line does not start with an indent.
                if (r > widthLimit && hasWord) {
                    end = i;
                    wrapped = true;
                    while (i < n && (text[i] == ' ' || text[i] == '\t'))
                        ++i;
                    break;
                }
                r += c == '\t' ? 8 * static_cast<int64_t>(FSpaceWidth) : FSpaceWidth;
                ++i;
                continue;
            }
            if (c == '\r') {
                // The break itself is left out of the line, and a pair of carriage return and line
                // feed counts as one. A break at the very end adds no further empty line.
                end = i++;
                if (i < n && text[i] == '\n') ++i;
                break;
            }
            size_t w = i;
            int64_t wide = r;
            // A word is measured by its clusters, so a letter and its marks count once.
            while (w < n && !isBreak(text[w])) {
                const auto c = static_cast<unsigned char>(text[w]);
                const size_t next = GraphemeEnd(text, w);
                if (c < 0x80 && next == w + 1)
                    wide += CharWidth(c);
                else
                    wide += ClusterWidth(std::string_view(text).substr(w, next - w));
                w = next;
            }
            // Without hasWord a single word wider than the limit could never be placed and the
            // loop would not advance. Such a word takes a line of its own and runs past the limit,
            // since words are not split.
            if (wide > widthLimit && hasWord) {
                end = i;
                wrapped = true;
                break;
            }
            r = wide;
            i = w;
            hasWord = true;
        }
        // Wrapped is false for a line ended by a break or by the end of the text, which DrawLines
        // needs for justified text.
        FLines.push_back({start, end - start, wrapped});
    }
    return FLines;
}

int32_t TVQCustomMultiLine::WrapWidth() const {
    TRect r;
    CalcPrintClientRect(r);
    return r.Width();
}

void TVQCustomMultiLine::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!FAutoSize) return;
    // Sized as if wrapping, also when printing does not wrap.
    const size_t lines = CutLines(GetCaption(), WrapWidth()).size();
    // CutLines must have run first, because it brings FLineHeight up to date with the font. An
    // empty caption still takes one line.
    height = static_cast<int32_t>(lines) * FLineHeight;
    if (height == 0) height = FLineHeight;
    height += BorderHeight();
}

int32_t TVQCustomMultiLine::BorderHeight() const {
    const TVQBorders& b = GetBorders();
    int32_t height = 0;
    // Each drawn horizontal border takes its width plus one pixel: top and bottom borders of width
    // 2 add 6.
    if (BorderDrawn(b, b.CanDrawTop())) height += b.GetWidth() + 1;
    if (BorderDrawn(b, b.CanDrawBottom())) height += b.GetWidth() + 1;
    return height;
}

// Draws the cut lines on exactly one target: the surface when it is given, else the canvas, so one
// of the two must not be null. The font must already be set on the target, because the widths for
// right and centred lines are measured there.
void TVQCustomMultiLine::DrawLines(TVQGraphicSurface* surface, TCanvas* canvas, const TRect& area,
                                   int32_t widthLimit, int32_t heightLimit) {
    const std::vector<TVQTextLine>& lines = CutLines(GetCaption(), widthLimit);
    const std::string& text = FCutCaption;
    // Without a limit the lines are cut unwrapped but still aligned in the area.
    const int32_t right = widthLimit == NoLimit ? area.Right : area.Left + widthLimit;
    const uint8_t alignment = ToMetaTextAlignment(FAlignment);
    int32_t accumulated = 0;
    AnsiString line;
    for (const TVQTextLine& cut : lines) {
        // A line that starts inside the limit is still drawn. With lines of 16 and a height of 40,
        // lines start at 0, 16 and 32, the third in a box 8 high, and the loop stops at 48.
        if (accumulated >= heightLimit) break;
        const int32_t top = area.Top + accumulated;
        const TRect box = Rect(area.Left, top, right, std::min(top + FLineHeight, area.Bottom));
        line.assign(text, cut.Start, cut.Length);
        uint8_t code = alignment;
        int32_t x = area.Left;
        if (FAlignment == taJustify) {
            // The last line of a paragraph is not wrapped and stays left aligned; justifying it
            // would pull a few words across the full width.
            code = cut.Wrapped ? mtaJustify : mtaLeft;
        } else if (FAlignment == taRightJustify || FAlignment == taCenter) {
            const int32_t w = surface ? surface->AnsiTextWidth(line) : canvas->TextWidth(line);
            x = FAlignment == taRightJustify ? box.Right - w : (box.Left + box.Right - w) / 2;
        }
        if (surface)
            surface->TextRectEx(box, x, top, line, code, mtlTop, FlagsUnclippedLine);
        else
            CanvasTextRectEx(*canvas, box, area.Left, top, line, code, mtlTop, FlagsClippedLine);
        accumulated += FLineHeight;
    }
}

void TVQCustomMultiLine::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect r;
    CalcPrintClientRect(r);
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    surface.SetFont(GetFont());
    if (FTransparent) {
        surface.GetBrush().SetStyle(bsClear);
    } else {
        surface.GetBrush().SetColor(GetColor());
        surface.GetBrush().SetStyle(bsSolid);
    }
    // When wrapping, this is the width CalcSize cut for as long as the client rectangle is
    // unchanged, so the kept cut is used again.
    DrawLines(&surface, nullptr, r, FWordWrap ? r.Width() : NoLimit, r.Height());
}

void TVQCustomMultiLine::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    const TRect r = GetClientRect();
    canvas.Font().Assign(GetFont());
    canvas.Brush().SetStyle(bsClear);
    DrawLines(nullptr, &canvas, r, FWordWrap ? r.Width() : NoLimit, r.Height());
    const TVQReportFacts* report = FindReportFacts();
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

// Memos.

TVQCustomMemo::TVQCustomMemo(TComponent* owner) : TVQCustomMultiLine(owner) {}

void TVQCustomMemo::SetLines(const TStringList& value) {
    // FLines is the memo's own list of strings here, not the cut lines that the base class keeps
    // under the same name. An equal list leaves the caption alone.
    if (value == FLines) return;
    FLines.Assign(value);
    MakeCaption();
}

std::string TVQCustomMemo::InternalMakeCaption() {
    std::string text;
    for (const std::string& line : FLines) {
        text += line;
        // Every line is closed with a break, also the last. CutLines adds no line for a final
        // break, so two strings give two printed lines, and an empty string gives an empty line.
        text += "\r\n";
    }
    // Outside preparation a memo with nothing visible shows the default caption; in print it stays
    // blank.
    if (!IsPreparing() && IsBlank(text)) return GetDefaultCaption();
    return text;
}

TVQCustomDBMemo::TVQCustomDBMemo(TComponent* owner) : TVQDataBound<TVQCustomMultiLine>(owner) {}

// A named field excludes the formula, which is used only when FDataField is empty. Without a
// current record the text is empty, and the field name is not checked.
std::string TVQCustomDBMemo::InternalMakeCaption() {
    if (!IsPreparing()) return DesignDataText();
    TDataSet* dataSet = GetDataSet();
    if (!HasCurrentRecord(dataSet)) return std::string();
    if (!FDataField.empty()) {
        TField* field = FindDataField(*dataSet);
        // An unknown field stops the print with an error naming the element and the field, where a
        // data text would go on to its formula or print nothing.
        if (!field)
            throw Exception(LocaleStrings.LS_NotFoundStr + ": " + GetName() + ".DataField \"" +
                            FDataField + "\"");
        return SmartGetFieldDisplayText(*field);
    }
    if (!FDataFormula.empty()) return VarToStr(EvaluateFormula());
    return std::string();
}

} // namespace vq
