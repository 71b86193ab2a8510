// Page content of the PDF writer: path, colour, clipping, text and image operators for the
// recorded objects of one page (PDF 1.7, 8.5 paths, 8.6 colour, 9.4 text objects).
#include "kolvex/filters/pdf/pdfcontent_p.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/ansi.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/graphics.h"
#include "kolvex/platform/internal/fontface.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/justify.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

namespace vq {

// Turns the recorded objects of one page, in pixels with y running down, into PDF operators in
// points with y running up. Compose walks the objects in order and appends to FOut; font and image
// names go out without their number, and the offset of the gap is noted in Refs, where Pack later
// inserts page-local numbers. FState mirrors the fill colour and font in force, so it has to be
// saved and restored together with the q and Q of a clip. Text is measured with faces from
// TVQPDFFaceCache, which other threads may have to wait for until Serve or Stop runs.
int32_t TVQPDFTextFace::Width(std::string_view AText) const {
    return static_cast<int32_t>(std::lround(std::min(ExactWidth(AText), 2.0e9)));
}

// The unrounded sum of the advances, one byte being one character, so the text must already be in
// the single-byte encoding of the simple fonts. Justifying needs this form because rounding would
// hide small differences.
double TVQPDFTextFace::ExactWidth(std::string_view AText) const {
    double w = 0;
    for (unsigned char c : AText)
        w += Advances[c];
    return w;
}

// The blank is added before rounding, so the result can differ from Width plus a rounded blank:
// 10.4 and 3.3 give 14 here, not 10 + 3 = 13.
int32_t TVQPDFTextFace::WidthWithBlank(std::string_view AText) const {
    double w = Advances[' '];
    for (unsigned char c : AText)
        w += Advances[c];
    return static_cast<int32_t>(std::lround(std::min(w, 2.0e9)));
}

// For texts the single-byte table cannot measure: the glyph choices add up the widths. The cap at
// 2.0e9 keeps the rounded value inside int32_t.
int32_t TVQPDFTextFace::WidthUtf8(std::string_view AText) const {
    return static_cast<int32_t>(std::lround(std::min(Glyphs->Width(AText), 2.0e9)));
}

int32_t TVQPDFTextFace::WidthWithBlankUtf8(std::string_view AText) const {
    return static_cast<int32_t>(std::lround(std::min(Advances[' '] + Glyphs->Width(AText), 2.0e9)));
}

// The constructing thread becomes the owner: Face makes missing faces directly on it, while calls
// from other threads queue a request and wait.
TVQPDFFaceCache::TVQPDFFaceCache() : FOwner(std::this_thread::get_id()) {}

// Expects FLock to be held, since it inserts into FFaces; both callers hold it. The face lives on
// the heap behind a unique_ptr, so the returned reference stays good while further faces are
// added.
const TVQPDFTextFace& TVQPDFFaceCache::Make(const TRequest& ARequest) {
    TFont font;
    font.SetName(ARequest.Name);
    font.SetSize(ARequest.Size);
    TFontStyles styles;
    if (ARequest.Style & 1) styles.Include(fsBold);
    if (ARequest.Style & 2) styles.Include(fsItalic);
    font.SetStyle(styles);
    font.SetPitch(ARequest.Fixed ? fpFixed : fpDefault);
    // Measured at 96 pixels per inch, so the metrics are in the same pixels as the recorded
    // coordinates.
    const TFontFace& platform = FontFace(font, 96);
    auto face = std::make_unique<TVQPDFTextFace>();
    face->Advances = platform.Advances();
    face->LineHeight = platform.LineHeight();
    face->Baseline = platform.BaselineOffset();
    face->Glyphs = platform.GlyphChoices();
    return *FFaces.emplace(ARequest.Key, std::move(face)).first->second;
}

// Answers from the cache, or makes the face here on the owner thread, or queues it and blocks
// until Serve has made it. Throws EAbort if Stop is called before the wait ends. Underline and
// strike-out bits are masked off, as they do not change the metrics.
const TVQPDFTextFace& TVQPDFFaceCache::Face(const std::string& AName, int32_t ASize, uint8_t AStyle,
                                            bool AFixed) {
    TRequest request{AName, AName, ASize, static_cast<uint8_t>(AStyle & 3), AFixed};
    // Lower-casing the ASCII letters makes "Arial" and "ARIAL" share a face. The key is name, zero
    // byte, size and one digit for style and pitch: Arial, 10 points, bold, not fixed gives
    // "arial", a zero byte, then "101".
    for (char& c : request.Key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    request.Key += '\0';
    request.Key += std::to_string(ASize);
    request.Key += static_cast<char>('0' + request.Style + (AFixed ? 4 : 0));
    std::unique_lock<std::mutex> hold(FLock);
    auto it = FFaces.find(request.Key);
    if (it != FFaces.end()) return *it->second;
    if (std::this_thread::get_id() == FOwner) return Make(request);
    // Copied because the request is moved into the queue on the next line, while the wait below
    // still needs the key.
    const std::string key = request.Key;
    FRequests.push_back(std::move(request));
    FPending = true;
    // Released before the callback, because FLock is not recursive: an OnRequest that led to Serve
    // on this same thread would otherwise lock it twice.
    hold.unlock();
    if (OnRequest) OnRequest();
    hold.lock();
    // The condition is tested before sleeping, so a Serve that finishes between the callback and
    // this line is not missed. FStopped is looked at first, so stopping wins even when the face
    // has just been made.
    FMade.wait(hold, [&] { return FStopped || FFaces.count(key) != 0; });
    if (FStopped) throw EAbort();
    return *FFaces.find(key)->second;
}

// Makes the queued faces on the calling thread, so call it from the owner thread to keep the rule
// that Face follows. Two threads may have asked for the same face; the count test makes it once,
// and notify_all wakes both.
void TVQPDFFaceCache::Serve() {
    std::lock_guard<std::mutex> hold(FLock);
    for (const TRequest& r : FRequests)
        if (FFaces.count(r.Key) == 0) Make(r);
    FRequests.clear();
    FPending = false;
    FMade.notify_all();
}

// Wakes the waiting threads, whose Face calls then throw EAbort. Faces already in the cache are
// still handed out afterwards, as the lookup comes before the wait.
void TVQPDFFaceCache::Stop() {
    std::lock_guard<std::mutex> hold(FLock);
    FStopped = true;
    FMade.notify_all();
}

void TVQPDFComposedPage::Clear() {
    Width = Height = 0;
    PaperWidth = PaperHeight = 0;
    Content.clear();
    Refs.clear();
    Packed.clear();
    Fonts.clear();
    Glyphs.clear();
    Images.clear();
}

// The exact paper size in points, or {0, 0} when the macros name no usable paper or one that does
// not fit the page. A4 is 210 x 297 mm, or 595.28 x 841.89 points; a page of 794 x 1123 pixels is
// 595.5 x 842.25 points, within the slack of 0.75, so the A4 size is returned.
std::pair<double, double> PDF_PaperPoints(const TVQGraphicSurface& APage,
                                          const TStringList* AStoreMacros) {
    // The page's own macro wins; the store's is asked when that one is absent or not positive.
    // Written as !(v > 0), the test also catches a NaN.
    const auto millimetres = [&](const char* AName) {
        double v = PtStrToFloat(APage.GetMacros().GetValue(AName), 0);
        if (!(v > 0) && AStoreMacros) v = PtStrToFloat(AStoreMacros->GetValue(AName), 0);
        return v > 0 ? v : 0.0;
    };
    double width = millimetres("PaperWidth") / 25.4 * 72.0;
    double height = millimetres("PaperHeight") / 25.4 * 72.0;
    if (width <= 0 || height <= 0) return {0, 0};
    const double pageWidth = PDF_PixelsToPoints(APage.GetWidth());
    const double pageHeight = PDF_PixelsToPoints(APage.GetHeight());
    // The macros may give the paper upright while the page lies on its side, so the sides are
    // swapped to match the page before comparing.
    if ((width > height) != (pageWidth > pageHeight)) std::swap(width, height);
    // The page was laid out on that paper rounded to whole pixels; a paper that differs more
    // names another page than this one.
    const double slack = PDF_PixelsToPoints(1);
    if (std::abs(width - pageWidth) > slack || std::abs(height - pageHeight) > slack) return {0, 0};
    return {width, height};
}

namespace {

// Underline and strike-out are left out because DrawText draws them as lines; they need no face of
// their own.
uint8_t StyleOf(uint8_t AStyleBits) {
    return AStyleBits & (mfsBold | mfsItalic);
}

// The recorded size in whole points as the screen shows it: the font's pixels per inch over 96.
int32_t PointSize(const TVQMetaFont& AFont) {
    // A recorded resolution of 0 counts as 96. Size 10 at 144 pixels per inch gives 15 points.
    const int32_t ppi = AFont.GetPixelsPerInch() != 0 ? AFont.GetPixelsPerInch() : 96;
    const double size = static_cast<double>(AFont.GetSize()) * ppi / 96.0;
    // The clamp keeps the cast to int32_t in range. nearbyint follows the current rounding mode,
    // by default halves to even, so 12.5 becomes 12.
    return static_cast<int32_t>(std::nearbyint(std::clamp(size, -1.0e6, 1.0e6)));
}

// Writes width, cap, dash and stroke colour anew for each shape, since FState does not track them.
// A clear pen leaves the dash as it was, which is harmless because callers do not stroke with one.
// The dash lengths are in points and do not grow with the pen's width.
void PenSetup(TVQPDFBuffer& o, const TVQMetaPen& APen) {
    const bool clear = APen.GetStyle() == mpsClear;
    // A pen of width 0 is drawn one pixel wide by the canvas, so it is here too.
    o.AppendPoints(clear ? 0 : std::max<int32_t>(1, APen.GetWidth()));
    o.Line(" w");
    o.Line("0 J");
    switch (APen.GetStyle()) {
    case mpsClear:
        break;
    case mpsDash:
        o.Line("[3] 0 d");
        break;
    case mpsDot:
        o.Line("[1] 0 d");
        break;
    case mpsDashDot:
        o.Line("[2 1] 0 d");
        break;
    case mpsDashDotDot:
        o.Line("[3 5] 6 d");
        break;
    default:
        o.Line("[] 0 d");
        break;
    }
    const TVQMetaColor c = APen.GetColor();
    o.AppendRGB(c.Red, c.Green, c.Blue);
    o.Line(" RG");
}

bool Clear(const TVQMetaPen& APen) {
    return APen.GetStyle() == mpsClear;
}
bool Clear(const TVQMetaBrush& ABrush) {
    return ABrush.GetStyle() == mbsClear;
}

// The operator that paints a path the way the canvas paints the shape.
const char* PaintOp(bool AFill, bool AStroke, bool AEvenOdd) {
    // "b" and "s" close the path before stroking and "f" closes it implicitly, so callers need not
    // draw the last edge back to the start. Callers must rule out the case of neither fill nor
    // stroke, which would end up as "s".
    if (AFill && AStroke) return AEvenOdd ? "b*" : "b";
    if (AFill) return AEvenOdd ? "f*" : "f";
    return "s";
}

} // namespace

// Writes the colour unconditionally and records it in FState. Fill colours have to go through
// here, or DrawText would compare with a stale value and leave out an operator it needs.
void TVQPDFPageComposer::FillColor(const TVQMetaColor& AColor) {
    FOut.AppendRGB(AColor.Red, AColor.Green, AColor.Blue);
    FOut.Line(" rg");
    FState.FillSet = true;
    FState.Fill = AColor;
}

// Turns y around, as PDF counts from the bottom edge. On a page 1056 pixels high the point (48,
// 96) becomes "36 720", from 48 * 0.75 and (1056 - 96) * 0.75. The subtraction is done in double,
// so extreme coordinates cannot overflow.
void TVQPDFPageComposer::Point(int32_t AX, int32_t AY) {
    char b[2 * TVQPDFBuffer::kFloatChars + 1];
    char* p = TVQPDFBuffer::FormatPoints(b, AX);
    *p++ = ' ';
    p = TVQPDFBuffer::FormatPoints(p, static_cast<double>(FHeight) - AY);
    FOut.Append(std::string_view(b, static_cast<size_t>(p - b)));
}

// The four operands of "re": lower left corner, width and height. On a page 1056 pixels high, left
// 96, top 96, right 192, bottom 144 gives "72 684 72 36". The caller appends the operator.
void TVQPDFPageComposer::Bounds(double ALeft, double ATop, double ARight, double ABottom) {
    char b[4 * TVQPDFBuffer::kFloatChars + 3];
    char* p = TVQPDFBuffer::FormatPoints(b, ALeft);
    *p++ = ' ';
    p = TVQPDFBuffer::FormatPoints(p, FHeight - ABottom);
    *p++ = ' ';
    p = TVQPDFBuffer::FormatPoints(p, ARight - ALeft);
    *p++ = ' ';
    p = TVQPDFBuffer::FormatPoints(p, ABottom - ATop);
    FOut.Append(std::string_view(b, static_cast<size_t>(p - b)));
}

// Finds or adds a font in the page's list and answers its zero-based place, which holds for this
// page alone. Composite fonts go by the name of a face file and are compared exactly, simple ones
// by font name regardless of case.
uint32_t TVQPDFPageComposer::FontIndex(const std::string& AName, uint8_t AStyle, bool AComposite) {
    auto& fonts = FPage->Fonts;
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].Style == AStyle && fonts[i].Composite == AComposite &&
            (AComposite ? fonts[i].Name == AName : SameText(fonts[i].Name, AName)))
            return static_cast<uint32_t>(i);
    fonts.push_back({AName, AStyle, AComposite});
    return static_cast<uint32_t>(fonts.size() - 1);
}

// A cache of the composer's own in front of FFaces, so a repeated font costs no lock and no
// waiting. It keeps plain pointers, which relies on the shared cache outliving the composer and
// not dropping faces.
const TVQPDFTextFace& TVQPDFPageComposer::FaceOf(const std::string& AName, const TVQMetaFont& f,
                                                 int32_t ASize) {
    // A size below one point is measured at one point.
    ASize = std::max(ASize, 1);
    const std::string& name = AName;
    FKey.assign(name);
    FKey += '\0';
    FKey.append(reinterpret_cast<const char*>(&ASize), sizeof ASize);
    FKey += static_cast<char>(StyleOf(f.GetStyle()) + (f.GetPitch() == mfpFixed ? 4 : 0));
    auto it = FLocalFaces.find(FKey);
    if (it != FLocalFaces.end()) return *it->second;
    const TVQPDFTextFace& face =
        FFaces.Face(name, ASize, StyleOf(f.GetStyle()), f.GetPitch() == mfpFixed);
    FLocalFaces.emplace(FKey, &face);
    return face;
}

// The per-page record of a font with its face, page index and the widths of a blank and a digit.
// The reference points into FTextFonts, which a later call may grow, so finish with it before
// calling again. Comparing name ids avoids building the name string on a hit.
const TVQPDFPageComposer::TTextFont& TVQPDFPageComposer::TextFont(const TVQTextObject& AText,
                                                                  int32_t ASize) {
    const TVQMetaFont& f = AText.GetFont();
    auto same = [&](const TTextFont& t) {
        return t.NameId == f.GetNameId() && t.Size == ASize && t.Style == f.GetStyle() &&
               t.Pitch == f.GetPitch();
    };
    // Texts in a row mostly share their font.
    if (FLastFont < FTextFonts.size() && same(FTextFonts[FLastFont])) return FTextFonts[FLastFont];
    for (size_t i = 0; i < FTextFonts.size(); ++i)
        if (same(FTextFonts[i])) {
            FLastFont = i;
            return FTextFonts[i];
        }
    const std::string name = f.GetName();
    const TVQPDFTextFace& face = FaceOf(name, f, ASize);
    FTextFonts.push_back({f.GetNameId(), ASize, f.GetStyle(), f.GetPitch(), &face,
                          FontIndex(name, f.GetStyle()), face.Width(" "), face.Width("1")});
    FLastFont = FTextFonts.size() - 1;
    return FTextFonts.back();
}

// Resolves macros, picks simple or composite fonts, places the line, then writes optional clip,
// text and decoration lines between q and Q. Coordinates are widened to int64_t so that sums such
// as L + R cannot overflow.
void TVQPDFPageComposer::DrawText(const TVQTextObject& AText, const TStringList* AStoreMacros) {
    const AnsiString& raw = AText.GetText();
    const AnsiString translated =
        raw.find('{') == AnsiString::npos
            ? AnsiString()
            : TranslateMacros(raw, &AText.GetSurface()->GetMacros(), AStoreMacros);
    const std::string& utf8 = raw.find('{') == AnsiString::npos ? raw : translated;
    // Text within Windows-1252 is written in the simple fonts, as it always was; any other
    // text in composite fonts of the faces that draw it.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
    // Pure ASCII is the same in both encodings and skips the conversion. Otherwise FAnsi receives
    // the Windows-1252 form, and a failed conversion selects the composite fonts. From here on,
    // text and the measuring functions must agree on the encoding.
    const bool wide = !ascii && !Utf8ToAnsiExact(utf8, FAnsi);
    const std::string& text = ascii || wide ? utf8 : FAnsi;
    // Texts too tall to draw are left out, as on the canvas.
    const int32_t size = PointSize(AText.GetFont());
    if (std::abs(static_cast<double>(size)) * 96.0 / 72.0 > MaxPlaybackFontPixels) return;
    const TTextFont& font = TextFont(AText, size);
    const TVQPDFTextFace& face = *font.Face;
    const TVQMetaRect& r = AText.GetBoundsRect();
    const int64_t L = r.Left, T = r.Top, R = r.Right, B = r.Bottom;

    // Placed as the canvas places it, so that the file and the preview agree: half a blank in
    // from the start, right and centred texts measured with one blank after them.
    const int64_t blank = font.Blank;
    const int64_t h = blank / 2;
    const int64_t w = wide ? face.WidthWithBlankUtf8(text) : face.WidthWithBlank(text);
    const int64_t ht = face.LineHeight;
    int64_t x, y;
    switch (AText.GetAlignment()) {
    case mtaRight:
        // With a blank of 4 and a text of 40, w is 44 and h is 2. In a box from 100 to 200 the
        // text starts at 158 and ends at 198, half a blank from the edge; centred it starts at 130
        // and ends at 170.
        x = h + (R - w);
        break;
    case mtaCenter:
        x = h + (L + R - w) / 2;
        break;
    default:
        x = h + AText.GetOrigin().X;
        break;
    }
    switch (AText.GetLayout()) {
    case mtlBottom:
        y = B - ht;
        break;
    case mtlCenter:
        y = (T + B - ht) / 2;
        break;
    default:
        y = AText.GetOrigin().Y;
        break;
    }

    // Justified text gets the blanks the canvas inserts, so words land where they do there.
    AnsiString justified;
    const AnsiString* shown = &text;
    if (AText.GetAlignment() == mtaJustify) {
        justified = text;
        // The blanks are counted in a few measurements, as the canvas does: a box far wider
        // than the text must not cost one pass per blank.
        JustifyText(
            justified, static_cast<double>(R - x),
            [&](const AnsiString& s) { return wide ? face.WidthUtf8(s) : face.Width(s); },
            [&](const AnsiString& s) { return wide ? face.Glyphs->Width(s) : face.ExactWidth(s); });
        shown = &justified;
    }

    TVQPDFBuffer& o = FOut;
    // Colour and font are set outside the text's q/Q, so that the next text in the same ones
    // need not set them again.
    const TVQMetaColor color = AText.GetFont().GetColor();
    if (!FState.FillSet || !(FState.Fill == color)) FillColor(color);
    // Page font index in the upper 32 bits, size in the lower. The cast to uint32_t stops a
    // negative size from spreading its sign bits over the index.
    const int64_t fontState = static_cast<int64_t>(font.Index) << 32 | static_cast<uint32_t>(size);
    if (!wide && FState.Font != fontState) {
        o.Append("/F");
        // Notes where the number belongs, right after "/F". The offset stays correct because FOut
        // is only appended to until the page is done.
        FPage->Refs.push_back({o.Size(), font.Index, false});
        o.Append(' ');
        o.AppendInt(size);
        o.Line(" Tf");
        FState.Font = fontState;
    }
    o.Line("q");
    if ((AText.GetTextFlags() & mtfUnclipped) == 0) {
        // Widened by the width of a digit on the side the text runs to, so that a viewer's font
        // of slightly other widths is not cut.
        const int64_t w1 = font.One;
        int64_t cl = L, cr = R;
        switch (AText.GetAlignment()) {
        case mtaLeft:
            cr = R + w1;
            break;
        case mtaRight:
            cl = L - w1;
            break;
        default:
            cl = L - w1 / 2;
            cr = R + w1 / 2;
            break;
        }
        // Set inside q, so the clip ends with this text. "W n" takes the rectangle as clip without
        // painting it.
        Bounds(static_cast<double>(cl), static_cast<double>(T), static_cast<double>(cr),
               static_cast<double>(B));
        o.Append(" re\r\nW n\r\n");
    }
    {
        char b[2 * TVQPDFBuffer::kFloatChars + 16] = "BT\r\n";
        char* p = TVQPDFBuffer::FormatPoints(b + 4, static_cast<double>(x));
        *p++ = ' ';
        // y is the top of the line, while Td wants the baseline measured from the page's bottom,
        // hence both are subtracted from the height.
        p = TVQPDFBuffer::FormatPoints(p, static_cast<double>(FHeight - y - face.Baseline));
        std::memcpy(p, " Td\r\n(", 6);
        // Simple text keeps the "(" that opens its string, closed by ") Tj" below. Wide text drops
        // that sixth character, as WideGlyphs opens its own hex strings.
        o.Append(std::string_view(b, static_cast<size_t>(p + (wide ? 5 : 6) - b)));
    }
    if (wide) {
        // Set inside the text's q/Q, so the font in force after it stays what it was.
        WideGlyphs(*shown, face, size);
        o.Append("ET\r\n");
    } else {
        PDF_EncodeText(*shown, o);
        o.Append(") Tj\r\nET\r\n");
    }
    const uint8_t style = AText.GetFont().GetStyle();
    if (style & (mfsUnderline | mfsStrikeOut)) {
        // Lines of the font's style, at the usual places of a sans face: underline a tenth of
        // the size below the baseline, strike-out a quarter above it.
        const double baseline = static_cast<double>(FHeight - y - face.Baseline);
        const double px = size * 96.0 / 72.0; // the size in pixels
        const TVQMetaColor c = color;
        o.AppendPoints(std::max(1.0, px * 0.07));
        o.Line(" w");
        o.Line("0 J");
        o.Line("[] 0 d");
        o.AppendRGB(c.Red, c.Green, c.Blue);
        o.Line(" RG");
        // Measured on the justified text, so the lines also span the inserted blanks.
        const double end =
            static_cast<double>(x) + (wide ? face.WidthUtf8(*shown) : face.Width(*shown));
        for (const auto& [bit, offset] : {std::pair{mfsUnderline, -0.1}, {mfsStrikeOut, 0.26}}) {
            if ((style & bit) == 0) continue;
            o.AppendPoints(static_cast<double>(x));
            o.Append(' ');
            o.AppendPoints(baseline + px * offset);
            o.Append(" m ");
            o.AppendPoints(end);
            o.Append(' ');
            o.AppendPoints(baseline + px * offset);
            o.Line(" l S");
        }
    }
    o.Line("Q");
}

// Splits the text into runs drawn by the same face; each change of face ends the open string,
// selects the new font and opens another. An empty text writes nothing. The caller must wrap it in
// BT and q/Q, because the font it leaves set is not recorded in FState.
void TVQPDFPageComposer::WideGlyphs(std::string_view AText, const TVQPDFTextFace& AFace,
                                    int32_t ASize) {
    static const char hex[] = "0123456789ABCDEF";
    const TFaceGlyphs& platform = *AFace.Glyphs;
    TVQPDFBuffer& o = FOut;
    // Scales advances to thousandths of the em: with a pixel size of 16 an advance of 8 becomes
    // 500.
    const double perEm = platform.PixelSize() > 0 ? 1000.0 / platform.PixelSize() : 0;
    int face = -1;
    uint32_t index = 0;
    for (size_t i = 0; i < AText.size();) {
        const size_t from = i;
        // Choose has to move i past the bytes it used, as the loop itself does not. The bytes from
        // "from" to i are kept with the glyph as the text it stands for.
        const TGlyphChoice g = platform.Choose(AText, i);
        if (g.Face != face) {
            if (face >= 0) o.Append("> Tj\r\n");
            face = g.Face;
            index = FontIndex(platform.FaceFile(g.Face), 0, true);
            o.Append("/F");
            FPage->Refs.push_back({o.Size(), index, false});
            o.Append(' ');
            o.AppendInt(ASize);
            o.Append(" Tf\r\n<");
        }
        // Each glyph of a font is noted once a page.
        if (FSeenGlyphs.insert(static_cast<uint64_t>(index) << 32 | g.Glyph).second)
            FPage->Glyphs.push_back(
                {index, g.Glyph, g.Advance * perEm, std::string(AText.substr(from, i - from))});
        // Four hex digits per glyph, high digit first: glyph 0x4A is written as "004A".
        for (int shift = 12; shift >= 0; shift -= 4)
            o.Append(hex[(g.Glyph >> shift) & 15]);
    }
    if (face >= 0) o.Append("> Tj\r\n");
}

// The picture is converted before anything is written, so one that cannot be read leaves no trace
// in the content. Each object adds its own entry to Images, even when the same picture occurs
// twice.
void TVQPDFPageComposer::DrawImage(const TVQImageObject& AImage) {
    const TVQMetaRect& r = AImage.GetBoundsRect();
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    TVQPDFImageData data;
    if (!MakePDFImage(AImage.GetData(), FOptions.ImageFormat, data)) return;
    FPage->Images.push_back(std::move(data));
    TVQPDFBuffer& o = FOut;
    o.Line("q");
    o.Append("1 0 0 1 ");
    // PDF draws an image in a unit square. The first matrix moves the origin to the lower left
    // corner of the box, the second stretches the square to its width and height.
    Point(r.Left, r.Bottom);
    o.Line(" cm");
    o.AppendPoints(static_cast<double>(r.Right) - r.Left);
    o.Append(" 0 0 ");
    o.AppendPoints(static_cast<double>(r.Bottom) - r.Top);
    o.Line(" 0 0 cm");
    o.Append("/Image");
    FPage->Refs.push_back({o.Size(), static_cast<uint32_t>(FPage->Images.size() - 1), true});
    o.Line(" Do");
    o.Line("Q");
}

// Resets the per-page state at the start rather than at the end, so a page abandoned by an
// exception does not affect the next one. FLocalFaces is kept, since faces do not depend on the
// page.
void TVQPDFPageComposer::Compose(const TVQGraphicSurface& APage, const TStringList* AStoreMacros,
                                 TVQPDFComposedPage& AOut) {
    AOut.Clear();
    FPage = &AOut;
    // Borrows the page's own string as the output buffer, and the swap at the end gives it back.
    // The offsets in Refs are thus offsets into Content.
    FOut.Data().swap(AOut.Content);
    FOut.Clear();
    FHeight = APage.GetHeight();
    FTextFonts.clear();
    FLastFont = 0;
    FState = TTextState();
    FSaved.clear();
    FSeenGlyphs.clear();
    AOut.Width = APage.GetWidth();
    AOut.Height = APage.GetHeight();
    std::tie(AOut.PaperWidth, AOut.PaperHeight) = PDF_PaperPoints(APage, AStoreMacros);
    TVQPDFBuffer& o = FOut;
    // On paper a little shorter or taller than the whole pixels, the page keeps its top edge.
    if (const double shift = AOut.PaperHeight - PDF_PixelsToPoints(AOut.Height);
        AOut.PaperHeight > 0 && shift != 0) {
        // Written outside q, so it moves the whole page. For A4 on 1123 pixels the shift is 841.89
        // - 842.25, about -0.36 points, which lowers the content to the paper's top edge.
        o.Append("1 0 0 1 0 ");
        o.AppendFloat(shift);
        o.Line(" cm");
    }
    int clipDepth = 0;
    const int count = APage.GetObjectCount();
    for (int i = 0; i < count; ++i) {
        const TVQGraphicObject& object = *APage.GetObjects(i);
        const TVQMetaRect& r = object.GetBoundsRect();
        switch (object.Kind()) {
        case gkPixel: {
            o.Line("0 w");
            o.Line("0 J");
            FillColor(static_cast<const TVQPixelObject&>(object).GetColor());
            // At least one pixel each way, so a recorded pixel with empty bounds still shows.
            Bounds(r.Left, r.Top, std::max<double>(r.Right, r.Left + 1.0),
                   std::max<double>(r.Bottom, r.Top + 1.0));
            o.Line(" re");
            o.Line("f");
            break;
        }
        case gkLine: {
            const auto& line = static_cast<const TVQLineObject&>(object);
            if (Clear(line.GetPen())) break;
            PenSetup(o, line.GetPen());
            Point(line.GetFromPoint().X, line.GetFromPoint().Y);
            o.Line(" m");
            Point(line.GetToPoint().X, line.GetToPoint().Y);
            o.Line(" l");
            o.Line("S");
            break;
        }
        case gkRectangle: {
            const auto& rect = static_cast<const TVQRectangleObject&>(object);
            const bool fill = !Clear(rect.GetBrush()), stroke = !Clear(rect.GetPen());
            if ((!fill && !stroke) || r.Right <= r.Left || r.Bottom <= r.Top) break;
            PenSetup(o, rect.GetPen());
            if (fill) {
                FillColor(rect.GetBrush().GetColor());
                Bounds(r.Left, r.Top, r.Right, r.Bottom);
                o.Line(" re");
                o.Line("f");
            }
            if (stroke) {
                // The canvas centres the outline on the edge pixels (an inside frame lies within).
                const double in = rect.GetPen().GetStyle() == mpsInsideFrame
                                      ? std::max<int32_t>(1, rect.GetPen().GetWidth()) / 2.0
                                      : 0.5;
                Bounds(r.Left + in, r.Top + in, r.Right - in, r.Bottom - in);
                o.Line(" re");
                o.Line("S");
            }
            break;
        }
        case gkText:
            DrawText(static_cast<const TVQTextObject&>(object), AStoreMacros);
            break;
        case gkFillRect: {
            const auto& fillRect = static_cast<const TVQFillRectObject&>(object);
            if (Clear(fillRect.GetBrush()) || r.Right <= r.Left || r.Bottom <= r.Top) break;
            o.Line("0 w");
            FillColor(fillRect.GetBrush().GetColor());
            Bounds(r.Left, r.Top, r.Right, r.Bottom);
            o.Line(" re");
            o.Line("f");
            break;
        }
        case gkEllipse: {
            const auto& ellipse = static_cast<const TVQEllipseObject&>(object);
            const bool fill = !Clear(ellipse.GetBrush()), stroke = !Clear(ellipse.GetPen());
            if ((!fill && !stroke) || r.Right <= r.Left || r.Bottom <= r.Top) break;
            PenSetup(o, ellipse.GetPen());
            if (fill) FillColor(ellipse.GetBrush().GetColor());
            const double cx = (static_cast<double>(r.Left) + r.Right) / 2;
            const double cy = (static_cast<double>(r.Top) + r.Bottom) / 2;
            const double rx = (static_cast<double>(r.Right) - r.Left) / 2;
            const double ry = (static_cast<double>(r.Bottom) - r.Top) / 2;
            // The ellipse is approximated by 36 points, one every 10 degrees, starting at the
            // right end; the paint operator closes the last side.
            for (int k = 0; k < 36; ++k) {
                const double a = k * 2 * std::numbers::pi / 36;
                o.AppendPoints(cx + std::cos(a) * rx);
                o.Append(' ');
                o.AppendPoints(FHeight - (cy + std::sin(a) * ry));
                o.Append(k == 0 ? " m " : " l ");
            }
            o.Line(PaintOp(fill, stroke, false));
            break;
        }
        case gkPolygon: {
            const auto& polygon = static_cast<const TVQPolygonObject&>(object);
            const auto& points = polygon.GetPoints();
            // Two points make a line, as the canvas draws them: stroked, with nothing to fill.
            const bool fill = points.size() > 2 && !Clear(polygon.GetBrush());
            const bool stroke = !Clear(polygon.GetPen());
            if (points.size() < 2 || (!fill && !stroke)) break;
            PenSetup(o, polygon.GetPen());
            if (fill) FillColor(polygon.GetBrush().GetColor());
            for (size_t k = 0; k < points.size(); ++k) {
                Point(points[k].X, points[k].Y);
                o.Line(k == 0 ? " m " : " l ");
            }
            // The canvas fills polygons with the even-odd rule.
            o.Line(PaintOp(fill, stroke, true));
            break;
        }
        case gkPolyline: {
            const auto& polyline = static_cast<const TVQPolylineObject&>(object);
            const auto& points = polyline.GetPoints();
            if (points.size() < 2 || Clear(polyline.GetPen())) break;
            PenSetup(o, polyline.GetPen());
            for (size_t k = 0; k < points.size(); ++k) {
                Point(points[k].X, points[k].Y);
                o.Line(k == 0 ? " m " : " l ");
            }
            o.Line("S");
            break;
        }
        case gkImage:
            DrawImage(static_cast<const TVQImageObject&>(object));
            break;
        case gkSetClipRect:
            // q is written even for a clip of no extent, so the matching reset finds its Q. The
            // state is saved because Q also brings back the earlier colour and font, and FState
            // has to follow.
            o.Line("q");
            ++clipDepth;
            FSaved.push_back(FState);
            // A clip of no extent leaves the canvas unclipped.
            if (r.Right != r.Left && r.Bottom != r.Top) {
                Bounds(r.Left, r.Top, r.Right, r.Bottom);
                o.Line(" re");
                o.Line("W n");
            }
            break;
        case gkResetClipRect:
            // A reset without an open clip is ignored; its Q would have no q to match and FSaved
            // would be empty.
            if (clipDepth > 0) {
                o.Line("Q");
                --clipDepth;
                FState = FSaved.back();
                FSaved.pop_back();
            }
            break;
        default:
            break;
        }
    }
    // Clips still open at the end of the page are closed here, to keep q and Q balanced.
    while (clipDepth-- > 0)
        o.Line("Q");
    AOut.Content.swap(o.Data());
    FPage = nullptr;
    if (FOptions.Compress) Pack(AOut);
}

// Copies the content and puts Index + 1 into each gap: "/F 12 Tf" with a reference at offset 2 and
// index 0 becomes "/F1 12 Tf". References must be in rising offset order, which holds because they
// are noted as the content grows. Content itself stays without numbers.
void TVQPDFPageComposer::Pack(TVQPDFComposedPage& APage) {
    // Numbered within the page, the content is complete here and compresses as a whole.
    std::string& local = FPacking;
    local.clear();
    size_t from = 0;
    char digits[16];
    for (const TVQPDFComposedPage::TRef& ref : APage.Refs) {
        local.append(APage.Content, from, ref.Offset - from);
        from = ref.Offset;
        local.append(digits, std::to_chars(digits, digits + sizeof digits, ref.Index + 1).ptr);
    }
    local.append(APage.Content, from, std::string::npos);
    FDeflater.Compress(local, APage.Packed);
}

// Appends the pixels as hex digits in the order red, green, blue, reading four bytes a pixel with
// blue first; the fourth is ignored. AStride is the distance between rows in bytes, which may
// exceed four times the width.
void WriteBitmapData(const uint8_t* APixels, int32_t AWidth, int32_t AHeight, int64_t AStride,
                     std::string& AOut) {
    static const char hex[] = "0123456789ABCDEF";
    const size_t pixels = static_cast<size_t>(AWidth) * static_cast<size_t>(AHeight);
    // Six digits a pixel, and a line break after 14 pixels, the first count to reach 80 digits (14
    // * 6 = 84). The count runs on across rows, so rows and lines do not coincide.
    AOut.reserve(AOut.size() + pixels * 6 + pixels / 14 * 2 + 8);
    int column = 0;
    for (int32_t y = 0; y < AHeight; ++y) {
        const uint8_t* row = APixels + y * AStride;
        for (int32_t x = 0; x < AWidth; ++x) {
            const uint8_t* p = row + 4 * x;
            const char digits[6] = {hex[p[2] >> 4], hex[p[2] & 15], hex[p[1] >> 4],
                                    hex[p[1] & 15], hex[p[0] >> 4], hex[p[0] & 15]};
            AOut.append(digits, 6);
            column += 6;
            if (column >= 80) {
                AOut.append("\r\n", 2);
                column = 0;
            }
        }
    }
    // ">" is the end-of-data mark of the ASCIIHexDecode filter.
    AOut.append(">\r\n", 3);
}

namespace {

// The size of a JPEG file that a PDF reader decodes as it is (ISO 32000-1, 7.4.8 DCTDecode):
// baseline, extended or progressive Huffman coding (ITU-T T.81, B.2.2 frame header, markers
// SOF0 to SOF2), 8 bits and three colour components, matching the DeviceRGB the writer
// declares. False for anything else (grey or CMYK files, arithmetic coding, damaged headers).
bool PassableJpegSize(std::string_view AFile, int32_t& AWidth, int32_t& AHeight) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(AFile[i]); };
    if (AFile.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= AFile.size()) {
        if (byte(i) != 0xFF) return false;
        const uint8_t marker = byte(i + 1);
        // Further 0xFF bytes may pad the space before a marker; step over one at a time.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const size_t length = (size_t(byte(i + 2)) << 8) | byte(i + 3);
        // The length counts its own two bytes but not the marker. A segment of length 16 at offset
        // 2 is thus followed by the next one at 20.
        if (length < 2 || i + 2 + length > AFile.size()) return false;
        // C4, C8 and CC lie in the range of the frame markers but are not frame headers, so they
        // are skipped like other segments.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // A length of at least 8 guarantees that the component count at i + 9 is inside the
            // segment and the file.
            if (marker > 0xC2 || length < 8) return false;
            AHeight = (int32_t(byte(i + 5)) << 8) | byte(i + 6);
            AWidth = (int32_t(byte(i + 7)) << 8) | byte(i + 8);
            // From i + 4 the frame holds precision, height, width and component count. A height of
            // 0, which the format permits when it is given after the scan, is refused.
            return byte(i + 4) == 8 && byte(i + 9) == 3 && AWidth > 0 && AHeight > 0;
        }
        if (marker == 0xDA || marker == 0xD9) return false; // scan data before any frame
        i += 2 + length;
    }
    return false;
}

} // namespace

// Fills AOut with a JPEG or hex stream and its size. False means there is no picture to draw, and
// AOut may then be partly changed; a failed allocation or an unknown format throws.
bool MakePDFImage(const AnsiString& AData, TVQPDFFilterImageFormat AFormat, TVQPDFImageData& AOut) {
    // A JPEG file goes in unchanged where JPEG or the original form is asked for.
    if (AFormat != ifBitmap && AData.size() > 3 && std::string_view(AData).substr(0, 3) == "JPG" &&
        PassableJpegSize(std::string_view(AData).substr(3), AOut.Width, AOut.Height)) {
        AOut.Jpeg = true;
        // The first three bytes are the type tag, not part of the file, so the copy starts behind
        // them.
        AOut.Stream.assign(AData, 3);
        AOut.Stream.append("\r\n", 2);
        return true;
    }
    const std::unique_ptr<TGraphic> picture = FromMetaGraphic(AData);
    if (!picture || picture->Empty()) return false;
    // Transparent parts show the white page, as on the canvas.
    QImage image(picture->GetWidth(), picture->GetHeight(), QImage::Format_RGB32);
    if (image.isNull()) throw EInvalidGraphic("Out of memory for a picture of the PDF file");
    const QImage source = picture->ToImage();
    if (source.hasAlphaChannel()) {
        // A new QImage has undefined pixels, so white is laid down before the picture is blended
        // over it.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
    }
    AOut.Width = image.width();
    AOut.Height = image.height();
    // WriteBitmapData appends, so leftovers in the stream would end up in front of the pixels.
    AOut.Stream.clear();
    switch (AFormat) {
    case ifBitmap:
    case ifOriginal: // only JPEG files have an original form a PDF file can hold
        AOut.Jpeg = false;
        WriteBitmapData(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                        AOut.Stream);
        break;
    case ifJPeg: {
        AOut.Jpeg = true;
        TBitmap bitmap;
        bitmap.Assign(image);
        TJPEGImage jpeg;
        jpeg.SetPixelFormat(jf8Bit);
        jpeg.Assign(bitmap);
        TMemoryStream stream;
        jpeg.SaveToStream(stream);
        AOut.Stream.assign(reinterpret_cast<const char*>(stream.Memory()),
                           static_cast<size_t>(stream.GetSize()));
        AOut.Stream.append("\r\n", 2);
        break;
    }
    default:
        throw Exception("Unknown imageformat");
    }
    return true;
}

} // namespace vq
