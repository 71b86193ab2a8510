// The barcode controls: encoding the caption, sizing along the bars and recording the barcode.
#include "kolvex/barcode/barcode.h"

#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/fieldtext.h"
#include "kolvex/utils/geometry.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace vq {

namespace {

// Turns a caption into a barcode and keeps the control's size in step with the bars' length.
// EncodeText is the hub: it limits the ratio, rebuilds FModules, encodes the text and sets
// FInvalid. CalcSize takes the bars' length from it, while painting and printing pass its bars,
// with the look from MakeLook, to the drawing functions. MakeLook copies FModules and FInvalid, so
// it has to run after EncodeText for the same text. The data-bound classes differ in where the
// text comes from: a field or a formula instead of the caption.
constexpr int32_t DefaultHeight = 34;

bool IsVertical(TVQBarcodeOrientation orientation) {
    return orientation != boLeftToRight;
}

// Where a picture of the given size goes in r.
TPoint Place(const TRect& r, TAlignment alignment, TTextLayout layout, TPoint size) {
    TPoint p = Point(r.Left, r.Top);
    if (alignment == taRightJustify) p.X = r.Right - size.X;
    // With Left 10, Right 110 and a picture 40 wide, the left edge is (10 + 110 - 40) / 2 = 40,
    // leaving 30 on both sides.
    if (alignment == taCenter) p.X = (r.Left + r.Right - size.X) / 2;
    if (layout == tlCenter) p.Y = (r.Top + r.Bottom - size.Y) / 2;
    if (layout == tlBottom) p.Y = r.Bottom - size.Y;
    return p;
}

// A drawn border side adds its width and one pixel.
int32_t BorderRoom(const TVQBorders& b, bool side) {
    return side && b.GetWidth() > 0 ? b.GetWidth() + 1 : 0;
}

} // namespace

TVQCustomBarcode::TVQCustomBarcode(TComponent* owner)
    : TVQCustomControl(owner), FMargins(std::make_unique<TVQMargins>(this)) {
    FAutoSize = true;
    FAutoSizeDir = {asWidthDir};
    FMargins->SetDefaults(1, 0, 1, 0);
    // CalcSize reads FAutoSize and FMargins, so both are set before the bounds are touched.
    // Virtual calls made from here reach this class's overrides, not those of a derived class.
    SetBounds(GetLeft(), GetTop(), GetWidth(), DefaultHeight);
    AdjustBounds();
}

TVQCustomBarcode::~TVQCustomBarcode() = default;

// Colour, text option, invalid-code mode and VectorBars do not enter CalcSize, so their setters
// only repaint. Setters that can change the bars' length also call AdjustBounds.
void TVQCustomBarcode::SetBarColor(TColor value) {
    if (value == FBarColor) return;
    FBarColor = value;
    Invalidate();
}

void TVQCustomBarcode::SetShowText(TVQBarcodeTextOption value) {
    if (value == FShowText) return;
    FShowText = value;
    Invalidate();
}

void TVQCustomBarcode::SetInvalidCode(TVQBarcodeInvalidCode value) {
    if (value == FInvalidCode) return;
    FInvalidCode = value;
    Invalidate();
}

void TVQCustomBarcode::SetVectorBars(bool value) {
    if (value == FVectorBars) return;
    FVectorBars = value;
    Invalidate();
}

void TVQCustomBarcode::SetOrientation(TVQBarcodeOrientation value) {
    if (value == FOrientation) return;
    // A control of 120 x 34 becomes 34 x 120. Going from bottom-to-top to top-to-bottom keeps the
    // size, since both are vertical, and while loading the bounds are left as they are.
    if (IsVertical(value) != IsVertical(FOrientation) && !IsLoading())
        SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
    FOrientation = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::SetMargins(const TVQMargins& value) {
    FMargins->Assign(value);
    Invalidate();
}

void TVQCustomBarcode::SetModule(int32_t value) {
    // A value out of range is ignored, not clamped: 50 leaves the old module in place.
    if (value < 1 || value > 49 || value == FModule) return;
    FModule = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::SetRatio(double value) {
    if (value == FRatio) return;
    // Stored unchecked; the next encoding limits it for the symbology and writes it back, so
    // GetRatio can then return another value than the one set here.
    FRatio = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::SetBarcodeType(TVQBarcodeType value) {
    if (value == FBarcodeType) return;
    FBarcodeType = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::SetCheckSum(bool value) {
    if (value == FCheckSum) return;
    FCheckSum = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::SetCheckSumMethod(TVQBarcodeCheckSumMethod value) {
    if (value == FCheckSumMethod) return;
    FCheckSumMethod = value;
    AdjustBounds();
    Invalidate();
}

void TVQCustomBarcode::MakeModules() {
    // The limited ratio replaces the old one for good: switching to a symbology with narrower
    // limits and back does not restore the earlier value.
    FRatio = LimitedRatio(FBarcodeType, FRatio);
    FModules = MakeBarcodeModules(FBarcodeType, FModule, FRatio);
}

std::string TVQCustomBarcode::EncodeText(const std::string& text) {
    // Rebuilt on every call, so that the module widths always match the current type, module and
    // ratio.
    MakeModules();
    TVQBarcodeEncoding encoding = EncodeBarcode(FBarcodeType, text, {FCheckSum, FCheckSumMethod});
    FInvalid = encoding.Invalid;
    // Bars is a member of a local, which a plain return would copy; the move hands its buffer
    // over.
    return std::move(encoding.Bars);
}

std::string TVQCustomBarcode::GetBarData() {
    return EncodeText(GetCaption());
}

int32_t TVQCustomBarcode::GetImageWidth(const std::string& bars) const {
    // The sum is 64 bits wide; stopping at half the 32-bit range leaves CalcSize room to add
    // margins and borders without overflow.
    return static_cast<int32_t>(std::min<int64_t>(BarDataWidth(bars, FModules), INT32_MAX / 2));
}

std::string TVQCustomBarcode::DoCheckSumming(const std::string& text) const {
    if (!FCheckSum || FCheckSumMethod != cmModule10) return text;
    // Text with other characters than digits has no mod-10 digit; it stays as it is.
    const int digit = Modulo10CheckDigit(text);
    // A digit of 7 appends the character '7'; a negative result means there is no digit to add.
    return digit < 0 ? text : text + static_cast<char>('0' + digit);
}

TVQBarcodeLook TVQCustomBarcode::MakeLook(const std::string& caption) const {
    TVQBarcodeLook look;
    look.Color = GetColor();
    look.BarColor = FBarColor;
    // The look borrows the control's font, so it must not outlive the control.
    look.Font = &GetFont();
    look.ShowText = FShowText;
    look.Alignment = FAlignment;
    look.InvalidCode = FInvalidCode;
    look.Type = FBarcodeType;
    look.Invalid = FInvalid;
    look.Caption = caption;
    look.Modules = FModules;
    return look;
}

std::unique_ptr<TBitmap> TVQCustomBarcode::CreateBitmap(const std::string& text, int32_t width,
                                                        int32_t height) {
    // Encoding comes first because MakeLook picks up the FInvalid and FModules it leaves behind.
    const std::string bars = EncodeText(text);
    return CreateBarcodeBitmap(MakeLook(text), bars, width, height);
}

bool TVQCustomBarcode::CanPrint() {
    const bool printIt = TVQCustomControl::CanPrint();
    // The caption is noted only when the base class agrees to print. The data-bound class skips
    // this step, as its caption comes from GetFieldText.
    if (printIt) FSource.Note(FPreparingCaption);
    return printIt;
}

std::string TVQCustomBarcode::InternalMakeCaption() {
    return FSource.Start(*this);
}

void TVQCustomBarcode::CalcSize(int32_t& width, int32_t& height) {
    TVQCustomControl::CalcSize(width, height);
    if (!FAutoSize) return;
    // Measuring encodes the caption, so it also refreshes FModules, FInvalid and the limited
    // ratio. With left and right margins of 1 pixel and no borders, bars 100 wide give a width of
    // 100 + 1 + 1 + 1 = 103; a drawn border of width 1 adds 2 more on its side.
    const int32_t image = GetImageWidth(GetBarData());
    const TRect m = FMargins->Pixels();
    const TVQBorders& b = GetBorders();
    // Along the bars' sequence: the margins and borders at both of its ends.
    if (IsVertical(FOrientation))
        height = image + 1 + m.Top + m.Bottom + BorderRoom(b, b.CanDrawTop()) +
                 BorderRoom(b, b.CanDrawBottom());
    else
        width = image + 1 + m.Left + m.Right + BorderRoom(b, b.CanDrawLeft()) +
                BorderRoom(b, b.CanDrawRight());
}

TRect TVQCustomBarcode::BarcodeRect(const TRect& client) const {
    const TRect m = FMargins->Pixels();
    return Rect(client.Left + m.Left, client.Top + m.Top, client.Right - m.Right,
                client.Bottom - m.Bottom);
}

TVQCustomBarcode::TFrame TVQCustomBarcode::Frame(const TRect& client) const {
    TFrame frame;
    const TRect r = BarcodeRect(client);
    frame.Width = r.Width();
    frame.Height = r.Height();
    // The bars are laid out left to right before the turn, so for vertical barcodes the
    // rectangle's height becomes the length available to them.
    if (IsVertical(FOrientation)) std::swap(frame.Width, frame.Height);
    // The frame fills the whole rectangle, so its turned size equals that of r and At comes out as
    // r's top-left corner for every alignment. Aligning the bars inside the frame is left to
    // PaintBarcode.
    frame.At = Place(r, FAlignment, FLayout, TurnedSize(FOrientation, frame.Width, frame.Height));
    return frame;
}

TVQCustomBarcode::TPlacedBitmap TVQCustomBarcode::CreatePlacedBitmap(const TRect& client) {
    TPlacedBitmap placed;
    const TFrame frame = Frame(client);
    // Margins can use up the whole client rectangle; the bitmap then stays null, which both
    // callers test before drawing.
    if (frame.Empty()) return placed;
    const std::unique_ptr<TBitmap> bitmap = CreateBitmap(GetCaption(), frame.Width, frame.Height);
    placed.Bitmap = RotatedBitmap(*bitmap, TurnAngle(FOrientation));
    placed.At = frame.At;
    return placed;
}

void TVQCustomBarcode::InternalPrint() {
    TVQCustomControl::InternalPrint();
    TRect client;
    CalcPrintClientRect(client);
    TVQGraphicSurface& surface = *RequestParentSurface();
    surface.SetGeneratorId(reinterpret_cast<intptr_t>(this));
    NewGroupId();
    // The bitmap form is turned before it is recorded; the vector form below passes the
    // orientation on and has each shape turned separately.
    if (!FVectorBars) {
        const TPlacedBitmap placed = CreatePlacedBitmap(client);
        if (placed.Bitmap) surface.Draw(placed.At.X, placed.At.Y, placed.Bitmap.get(), false);
        return;
    }
    const TFrame frame = Frame(client);
    if (frame.Empty()) return;
    const std::string caption = GetCaption();
    const std::string bars = EncodeText(caption);
    RecordVectorBarcode(surface, frame.At, FOrientation, MakeLook(caption), bars, frame.Width,
                        frame.Height);
}

void TVQCustomBarcode::Paint(TCanvas& canvas) {
    TVQCustomControl::Paint(canvas);
    // The screen shows the bitmap form even when VectorBars is set; that option matters only in
    // InternalPrint.
    const TPlacedBitmap placed = CreatePlacedBitmap(GetClientRect());
    if (placed.Bitmap) canvas.Draw(placed.At.X, placed.At.Y, *placed.Bitmap);
    const TVQReportFacts* report = FindReportFacts();
    // The outline appears when the control belongs to no report, or when the report shows its
    // designers.
    if (!report || report->GetShowDesigners()) DrawBounds(canvas);
}

// Data barcodes.

TField* TVQCustomDBBarcode::GetField() {
    TDataSet* dataSet = GetDataSet();
    if (!dataSet || FDataField.empty()) return nullptr;
    TField* field = FindDataField(*dataSet);
    if (!field)
        throw Exception(LocaleStrings.LS_NotFoundStr + ": " + GetName() + ".DataField \"" +
                        FDataField + "\"");
    return field;
}

std::string TVQCustomDBBarcode::GetFieldLabel() const {
    // Falls back to the raw DataField name when there is no data set or it has no such field.
    if (TDataSet* dataSet = GetDataSet())
        if (TField* field = dataSet->FindField(FDataField)) return field->GetDisplayLabel();
    return FDataField;
}

std::string TVQCustomDBBarcode::GetFieldText() {
    if (!IsPreparing()) return DesignDataText();
    TDataSet* dataSet = GetDataSet();
    if (!dataSet || !dataSet->GetActive()) return std::string();
    // Looked up before the Eof test, so a wrong DataField raises its exception even when the data
    // set has no current record.
    TField* field = GetField();
    if (dataSet->Eof()) return std::string();
    // A field wins over a formula: DataFormula is evaluated only when DataField is empty.
    if (field) return SmartGetFieldDisplayText(*field);
    if (!FDataFormula.empty()) return VarToStr(EvaluateFormula());
    return std::string();
}

} // namespace vq
