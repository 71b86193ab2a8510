// The draft filter: pages to pieces, pieces to head moves, pitch and style codes and text.
#include "kolvex/filters/draft/draftfilter.h"

#include "kolvex/filters/draft/draftcommands.h"
#include "kolvex/filters/draft/draftdevice.h"
#include "kolvex/filters/draft/drafttext.h"
#include "kolvex/filters/printers.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/auxbitmap.h"
#include "kolvex/utils/consts.h"
#include "kolvex/utils/tempfiles.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace vq {

// Turns recorded pages into a byte stream for a dot-matrix printer in text mode. InternalBeginDoc
// settles margins, command table and units, then opens the device. For each page GetObjList
// converts the graphic objects to pieces measured in pins and vertical units, and InternalDrawPage
// prints them through PrintText and PrintImage. These share a model of the printer (head position,
// pitch, styles) that has to follow each code sent, because moves are worked out as differences
// from it. InternalEndDoc ejects the last page and finishes the device, while InternalAbortDoc
// drops it.
int DraftVerticalUnits = 12;

namespace {

constexpr int32_t kPinsPerInch = DraftPinsPerInchDiv10 * 10;

// Width of one character in pins: 24, 12, 10, 7 and 6 for 5, 10, 12, 17 and 20 characters per
// inch. At 17 the exact 7.06 is rounded, so long runs are tracked slightly narrower than the
// nominal pitch.
int PinsPerChar(int ACPP) {
    return static_cast<int>(std::nearbyint(static_cast<double>(kPinsPerInch) / ACPP));
}

int32_t RoundEven(double AValue) {
    return static_cast<int32_t>(std::nearbyint(AValue));
}

// Decides whether a pen or brush prints at all. Red, green and blue count equally: a sum up to 381
// is dark, 382 is not.
bool IsDark(const TVQMetaColor& AColor) {
    return (AColor.Red + AColor.Green + AColor.Blue) / 3.0 <= 127;
}

// Thresholds of a 4 by 4 ordered dither, holding each multiple of 16 from 0 to 240 once, so the
// number of dots set in a cell grows evenly with darkness. AddImage indexes it by row, then
// column.
constexpr int kColorTable[16] = {0,  192, 48, 240, 128, 64, 176, 112,
                                 32, 224, 16, 208, 160, 96, 144, 80};

// Null means that no select command is sent and the printer keeps the code page it has after its
// reset.
const char* CodePageCommand(TVQDraftCodePage ACodePage) {
    switch (ACodePage) {
    case TVQDraftCodePage::cpPC437:
        return "CodePage437";
    case TVQDraftCodePage::cpPC850:
        return "CodePage850";
    case TVQDraftCodePage::cpPC858:
        return "CodePage858";
    default:
        return nullptr;
    }
}

} // namespace

TVQDraftFilter::TVQDraftFilter(TComponent* AOwner) : TVQCustomPrintFilter(AOwner) {
    DefaultCommands();
    FClassOptions.Include(foEmulateCopies);
}

// Defined here because the header only forward-declares TDraftDevice, and the unique_ptr needs the
// complete type to delete it.
TVQDraftFilter::~TVQDraftFilter() = default;

void TVQDraftFilter::SetPrinterFamily(TVQPrinterFamily AValue) {
    // Setting the same family again must not reload the table, which would throw away commands set
    // through SetCommands.
    if (AValue == FPrinterFamily) return;
    FPrinterFamily = AValue;
    DefaultCommands();
}

// Option 1 is 80 columns and option 2 is 132, matching the order of GetOptions. fsNone leaves the
// option as it was, so a choice made through SetOptionIndex stays.
void TVQDraftFilter::SetFormSelection(TVQFormSelection AValue) {
    FFormSelection = AValue;
    switch (AValue) {
    case fsAccordingToOrientation:
        FOptionIndex = FOrientation == poPortrait ? 1 : 2;
        break;
    case fs80Cols:
        FOptionIndex = 1;
        break;
    case fs132Cols:
        FOptionIndex = 2;
        break;
    case fsNone:
        break;
    }
}

// Choosing ddCustomized keeps the present styles as a starting point; the other two choices
// overwrite them.
void TVQDraftFilter::SetTextDecoration(TVQDraftTextDecoration AValue) {
    if (AValue == FTextDecoration) return;
    FTextDecoration = AValue;
    if (AValue == ddIncludeNone) FTextStyles = {};
    if (AValue == ddIncludeAll) FTextStyles = {tsItalic, tsBold, tsUnderline};
}

// An explicit set of styles turns the decoration to customized, which is also what makes
// IsTextStylesStored answer true.
void TVQDraftFilter::SetTextStyles(TVQDraftTextStyles AValue) {
    if (AValue == FTextStyles) return;
    FTextStyles = AValue;
    FTextDecoration = ddCustomized;
}

std::string TVQDraftFilter::GetOptionsLabel() const {
    return LocaleStrings.LS_FormStr;
}

std::vector<std::string> TVQDraftFilter::GetOptions() const {
    return {LocaleStrings.LS_DefaultStr, "80 " + LocaleStrings.LS_ColumnsStr,
            "132 " + LocaleStrings.LS_ColumnsStr};
}

// The option follows the orientation only while the form selection asks for it; otherwise only the
// form factor changes.
void TVQDraftFilter::SetOrientation(TVQPageOrientation AOrientation) {
    FOrientation = AOrientation;
    if (FFormSelection == fsAccordingToOrientation)
        FOptionIndex = AOrientation == poPortrait ? 1 : 2;
}

void TVQDraftFilter::DefaultCommands() {
    if (FPrinterFamily == fmCustom) return;
    FCommands.Clear();
    GetProgrammingCodes(FPrinterFamily, FCommands);
}

std::string TVQDraftFilter::PrintCode(const std::string& AName, int AParam) const {
    // The qualifier is needed: an unqualified call would find this method instead of the free
    // function.
    return vq::PrintCode(FCommands, AName, AParam);
}

// Units

double TVQDraftFilter::FormFactorX() const {
    if (FOrientation == poPortrait && FOptionIndex == 2) return 1.65;
    if (FOrientation == poLandscape && FOptionIndex == 1) return 0.6060606060606061;
    return 1;
}

// Pins are counted from the left edge of the printable area, so the cut is taken off first. With
// no cut, pixel 96 is pin 120, pin 198 for 132 columns on portrait, and pin 72 for 80 columns on
// landscape (72.7 truncated).
int32_t TVQDraftFilter::PixelToPinX(int32_t AX) const {
    // 120 × F × x / 96 with F = 1, 165/100 or 100/165, in whole numbers so that exact
    // positions do not fall a pin short.
    int64_t num = kPinsPerInch, den = 96;
    if (FOrientation == poPortrait && FOptionIndex == 2)
        num *= 165, den *= 100;
    else if (FOrientation == poLandscape && FOptionIndex == 1)
        num *= 100, den *= 165;
    return static_cast<int32_t>(num * (int64_t(AX) - FPrintCut.X) / den);
}

// Six lines of DraftVerticalUnits make an inch, so with no cut pixel 96 is unit 72, or 360 for the
// ESC/P 2 family. The form factor does not apply vertically.
int32_t TVQDraftFilter::PixelToPinY(int32_t AY) const {
    return static_cast<int32_t>(int64_t(DraftVerticalUnits) * 6 * (int64_t(AY) - FPrintCut.Y) / 96);
}

// Applies the horizontal form factor to the font size so that the pitch chosen from it fits the
// scaled positions. At factor 0.606 a size of 10 becomes 6 under scAlways or scShrinksOnly and
// stays 10 under scEnlargementsOnly.
int32_t TVQDraftFilter::StretchFontSize(int32_t ASize) const {
    const double f = FormFactorX();
    const bool stretch = FStretchCharWidth == scAlways ||
                         (FStretchCharWidth == scEnlargementsOnly && f > 1) ||
                         (FStretchCharWidth == scShrinksOnly && f < 1);
    return stretch ? RoundEven(f * ASize) : ASize;
}

// Measures a sample sentence in the font and takes the next available pitch at or above the
// result, so that the text does not come out wider than measured. A sample 680 pixels wide gives
// 96 / 7 = 13.7 and therefore 17. A zero width falls back to 20, which also avoids dividing by
// zero.
int TVQDraftFilter::FontSizeToCPP(const std::string& AFontName, int32_t ASize) {
    const auto key = std::make_pair(AFontName, ASize);
    if (const auto found = FMeasuredCPP.find(key); found != FMeasuredCPP.end())
        return found->second;
    static const AnsiString kSample =
        "In addition, a check is made to see if the screen or printer is a palette device, and if "
        "so, palette handling for the device is enabled.";
    TCanvas& canvas = NeedAuxBitmap().Canvas();
    canvas.Font().SetName(AFontName);
    canvas.Font().SetSize(ASize);
    const double w = canvas.TextWidth(kSample);
    const double p = w > 0 ? 96 / (w * 1.4 / 136) : 20;
    const int cpp = p <= 5 ? 5 : p <= 10 ? 10 : p <= 12 ? 12 : p <= 17 ? 17 : 20;
    FMeasuredCPP.emplace(key, cpp);
    return cpp;
}

int TVQDraftFilter::CPPSelectionToCPP(TVQCPPSelection ASelection) const {
    switch (ASelection) {
    case csFixed5CPP:
        return 5;
    case csFixed10CPP:
        return 10;
    case csFixed12CPP:
        return 12;
    case csFixed17CPP:
        return 17;
    case csFixed20CPP:
        return 20;
    case csAutomatic:
        break;
    }
    // Automatic has no pitch of its own, so the one the printer is set to now is answered.
    // SelectFontCPP handles the automatic case before it gets here.
    return FCurrentCPP;
}

// A fixed pitch overrides the font altogether, also for the line and fill characters, which ask
// for a small Arial.
int TVQDraftFilter::SelectFontCPP(const std::string& AFontName, int32_t ASize) {
    if (FCPPSelection != csAutomatic) return CPPSelectionToCPP(FCPPSelection);
    return FontSizeToCPP(AFontName, StretchFontSize(ASize));
}

// Pieces

void TVQDraftFilter::GetObjList(const TVQGraphicSurface& ASurface, TDraftObjList& AList) {
    // The list is rebuilt from nothing on each call. The casts below rely on Kind matching the
    // object's real class.
    AList.clear();
    for (int i = 0; i < ASurface.GetObjectCount(); ++i) {
        const TVQGraphicObject& obj = *ASurface.GetObjects(i);
        switch (obj.Kind()) {
        case gkRectangle:
            AddRectangle(static_cast<const TVQRectangleObject&>(obj), AList);
            break;
        case gkText:
            AddText(static_cast<const TVQTextObject&>(obj), AList);
            break;
        case gkFillRect:
            AddFillRect(static_cast<const TVQFillRectObject&>(obj), AList);
            break;
        case gkImage:
            AddImage(static_cast<const TVQImageObject&>(obj), AList);
            break;
        default:
            break; // lines, ellipses, polygons, pixels and clipping print nothing
        }
    }
}

void TVQDraftFilter::AddSimpleText(std::u32string AText, int ACPP, uint8_t AStyle, int32_t ALeft,
                                   int32_t ATop, TDraftObjList& AList) {
    auto piece = std::make_unique<TDraftText>();
    piece->CPP = ACPP;
    piece->Style = AStyle;
    // The bounds need the length of AText, so they must be computed before the string is moved
    // into the piece.
    piece->PinBounds = {ALeft, ATop, ALeft + static_cast<int32_t>(AText.size()) * PinsPerChar(ACPP),
                        ATop + DraftVerticalUnits};
    piece->Text = std::move(AText);
    AddObj(std::move(piece), AList);
}

void TVQDraftFilter::AddText(const TVQTextObject& AText, TDraftObjList& AList) {
    const TVQMetaFont& font = AText.GetFont();
    const int cpp = SelectFontCPP(font.GetName(), font.GetSize());
    const int pins = PinsPerChar(cpp);
    std::u32string s = DecodeRecordedText(AText.GetDisplayText());
    const TVQMetaRect& r = AText.GetBoundsRect();
    const uint8_t alignment = AText.GetAlignment();
    if ((AText.GetTextFlags() & gtfUnclipped) == 0) {
        // Characters that fit the box, plus one for a partly covered cell: 96 pixels at 10 per
        // inch with factor 1 give 120 / 12 + 1 = 11.
        const int32_t room = (PixelToPinX(r.Right) - PixelToPinX(r.Left)) / pins + 1;
        // An inverted box can give a negative count, which would turn into a huge size_t without
        // this limit.
        const size_t k = static_cast<size_t>(std::max<int32_t>(room, 0));
        if (s.size() > k) {
            // The cut falls on the side away from the alignment. For 15 characters in 11 cells,
            // right keeps the last 11, centred drops 2 at each end, and left or justified keeps
            // the first 11.
            if (alignment == gtaRight)
                s = s.substr(s.size() - k);
            else if (alignment == gtaCenter)
                s = s.substr((s.size() - k) / 2, k);
            else
                s = s.substr(0, k);
        } else if (alignment == gtaJustify && s.size() < k) {
            // Only a justified text shorter than its box is widened; JustifiedDraftText is told
            // how many cells are left over.
            s = JustifiedDraftText(s, static_cast<int64_t>(k - s.size()));
        }
    }
    const int32_t width = static_cast<int32_t>(s.size()) * pins;
    // Left and justified texts start at the recorded origin. The other two are placed from the
    // box, using the width after cutting, so they stay aligned on the printer's coarser grid.
    int32_t left = PixelToPinX(AText.GetOrigin().X);
    if (alignment == gtaRight)
        left = PixelToPinX(r.Right) - width;
    else if (alignment == gtaCenter)
        left = (PixelToPinX(r.Left) + PixelToPinX(r.Right) - width) / 2;
    AddSimpleText(std::move(s), cpp, font.GetStyle(), left, PixelToPinY(AText.GetOrigin().Y),
                  AList);
}

void TVQDraftFilter::AddRectangle(const TVQRectangleObject& ARect, TDraftObjList& AList) {
    const TVQMetaPen& pen = ARect.GetPen();
    // Dashed and light pens print nothing, since a line character can show neither pattern nor
    // shade.
    if (FLineDrawMethod == ldNone || pen.GetStyle() != mpsSolid || !IsDark(pen.GetColor())) return;
    const int c = SelectFontCPP("Arial", 6);
    const int32_t b = PinsPerChar(c), h = DraftVerticalUnits;
    const TVQMetaRect& r = ARect.GetBoundsRect();
    // Whole character cells that fit across and down. An edge shorter than one cell gives 0 and is
    // left out, so a flat rectangle prints as a plain line.
    const int32_t nh = (PixelToPinX(r.Right) - PixelToPinX(r.Left)) / b;
    const int32_t nv = (PixelToPinY(r.Bottom) - PixelToPinY(r.Top)) / h;
    const bool thin = pen.GetWidth() < 2;
    const bool graphic = FLineDrawMethod == ldGraphicCharset;
    if (nh > 0) {
        const char32_t ch = graphic ? (thin ? U'\u2500' : U'\u2550') : (thin ? U'-' : U'=');
        // The row is raised by half a line because the stroke sits in the middle of its character
        // cell and should fall on the edge.
        AddSimpleText(std::u32string(size_t(nh), ch), c, 0, PixelToPinX(r.Left),
                      PixelToPinY(r.Top) - h / 2, AList);
        // With only one row of height the bottom edge would crowd the top one, so a single line
        // stands for both.
        if (nv > 1)
            AddSimpleText(std::u32string(size_t(nh), ch), c, 0, PixelToPinX(r.Left),
                          PixelToPinY(r.Bottom) - h / 2, AList);
    }
    if (nv > 0) {
        const char32_t ch = graphic ? (thin ? U'\u2502' : U'\u2551') : U'|';
        // Pixels per row, used to place each bar from the page position instead of adding up
        // rounded units. A height of 96 pixels gives 6 rows of 16. The division is safe from zero
        // because nv is positive here.
        const int32_t e = (r.Bottom - r.Top) / nv;
        for (int32_t k = 0; k < nv; ++k) {
            const int32_t top = PixelToPinY(r.Top + k * e);
            // Moved left by half a character so that the bar's stroke lies on the edge. The right
            // edge is drawn only when the box is more than one character wide.
            AddSimpleText(std::u32string(1, ch), c, 0, PixelToPinX(r.Left) - b / 2, top, AList);
            if (nh > 1)
                AddSimpleText(std::u32string(1, ch), c, 0, PixelToPinX(r.Right) - b / 2, top,
                              AList);
        }
    }
}

void TVQDraftFilter::AddFillRect(const TVQFillRectObject& AFill, TDraftObjList& AList) {
    const TVQMetaBrush& brush = AFill.GetBrush();
    if (FFillArtMethod == TVQFillArtMethod::fmNone || brush.GetStyle() != mbsSolid ||
        !IsDark(brush.GetColor()))
        return;
    const char32_t ch = FFillArtMethod == TVQFillArtMethod::fmLetterX ? U'x' : U'\u2588';
    const int c = SelectFontCPP("Arial", 6);
    const int32_t b = PinsPerChar(c), h = DraftVerticalUnits;
    const TVQMetaRect& r = AFill.GetBoundsRect();
    const int32_t nh = (PixelToPinX(r.Right) - PixelToPinX(r.Left)) / b;
    const int32_t nv = (PixelToPinY(r.Bottom) - PixelToPinY(r.Top)) / h;
    // A fill at least one character wide becomes one row along its top edge, and a narrower one a
    // column of single characters. One smaller than a cell both ways prints nothing.
    if (nh > 0) {
        AddSimpleText(std::u32string(size_t(nh), ch), c, 0, PixelToPinX(r.Left),
                      PixelToPinY(r.Top) - h / 2, AList);
    } else if (nv > 0) {
        const int32_t e = (r.Bottom - r.Top) / nv;
        for (int32_t k = 0; k < nv; ++k)
            AddSimpleText(std::u32string(1, ch), c, 0, PixelToPinX(r.Left) - b / 2,
                          PixelToPinY(r.Top + k * e), AList);
    }
}

void TVQDraftFilter::AddImage(const TVQImageObject& AImage, TDraftObjList& AList) {
    if (FDitheringMethod == dmNone) return;
    const TVQMetaRect& r = AImage.GetBoundsRect();
    // Size in printed dots: a picture of 100 by 100 pixels becomes 126 dot columns and 72 dot
    // rows, which makes nine strips.
    const int32_t w = RoundEven((r.Right - r.Left) * 1.26);
    const int32_t h = RoundEven((r.Bottom - r.Top) * 0.72);
    if (w <= 0 || h <= 0) return;
    TBitmap work(w, h);
    if (const std::unique_ptr<TGraphic> picture = FromMetaGraphic(AImage.GetData()))
        work.Canvas().StretchDraw(TRect{0, 0, w, h}, *picture);
    // Error diffusion draws its thresholds from a generator seeded per image, so that a
    // document prints the same bytes every time.
    std::minstd_rand random(1);
    std::uniform_int_distribution<int> threshold(0, 255);
    std::vector<std::vector<bool>> dark(static_cast<size_t>(h),
                                        std::vector<bool>(static_cast<size_t>(w)));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = work.ScanLine(y);
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = row + 4 * x; // blue, green, red, alpha
            const int g = (px[0] + px[1] + px[2]) / 3;
            // Doubles the contrast around mid-grey, so a grey of 100 becomes 72 and 11 of the 16
            // table cells print a dot. Below 64 the value is negative and each dot prints; from
            // 192 up none does, with either method.
            const int a = 2 * (g - 128) + 128;
            // The table repeats by absolute position in the picture, so the pattern runs on across
            // strip borders.
            const int t = FDitheringMethod == dmColorTable ? kColorTable[(y % 4) * 4 + x % 4]
                                                           : threshold(random);
            dark[size_t(y)][size_t(x)] = a < t;
        }
    }
    // A bit-image row is 1/72 inch: one unit of 1/72, five of 1/360.
    const int32_t unitsPerRow = DraftVerticalUnits / 12;
    // The head prints eight dots in one pass, so the picture is cut into strips of eight rows. The
    // last one may be shorter: 20 rows give 8, 8 and 4.
    for (int32_t top = 0; top < h; top += 8) {
        const int32_t rows = std::min<int32_t>(8, h - top);
        auto strip = std::make_unique<TDraftImage>();
        strip->Bitmap = std::make_unique<TBitmap>(w, rows);
        for (int32_t y = 0; y < rows; ++y) {
            uint8_t* row = strip->Bitmap->ScanLine(y);
            for (int32_t x = 0; x < w; ++x)
                if (dark[size_t(top + y)][size_t(x)]) {
                    // Only dark dots are written. The others keep the value of a new bitmap, which
                    // PrintImage has to read as 128 or more.
                    row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
                }
        }
        // Each strip is placed from the picture's top, so rounding does not add up between strips.
        // With 60 units per line the second strip lies 8 * 5 = 40 units below the first.
        const int32_t pinTop = PixelToPinY(r.Top) + top * unitsPerRow;
        strip->PinBounds = {PixelToPinX(r.Left), pinTop, PixelToPinX(r.Right),
                            pinTop + rows * unitsPerRow};
        AddObj(std::move(strip), AList);
    }
}

// Head moves and codes

void TVQDraftFilter::DeviceWrite(const std::string& ABytes) {
    if (ABytes.empty() || !FDevice) return;
    FDevice->Write(ABytes);
}

// Moves the head by feeding whole lines, then a micro feed for the rest, then spaces. From 0 with
// a line of 12, a target of 30 takes two feeds and a micro feed of 6. Paper only goes forward, so
// a smaller AY causes no vertical move. Spaces stop less than one character short of AX: at width
// 12, pin 30 is reached as 24.
void TVQDraftFilter::SetPrintPos(int32_t AY, int32_t AX) {
    while (AY >= FCurrentPrintPos.Y + FCurrentCharHeight) {
        SendCode("CR");
        SendCode("LF");
        FCurrentPrintPos.Y += FCurrentCharHeight;
        FCurrentPrintPos.X = 0;
    }
    if (FCurrentPrintPos.Y < AY) {
        SendCode("MicroOn", AY - FCurrentPrintPos.Y);
        SendCode("CR");
        SendCode("LF");
        SendCode("MicroOff");
        FCurrentPrintPos.X = 0;
        FCurrentPrintPos.Y = AY;
    }
    // The head cannot step back by spaces, so it returns to column 0 and advances again from
    // there. A negative AX therefore ends at column 0.
    if (AX < FCurrentPrintPos.X) {
        SendCode("CR");
        FCurrentPrintPos.X = 0;
    }
    while (AX >= FCurrentPrintPos.X + FCurrentCharWidth) {
        SendCode("Space");
        FCurrentPrintPos.X += FCurrentCharWidth;
    }
}

// AForce sends the codes even when the pitch seems unchanged, for when the printer's real state
// may differ from the one tracked. ACPP must not be zero, because the character width is divided
// by it.
void TVQDraftFilter::SetPrintCompression(int ACPP, bool AForce) {
    if (ACPP == FCurrentCPP && !AForce) return;
    // Five per inch is the 10 pitch with expansion on, so expansion has to be ended first or it
    // would double the next pitch as well.
    if (FCurrentCPP == 5) SendCode("ExpandOff");
    switch (ACPP) {
    case 5:
        SendCode("CPP10");
        SendCode("ExpandOn");
        break;
    case 10:
        SendCode("CPP10");
        break;
    case 12:
        SendCode("CPP12");
        break;
    case 17:
        SendCode("CPP17");
        break;
    case 20:
        SendCode("CPP20");
        break;
    default:
        break;
    }
    FCurrentCPP = ACPP;
    FCurrentCharWidth = kPinsPerInch / ACPP;
    // Goes back to column 0 so that the next move is made entirely of spaces in the new width.
    SetPrintPos(FCurrentPrintPos.Y, 0);
}

// AStyle holds bold in bit 1, italic in bit 2 and underline in bit 4. Styles not enabled in
// FTextStyles are masked out, and a code is sent only when a state changes, so the tracked flags
// must stay true to the printer.
void TVQDraftFilter::SetPrintStyle(uint8_t AStyle) {
    const bool bold = (AStyle & 1) && FTextStyles.Contains(tsBold);
    const bool italic = (AStyle & 2) && FTextStyles.Contains(tsItalic);
    const bool underline = (AStyle & 4) && FTextStyles.Contains(tsUnderline);
    if (bold != FCurrentBoldState) SendCode(bold ? "BoldOn" : "BoldOff");
    FCurrentBoldState = bold;
    if (italic != FCurrentItalicState) SendCode(italic ? "ItalicOn" : "ItalicOff");
    FCurrentItalicState = italic;
    if (underline != FCurrentUnderlineState) SendCode(underline ? "UnderlineOn" : "UnderlineOff");
    FCurrentUnderlineState = underline;
}

void TVQDraftFilter::PrintText(const TDraftText& AText, int32_t AY) {
    // The pitch comes before the move because changing it returns the head to column 0 and sets
    // the width of the spaces.
    SetPrintCompression(AText.CPP, false);
    SetPrintPos(AY, AText.PinBounds.Left);
    const std::string output = FormDraftText(AText.Text, FAccentMethod, PrintCode("BS"), FCodePage);
    // Styles are switched on after the move and off right after the text, so the spaces between
    // pieces are not underlined.
    SetPrintStyle(AText.Style);
    DeviceWrite(output);
    SetPrintStyle(0);
    // Counted in characters, not in bytes of output, which may also hold backspaces and overstruck
    // accents that do not advance the head.
    FCurrentPrintPos.X += static_cast<int32_t>(AText.Text.size()) * FCurrentCharWidth;
}

void TVQDraftFilter::PrintImage(const TDraftImage& AImage, int32_t AY) {
    SetPrintPos(AY, AImage.PinBounds.Left);
    const TBitmap& bitmap = *AImage.Bitmap;
    const int32_t width = bitmap.GetWidth(), rows = bitmap.GetHeight();
    // The command announces the number of columns, and exactly that many data bytes have to
    // follow, or the printer would take text as dots or dots as text.
    SendCode("RAW", width);
    std::string columns(size_t(width), '\0');
    // Each column is one byte with the top row in the highest bit: dots in rows 0 and 2 give 0x80
    // + 0x20 = 0xA0. A strip of fewer than eight rows leaves the low bits clear.
    for (int32_t y = 0; y < rows && y < 8; ++y) {
        const uint8_t* row = bitmap.ScanLine(y);
        for (int32_t x = 0; x < width; ++x)
            if (row[4 * x] < 128) columns[size_t(x)] |= static_cast<char>(0x80 >> y);
    }
    DeviceWrite(columns);
    FCurrentPrintPos.X = AImage.PinBounds.Right;
}

// The document

void TVQDraftFilter::InternalBeginDoc() {
    TVQGraphicStorage& pages = *GetPages();
    TVQPrinterWrapper& printer = VQPrinter();
    // The paper is set before the metrics are loaded, since the margins read next depend on it.
    printer.SetPaperSize(pages.GetPaperWidth(), pages.GetPaperHeight(), pages.GetOrientation() == 2,
                         false, false);
    TVQPrinterMetrics metrics;
    printer.LoadMetrics(metrics);
    // The page as it lies in the printer, so that an eject feeds one whole page length.
    const int32_t width = pages.GetOrientedWidth(), height = pages.GetOrientedHeight();
    // Scales the printer's unprintable margin to page pixels: a margin of 50 on a physical width
    // of 2000 cuts 20 pixels from a page 800 wide. Without a physical size nothing is cut.
    FPrintCut.X = metrics.PhysicalWidth > 0
                      ? RoundEven(double(width) * metrics.MarginLeft / metrics.PhysicalWidth)
                      : 0;
    FPrintCut.Y = metrics.PhysicalHeight > 0
                      ? RoundEven(double(height) * metrics.MarginTop / metrics.PhysicalHeight)
                      : 0;
    FPrintSize = {width, height};
    FSendFirstReset = true;
    // An existing driver file replaces the whole command table. A name that is not a file is
    // passed over and the present commands are used.
    if (!FDriverName.empty() && QFileInfo(QString::fromStdString(FDriverName)).isFile()) {
        std::ifstream in(FDriverName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) throw EInOutError("cannot read the printer commands of \"" + FDriverName + "\"");
        FCommands.SetText(text.str());
    }
    if (FCommands.Empty()) DefaultCommands();
    // A bad code would otherwise stop the job half-way.
    CheckCommands(FCommands);
    // Set before the line height below, and before any piece is built, because both are measured
    // in this unit.
    DraftVerticalUnits = FPrinterFamily == fmESCP2 ? 60 : 12;
    FCurrentLPP = 6;
    FCurrentCPP = 10;
    FCurrentBoldState = FCurrentItalicState = FCurrentUnderlineState = false;
    FCurrentCharWidth = PinsPerChar(10);
    // Always one sixth of an inch at 6 lines per inch: 12 units, or 60 for the ESC/P 2 family.
    FCurrentCharHeight = RoundEven(6.0 * DraftVerticalUnits / FCurrentLPP);
    FMeasuredCPP.clear();
    FJobId.clear();
    // Opened last, so that an unreadable driver file or a bad command fails before any job or
    // output file exists.
    OpenDevice();
    ResetPage();
}

void TVQDraftFilter::OpenDevice() {
    TVQPrinterWrapper& printer = VQPrinter();
    switch (FDeviceKind) {
    case dkPrinter:
        FDevice = std::make_unique<TDraftSpoolDevice>("KolvexReport");
        break;
    case dkPrinterPort: {
        // Filled in by IsDirectDevicePort only for a device node; other ports go through the
        // spooler as with dkPrinter.
        std::string device;
        if (IsDirectDevicePort(printer.GetPrinterPort(), device))
            FDevice = std::make_unique<TDraftFileDevice>(device);
        else
            FDevice = std::make_unique<TDraftSpoolDevice>("KolvexReport");
        break;
    }
    case dkProgram: {
        // The same name goes to the device, which writes the file, and into the program call,
        // which replaces %f with it.
        const std::string file = GetTempFileName();
        RegisterTempFile(file);
        FDevice = std::make_unique<TDraftProgramDevice>(
            file, DraftProgramCall(FDevicePath, printer.GetPrinterName(), file));
        break;
    }
    case dkFileName:
        FDevice = std::make_unique<TDraftFileDevice>(FDevicePath);
        break;
    }
}

void TVQDraftFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    TDraftObjList pieces;
    GetObjList(APage, pieces);
    // Sent once per document, with the first page. The code page must follow the reset, which
    // would otherwise undo the selection.
    if (FSendFirstReset) {
        SendCode("Reset");
        if (const char* select = CodePageCommand(FCodePage)) SendCode(select);
        FSendFirstReset = false;
    }
    // Forced, so that the printer really is at 10 per inch at the top of each page, whatever the
    // tracked pitch says.
    SetPrintCompression(10, true);
    SetPrintStyle(0);
    for (const auto& piece : pieces) {
        // A piece that starts above the current line, such as one overlapping its predecessor, is
        // printed on the current line, because the paper cannot go back.
        const int32_t y = std::max(piece->PinBounds.Top, FCurrentPrintPos.Y);
        if (piece->IsText())
            PrintText(static_cast<const TDraftText&>(*piece), y);
        else
            PrintImage(static_cast<const TDraftImage&>(*piece), y);
    }
    SetPrintCompression(10, false);
}

// Ends a page by feeding to its full length, by the FF code or by just one more line. A page of
// 1056 pixels is 72 * 1056 / 96 = 792 units, or 66 lines of 12. The position then starts again at
// zero, so the next page is measured from where the paper stands.
void TVQDraftFilter::InternalNewPage() {
    switch (FEjectMethod) {
    case ejCompletePage:
        // One page length below the page's top, wherever the printable area begins.
        SetPrintPos(static_cast<int32_t>(int64_t(DraftVerticalUnits) * 6 * FPrintSize.Y / 96),
                    PixelToPinX(0));
        break;
    case ejForceWithCode:
        SendCode("FF");
        break;
    case ejLeavePage:
        SetPrintPos(FCurrentPrintPos.Y + DraftVerticalUnits, PixelToPinX(0));
        break;
    }
    ResetPage();
}

void TVQDraftFilter::InternalEndDoc() {
    // Has to run while FDevice is still set, because DeviceWrite silently drops bytes without a
    // device.
    NewPage();
    // Taken out of the member first, so that whether Finish succeeds or throws, a later
    // InternalAbortDoc finds nothing to abort.
    std::unique_ptr<TDraftDevice> device = std::move(FDevice);
    try {
        device->Finish();
    } catch (...) {
        // Drops the unfinished output before the error goes on to the caller.
        device->Abort();
        throw;
    }
    // The job id is read after Finish, which supplies it. For other devices FJobId stays empty, as
    // InternalBeginDoc left it.
    if (auto* spool = dynamic_cast<TDraftSpoolDevice*>(device.get())) FJobId = spool->JobId();
}

void TVQDraftFilter::InternalAbortDoc() noexcept {
    // There is no device if the start failed before OpenDevice or if InternalEndDoc has already
    // taken it.
    if (!FDevice) return;
    FDevice->Abort();
    FDevice.reset();
}

} // namespace vq
