// kolvex demo OUTDIR: draws an A4 page at 96 dpi through the canvas bridge (placed text, dashed
// wide lines, shapes from meta attributes, a picture from image data, clipping) into demo.png.
#include "kolvex/cli/command.h"
#include "kolvex/cli/output.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/metavcl.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/utils/atomicfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <string_view>

namespace vq::cli {
namespace {

// Paints one page that exercises the canvas bridge and saves it as a PNG. RunDemo creates the
// bitmap, draws between CanvasStart and CanvasStop, and calls one Draw function per band of the
// page, handing each the top of its band in pixels. They share one canvas, whose pen, brush, font
// and clipping carry over from call to call, so a shape gets whatever UsePen, UseBrush and
// FontSource::Use set last. The page size follows from 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96
// = 1122.5, both rounded up.
constexpr int32_t kPageWidth = 794, kPageHeight = 1123; // A4 at 96 dpi

// Sets the canvas pen and brush from meta attributes, as page playback does.
void UsePen(TCanvas& c, TVQMetaColor color, uint8_t style, int32_t width) {
    // A new pen for each call: what is not set here, such as the mode, starts from the TVQMetaPen
    // default and not from an earlier call.
    TVQMetaPen pen(nullptr);
    pen.SetColor(color);
    pen.SetStyle(style);
    pen.SetWidth(width);
    FromMetaPen(pen, c.Pen());
}

// Callers that want no fill pass an empty colour with mbsClear. They do so before drawing text
// over a filled box, because the brush of that box would otherwise still be set.
void UseBrush(TCanvas& c, TVQMetaColor color, uint8_t style) {
    TVQMetaBrush brush(nullptr);
    brush.SetColor(color);
    brush.SetStyle(style);
    FromMetaBrush(brush, c.Brush());
}

// Fonts come from a recorded font, which keeps its name in a surface's font list.
class FontSource {
public:
    FontSource() : FText(FSurface.NewObject<TVQTextObject>()) {}
    // Rewrites the one recorded font and copies it to the canvas, so each call replaces the name,
    // size, style and colour of the call before.
    void Use(TCanvas& c, const char* name, int32_t size, uint8_t styles, TVQMetaColor color) {
        TVQMetaFont& f = FText->GetFont();
        f.SetName(name);
        f.SetSize(size);
        f.SetStyle(styles);
        f.SetColor(color);
        // Matches the 96 dpi that the page size is worked out for.
        f.SetPixelsPerInch(96);
        FromMetaFont(f, c.Font(), 1.0);
    }

private:
    // Must stay declared before FText: members are built in the order of declaration, and the
    // initializer of FText already calls FSurface.NewObject.
    TVQGraphicSurface FSurface;
    // Made by FSurface and not deleted here; it is used only while FSurface, in the same object,
    // is alive.
    TVQTextObject* FText;
};

// Draws a section heading in r with a line on the last pixel row inside it: for a top of 70, r
// ends at 92 and the line is at y = 91. The bold font, clear brush and thin solid pen stay set
// afterwards, so each section sets its own.
void Caption(TCanvas& c, FontSource& fonts, const TRect& r, const char* text) {
    fonts.Use(c, "Arial", 12, mfsBold, MetaColor(0x20, 0x30, 0x60));
    UseBrush(c, {}, mbsClear);
    CanvasTextRectEx(c, r, r.Left, r.Top, text, mtaLeft, mtlTop, 0);
    UsePen(c, MetaColor(0x20, 0x30, 0x60), mpsSolid, 1);
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Right, r.Bottom - 1);
}

void DrawTextPlacement(TCanvas& c, FontSource& fonts, int32_t top) {
    Caption(c, fonts, Rect(40, top, 754, top + 22), "Text: alignment x layout, clipped to boxes");
    // One unnamed struct serves both tables, which is why they are declared in a single statement.
    const struct {
        uint8_t code;
        const char* name;
    } alignments[] = {{mtaLeft, "left"}, {mtaCenter, "centre"}, {mtaRight, "right"}},
      layouts[] = {{mtlTop, "top"}, {mtlCenter, "centre"}, {mtlBottom, "bottom"}};
    // Three boxes and two gaps fill the width of the caption: 3 * 226 + 2 * 18 = 714 = 754 - 40.
    const int32_t boxW = 226, boxH = 56, gap = 18;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // With top = 70, the box in row 2, column 1 starts at left = 40 + 244 = 284 and boxTop
            // = 70 + 32 + 2 * 66 = 234.
            const int32_t left = 40 + col * (boxW + gap), boxTop = top + 32 + row * (boxH + 10);
            const TRect box = Rect(left, boxTop, left + boxW, boxTop + boxH);
            UsePen(c, MetaColor(0xA0, 0xA0, 0xA0), mpsSolid, 1);
            UseBrush(c, MetaColor(0xF4, 0xF7, 0xFC), mbsSolid);
            c.Rectangle(box);
            fonts.Use(c, "Arial", 10, 0, MetaColor(0, 0, 0));
            UseBrush(c, {}, mbsClear);
            const std::string text = std::string(alignments[col].name) + " / " + layouts[row].name;
            // The text is aligned within a smaller rectangle than the one drawn, which keeps it
            // off the border.
            const TRect inner = Rect(box.Left + 6, box.Top + 4, box.Right - 6, box.Bottom - 4);
            CanvasTextRectEx(c, inner, inner.Left, inner.Top, text, alignments[col].code,
                             layouts[row].code, 0);
        }
    }
    // The first free row under the grid: with top = 70 this is 70 + 32 + 198 = 300, ten pixels
    // below the last boxes.
    const int32_t jTop = top + 32 + 3 * (boxH + 10);
    const TRect wide = Rect(40, jTop, 754, jTop + 24);
    UsePen(c, MetaColor(0xA0, 0xA0, 0xA0), mpsSolid, 1);
    UseBrush(c, MetaColor(0xFF, 0xF8, 0xE0), mbsSolid);
    c.Rectangle(wide);
    fonts.Use(c, "Times New Roman", 12, mfsItalic, MetaColor(0x60, 0x10, 0x10));
    UseBrush(c, {}, mbsClear);
    CanvasTextRectEx(c, wide, wide.Left, wide.Top + 3,
                     "A justified line: the blanks between its words widen until it fills the box.",
                     mtaJustify, mtlTop, 0);
    const TRect narrow = Rect(40, jTop + 32, 260, jTop + 52);
    UsePen(c, MetaColor(0xA0, 0xA0, 0xA0), mpsSolid, 1);
    UseBrush(c, {}, mbsClear);
    c.Rectangle(narrow);
    fonts.Use(c, "Courier New", 10, 0, MetaColor(0, 0x60, 0));
    CanvasTextRectEx(c, narrow, narrow.Left, narrow.Top + 2,
                     "Clipped: this text is longer than its box", mtaLeft, mtlTop, 0);
    const TRect loose = Rect(300, jTop + 32, 520, jTop + 52);
    // Pen, brush and font are still those of the narrow box, and the size is the same, so the two
    // examples differ in place, wording and the mtfUnclipped flag.
    c.Rectangle(loose);
    CanvasTextRectEx(c, loose, loose.Left, loose.Top + 2, "Unclipped: this text runs past its box",
                     mtaLeft, mtlTop, mtfUnclipped);
}

void DrawDashedLines(TCanvas& c, FontSource& fonts, int32_t top) {
    Caption(c, fonts, Rect(40, top, 754, top + 22),
            "Dashed wide lines (dash, dot, dash-dot, dash-dot-dot)");
    // styles and colors are read with the same index, so both need an entry for each pass of the
    // loop.
    const uint8_t styles[] = {mpsDash, mpsDot, mpsDashDot, mpsDashDotDot};
    const TVQMetaColor colors[] = {MetaColor(0xC0, 0x20, 0x20), MetaColor(0x20, 0x80, 0x20),
                                   MetaColor(0x20, 0x40, 0xC0), MetaColor(0x80, 0x20, 0x90)};
    for (int i = 0; i < 4; ++i) {
        const int32_t y = top + 40 + i * 22;
        UsePen(c, colors[i], styles[i], 2 + i);
        UseBrush(c, {}, mbsClear);
        // Sets the start of the line; CanvasLineToEx is given just the end point.
        c.MoveTo(40, y);
        CanvasLineToEx(c, 480, y);
    }
    // Gaps in the brush colour, and a diagonal.
    UsePen(c, MetaColor(0, 0, 0), mpsDash, 3);
    UseBrush(c, MetaColor(0xFF, 0xD0, 0x40), mbsSolid);
    c.MoveTo(520, top + 40);
    CanvasLineToEx(c, 754, top + 40);
    // Without this the gaps of the diagonal would take the yellow of the line above.
    UseBrush(c, {}, mbsClear);
    UsePen(c, MetaColor(0x40, 0x40, 0x40), mpsDashDot, 2);
    c.MoveTo(520, top + 60);
    CanvasLineToEx(c, 754, top + 106);
}

void DrawShapes(TCanvas& c, FontSource& fonts, int32_t top) {
    Caption(c, fonts, Rect(40, top, 754, top + 22),
            "Shapes: rectangles, ellipses, polygons, hatches");
    const int32_t y = top + 36;
    UsePen(c, MetaColor(0x10, 0x30, 0x80), mpsSolid, 3);
    UseBrush(c, MetaColor(0xB0, 0xD0, 0xFF), mbsSolid);
    c.Rectangle(40, y, 160, y + 90);
    UsePen(c, MetaColor(0x80, 0x10, 0x10), mpsSolid, 2);
    UseBrush(c, MetaColor(0xE0, 0x40, 0x40), mbsDiagCross);
    c.Rectangle(180, y, 300, y + 90);
    UsePen(c, MetaColor(0x10, 0x60, 0x10), mpsSolid, 2);
    UseBrush(c, MetaColor(0xC0, 0xF0, 0xC0), mbsSolid);
    c.Ellipse(320, y, 460, y + 90);
    UsePen(c, MetaColor(0x50, 0x50, 0x50), mpsSolid, 1);
    UseBrush(c, MetaColor(0x40, 0x40, 0xC0), mbsHorizontal);
    c.Ellipse(480, y + 10, 560, y + 80);

    TPointArray star;
    const double cx = 660, cy = y + 45;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, on radius 46 and 20 in turn. The start at -90 degrees
        // points straight up, as y grows downwards. With top = 520 the centre is (660, 601), so
        // point 0 is (660, 555) and point 1 is (672, 585).
        const double r = (i % 2) ? 20 : 46, a = -M_PI / 2 + i * M_PI / 5;
        star.push_back(Point(static_cast<int32_t>(std::lround(cx + r * std::cos(a))),
                             static_cast<int32_t>(std::lround(cy + r * std::sin(a)))));
    }
    UsePen(c, MetaColor(0x90, 0x60, 0x00), mpsSolid, 2);
    UseBrush(c, MetaColor(0xFF, 0xD7, 0x00), mbsSolid);
    // Polygon joins the last point to the first, so the list does not repeat the start.
    c.Polygon(star);
    UsePen(c, MetaColor(0x30, 0x30, 0x30), mpsSolid, 2);
    UseBrush(c, {}, mbsClear);
    c.Polyline({Point(40, y + 120), Point(120, y + 100), Point(200, y + 130), Point(280, y + 105),
                Point(360, y + 125)});
    // Only the brush changes: the triangle keeps the dark pen of the polyline.
    UseBrush(c, MetaColor(0xF0, 0x80, 0x20), mbsSolid);
    c.Polygon({Point(400, y + 135), Point(450, y + 100), Point(500, y + 135)});
}

// A generated picture: a colour gradient with a dark ring.
TBitmap DemoPicture() {
    TBitmap b(120, 80);
    for (int y = 0; y < 80; ++y) {
        uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < 120; ++x) {
            const double d = std::hypot(x - 60.0, y - 40.0);
            // The ring lies between 26 and 32 pixels from the middle at (60, 40), so it fits in
            // the height of 80.
            const bool ring = d > 26 && d < 32;
            // The casts lose nothing: x ends at 119 and y at 79, so the values stay within 17 to
            // 255, 0 to 237 and 0 to 238.
            row[4 * x] = ring ? 40 : static_cast<uint8_t>(255 - 2 * x);
            row[4 * x + 1] = ring ? 40 : static_cast<uint8_t>(3 * y);
            row[4 * x + 2] = ring ? 40 : static_cast<uint8_t>(2 * x);
            row[4 * x + 3] = 255;
        }
    }
    return b;
}

void DrawPictures(TCanvas& c, FontSource& fonts, int32_t top) {
    Caption(c, fonts, Rect(40, top, 754, top + 22),
            "Pictures from image data: own size, stretched, parity");
    const TBitmap picture = DemoPicture();
    // The picture is encoded once, and the same string feeds the three draws below.
    const AnsiString data = ToMetaGraphic(&picture);
    const int32_t y = top + 36;
    CanvasStretchDraw(c, Rect(40, y, 160, y + 80), data, false);
    // 240 by 160 is twice the picture's 120 by 80, so its proportions are kept.
    CanvasStretchDraw(c, Rect(180, y, 420, y + 160), data, false);
    // Parity: 330 pixels become two whole picture widths (and one pixel).
    CanvasStretchDraw(c, Rect(440, y, 770, y + 80), data, true);
}

void DrawClipping(TCanvas& c, FontSource& fonts, int32_t top) {
    Caption(c, fonts, Rect(40, top, 754, top + 22),
            "Clipping: shapes and text cut at the dotted box");
    const TRect clip = Rect(60, top + 40, 400, top + 140);
    // Stays in force for the ellipse and the text until CanvasResetClipRect.
    CanvasSetClipRect(c, clip);
    UsePen(c, MetaColor(0x00, 0x50, 0x90), mpsSolid, 4);
    UseBrush(c, MetaColor(0x90, 0xD0, 0xF0), mbsSolid);
    c.Ellipse(20, top + 10, 300, top + 200);
    fonts.Use(c, "Arial", 28, mfsBold, MetaColor(0xB0, 0x10, 0x40));
    UseBrush(c, {}, mbsClear);
    // mtfUnclipped lifts the limit of the text's own box, which reaches to x = 700, so the cut at
    // x = 400 comes from the canvas clipping alone.
    CanvasTextRectEx(c, Rect(200, top + 60, 700, top + 120), 200, top + 70, "Clipped text runs out",
                     mtaLeft, mtlTop, mtfUnclipped);
    CanvasResetClipRect(c);
    UsePen(c, MetaColor(0, 0, 0), mpsDot, 1);
    UseBrush(c, {}, mbsClear);
    // Drawn after the reset and one pixel further out on each side, so the frame is not cut off by
    // the clipping it marks.
    c.Rectangle(clip.Left - 1, clip.Top - 1, clip.Right + 1, clip.Bottom + 1);
    // A rectangle of zero extent leaves the canvas unclipped.
    CanvasSetClipRect(c, Rect(500, top + 40, 500, top + 140));
    UsePen(c, MetaColor(0x20, 0x80, 0x20), mpsSolid, 2);
    UseBrush(c, MetaColor(0xD0, 0xF0, 0xD0), mbsSolid);
    c.Rectangle(450, top + 40, 754, top + 140);
    fonts.Use(c, "Arial", 10, 0, MetaColor(0, 0x40, 0));
    UseBrush(c, {}, mbsClear);
    CanvasTextRectEx(c, Rect(450, top + 40, 754, top + 140), 0, 0, "zero-width clip: not clipped",
                     mtaCenter, mtlCenter, 0);
}

int RunDemo(const TParsedArgs& AArgs) {
    const std::vector<std::string>& args = AArgs.Arguments;
    // Comes before any drawing, because Qt needs its application object to work with fonts.
    EnsureApplication();
    const std::filesystem::path dir = args[0];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A directory that already exists sets no error, so the command can be repeated into the same
    // place.
    if (ec) return Fail("cannot create " + dir.string() + ": " + ec.message());

    TBitmap page(kPageWidth, kPageHeight);
    TCanvas& c = page.Canvas();
    FontSource fonts;
    CanvasStart(c);
    UseBrush(c, MetaColor(255, 255, 255), mbsSolid);
    // The sections leave parts of the page untouched, so the background has to be painted first.
    c.FillRect(Rect(0, 0, kPageWidth, kPageHeight));
    fonts.Use(c, "Arial", 20, mfsBold, MetaColor(0x10, 0x20, 0x50));
    UseBrush(c, {}, mbsClear);
    CanvasTextRectEx(c, Rect(0, 20, kPageWidth, 60), 0, 20, "KolvexReport canvas bridge", mtaCenter,
                     mtlCenter, 0);
    // The tops are fixed numbers, and a section that grows needs the later ones moved. As it
    // stands the text boxes end at y = 352, the dashed lines at about 496, the shapes at about 691
    // and the pictures at 896, each above the next top.
    DrawTextPlacement(c, fonts, 70);
    DrawDashedLines(c, fonts, 390);
    DrawShapes(c, fonts, 520);
    DrawPictures(c, fonts, 700);
    DrawClipping(c, fonts, 920);
    CanvasStop(c);

    const std::filesystem::path file = dir / "demo.png";
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory, so a failure returns before demo.png is written.
    if (!page.Image().save(&buffer, "PNG")) return Fail("cannot encode " + file.string());
    // The length is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    WriteFileAtomically(file.string(), std::string_view(png.constData(), png.size()));
    Out(file.string() + "\n");
    return 0;
}

// Building this constant at program start registers the command. The two numbers are the least and
// the most arguments, which is why RunDemo can read args[0] unchecked.
const CommandRegistration reg{
    {{"demo", "OUTDIR", "draw the canvas bridge demo page into OUTDIR/demo.png", {}, 1, 1},
     &RunDemo}};

} // namespace
} // namespace vq::cli
