// Graphic objects: exact payload bytes of every kind, loading them back, copying, moving,
// scaling, macro translation and playback at other scales.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "surface_test_util.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace vq {
namespace {

using test::Bytes;
using test::Header;

// Checks graphic objects from three sides: the bytes they save and load, how they copy, move and
// scale, and the pixels they leave on a canvas. PayloadRows is the shared table: each row builds
// one object and holds the bytes it must save, and the save, load and clone tests all run over it.
// The setters SetHeader, SetPen, SetBrush and SetFont match fixed byte strings, so a value and its
// bytes must change together. The macro tests compare translated text, and the playback tests
// count colours on a small white image.
class GraphicObjects : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
};

// Matches Header(1, 2, 3, 4, 5, 6): four edges, group id and generator id, 24 bytes in all. The
// group id has to be set by hand, because NewObject stamps the running one, which depends on what
// ran before.
void SetHeader(TVQGraphicObject& o) {
    o.SetBoundsRect({1, 2, 3, 4});
    o.SetGroupId(5);
    o.SetGeneratorId(6);
    o.SetTag(99); // never written
}

void SetPen(TVQMetaPen& p) {
    p.SetColor({0x11, 0x22, 0x33});
    p.SetMode(mpmXor);
    p.SetStyle(mpsDash);
    p.SetWidth(3);
}
// Nine bytes: the colour, one byte each for mode (mpmXor is 15) and style (mpsDash is 2), then the
// width as a 32-bit integer.
Bytes PenBytes() {
    return Bytes().u8(0x11).u8(0x22).u8(0x33).u8(15).u8(2).i32(3);
}

void SetBrush(TVQMetaBrush& b) {
    b.SetColor({0x44, 0x55, 0x66});
    b.SetStyle(mbsHorizontal);
}
// Four bytes: the colour and the style, where mbsHorizontal is 3. An object that saves both puts
// the brush after the pen.
Bytes BrushBytes() {
    return Bytes().u8(0x44).u8(0x55).u8(0x66).u8(3);
}

// The font's name goes into the surface's list: "Courier New" is id 1 after "Arial".
void SetFont(TVQMetaFont& f) {
    f.SetPixelsPerInch(96);
    f.SetCharset(1);
    f.SetColor({7, 8, 9});
    f.SetHeight(-13);
    f.SetName("Courier New");
    f.SetPitch(mfpFixed);
    f.SetSize(10);
    f.SetStyle(mfsBold | mfsUnderline);
}
// Twenty-two bytes. The name is not stored as text but as a 32-bit index into the surface's font
// list, the 1 after the height, so these bytes hold only where one other font was added first.
// Bold and underline together make the style byte 5.
Bytes FontBytes() {
    return Bytes().i32(96).u8(1).u8(7).u8(8).u8(9).i32(-13).i32(1).u8(3).i32(10).u8(5);
}

// make leaves the header alone; a test adds it with SetHeader or, when loading, gets it from
// expected.
struct PayloadRow {
    const char* name;
    std::function<TVQGraphicObject*(TVQGraphicSurface&)> make;
    Bytes expected;
};

// Covers every kind, with extra rows for an empty text, a polyline without points and an empty
// image, whose length or count is written as 0. A field added to a payload has to be added here at
// the place where it is written.
std::vector<PayloadRow> PayloadRows() {
    const Bytes h = Header(1, 2, 3, 4, 5, 6);
    return {
        {"pixel",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQPixelObject>();
             o->SetColor({0xA1, 0xB2, 0xC3});
             return o;
         },
         Bytes().add(h).u8(0xA1).u8(0xB2).u8(0xC3)},
        {"line",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQLineObject>();
             o->SetFromPoint({-7, 8});
             o->SetToPoint({9, -10});
             SetPen(o->GetPen());
             SetBrush(o->GetBrush());
             return o;
         },
         Bytes().add(h).i32(-7).i32(8).i32(9).i32(-10).add(PenBytes()).add(BrushBytes())},
        {"rectangle",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQRectangleObject>();
             SetPen(o->GetPen());
             SetBrush(o->GetBrush());
             return o;
         },
         Bytes().add(h).add(PenBytes()).add(BrushBytes())},
        {"text",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQTextObject>();
             o->SetAlignment(mtaCenter);
             o->SetLayout(mtlBottom);
             o->SetOrigin({11, 12});
             // The value uses both bytes of the 16-bit flags, so a field cut to one byte would
             // lose the 0x01.
             o->SetTextFlags(0x0104);
             // The length counts bytes: P, the single byte 0x80 and the eight characters of
             // {PageNo} make 10. A lone 0x80 is not valid UTF-8, so the row also shows that text
             // is stored without conversion.
             o->SetText("P\x80{PageNo}");
             SetBrush(o->GetBrush());
             SetFont(o->GetFont());
             return o;
         },
         Bytes()
             .add(h)
             .u8(3)
             .u8(2)
             .i32(11)
             .i32(12)
             .u16(0x0104)
             .i32(10)
             .raw("P\x80{PageNo}")
             .add(BrushBytes())
             .add(FontBytes())},
        {"text, empty",
         [](TVQGraphicSurface& s) {
             // With no text setter called, the row also fixes the defaults: alignment 1, layout 1,
             // origin 0, 0 and flags 5.
             auto* o = s.NewObject<TVQTextObject>();
             SetBrush(o->GetBrush());
             SetFont(o->GetFont());
             return o;
         },
         Bytes().add(h).u8(1).u8(1).i32(0).i32(0).u16(5).i32(0).add(BrushBytes()).add(FontBytes())},
        {"fill-rect",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQFillRectObject>();
             SetBrush(o->GetBrush());
             return o;
         },
         Bytes().add(h).add(BrushBytes())},
        {"ellipse",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQEllipseObject>();
             SetPen(o->GetPen());
             SetBrush(o->GetBrush());
             return o;
         },
         Bytes().add(h).add(PenBytes()).add(BrushBytes())},
        {"polygon",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQPolygonObject>();
             SetPen(o->GetPen());
             SetBrush(o->GetBrush());
             o->SetPoints({{1, 2}, {-3, 4}, {5, -6}});
             return o;
         },
         Bytes()
             .add(h)
             .add(PenBytes())
             .add(BrushBytes())
             .i32(3)
             .i32(1)
             .i32(2)
             .i32(-3)
             .i32(4)
             .i32(5)
             .i32(-6)},
        {"polyline",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQPolylineObject>();
             SetPen(o->GetPen());
             o->SetPoints({{100, 200}, {300, 400}});
             return o;
         },
         Bytes().add(h).add(PenBytes()).i32(2).i32(100).i32(200).i32(300).i32(400)},
        {"polyline, no points",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQPolylineObject>();
             SetPen(o->GetPen());
             return o;
         },
         Bytes().add(h).add(PenBytes()).i32(0)},
        {"image",
         [](TVQGraphicSurface& s) {
             auto* o = s.NewObject<TVQImageObject>();
             // The length is given by hand because the data holds a zero byte; built from the bare
             // literal, the string would end after NIL and lose two of its five bytes.
             o->SetData(std::string("NIL\0x", 5));
             o->SetParity(true);
             return o;
         },
         Bytes().add(h).i32(5).raw(std::string("NIL\0x", 5)).u8(1)},
        {"image, empty", [](TVQGraphicSurface& s) { return s.NewObject<TVQImageObject>(); },
         Bytes().add(h).i32(0).u8(0)},
        {"set-clip", [](TVQGraphicSurface& s) { return s.NewObject<TVQSetClipRectObject>(); },
         Bytes().add(h)},
        {"reset-clip", [](TVQGraphicSurface& s) { return s.NewObject<TVQResetClipRectObject>(); },
         Bytes().add(h)},
    };
}

// Gives the payload alone, without the kind byte and size that stand before it in a page record.
std::vector<uint8_t> Payload(const TVQGraphicObject& o) {
    TMemoryStream m;
    o.SaveToStream(m);
    return m.Bytes();
}

TEST_F(GraphicObjects, PayloadsHaveTheExactByteForm) {
    for (const PayloadRow& row : PayloadRows()) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface s;
        s.GetFonts().Add("Arial");
        TVQGraphicObject* o = row.make(s);
        SetHeader(*o);
        EXPECT_EQ(Payload(*o), row.expected.b);
    }
}

// Feeds the expected bytes to a new object, so the reader is tested without relying on the writer,
// then saves that object to compare its fields in one step.
TEST_F(GraphicObjects, PayloadsLoadBackIntoTheSameFields) {
    for (const PayloadRow& row : PayloadRows()) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface s;
        s.GetFonts().Add("Arial");
        // A loaded text finds its font by index in this list, so both names have to be there
        // before LoadFromStream, in this order.
        s.GetFonts().Add("Courier New");
        // The object from make serves just to tell the kind; it stays on the surface beside the
        // one that is loaded.
        const uint8_t kind = row.make(s)->Kind();
        TVQGraphicObject* o = TVQGraphicObject::Create(kind, s);
        ASSERT_NE(o, nullptr);
        TMemoryStream in(row.expected.b);
        o->LoadFromStream(in);
        EXPECT_EQ(in.GetPosition(), static_cast<int64_t>(row.expected.size()));
        EXPECT_EQ(o->GetBoundsRect(), (TVQMetaRect{1, 2, 3, 4}));
        EXPECT_EQ(o->GetGroupId(), 5);
        EXPECT_EQ(o->GetGeneratorId(), 6);
        EXPECT_EQ(o->GetTag(), 0);
        EXPECT_EQ(Payload(*o), row.expected.b);
    }
}

TEST_F(GraphicObjects, KindTableCreatesEachKindAndNothingElse) {
    TVQGraphicSurface s;
    for (int k = 0; k <= 255; ++k) {
        TVQGraphicObject* o = TVQGraphicObject::Create(static_cast<uint8_t>(k), s);
        if (k >= gkFirst && k <= gkLast) {
            ASSERT_NE(o, nullptr) << k;
            EXPECT_EQ(o->Kind(), k);
            EXPECT_EQ(o->GetSurface(), &s);
        } else {
            EXPECT_EQ(o, nullptr) << k;
        }
    }
    // Kinds count from 1, so gkLast is also their number. A refused kind must not leave an object
    // on the surface.
    EXPECT_EQ(s.GetObjectCount(), gkLast);
}

TEST_F(GraphicObjects, NewObjectsTakeTheCurrentGroupId) {
    TVQGraphicSurface s;
    // Group ids come from a counter outside the surface, so the test compares with the value it
    // was given and not with a fixed number.
    const int32_t g = NewGroupId();
    auto* a = s.NewObject<TVQPixelObject>();
    auto* b = s.NewObject<TVQLineObject>();
    EXPECT_EQ(a->GetGroupId(), g);
    EXPECT_EQ(b->GetGroupId(), g);
    EXPECT_EQ(a->GetGeneratorId(), 0);
    NewGroupId();
    EXPECT_EQ(s.NewObject<TVQPixelObject>()->GetGroupId(), g + 1);
}

TEST_F(GraphicObjects, CloneCopiesEveryFieldButTagAndRegistersFontNames) {
    for (const PayloadRow& row : PayloadRows()) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface source, target;
        source.GetFonts().Add("Arial");
        // With two fonts here first, Courier New becomes id 2 in the target, while the source has
        // it as 1. A clone that copied the id instead of the name would end up in Verdana.
        target.GetFonts().Add("Times New Roman");
        target.GetFonts().Add("Verdana");
        TVQGraphicObject* o = row.make(source);
        SetHeader(*o);
        TVQGraphicObject* c = o->Clone(target);
        ASSERT_EQ(target.GetObjectCount(), 1);
        EXPECT_EQ(target.GetObjects(0), c);
        EXPECT_EQ(c->GetSurface(), &target);
        EXPECT_EQ(c->Kind(), o->Kind());
        EXPECT_EQ(c->GetTag(), 0);
        EXPECT_EQ(source.GetObjectCount(), 1);
        if (o->Kind() == gkText) {
            // The name is the same; its id is the target's own.
            auto* t = static_cast<TVQTextObject*>(c);
            EXPECT_EQ(t->GetFont().GetName(), "Courier New");
            EXPECT_EQ(t->GetFont().GetNameId(), 2);
            t->GetFont().SetNameId(1); // the source's id, for the byte comparison
        }
        EXPECT_EQ(Payload(*c), row.expected.b);
    }
}

TEST_F(GraphicObjects, AssignBetweenKindsCopiesOnlyTheCommonHeader) {
    TVQGraphicSurface s;
    auto* rect = s.NewObject<TVQRectangleObject>();
    SetHeader(*rect);
    SetPen(rect->GetPen());
    auto* ellipse = s.NewObject<TVQEllipseObject>();
    // Both kinds have a pen, and the rectangle's is dashed with width 3, yet the ellipse keeps its
    // own solid pen of width 0: fields beyond the header do not cross between kinds, even where
    // they match.
    ellipse->Assign(*rect);
    EXPECT_EQ(ellipse->GetBoundsRect(), rect->GetBoundsRect());
    EXPECT_EQ(ellipse->GetPen().GetWidth(), 0);
    EXPECT_EQ(ellipse->GetPen().GetStyle(), mpsSolid);
}

TEST_F(GraphicObjects, OffsetMovesBoundsPointsAndOrigins) {
    TVQGraphicSurface s;
    s.GetFonts().Add("Arial");
    auto* line = s.NewObject<TVQLineObject>();
    line->SetBoundsRect({0, 0, 10, 10});
    line->SetFromPoint({1, 2});
    line->SetToPoint({3, 4});
    line->Offset(5, -7);
    EXPECT_EQ(line->GetBoundsRect(), (TVQMetaRect{5, -7, 15, 3}));
    EXPECT_EQ(line->GetFromPoint(), (TVQMetaPoint{6, -5}));
    EXPECT_EQ(line->GetToPoint(), (TVQMetaPoint{8, -3}));

    auto* text = s.NewObject<TVQTextObject>();
    text->SetOrigin({10, 20});
    text->Offset(5, 7);
    EXPECT_EQ(text->GetOrigin(), (TVQMetaPoint{15, 27}));

    auto* poly = s.NewObject<TVQPolygonObject>();
    poly->SetPoints({{0, 0}, {1, 1}});
    poly->Offset(2, 3);
    EXPECT_EQ(poly->GetPoints(), (TVQMetaPointArray{{2, 3}, {3, 4}}));

    auto* pl = s.NewObject<TVQPolylineObject>();
    pl->SetPoints({{5, 5}});
    pl->Offset(-5, -5);
    EXPECT_EQ(pl->GetPoints(), (TVQMetaPointArray{{0, 0}}));

    // Huge offsets saturate instead of wrapping.
    auto* px = s.NewObject<TVQPixelObject>();
    // Left plus 1000 is 2147484600, above the 32-bit limit of 2147483647; wrapped, it would turn
    // negative and throw the object to the far left.
    px->SetBoundsRect({2147483600, 0, 2147483601, 1});
    px->Offset(1000, 0);
    EXPECT_EQ(px->GetBoundsRect().Left, std::numeric_limits<int32_t>::max());
}

TEST_F(GraphicObjects, InflateScalesCoordinatesPenWidthAndFontSize) {
    TVQGraphicSurface s;
    s.GetFonts().Add("Arial");
    auto* text = s.NewObject<TVQTextObject>();
    text->SetBoundsRect({1, 1, 3, 5});
    text->SetOrigin({1, 3});
    text->GetFont().SetSize(10);
    text->GetFont().SetHeight(-13);
    // The font size follows the vertical factor, 10 * 3 = 30, whereas the stored height is left at
    // -13.
    text->Inflate(2, 3);
    EXPECT_EQ(text->GetBoundsRect(), (TVQMetaRect{2, 3, 6, 15}));
    EXPECT_EQ(text->GetOrigin(), (TVQMetaPoint{2, 9}));
    EXPECT_EQ(text->GetFont().GetSize(), 30);
    EXPECT_EQ(text->GetFont().GetHeight(), -13);

    auto* line = s.NewObject<TVQLineObject>();
    line->SetFromPoint({1, 1});
    line->SetToPoint({3, 5});
    line->Inflate(2.5, 0.5); // 2.5 -> 2 and 0.5 -> 0: halves go to the even neighbour
    EXPECT_EQ(line->GetFromPoint(), (TVQMetaPoint{2, 0}));
    // 3 * 2.5 = 7.5 goes up to the even 8, and 5 * 0.5 = 2.5 goes down to 2.
    EXPECT_EQ(line->GetToPoint(), (TVQMetaPoint{8, 2}));
    // A width of 0 stays 0; the lower limit of 1 shown next is for pens that had a width.
    EXPECT_EQ(line->GetPen().GetWidth(), 0);

    auto* rect = s.NewObject<TVQRectangleObject>();
    rect->GetPen().SetWidth(1);
    rect->Inflate(2.5, 1);
    EXPECT_EQ(rect->GetPen().GetWidth(), 2);
    // Pen width follows the horizontal factor. 2 * 0.1 = 0.2 would round to 0, but the width is
    // held at 1.
    rect->Inflate(0.1, 1);
    EXPECT_EQ(rect->GetPen().GetWidth(), 1);

    auto* poly = s.NewObject<TVQPolygonObject>();
    poly->SetPoints({{10, 10}, {-3, 7}});
    poly->GetPen().SetWidth(4);
    // -3 * 0.5 = -1.5 goes to the even -2.
    poly->Inflate(0.5, 2);
    EXPECT_EQ(poly->GetPoints(), (TVQMetaPointArray{{5, 20}, {-2, 14}}));
    EXPECT_EQ(poly->GetPen().GetWidth(), 2);

    // Pixels, fill-rects and images scale their bounds only.
    auto* img = s.NewObject<TVQImageObject>();
    img->SetBoundsRect({10, 10, 20, 20});
    img->Inflate(1.5, 0.25);
    EXPECT_EQ(img->GetBoundsRect(), (TVQMetaRect{15, 2, 30, 5}));
}

TEST_F(GraphicObjects, DestroyRemovesTheObjectFromItsSurface) {
    TVQGraphicSurface s;
    auto* a = s.NewObject<TVQPixelObject>();
    auto* b = s.NewObject<TVQPixelObject>();
    auto* c = s.NewObject<TVQPixelObject>();
    // Taking out the middle object first shows that the later one moves from index 2 to 1 and the
    // order is kept.
    b->Destroy();
    ASSERT_EQ(s.GetObjectCount(), 2);
    EXPECT_EQ(s.GetObjects(0), a);
    EXPECT_EQ(s.GetObjects(1), c);
    a->Destroy();
    c->Destroy();
    EXPECT_EQ(s.GetObjectCount(), 0);
    EXPECT_THROW(s.GetObjects(0), EListError);
}

// ---- macros

struct MacroRow {
    const char* name;
    std::string text;
    // Lines of the form name=value for the surface's own list; those in store go to the attached
    // storage.
    std::vector<std::string> page;
    std::vector<std::string> store;
    std::string expected;
};

// A name runs from an opening brace to the next closing one and may itself hold opening braces, so
// {a{b} asks for a{b. If neither list knows the name, the text stays as written, and the {PageNo}
// inside {x{PageNo} is not tried separately. The page's list comes before the store's, the first
// of equal names counts, and an inserted value is not searched again: {A} giving {B} stays {B}.
TEST_F(GraphicObjects, DisplayTextTranslatesMacros) {
    const std::vector<MacroRow> rows = {
        {"page then store",
         "Page {PageNo} of {LastPageNumber}",
         {"PageNo=2"},
         {"LastPageNumber=9"},
         "Page 2 of 9"},
        {"page wins over store", "{PageNo}", {"PageNo=2"}, {"PageNo=7"}, "2"},
        {"letter case ignored", "{pageno}", {"PAGENO=4"}, {}, "4"},
        {"unknown stays", "a {Nope} b {PageNo}", {"PageNo=1"}, {}, "a {Nope} b 1"},
        {"unknown name resumes at its brace", "{x{PageNo}", {"PageNo=1"}, {}, "{x{PageNo}"},
        {"store letter case ignored", "{lastpagenumber}", {}, {"LASTPAGENUMBER=9"}, "9"},
        {"value not expanded again", "{A}{B}", {"A={B}", "B=x"}, {}, "{B}x"},
        {"unbalanced name", "{a{b}", {"a{b=ok"}, {}, "ok"},
        {"no closing brace", "x {PageNo", {"PageNo=1"}, {}, "x {PageNo"},
        {"first duplicate wins", "{N}", {"N=first", "N=second"}, {}, "first"},
        {"empty value", "[{E}]", {"E="}, {}, "[]"},
        {"empty name", "{}", {"=v"}, {}, "v"},
        {"adjacent references", "{A}{A}{A}", {"A=12"}, {}, "121212"},
        {"no references", "plain", {"A=1"}, {}, "plain"},
    };
    for (const MacroRow& row : rows) {
        SCOPED_TRACE(row.name);
        TVQGraphicStorage store;
        TVQGraphicSurface s;
        s.GetFonts().Add("Arial");
        for (const auto& l : row.page)
            s.GetMacros().Add(l);
        for (const auto& l : row.store)
            store.GetMacros().Add(l);
        auto* t = s.NewObject<TVQTextObject>();
        t->SetText(row.text);
        // The storage is attached for this one call and taken off again, so the surface holds no
        // pointer to it when both are destroyed.
        s.SetStorage(&store);
        EXPECT_EQ(t->GetDisplayText(), row.expected);
        s.SetStorage(nullptr);
        EXPECT_EQ(t->GetText(), row.text);
    }
}

TEST_F(GraphicObjects, DisplayTextWithoutStoreLeavesStoreMacros) {
    TVQGraphicSurface s;
    s.GetMacros().Add("PageNo=2");
    auto* t = s.NewObject<TVQTextObject>();
    t->SetText("Page {PageNo} of {LastPageNumber}");
    EXPECT_EQ(t->GetDisplayText(), "Page 2 of {LastPageNumber}");
}

// ---- playback

struct Image {
    // Has to stand before the canvas: members are destroyed in reverse order, so the canvas goes
    // first, while the image it paints on still exists.
    QImage img;
    std::unique_ptr<TCanvas> canvas;
    Image(int w, int h) : img(w, h, QImage::Format_ARGB32_Premultiplied) {
        // A new QImage has undefined pixels. White is also what the tests take to mean that
        // nothing was drawn.
        img.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&img);
    }
    // Read the pixels through here and not from img directly, so that the canvas is flushed first.
    const QImage& Done() {
        canvas->Flush();
        return img;
    }
};

TEST_F(GraphicObjects, PixelAtSmallScaleCoversOneDevicePixel) {
    TVQGraphicSurface s;
    auto* p = s.NewObject<TVQPixelObject>();
    // Both edges land on the same device coordinate: 10 * 0.3 = 3, and 11 * 0.3 = 3.3 rounds to 3.
    // Painted as a plain rectangle it would have no area, so playback has to widen it to one
    // pixel.
    p->SetBoundsRect({10, 10, 11, 11});
    p->SetColor({255, 0, 0});
    Image im(10, 10);
    p->PaintTo(*im.canvas, 0.3, 0.3, 0, 0);
    const QImage& img = im.Done();
    EXPECT_EQ(img.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(test::CountColor(img, 0xFF0000, 0, 0, 10, 10), 1);
}

TEST_F(GraphicObjects, PaintMapsCoordinatesWithFactorAndOffset) {
    TVQGraphicSurface s;
    auto* f = s.NewObject<TVQFillRectObject>();
    f->SetBoundsRect({10, 10, 20, 15});
    f->GetBrush().SetColor({0, 0, 255});
    Image im(100, 100);
    f->PaintTo(*im.canvas, 2.0, 3.0, 5, 7); // x 25..45, y 37..52
    const QImage& img = im.Done();
    // Counted over the whole image and then inside the expected rectangle: 300 both times means
    // that it is filled and nothing lies outside.
    EXPECT_EQ(test::CountColor(img, 0x0000FF, 0, 0, 100, 100), 20 * 15);
    EXPECT_EQ(test::CountColor(img, 0x0000FF, 25, 37, 45, 52), 20 * 15);
}

TEST_F(GraphicObjects, PolygonsAndPolylinesWithTooFewPointsDrawNothing) {
    TVQGraphicSurface s;
    auto* poly = s.NewObject<TVQPolygonObject>();
    poly->GetPen().SetWidth(5);
    poly->GetBrush().SetColor({0, 0, 0});
    auto* pl = s.NewObject<TVQPolylineObject>();
    pl->GetPen().SetWidth(5);
    for (const TVQMetaPointArray& pts : {TVQMetaPointArray{}, TVQMetaPointArray{{5, 5}}}) {
        poly->SetPoints(pts);
        pl->SetPoints(pts);
        Image im(10, 10);
        poly->PaintTo(*im.canvas, 1, 1, 0, 0);
        pl->PaintTo(*im.canvas, 1, 1, 0, 0);
        EXPECT_EQ(test::CountColor(im.Done(), 0xFFFFFF, 0, 0, 10, 10), 100) << pts.size();
    }
}

TEST_F(GraphicObjects, TextsWithImpossibleFontsAreNotDrawn) {
    struct Row {
        const char* name;
        // Size, recording resolution and playback factor all bear on how large the letters come
        // out, so each is made huge in turn while the others stay ordinary.
        int32_t size, ppi;
        double factor;
        bool ink;
    } rows[] = {
        {"ordinary", 20, 96, 1.0, true},
        {"huge size", 200000, 96, 1.0, false},
        {"huge recording resolution", 10, 1048672, 1.0, false},
        {"huge factor", 10, 96, 100000.0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface s;
        s.GetFonts().Add("Arial");
        auto* t = s.NewObject<TVQTextObject>();
        t->SetBoundsRect({0, 0, 40, 30});
        t->SetText("WWW");
        // A clear brush fills no background, so a pixel that is not white has to come from the
        // letters.
        t->GetBrush().SetStyle(mbsClear);
        t->GetFont().SetSize(row.size);
        t->GetFont().SetPixelsPerInch(row.ppi);
        Image im(40, 30);
        t->PaintTo(*im.canvas, row.factor, row.factor, 0, 0);
        EXPECT_EQ(test::CountColor(im.Done(), 0xFFFFFF, 0, 0, 40, 30) < 40 * 30, row.ink);
    }
}

// The result is v * f + d: 5 * 0.5 = 2.5 gives 2, but 7 * 0.5 = 3.5 gives 4. The offset counts
// towards the limit too: 2147483647 + 10 would not fit in 32 bits and ends at MaxPlaybackCoord, as
// does 2^29 + 2^29.
TEST(MapCoordTest, RoundsHalvesToEvenAndClamps) {
    struct Row {
        int32_t v;
        double f;
        int32_t d;
        int32_t expected;
    } rows[] = {
        {5, 0.5, 0, 2},
        {7, 0.5, 0, 4},
        {-5, 0.5, 0, -2},
        {10, 0.3, 1, 4},
        {3, 1.0, -3, 0},
        {2000000000, 4.0, 0, MaxPlaybackCoord},
        {-2000000000, 4.0, 0, -MaxPlaybackCoord},
        {2147483647, 1.0, 10, MaxPlaybackCoord},
        {1 << 29, 1.0, 1 << 29, MaxPlaybackCoord},
        {(1 << 29) - 1, 1.0, 0, (1 << 29) - 1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MapCoord(r.v, r.f, r.d), r.expected) << r.v << " x " << r.f << " + " << r.d;
}

// Either list may be null and then counts as having no macros, so the reference stays as for an
// unknown name.
TEST(TranslateMacrosTest, NullListsLeaveReferences) {
    EXPECT_EQ(TranslateMacros("{a}", nullptr, nullptr), "{a}");
}

} // namespace
} // namespace vq
