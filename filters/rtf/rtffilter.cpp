// TVQRichFilter: the recorded pages as one RTF document (RTF 1.9.1: positioned frames \pos...,
// drawing objects \do..., pictures \pict).
#include "kolvex/filters/rtf/rtffilter.h"

#include "kolvex/filters/rtf/rtfunits_p.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/platform/stringlist.h"
#include "kolvex/utils/consts.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace vq {

namespace {

using rtf::Twips;

// Turns recorded pages into RTF, with shapes as drawing objects and texts and pictures as frames
// at fixed page positions. InternalBeginDoc opens a temporary body file, InternalDrawPage and
// InternalNewPage append to it, and InternalEndDoc writes the header to the output and copies the
// body after it. The detour is needed because RTF wants its font table before the text, while
// FontNumber hands out numbers only as texts are met. FPageNo runs along with the page breaks,
// since each frame names its page.
TVQMetaRect Intersection(const TVQMetaRect& A, const TVQMetaRect& B) {
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

// Rectangles that do not meet come out of Intersection inverted: 0..10 and 20..30 give left 20 and
// right 10. Comparing with <= catches these as well as zero sizes.
bool Empty(const TVQMetaRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

void Num(std::string& AOut, const char* AWord, int64_t AValue) {
    AOut += AWord;
    AOut += std::to_string(AValue);
}

void Position(std::string& AOut, int64_t ALeft, int64_t ATop, int64_t AWidth, int64_t AHeight) {
    Num(AOut, "\\dpx", Twips(ALeft));
    Num(AOut, "\\dpy", Twips(ATop));
    Num(AOut, "\\dpxsize", Twips(AWidth));
    Num(AOut, "\\dpysize", Twips(AHeight));
}

void Position(std::string& AOut, const TVQMetaRect& R) {
    Position(AOut, R.Left, R.Top, int64_t{R.Right} - R.Left, int64_t{R.Bottom} - R.Top);
}

void LineStyle(std::string& AOut, const TVQMetaPen& APen) {
    switch (APen.GetStyle()) {
    case mpsDash:
        AOut += "\\dplinedash";
        break;
    case mpsDot:
        AOut += "\\dplinedot";
        break;
    case mpsDashDot:
        AOut += "\\dplinedado";
        break;
    case mpsDashDotDot:
        AOut += "\\dplinedadodo";
        break;
    case mpsClear:
        AOut += "\\dplinehollow";
        break;
    default:
        AOut += "\\dplinesolid";
        break;
    }
}

void LineColour(std::string& AOut, const TVQMetaColor& C) {
    Num(AOut, "\\dplinecor", C.Red);
    Num(AOut, "\\dplinecog", C.Green);
    Num(AOut, "\\dplinecob", C.Blue);
}

void Pen(std::string& AOut, const TVQMetaPen& APen) {
    LineStyle(AOut, APen);
    LineColour(AOut, APen.GetColor());
    Num(AOut, "\\dplinew", Twips(APen.GetWidth()));
}

void FillPattern(std::string& AOut, uint8_t AStyle) {
    switch (AStyle) {
    case mbsClear:
        AOut += "\\dpfillpat0";
        break;
    case mbsHorizontal:
        AOut += "\\dpfillpat14";
        break;
    case mbsVertical:
        AOut += "\\dpfillpat15";
        break;
    case mbsFDiagonal:
        AOut += "\\dpfillpat16";
        break;
    case mbsBDiagonal:
        AOut += "\\dpfillpat17";
        break;
    case mbsCross:
        AOut += "\\dpfillpat18";
        break;
    case mbsDiagCross:
        AOut += "\\dpfillpat19";
        break;
    default:
        AOut += "\\dpfillpat1";
        break;
    }
}

void FillColour(std::string& AOut, const TVQMetaColor& C) {
    Num(AOut, "\\dpfillbgcr", C.Red);
    Num(AOut, "\\dpfillbgcg", C.Green);
    Num(AOut, "\\dpfillbgcb", C.Blue);
}

void Brush(std::string& AOut, const TVQMetaBrush& ABrush) {
    FillPattern(AOut, ABrush.GetStyle());
    FillColour(AOut, ABrush.GetColor());
}

constexpr const char* kDrawing = "{\\*\\do\\dobxpage\\dobypage";

// Points are relative to the shape's top left corner, which Position has written before: with
// bounds starting at (100, 40), the point (120, 50) is written as 20 and 10 pixels in twips.
void Points(std::string& AOut, const TVQMetaRect& ABounds, const TVQMetaPointArray& APoints) {
    Num(AOut, "\\dppolycount", static_cast<int64_t>(APoints.size()));
    for (const TVQMetaPoint& p : APoints) {
        Num(AOut, "\\dpptx", Twips(int64_t{p.X} - ABounds.Left));
        Num(AOut, "\\dppty", Twips(int64_t{p.Y} - ABounds.Top));
    }
}

// Whether the image needs more than an 8-bit picture keeps: transparency or more than 256
// colours.
bool NeedsFullColour(const QImage& AImage) {
    // An alpha channel alone does not count; one pixel that is not fully opaque does.
    if (AImage.hasAlphaChannel()) {
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                if (qAlpha(AImage.pixel(x, y)) != 255) return true;
    }
    std::set<QRgb> colours;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (colours.insert(AImage.pixel(x, y) | 0xFF000000u).second && colours.size() > 256)
                return true;
    return false;
}

// The Windows bitmap file of an 8-bit picture (BITMAPFILEHEADER, BITMAPINFOHEADER, the palette
// of the colours used, rows bottom-up padded to four bytes), as the metafile's record carries it.
std::string EightBitBmp(const QImage& AIndexed) {
    const uint32_t w = static_cast<uint32_t>(AIndexed.width());
    const uint32_t h = static_cast<uint32_t>(AIndexed.height());
    const QList<QRgb> palette = AIndexed.colorTable();
    const auto colours = static_cast<uint32_t>(palette.size());
    // Rounds the row up to a multiple of four: 5 pixels take 8 bytes, 8 pixels stay at 8.
    const uint32_t row = (w + 3) / 4 * 4;
    // The pixels start after both headers and the palette: with 256 colours at 14 + 40 + 1024 =
    // 1078.
    const uint32_t offset = 14 + 40 + 4 * colours;
    std::string out;
    // Bytes go out low one first, as the bitmap format wants, whatever the byte order of the
    // machine.
    auto u16 = [&](uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(offset + row * h);
    u32(0);
    u32(offset);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(8);
    u32(0); // BI_RGB
    u32(row * h);
    u32(3780); // 96 pixels per inch in pixels per metre
    u32(3780);
    u32(colours);
    u32(0);
    // Palette entries are stored as blue, green, red and a zero byte, the reverse of the usual
    // order.
    for (const QRgb c : palette) {
        out += static_cast<char>(qBlue(c));
        out += static_cast<char>(qGreen(c));
        out += static_cast<char>(qRed(c));
        out += '\0';
    }
    // The test comes before the decrement takes effect in the body, so y runs from h - 1 down to 0
    // without the unsigned counter wrapping inside the loop; a height of 0 writes no row.
    for (uint32_t y = h; y-- > 0;) {
        out.append(reinterpret_cast<const char*>(AIndexed.constScanLine(static_cast<int>(y))), w);
        out.append(row - w, '\0');
    }
    return out;
}

QByteArray Encoded(const QImage& AImage, const char* AFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!AImage.save(&buffer, AFormat)) throw EInvalidGraphic("cannot encode a picture");
    return bytes;
}

} // namespace

TVQRichFilter::TVQRichFilter(TComponent* AOwner) : TVQCustomSaveFilter(AOwner) {
    SetDisplayName(LocaleStrings.LS_RichFormatStr);
    SetDefaultExt(".rtf");
}

TVQRichFilter::~TVQRichFilter() {
    CloseBody();
}

// Clearing the pointer makes repeated calls harmless, so the destructor, an abort and a new start
// can each call this. Closing a file made by tmpfile also deletes it.
void TVQRichFilter::CloseBody() noexcept {
    if (FBody) std::fclose(FBody);
    FBody = nullptr;
}

// Needs an open body, that is, a call between InternalBeginDoc and the CloseBody that ends the
// run. A short write raises at once, so that a full disk does not leave a silently cut document.
void TVQRichFilter::Write(const std::string& AText) {
    if (std::fwrite(AText.data(), 1, AText.size(), FBody) != AText.size())
        throw EWriteError("Cannot write the body of \"" + GetFileName() +
                          "\": " + std::strerror(errno));
}

void TVQRichFilter::InternalBeginDoc() {
    FPageNo = 1;
    FFontNames.clear();
    FPrintWidth = GetPages()->GetOrientedWidth();
    FPrintHeight = GetPages()->GetOrientedHeight();
    FLandscape = GetPages()->GetOrientation() == 2;
    // Drops a body left over from an earlier run before the pointer is overwritten.
    CloseBody();
    // An anonymous file: it goes with the process whatever happens to the run.
    FBody = std::tmpfile();
    if (!FBody)
        throw EFCreateError("Cannot create the body of \"" + GetFileName() +
                            "\": " + std::strerror(errno));
}

void TVQRichFilter::InternalNewPage() {
    // The closing \pard\plain clears paragraph and character settings, so nothing carries over to
    // the next page.
    Write("\\par\\page\\pard\\plain\\par\r\n");
    // Frames written from here on name the new page in \flypage, so the count has to move together
    // with the break.
    ++FPageNo;
}

// A font's number is its index in FFontNames. Names are only appended during a run, because
// numbers already written to the body must still match the table that InternalEndDoc builds.
// Letter case is ignored, so "Arial" and "ARIAL" share a number.
int TVQRichFilter::FontNumber(const std::string& AName) {
    for (size_t i = 0; i < FFontNames.size(); ++i)
        if (SameText(FFontNames[i], AName)) return static_cast<int>(i);
    FFontNames.push_back(AName);
    return static_cast<int>(FFontNames.size() - 1);
}

void TVQRichFilter::InternalDrawPage(TVQGraphicSurface& APage) {
    // Pages handed over without a store's size give theirs.
    if (FPrintWidth <= 0 || FPrintHeight <= 0) {
        // Once both sizes are positive, later pages no longer change them: the document has a
        // single paper size.
        FPrintWidth = APage.GetWidth();
        FPrintHeight = APage.GetHeight();
    }
    // Each object's clip is worked out in recorded order first; only then are the objects put
    // in reading order (top, then left), so sorting cannot move an object into or out of a clip.
    struct TPlaced {
        const TVQGraphicObject* Object;
        TVQMetaRect Clip;
    };
    const TVQMetaRect page{0, 0, APage.GetWidth(), APage.GetHeight()};
    TVQMetaRect clip = page;
    std::vector<TVQMetaRect> saved;
    std::vector<TPlaced> placed;
    for (int i = 0; i < APage.GetObjectCount(); ++i) {
        const TVQGraphicObject* o = APage.GetObjects(i);
        if (o->Kind() == gkSetClipRect) {
            // Clips nest: inside 100..500 a further clip of 300..700 leaves 300..500, and its
            // reset brings back 100..500 from the stack.
            saved.push_back(clip);
            clip = Intersection(clip, o->GetBoundsRect());
        } else if (o->Kind() == gkResetClipRect) {
            // An unmatched reset goes back to the whole page.
            clip = saved.empty() ? page : saved.back();
            if (!saved.empty()) saved.pop_back();
        } else {
            placed.push_back({o, clip});
        }
    }
    // The sort is stable, so objects with the same top left corner, such as a background and the
    // text on it, keep their recorded order.
    std::stable_sort(placed.begin(), placed.end(), [](const TPlaced& a, const TPlaced& b) {
        const TVQMetaRect &A = a.Object->GetBoundsRect(), &B = b.Object->GetBoundsRect();
        return A.Top != B.Top ? A.Top < B.Top : A.Left < B.Left;
    });

    std::string out;
    for (const TPlaced& p : placed) {
        const TVQGraphicObject& o = *p.Object;
        const TVQMetaRect& r = o.GetBoundsRect();
        switch (o.Kind()) {
        case gkPixel:
            out += kDrawing;
            out += "\\dprect";
            Position(out, r);
            out += "\\dplinehollow\\dpfillpat1";
            FillColour(out, static_cast<const TVQPixelObject&>(o).GetColor());
            out += "}\r\n";
            break;
        case gkLine: {
            const auto& line = static_cast<const TVQLineObject&>(o);
            const TVQMetaPoint &from = line.GetFromPoint(), &to = line.GetToPoint();
            out += kDrawing;
            out += "\\dpline";
            Position(out, from.X, from.Y, int64_t{to.X} - from.X, int64_t{to.Y} - from.Y);
            Pen(out, line.GetPen());
            out += "}\r\n";
            break;
        }
        case gkRectangle:
        case gkEllipse: {
            const auto& shape = static_cast<const TVQShapeObject&>(o);
            out += kDrawing;
            out += o.Kind() == gkRectangle ? "\\dprect" : "\\dpellipse";
            Position(out, r);
            Pen(out, shape.GetPen());
            Brush(out, shape.GetBrush());
            out += "}\r\n";
            break;
        }
        case gkFillRect:
            out += kDrawing;
            out += "\\dprect";
            Position(out, r);
            // A filled rectangle has no pen of its own, so its outline is switched off.
            out += "\\dplinehollow\\dplinew0";
            Brush(out, static_cast<const TVQFillRectObject&>(o).GetBrush());
            out += "}\r\n";
            break;
        case gkPolygon: {
            const auto& polygon = static_cast<const TVQPolygonObject&>(o);
            out += kDrawing;
            out += "\\dppolygon";
            Position(out, r);
            Points(out, r, polygon.GetPoints());
            Pen(out, polygon.GetPen());
            Brush(out, polygon.GetBrush());
            out += "}\r\n";
            break;
        }
        case gkPolyline: {
            const auto& polyline = static_cast<const TVQPolylineObject&>(o);
            out += kDrawing;
            out += "\\dppolyline";
            Position(out, r);
            Points(out, r, polyline.GetPoints());
            Pen(out, polyline.GetPen());
            // A polyline is open and has no brush, so unlike the polygon it gets no fill.
            out += "}\r\n";
            break;
        }
        case gkText:
            Text(static_cast<const TVQTextObject&>(o), p.Clip, out);
            break;
        case gkImage:
            Image(static_cast<const TVQImageObject&>(o), p.Clip, out);
            break;
        default:
            break;
        }
    }
    // The page is gathered in memory and goes to the body in one piece.
    Write(out);
}

void TVQRichFilter::Text(const TVQTextObject& AText, const TVQMetaRect& AClip, std::string& AOut) {
    TVQMetaRect R = Intersection(AText.GetBoundsRect(), AClip);
    // A text wholly outside its clip shows nothing on the page, and so nothing here.
    if (Empty(R)) return;
    // Widened by 5 % and a pixel, so that a reader's slightly wider font does not wrap the line.
    const int64_t width = int64_t{R.Right} - R.Left;
    // For a width of 100 this gives 105 - 100 + 1 = 6 extra pixels. The alignment decides which
    // side takes them, so that the edge or centre the text is aligned to stays where it was.
    const int64_t e = static_cast<int64_t>(1.05 * static_cast<double>(width)) - width + 1;
    int64_t left = R.Left, right = R.Right;
    const char* indent = "";
    const char* alignment = "\\ql";
    switch (AText.GetAlignment()) {
    case mtaRight:
        // Right-aligned text grows to the left only, which keeps its right edge in place.
        left -= e;
        indent = "\\lin-1000";
        alignment = "\\qr";
        break;
    case mtaCenter:
        left -= e / 2;
        // The second half is taken as the remainder, so that an odd widening is not lost: 11
        // splits into 5 on the left and 6 on the right.
        right += e - e / 2;
        indent = "\\rin-1000\\lin-1000";
        alignment = "\\qc";
        break;
    case mtaJustify:
        right += e;
        alignment = "\\qj";
        break;
    default:
        right += e;
        indent = "\\rin-1000";
        break;
    }
    const TVQMetaFont& font = AText.GetFont();
    Num(AOut, "\\pard\\plain\\absw", Twips(right - left));
    // The minus belongs to the control word: a negative \absh means an exact frame height, a
    // positive one a minimum. The Empty test above ensures that the height after it is positive,
    // so no second sign can follow.
    Num(AOut, "\\absh-", Twips(int64_t{R.Bottom} - R.Top));
    AOut += indent;
    // \pvpg and \phpg measure the position from the edges of the page, so the frame does not
    // depend on the text before it.
    Num(AOut, "\\pvpg\\posy", Twips(R.Top));
    Num(AOut, "\\phpg\\posx", Twips(left));
    Num(AOut, "{\\*\\flyanchor2\\flypage", FPageNo);
    AOut += '}';
    AOut += alignment;
    Num(AOut, "{\\f", FontNumber(font.GetName()));
    // RTF counts font sizes in half points: size 10 becomes \fs20.
    Num(AOut, "\\fs", int64_t{font.GetSize()} * 2);
    const uint8_t style = font.GetStyle();
    if (style & mfsBold) AOut += "\\b";
    if (style & mfsItalic) AOut += "\\i";
    if (style & mfsUnderline) AOut += "\\ul";
    if (style & mfsStrikeOut) AOut += "\\strike";
    // The space ends the last control word and is not shown. Without it, a text starting with a
    // digit would run into the number of \fs.
    AOut += ' ';
    rtf::AppendEscapedText(AOut, AText.GetDisplayText());
    if (style & mfsStrikeOut) AOut += "\\strike0";
    if (style & mfsUnderline) AOut += "\\ul0";
    if (style & mfsItalic) AOut += "\\i0";
    if (style & mfsBold) AOut += "\\b0";
    // Readers leave the last line of a justified paragraph unstretched; after a line break this
    // line is no longer the last one.
    if (AText.GetAlignment() == mtaJustify) AOut += "\\line";
    // \pard after the paragraph ends the frame, so that the next paragraph does not inherit its
    // position.
    AOut += "}\\par\\pard\r\n";
}

void TVQRichFilter::Image(const TVQImageObject& AImage, const TVQMetaRect& AClip,
                          std::string& AOut) const {
    const TVQMetaRect& B = AImage.GetBoundsRect();
    const int64_t w = int64_t{B.Right} - B.Left, h = int64_t{B.Bottom} - B.Top;
    // The product is formed in 64 bits and checked before any image is allocated, so huge bounds
    // are refused rather than tried. The limit applies to the full bounds, even when the clip
    // leaves little of them.
    if (w <= 0 || h <= 0 || w * h > static_cast<int64_t>(kMaxPicturePixels)) return;
    // Only the visible part is placed and sized: V, in the page's and in the picture's pixels.
    const TVQMetaRect V = Intersection(B, AClip);
    if (Empty(V)) return;
    const std::unique_ptr<TGraphic> graphic = FromMetaGraphic(AImage.GetData());
    if (!graphic || graphic->Empty()) return;
    // The picture is first scaled to its full bounds, one pixel per page pixel, so that the clip
    // can then be cut out in page units.
    QImage whole(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
    whole.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&whole);
        painter.drawImage(QRect(0, 0, static_cast<int>(w), static_cast<int>(h)),
                          graphic->ToImage());
    }
    // Page coordinates become picture coordinates by taking off the corner of the bounds: with
    // bounds starting at 100 and a clip at 130, the copy starts at column 30.
    const QImage visible =
        whole.copy(V.Left - B.Left, V.Top - B.Top, V.Right - V.Left, V.Bottom - V.Top);
    const int vw = visible.width(), vh = visible.height();
    Num(AOut, "\\pard\\plain\\absw", Twips(vw));
    Num(AOut, "\\absh-", Twips(vh));
    Num(AOut, "\\pvpg\\posy", Twips(V.Top));
    Num(AOut, "\\phpg\\posx", Twips(V.Left));
    Num(AOut, "{\\*\\flyanchor2\\flypage", FPageNo);
    AOut += "}";
    rtf::THexLines hex(AOut);
    // Where 256 colours cannot keep the picture, a PNG goes first for the readers that take
    // one; the others take the described 8-bit metafile.
    const bool png = NeedsFullColour(visible);
    if (png) {
        AOut += "{\\*\\shppict{\\pict\\pngblip";
        Num(AOut, "\\picw", vw);
        Num(AOut, "\\pich", vh);
        Num(AOut, "\\picwgoal", Twips(vw));
        Num(AOut, "\\pichgoal", Twips(vh));
        AOut += "\r\n";
        const QByteArray bytes = Encoded(visible, "PNG");
        rtf::AppendHexBytes(hex, std::string_view(bytes.constData(), bytes.size()));
        // Closes the PNG picture and its \shppict group, then opens the group for readers that do
        // not know \shppict. Its closing brace follows after the metafile, under the same png
        // test.
        AOut += "\r\n}}{\\nonshppict";
    }
    // The 8-bit bitmap has no transparency, so the picture is laid on white first.
    QImage opaque(visible.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, visible);
    }
    // The conversion brings the colours down to at most 256, as the one-byte pixels and the
    // palette of EightBitBmp require.
    const std::string bmp = EightBitBmp(opaque.convertToFormat(QImage::Format_Indexed8));
    AOut += "{\\pict\\wmetafile8";
    // For this kind of metafile \picw and \pich are in hundredths of a millimetre, whereas the PNG
    // above gives them in pixels.
    Num(AOut, "\\picw", rtf::HundredthsOfMm(vw));
    Num(AOut, "\\pich", rtf::HundredthsOfMm(vh));
    AOut += "\\picbmp\\picbpp8\r\n";
    rtf::THexLines metafile(AOut);
    rtf::AppendMetafileHex(metafile, bmp, vw, vh);
    AOut += "\r\n}";
    if (png) AOut += "}";
    AOut += "\\par\\pard\r\n";
}

void TVQRichFilter::InternalEndDoc() {
    std::string head = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
    // A Language of 0 stands for the user's own language.
    Num(head, "\\deflang", FLanguage ? FLanguage : rtf::LanguageId(UserPrimaryLanguage()));
    head += "\r\n{\\fonttbl{\r\n";
    // The table lists the fonts by index, the same number that Text wrote after \f.
    for (size_t i = 0; i < FFontNames.size(); ++i)
        head += "\\f" + std::to_string(i) + "\\fnil\\fcharset0 " +
                rtf::FontTableName(FFontNames[i]) + ";\r\n";
    head += "}}\r\n";
    Num(head, "\\paperw", Twips(FPrintWidth));
    head += "\r\n";
    Num(head, "\\paperh", Twips(FPrintHeight));
    head += "\r\n";
    if (FLandscape) head += "\\landscape\r\n";
    head += "\\viewkind1\r\n\\margl0\\margt0\\margr0\\margb0\r\n";
    TStream& out = Output();
    out.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
    // C asks for a repositioning between writing and reading the same file; this also sends what
    // is still buffered to the file and starts the copy at the first byte.
    std::rewind(FBody);
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, FBody)) > 0;)
        out.WriteBuffer(buffer, static_cast<int64_t>(n));
    // fread answers 0 both at the end and on failure; only this test tells a complete copy from a
    // broken one.
    if (std::ferror(FBody))
        throw EReadError("Cannot read the body of \"" + GetFileName() +
                         "\": " + std::strerror(errno));
    // The brace closes the group opened by {\rtf1 in the header. The size less one leaves out the
    // terminating zero of the array.
    static const char tail[] = "\\par}\r\n";
    out.WriteBuffer(tail, static_cast<int64_t>(sizeof tail - 1));
    CloseBody();
}

// The body goes first, then the base class does its own part. Here the output is written only in
// InternalEndDoc, so a run aborted before that has sent none of its body there.
void TVQRichFilter::InternalAbortDoc() noexcept {
    CloseBody();
    TVQCustomSaveFilter::InternalAbortDoc();
}

} // namespace vq
