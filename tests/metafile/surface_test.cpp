// The recording surface: what each recording operation records, attribute conversion, host
// text, composite copies between surfaces, free rows, page macros, playback with nested clips
// at other scales, and freeing many objects.
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/pagerender_p.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/bitmap.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/platform/exception.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/auxbitmap.h"
#include "surface_test_util.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>

namespace vq {
namespace {

class Surface : public testing::Test {
protected:
    // Runs once, before the first test of the suite, because measuring text and painting on images
    // need the application object.
    static void SetUpTestSuite() { EnsureApplication(); }
};

// Returns object i as the type the test expects. A wrong type is reported with its index and kind
// through the dynamic_cast. The index must be valid, since the message reads the object itself;
// tests therefore check the count first where it matters.
template <typename T> T& Obj(TVQGraphicSurface& s, int i) {
    TVQGraphicObject* o = s.GetObjects(i);
    EXPECT_NE(dynamic_cast<T*>(o), nullptr) << "object " << i << " has kind " << int(o->Kind());
    return *static_cast<T*>(o);
}

// Measures on the shared auxiliary bitmap, independently of the surface under test. It leaves that
// canvas with font f, so whoever measures there next has to set its own font.
int32_t AuxWidth(const TFont& f, const AnsiString& text) {
    TCanvas& c = NeedAuxBitmap().Canvas();
    c.Font().Assign(f);
    return c.TextWidth(text);
}

TEST_F(Surface, TextOutOnAFreshSurfaceOpensItAndRecordsOneText) {
    TVQGraphicSurface s;
    EXPECT_FALSE(s.GetOpened());
    s.TextOut(10, 20, "abc");
    EXPECT_TRUE(s.GetOpened());
    EXPECT_TRUE(s.GetModified());
    ASSERT_EQ(s.GetObjectCount(), 1);
    auto& t = Obj<TVQTextObject>(s, 0);
    // The expected width comes from the auxiliary canvas with the surface's font, so the right
    // edge is checked against a second measurement and not against the surface's own.
    const int32_t w = AuxWidth(s.GetFont(), "abc");
    EXPECT_GT(w, 0);
    EXPECT_EQ(t.GetBoundsRect().Left, 10);
    EXPECT_EQ(t.GetBoundsRect().Top, 20);
    EXPECT_EQ(t.GetBoundsRect().Right, 10 + w);
    EXPECT_EQ(t.GetBoundsRect().Bottom, 20 + s.TextHeight("abc"));
    EXPECT_GT(t.GetBoundsRect().Bottom, 20);
    EXPECT_EQ(t.GetOrigin(), (TVQMetaPoint{10, 20}));
    EXPECT_EQ(t.GetAlignment(), 1);
    EXPECT_EQ(t.GetLayout(), 1);
    // The value 5 joins two bits: 1, which TextRectEx records for mtfUnclipped, and 4, which a
    // plain TextRect records.
    EXPECT_EQ(t.GetTextFlags(), 5);
    EXPECT_EQ(t.GetText(), "abc");
    EXPECT_EQ(t.GetFont().GetName(), "Arial");
    EXPECT_EQ(t.GetFont().GetPixelsPerInch(), 96);
    EXPECT_EQ(t.GetBrush().GetColor(), (TVQMetaColor{255, 255, 255}));
}

// A freed page's text and clip objects are used again for later ones: they must record exactly
// as new ones, whatever the old ones held.
TEST_F(Surface, TextsAndClipsRecordedAfterAPageOfAStoreIsFreedAreAsNew) {
    // Records six objects: a clip, a reset, three texts and a rectangle. The font and brush change
    // between the texts, so an attribute left over from a reused object would show in the bytes.
    auto record = [](TVQGraphicSurface& s) {
        s.SetClipRect({0, 0, 400, 100});
        s.TextOut(10, 20, "first");
        s.ResetClipRect();
        s.GetFont().SetName("Courier New");
        s.GetFont().SetStyle({fsBold});
        s.GetFont().SetColor(RGB(1, 2, 3));
        s.GetBrush().SetColor(RGB(9, 8, 7));
        s.TextRectEx({5, 5, 300, 40}, 290, 6, "right", mtaRight, mtlBottom, mtfWholeLine);
        s.Rectangle(1, 2, 30, 40);
        s.GetBrush().SetStyle(bsClear);
        s.TextOutEx(50, 60, "flags", mtfUnclipped);
    };
    auto bytes = [](const TVQGraphicSurface& s) {
        TMemoryStream m;
        s.SaveToStream(m);
        return m.AsString();
    };
    // On a thread of its own, so that no text was kept before.
    std::thread([&] {
        // This surface stays alive to the end of the thread, so its objects cannot be among those
        // taken again later. Its bytes are the reference for a page made of new objects.
        TVQGraphicSurface fresh;
        record(fresh);
        const std::string expected = bytes(fresh);

        TVQGraphicStorage store;
        std::set<const TVQGraphicObject*> freed;
        {
            TVQGraphicSurface old;
            // Makes the page one of a store, the case this test is about. The page is declared
            // after the store and goes first, so the store pointer stays valid throughout.
            old.SetStorage(&store);
            // Different attributes and texts long enough to live on the heap.
            old.GetFont().SetName("Times New Roman");
            old.GetFont().SetStyle({fsItalic, fsUnderline});
            old.GetBrush().SetStyle(bsClear);
            // Five texts, with the two clips and two resets below, are more than enough for the
            // three texts, one clip and one reset the next page needs.
            for (int i = 0; i < 5; ++i)
                old.TextRectEx({0, 0, 90, 90}, 3, 4, std::string(40, char('a' + i)), mtaCenter,
                               mtlCenter, 0);
            old.SetClipRect({7, 7, 8, 8});
            old.SetClipRect({1, 2, 3, 4});
            old.ResetClipRect();
            old.ResetClipRect();
            for (int i = 0; i < old.GetObjectCount(); ++i) {
                // Tag and generator id get values a new object does not have, so a field that
                // reuse forgets to reset is noticed.
                old.GetObjects(i)->SetTag(77);
                old.GetObjects(i)->SetGeneratorId(5);
                // Kept for their addresses alone. The objects are gone when the block ends, and
                // the set is used just to recognise the same addresses later.
                freed.insert(old.GetObjects(i));
            }
        }
        TVQGraphicSurface again;
        record(again);
        EXPECT_EQ(bytes(again), expected);
        int reused = 0;
        for (int i = 0; i < again.GetObjectCount(); ++i) {
            const TVQGraphicObject* o = again.GetObjects(i);
            // Counts addresses seen before. Three texts, one clip and one reset make the five
            // expected below; the rectangle is not taken from freed ones.
            reused += freed.count(o) ? 1 : 0;
            EXPECT_EQ(o->GetTag(), 0) << i;
            EXPECT_EQ(o->GetSurface(), &again) << i;
        }
        EXPECT_EQ(reused, 5); // every text and clip of the new page is one freed with the old
    }).join();
}

TEST_F(Surface, LineToChainsFromThePenPosition) {
    TVQGraphicSurface s;
    s.MoveTo(0, 0);
    s.LineTo(10, 0);
    s.LineTo(10, 10);
    ASSERT_EQ(s.GetObjectCount(), 2);
    // A line's bounds reach one unit past its end points on each side: from (0, 0) to (10, 0)
    // gives (-1, -1, 11, 1).
    EXPECT_EQ(Obj<TVQLineObject>(s, 0).GetBoundsRect(), (TVQMetaRect{-1, -1, 11, 1}));
    EXPECT_EQ(Obj<TVQLineObject>(s, 1).GetBoundsRect(), (TVQMetaRect{9, -1, 11, 11}));
    EXPECT_EQ(Obj<TVQLineObject>(s, 1).GetFromPoint(), (TVQMetaPoint{10, 0}));
    EXPECT_EQ(Obj<TVQLineObject>(s, 1).GetToPoint(), (TVQMetaPoint{10, 10}));
    // LineTo moves the pen to its end point, which is why the second line starts at (10, 0)
    // without another MoveTo.
    EXPECT_EQ(s.GetPenPos(), (TPoint{10, 10}));
}

TEST_F(Surface, ShapesRecordTheirBoundsAndAttributes) {
    TVQGraphicSurface s;
    s.GetPen().SetColor(clRed);
    s.GetPen().SetWidth(3);
    s.GetPen().SetStyle(psDot);
    s.GetBrush().SetColor(clBtnFace); // system colours are resolved
    s.GetBrush().SetStyle(bsCross);
    s.Rectangle(1, 2, 3, 4);
    s.Ellipse(TRect{5, 6, 7, 8});
    s.FillRect({9, 10, 11, 12});
    // The points span x 0 to 10 and y -2 to 4. Widened by one on each side, that is the (-1, -3,
    // 11, 5) expected below.
    s.Polygon({{3, 4}, {10, -2}, {0, 0}});
    // A single point is still recorded, with the same widening: (1, 1) becomes (0, 0, 2, 2).
    s.Polyline({{1, 1}});
    s.SetPixels(7, 9, clBlue);
    ASSERT_EQ(s.GetObjectCount(), 6);
    // The recorded brush holds plain red, green and blue, so the expected value is resolved
    // through ColorToRGB in the same way.
    const TVQMetaColor face = {GetRValue(ColorToRGB(clBtnFace)), GetGValue(ColorToRGB(clBtnFace)),
                               GetBValue(ColorToRGB(clBtnFace))};

    auto& r = Obj<TVQRectangleObject>(s, 0);
    EXPECT_EQ(r.GetBoundsRect(), (TVQMetaRect{1, 2, 3, 4}));
    EXPECT_EQ(r.GetPen().GetColor(), (TVQMetaColor{255, 0, 0}));
    EXPECT_EQ(r.GetPen().GetWidth(), 3);
    EXPECT_EQ(r.GetPen().GetStyle(), mpsDot);
    EXPECT_EQ(r.GetBrush().GetColor(), face);
    EXPECT_EQ(r.GetBrush().GetStyle(), mbsCross);
    EXPECT_EQ(Obj<TVQEllipseObject>(s, 1).GetBoundsRect(), (TVQMetaRect{5, 6, 7, 8}));
    EXPECT_EQ(Obj<TVQEllipseObject>(s, 1).GetPen().GetWidth(), 3);
    EXPECT_EQ(Obj<TVQFillRectObject>(s, 2).GetBoundsRect(), (TVQMetaRect{9, 10, 11, 12}));
    EXPECT_EQ(Obj<TVQFillRectObject>(s, 2).GetBrush().GetStyle(), mbsCross);
    auto& poly = Obj<TVQPolygonObject>(s, 3);
    EXPECT_EQ(poly.GetBoundsRect(), (TVQMetaRect{-1, -3, 11, 5}));
    EXPECT_EQ(poly.GetPoints(), (TVQMetaPointArray{{3, 4}, {10, -2}, {0, 0}}));
    EXPECT_EQ(Obj<TVQPolylineObject>(s, 4).GetBoundsRect(), (TVQMetaRect{0, 0, 2, 2}));
    auto& px = Obj<TVQPixelObject>(s, 5);
    EXPECT_EQ(px.GetBoundsRect(), (TVQMetaRect{7, 9, 8, 10}));
    EXPECT_EQ(px.GetColor(), (TVQMetaColor{0, 0, 255}));
    // A recording surface has no pixels to read back. The answer is the brush colour as it was
    // set, with the system colour unresolved, and not the blue just recorded.
    EXPECT_EQ(s.GetPixels(7, 9), clBtnFace);
}

TEST_F(Surface, AttributeChangesReachLaterObjectsOnly) {
    TVQGraphicSurface s;
    s.GetPen().SetWidth(2);
    s.Rectangle(0, 0, 1, 1);
    // Drawn with an unchanged pen on purpose: the object must carry the same attributes as the one
    // before it, and keep them when the pen changes below.
    s.Rectangle(0, 0, 1, 1);
    s.GetPen().SetWidth(7);
    s.GetBrush().SetColor(clGreen);
    s.Rectangle(0, 0, 1, 1);
    TPen other;
    other.SetColor(clYellow);
    // Assigns the whole pen, not just the colour, so the width of 7 gives way to the width of the
    // other pen.
    s.SetPen(other);
    s.Rectangle(0, 0, 1, 1);
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 0).GetPen().GetWidth(), 2);
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 1).GetPen().GetWidth(), 2);
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 2).GetPen().GetWidth(), 7);
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 2).GetBrush().GetColor(), (TVQMetaColor{0, 128, 0}));
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 3).GetPen().GetColor(), (TVQMetaColor{255, 255, 0}));
    EXPECT_EQ(Obj<TVQRectangleObject>(s, 3).GetPen().GetWidth(), other.GetWidth());
}

TEST_F(Surface, FontNamesAreSharedAndSurviveClear) {
    TVQGraphicSurface s;
    s.GetFont().SetName("Arial");
    s.TextOut(0, 0, "a");
    s.GetFont().SetName("ARIAL");
    s.TextOut(0, 0, "b");
    s.GetFont().SetName("Courier New");
    s.GetFont().SetSize(14);
    s.TextOut(0, 0, "c");
    // Names are compared without regard to case, so "ARIAL" finds the entry of "Arial". Three
    // texts therefore need two entries, with ids 0, 0 and 1.
    ASSERT_EQ(s.GetFonts().Count(), 2);
    EXPECT_EQ(Obj<TVQTextObject>(s, 0).GetFont().GetNameId(), 0);
    EXPECT_EQ(Obj<TVQTextObject>(s, 1).GetFont().GetNameId(), 0);
    EXPECT_EQ(Obj<TVQTextObject>(s, 2).GetFont().GetNameId(), 1);
    EXPECT_EQ(Obj<TVQTextObject>(s, 2).GetFont().GetSize(), 14);

    // Clear empties Fonts; the next text registers its name again with the same font unchanged.
    s.Clear();
    EXPECT_EQ(s.GetFonts().Count(), 0);
    // The surface's font still says "Courier New", but the id 1 it had is void now. The name has
    // to be registered again and gets id 0.
    s.TextOut(0, 0, "d");
    ASSERT_EQ(s.GetFonts().Count(), 1);
    EXPECT_EQ(s.GetFonts()[0], "Courier New");
    EXPECT_EQ(Obj<TVQTextObject>(s, 0).GetFont().GetName(), "Courier New");

    // A host that rewrites Fonts behind the surface's back does not get a stale id.
    s.GetFonts().Clear();
    // Id 0, under which "Courier New" was known, now stands for "Other". Reusing the remembered id
    // would give the next text the wrong font.
    s.GetFonts().Add("Other");
    s.TextOut(0, 0, "e");
    EXPECT_EQ(Obj<TVQTextObject>(s, 1).GetFont().GetName(), "Courier New");
}

TEST_F(Surface, TextRectAndTextOutExRecordTheirCodes) {
    TVQGraphicSurface s;
    s.TextRect({0, 0, 100, 20}, 3, 4, "x");
    // The four enumerations have different values here, so swapped arguments would show: justify
    // is 4, centred layout is 3 and the unclipped flag is 1.
    s.TextRectEx({1, 2, 3, 4}, 5, 6, "y", mtaJustify, mtlCenter, mtfUnclipped);
    // Flags of 0 are kept as given, where plain TextOut would have recorded 5.
    s.TextOutEx(7, 8, "z", 0);
    auto& a = Obj<TVQTextObject>(s, 0);
    EXPECT_EQ(a.GetBoundsRect(), (TVQMetaRect{0, 0, 100, 20}));
    EXPECT_EQ(a.GetOrigin(), (TVQMetaPoint{3, 4}));
    EXPECT_EQ(a.GetAlignment(), 1);
    EXPECT_EQ(a.GetLayout(), 1);
    EXPECT_EQ(a.GetTextFlags(), 4);
    auto& b = Obj<TVQTextObject>(s, 1);
    EXPECT_EQ(b.GetAlignment(), 4);
    EXPECT_EQ(b.GetLayout(), 3);
    EXPECT_EQ(b.GetTextFlags(), 1);
    EXPECT_EQ(Obj<TVQTextObject>(s, 2).GetTextFlags(), 0);
}

TEST_F(Surface, WriteAndWritelnKeepHostTextAndMoveThePen) {
    TVQGraphicSurface s;
    // Margins have to be set before Open, which places the pen at their left and top corner.
    s.SetMargins({15, 25, 0, 0});
    s.Open();
    EXPECT_EQ(s.GetPenPos(), (TPoint{15, 25}));
    s.Write("\xE2\x82\xAC 5"); // euro sign
    const int32_t w = AuxWidth(s.GetFont(), "\xE2\x82\xAC 5");
    // If the euro sign were dropped, both widths would be equal and the pen check below could pass
    // by accident.
    EXPECT_GT(w, AuxWidth(s.GetFont(), " 5"));
    EXPECT_EQ(s.GetPenPos(), (TPoint{15 + w, 25}));
    // Recorded where Write left the pen, at x = 15 + w. Afterwards the pen returns to the left
    // margin and goes down by one text height.
    s.Writeln("\xCE\x91\xC3\xA9"); // Greek capital alpha, e-acute
    const int32_t h = s.TextHeight("x");
    EXPECT_EQ(s.GetPenPos(), (TPoint{15, 25 + h}));
    ASSERT_EQ(s.GetObjectCount(), 2);
    EXPECT_EQ(Obj<TVQTextObject>(s, 0).GetText(), "\xE2\x82\xAC 5");
    EXPECT_EQ(Obj<TVQTextObject>(s, 1).GetText(), "\xCE\x91\xC3\xA9");
    EXPECT_EQ(Obj<TVQTextObject>(s, 1).GetOrigin(), (TVQMetaPoint{15 + w, 25}));
}

TEST_F(Surface, MeasuringFollowsFontChangesAndOtherUsersOfTheAuxBitmap) {
    TVQGraphicSurface s;
    const int32_t w10 = s.TextWidth("WWWW");
    s.GetFont().SetSize(20);
    const int32_t w20 = s.TextWidth("WWWW");
    EXPECT_GT(w20, w10);
    // The auxiliary canvas is shared, so the surface cannot rely on its font still being selected
    // there. It has to notice the change and select size 20 again before measuring.
    NeedAuxBitmap().Canvas().Font().SetSize(5); // someone else measures in between
    EXPECT_EQ(s.TextWidth("WWWW"), w20);
}

TEST_F(Surface, ClipRecordingPairsAndUnpairedResetFails) {
    TVQGraphicSurface s;
    // With no clip set, the clip rectangle is the surface's own area, so the size given here is
    // what the last reset returns to.
    s.SetWidth(100);
    s.SetHeight(50);
    s.SetClipRect({1, 2, 3, 4});
    EXPECT_EQ(s.GetClipRect(), (TRect{1, 2, 3, 4}));
    // The inner clip takes the place of the outer one on top of a stack; the reset below brings
    // the outer one back.
    s.SetClipRect({5, 6, 7, 8});
    s.ResetClipRect();
    EXPECT_EQ(s.GetClipRect(), (TRect{1, 2, 3, 4}));
    s.ResetClipRect();
    EXPECT_EQ(s.GetClipRect(), (TRect{0, 0, 100, 50}));
    ASSERT_EQ(s.GetObjectCount(), 4);
    EXPECT_EQ(s.GetObjects(2)->Kind(), gkResetClipRect);
    // A reset records the bounds of the clip it ends, not of the one it returns to: (5, 6, 7, 8)
    // for the inner clip, then (1, 2, 3, 4) for the outer.
    EXPECT_EQ(s.GetObjects(2)->GetBoundsRect(), (TVQMetaRect{5, 6, 7, 8}));
    EXPECT_EQ(s.GetObjects(3)->GetBoundsRect(), (TVQMetaRect{1, 2, 3, 4}));
    // With the stack empty there is nothing to end. The call raises before it records, so the
    // count stays at 4.
    EXPECT_THROW(s.ResetClipRect(), EListError);
    EXPECT_EQ(s.GetObjectCount(), 4);
}

TEST_F(Surface, OpenTwiceKeepsPenAndClipStack) {
    TVQGraphicSurface s;
    s.SetWidth(10);
    s.SetHeight(10);
    // Recording has already opened the surface here, so the explicit Open below finds it open and
    // must leave the pen and the clip alone.
    s.MoveTo(4, 5);
    s.SetClipRect({1, 1, 2, 2});
    s.Open();
    EXPECT_EQ(s.GetPenPos(), (TPoint{4, 5}));
    EXPECT_EQ(s.ClipStackDepth(), 1);
    s.Close();
    // Clear also puts the pen back, to (0, 0), because no margins are set yet.
    s.Clear();
    EXPECT_EQ(s.GetPenPos(), (TPoint{0, 0}));
    s.SetMargins({3, 4, 0, 0});
    s.Open(); // reopening after Close starts again from the margins
    EXPECT_EQ(s.GetPenPos(), (TPoint{3, 4}));
    EXPECT_EQ(s.ClipStackDepth(), 0);
}

TEST_F(Surface, PicturesAreRecordedAsImageData) {
    TVQGraphicSurface s;
    TBitmap bmp(30, 20);
    s.Draw(5, 6, &bmp, true);
    s.StretchDraw({0, 0, 60, 40}, &bmp);
    // The cast selects the overload for graphics, as a bare nullptr would fit several. A missing
    // picture still records an object, whose data is the mark "NIL".
    s.Draw(1, 1, static_cast<const TGraphic*>(nullptr));
    ASSERT_EQ(s.GetObjectCount(), 3);
    auto& a = Obj<TVQImageObject>(s, 0);
    // Draw keeps the picture's own size: 5 + 30 = 35 and 6 + 20 = 26.
    EXPECT_EQ(a.GetBoundsRect(), (TVQMetaRect{5, 6, 35, 26}));
    EXPECT_TRUE(a.GetParity());
    // The data starts with the three-letter type mark "BMP", and the bitmap file follows with its
    // own "BM".
    EXPECT_EQ(a.GetData().substr(0, 5), "BMPBM");
    EXPECT_FALSE(Obj<TVQImageObject>(s, 1).GetParity());
    EXPECT_EQ(Obj<TVQImageObject>(s, 1).GetBoundsRect(), (TVQMetaRect{0, 0, 60, 40}));
    EXPECT_EQ(Obj<TVQImageObject>(s, 2).GetData(), "NIL");
}

TEST_F(Surface, ScaleAndClipDrawOfPictures) {
    TVQGraphicSurface s;
    TBitmap bmp(100, 50);
    // The picture keeps its proportions: the smaller of the factors 200 / 100 and 200 / 50 is 2,
    // which gives 200 x 100. Centred in 200 rows, it starts at (200 - 100) / 2 = 50.
    s.ScaleDraw({0, 0, 200, 200}, &bmp, true);
    ASSERT_EQ(s.GetObjectCount(), 1);
    EXPECT_EQ(s.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{0, 50, 200, 150}));
    // The target of 40 x 40 is smaller than the picture, so the recorded bounds are the target
    // itself and not the picture's size.
    s.ClipDraw({10, 10, 50, 50}, &bmp, false);
    ASSERT_EQ(s.GetObjectCount(), 2);
    EXPECT_EQ(s.GetObjects(1)->GetBoundsRect(), (TVQMetaRect{10, 10, 50, 50}));
    // Wholly outside, empty pictures and zero-size targets record nothing.
    s.ClipDraw({10, 10, 10, 50}, &bmp, false);
    TBitmap empty(0, 0);
    s.ScaleDraw({0, 0, 10, 10}, &empty, false);
    s.ScaleDraw({0, 0, 10, 10}, nullptr, false);
    EXPECT_EQ(s.GetObjectCount(), 2);
}

TEST_F(Surface, CopyRectFromACanvasRecordsItsPixels) {
    QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    TCanvas c(&img);
    c.Brush().SetColor(clRed);
    c.FillRect({10, 10, 20, 20});
    // The canvas may still hold drawing back, so it is flushed before its image is read.
    c.Flush();
    TVQGraphicSurface s;
    // The image keeps the 10 x 10 pixels of the source, while the object's bounds are the 20 x 20
    // target. Scaling is left to playback.
    s.CopyRect({0, 0, 20, 20}, c, {10, 10, 20, 20});
    ASSERT_EQ(s.GetObjectCount(), 1);
    auto& o = Obj<TVQImageObject>(s, 0);
    EXPECT_EQ(o.GetBoundsRect(), (TVQMetaRect{0, 0, 20, 20}));
    TBitmap copy;
    TMemoryStream m;
    // Skips the three letters of the type mark, so that the stream starts at the bitmap file
    // proper.
    m.WriteBuffer(o.GetData().data() + 3, static_cast<int64_t>(o.GetData().size() - 3));
    m.SetPosition(0);
    copy.LoadFromStream(m);
    EXPECT_EQ(copy.GetWidth(), 10);
    EXPECT_EQ(copy.GetHeight(), 10);
    // The mask removes the alpha byte, leaving the colour as 0xRRGGBB.
    EXPECT_EQ(copy.ToImage().pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    // A source without width, and the next one with its right edge left of its left edge, must
    // both add nothing.
    s.CopyRect({0, 0, 20, 20}, c, {10, 10, 10, 20});
    s.CopyRect({0, 0, 20, 20}, c, {10, 10, 5, 20});
    EXPECT_EQ(s.GetObjectCount(), 1);
}

// A source page with one of each shape, whole-line text and macros.
void FillSource(TVQGraphicSurface& s) {
    // The size sets the scale factors in the tests that follow: a 200 x 100 target gives exactly
    // 2.
    s.SetWidth(100);
    s.SetHeight(50);
    s.GetMacros().Add("PageNo=3");
    s.MoveTo(10, 10);
    s.LineTo(20, 30);
    s.Rectangle(0, 0, 10, 10);
    s.TextOut(30, 20, "t");
    s.Polygon({{1, 1}, {5, 1}, {3, 4}});
    s.Polyline({{60, 40}, {70, 45}});
}

// A band's surface moved onto a page gives the page the clones would have given it, font names
// re-indexed into the page's list, and leaves the band cleared.
TEST_F(Surface, MovingASurfaceGivesWhatCopyingGivesAndEmptiesTheSource) {
    struct Case {
        const char* Name;
        TRect Dest, Source; // an empty Dest means Draw at (5, 7)
    };
    const Case cases[] = {
        {"Draw", {}, {}},
        {"SameSize", {0, 0, 100, 50}, {0, 0, 100, 50}},
        {"Scaled", {0, 0, 200, 100}, {0, 0, 100, 50}},
        {"Part", {100, 100, 110, 110}, {0, 0, 10, 10}},
        {"EmptySource", {0, 0, 10, 10}, {0, 0, 0, 10}},
    };
    for (const Case& c : cases) {
        // The band lists Arial as 0 and Courier New as 1. The page below lists Courier New first,
        // so a moved text has to swap its id; ids taken over as they are would show the wrong
        // fonts.
        auto fill = [](TVQGraphicSurface& band) {
            FillSource(band);
            band.GetFont().SetName("Courier New");
            band.TextOut(40, 30, "second font");
            band.GetFont().SetName("Arial");
            band.TextOut(50, 30, "first font again");
        };
        auto page = [](TVQGraphicSurface& p) {
            p.GetFont().SetName("Courier New"); // the page lists the names in another order
            p.TextOut(1, 1, "page");
        };
        TVQGraphicSurface band, copied, moved;
        fill(band);
        page(copied);
        page(moved);
        // The first case leaves its target empty in both directions, which selects Draw and
        // MoveDraw. "EmptySource" has a real target, so it goes through the rectangle variants.
        const bool draw = c.Dest.Width() == 0 && c.Dest.Height() == 0;
        if (draw)
            copied.Draw(5, 7, band);
        else
            copied.CopyRect(c.Dest, band, c.Source);
        if (draw)
            moved.MoveDraw(5, 7, band);
        else
            moved.MoveRect(c.Dest, band, c.Source);
        // Comparing the saved bytes covers the objects, their order, the font list and the macros
        // in one go.
        TMemoryStream a, b;
        copied.SaveToStream(a);
        moved.SaveToStream(b);
        EXPECT_EQ(test::StreamBytes(b), test::StreamBytes(a)) << c.Name;
        // Holds for each case, including the empty source: the band is emptied even when nothing
        // was carried over.
        EXPECT_EQ(band.GetObjectCount(), 0) << c.Name;
        EXPECT_TRUE(band.GetFonts().Empty()) << c.Name;
        EXPECT_TRUE(band.GetMacros().Empty()) << c.Name;
        // The band records again on its own list, and the page keeps what it was given.
        fill(band);
        EXPECT_EQ(band.GetFonts().Count(), 2) << c.Name;
        // The band has just recorded on its own lists again. If the moved objects still used the
        // band's font list, the page's bytes would differ now.
        TMemoryStream again;
        moved.SaveToStream(again);
        EXPECT_EQ(test::StreamBytes(again), test::StreamBytes(a)) << c.Name;
    }
}

TEST_F(Surface, DrawSurfaceClonesOffsetObjectsAndAppendsMacros) {
    TVQGraphicSurface src;
    FillSource(src);
    // Starts another group after the source was filled, so the id check below can tell a copied
    // group id from a newly assigned one.
    NewGroupId();
    TVQGraphicSurface dst;
    dst.GetMacros().Add("PageNo=1");
    dst.Draw(5, 7, src);
    ASSERT_EQ(dst.GetObjectCount(), src.GetObjectCount());
    EXPECT_TRUE(dst.GetOpened());
    // Macros are appended without merging, so PageNo appears twice and the page's own value stays
    // in front.
    EXPECT_EQ(dst.GetMacros().Count(), 2);
    EXPECT_EQ(dst.GetMacros()[1], "PageNo=3");
    EXPECT_EQ(dst.GetMacros().GetValue("PageNo"), "1"); // look-ups find the first
    auto& line = Obj<TVQLineObject>(dst, 0);
    // Source point plus offset: (10, 10) + (5, 7) = (15, 17). Bounds, text origins and polygon
    // points move by the same amount.
    EXPECT_EQ(line.GetFromPoint(), (TVQMetaPoint{15, 17}));
    EXPECT_EQ(line.GetToPoint(), (TVQMetaPoint{25, 37}));
    EXPECT_EQ(line.GetBoundsRect(), (TVQMetaRect{14, 16, 26, 38}));
    EXPECT_EQ(line.GetGroupId(), src.GetObjects(0)->GetGroupId());
    auto& text = Obj<TVQTextObject>(dst, 2);
    EXPECT_EQ(text.GetOrigin(), (TVQMetaPoint{35, 27}));
    EXPECT_EQ(text.GetFont().GetName(), "Arial");
    EXPECT_EQ(Obj<TVQPolygonObject>(dst, 3).GetPoints(),
              (TVQMetaPointArray{{6, 8}, {10, 8}, {8, 11}}));
    EXPECT_EQ(Obj<TVQPolylineObject>(dst, 4).GetPoints(), (TVQMetaPointArray{{65, 47}, {75, 52}}));

    // Onto itself: copies what it held before, once.
    src.Draw(0, 100, src);
    EXPECT_EQ(src.GetObjectCount(), 10);
    EXPECT_EQ(src.GetMacros().Count(), 2);
}

TEST_F(Surface, CopyRectScalesIntersectingObjectsInsideAClipPair) {
    TVQGraphicSurface src;
    FillSource(src);
    TVQGraphicSurface dst;
    dst.CopyRect({0, 0, 200, 100}, src, {0, 0, 100, 50});
    // The two extra objects are the clip at the front and its reset at the end; the copied objects
    // start at index 1.
    ASSERT_EQ(dst.GetObjectCount(), src.GetObjectCount() + 2);
    EXPECT_EQ(dst.GetObjects(0)->Kind(), gkSetClipRect);
    EXPECT_EQ(dst.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{0, 0, 200, 100}));
    EXPECT_EQ(dst.GetObjects(dst.GetObjectCount() - 1)->Kind(), gkResetClipRect);
    EXPECT_EQ(dst.ClipStackDepth(), 0);
    auto& line = Obj<TVQLineObject>(dst, 1);
    EXPECT_EQ(line.GetFromPoint(), (TVQMetaPoint{20, 20}));
    EXPECT_EQ(line.GetToPoint(), (TVQMetaPoint{40, 60}));
    EXPECT_EQ(Obj<TVQRectangleObject>(dst, 2).GetBoundsRect(), (TVQMetaRect{0, 0, 20, 20}));
    // Font sizes are scaled with the geometry, so the size recorded at factor 2 is twice the
    // source's.
    EXPECT_EQ(Obj<TVQTextObject>(dst, 3).GetFont().GetSize(), 20);
    // Unlike Draw, copying a rectangle leaves the source's macros behind.
    EXPECT_TRUE(dst.GetMacros().Empty());

    // Only objects meeting the source area, moved so that its corner lands on the target's.
    TVQGraphicSurface part;
    // Whether an object takes part is decided by its bounds. The line starts at (10, 10), but its
    // bounds begin at (9, 9) and so reach into the source area; the text at (30, 20) does not.
    part.CopyRect({100, 100, 110, 110}, src, {0, 0, 10, 10});
    ASSERT_EQ(part.GetObjectCount(), 3 + 2); // the line's corner, the rectangle, the polygon
    EXPECT_EQ(part.GetObjects(1)->Kind(), gkLine);
    EXPECT_EQ(part.GetObjects(2)->GetBoundsRect(), (TVQMetaRect{100, 100, 110, 110}));
    EXPECT_EQ(part.GetObjects(3)->Kind(), gkPolygon);
    TVQGraphicSurface shifted;
    // Factor 1 with the source corner (50, 25) taken to (0, 0): the polyline point (60, 40)
    // becomes (10, 15).
    shifted.CopyRect({0, 0, 50, 25}, src, {50, 25, 100, 50});
    ASSERT_EQ(shifted.GetObjectCount(), 1 + 2); // the polyline
    EXPECT_EQ(Obj<TVQPolylineObject>(shifted, 1).GetPoints(),
              (TVQMetaPointArray{{10, 15}, {20, 20}}));
}

TEST_F(Surface, CopyRectOffsetRoundsTheScaledSourceCornerHalvesToEven) {
    // A fill (20, 20, 30, 30) copied at factor 0.5 to the corner (100, 50): it scales to
    // (10, 10, 15, 15) and moves by (100, 50) - round(source corner x 0.5).
    struct Row {
        const char* name;
        TRect source;
        TVQMetaRect expected;
    } rows[] = {
        {"2.5 rounds to 2", {5, 5, 45, 45}, {108, 58, 113, 63}},
        {"3.5 rounds to 4", {7, 7, 47, 47}, {106, 56, 111, 61}},
        {"whole", {4, 4, 44, 44}, {108, 58, 113, 63}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface src;
        src.FillRect({20, 20, 30, 30});
        TVQGraphicSurface dst;
        // Target 20 wide, source 40 wide, hence the factor 0.5. For corner 5 the offset is 100 -
        // round(2.5) = 98, so the left edge is 10 + 98 = 108; for corner 7 it is 100 - round(3.5)
        // = 96, which gives 106.
        dst.CopyRect({100, 50, 120, 70}, src, row.source);
        ASSERT_EQ(dst.GetObjectCount(), 3);
        EXPECT_EQ(dst.GetObjects(1)->GetBoundsRect(), row.expected);
    }
}

TEST_F(Surface, CompositeCopiesWithEmptySourcesRecordNothing) {
    TVQGraphicSurface src;
    FillSource(src);
    TVQGraphicSurface empty;
    TVQGraphicSurface dst;
    dst.CopyRect({0, 0, 10, 10}, src, {5, 5, 5, 10});
    // The bottom edge lies above the top one, so the height is negative and is treated like an
    // empty source.
    dst.CopyRect({0, 0, 10, 10}, src, {5, 5, 10, 0});
    dst.StretchDraw({0, 0, 10, 10}, empty);
    dst.ScaleDraw({0, 0, 10, 10}, empty, true);
    // Not even the clip pair may be recorded when there is nothing to copy.
    EXPECT_EQ(dst.GetObjectCount(), 0);
}

TEST_F(Surface, ScaleAndClipDrawOfSurfaces) {
    TVQGraphicSurface src;
    FillSource(src); // 100 x 50
    TVQGraphicSurface dst;
    dst.ScaleDraw({0, 0, 200, 200}, src, true);
    ASSERT_GT(dst.GetObjectCount(), 2);
    // The target area after fitting: factor 2 turns 100 x 50 into 200 x 100, centred from row 50
    // to 150. The clip at index 0 has these bounds and the rectangle is offset with them.
    EXPECT_EQ(dst.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{0, 50, 200, 150}));
    EXPECT_EQ(Obj<TVQRectangleObject>(dst, 2).GetBoundsRect(), (TVQMetaRect{0, 50, 20, 70}));

    TRect r{0, 0, 40, 40};
    // The rectangle is passed by reference because the function may shrink it. The source is
    // larger than 40 x 40 here, so it stays as it was. Centring gives the offset (40 - 100) / 2 =
    // -30 and (40 - 50) / 2 = -5.
    std::unique_ptr<TVQGraphicSurface> c = ClipSurface(src, r, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(r, (TRect{0, 0, 40, 40}));
    EXPECT_EQ(c->GetWidth(), 40);
    EXPECT_EQ(c->GetHeight(), 40);
    // Centred: the source sits at (-30, -5) and keeps all its objects and macros.
    EXPECT_EQ(c->GetObjectCount(), src.GetObjectCount());
    EXPECT_EQ(Obj<TVQRectangleObject>(*c, 1).GetBoundsRect(), (TVQMetaRect{-30, -5, -20, 5}));
    EXPECT_EQ(c->GetMacros().GetValue("PageNo"), "3");
    // No width leaves nothing to show, and the result is null, so callers have to check for it.
    TRect none{0, 0, 0, 40};
    EXPECT_EQ(ClipSurface(src, none, false), nullptr);

    TVQGraphicSurface clipped;
    clipped.ClipDraw({10, 10, 50, 50}, src, false);
    // Everything but the polyline (at 59..71) lies in the clipped 40 x 40 part.
    ASSERT_EQ(clipped.GetObjectCount(), src.GetObjectCount() - 1 + 2);
    EXPECT_EQ(clipped.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{10, 10, 50, 50}));
    EXPECT_EQ(Obj<TVQRectangleObject>(clipped, 2).GetBoundsRect(), (TVQMetaRect{10, 10, 20, 20}));
    // A target without height adds nothing, so the count is the same as before.
    clipped.ClipDraw({10, 10, 50, 10}, src, false);
    EXPECT_EQ(clipped.GetObjectCount(), src.GetObjectCount() - 1 + 2);
}

TEST_F(Surface, FindFreeRowAvoidsWholeLineTexts) {
    // In "nested", row 100 lies inside 90 to 110 and moves up to 90. That lies inside 80 to 95 and
    // moves on to 80, which is free. One pass over the texts in the wrong order would stop too
    // early.
    struct Row {
        const char* name;
        std::vector<std::pair<int, int>> lines;   // whole-line texts: top, bottom
        std::vector<std::pair<int, int>> clipped; // texts without the whole-line flag
        int near, row;
        bool ok;
    } rows[] = {
        {"nested", {{90, 110}, {80, 95}}, {}, 100, 80, true},
        {"from the top", {{0, 120}}, {}, 100, 0, false},
        {"free already", {{10, 20}}, {}, 50, 50, true},
        {"on an edge", {{50, 60}}, {}, 50, 50, true},
        {"other texts ignored", {}, {{90, 110}}, 100, 100, true},
        {"zero row", {}, {}, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TVQGraphicSurface s;
        for (auto [t, b] : row.lines)
            s.TextRectEx({0, t, 10, b}, 0, t, "x", 1, 1, mtfWholeLine);
        for (auto [t, b] : row.clipped)
            s.TextRectEx({0, t, 10, b}, 0, t, "x", 1, 1, mtfUnclipped);
        // A shape crossing the rows in question, which must not count as an obstacle.
        s.Rectangle(0, 0, 10, 500);
        // Preset to a value no case expects, so the check also shows that the row is written when
        // the search fails. A search that ends at row 0 reports failure.
        int32_t r = -1;
        EXPECT_EQ(s.FindFreeRow(row.near, r), row.ok);
        EXPECT_EQ(r, row.row);
    }
}

TEST_F(Surface, PageMacrosAndOrientedSizes) {
    TVQGraphicSurface s;
    s.SetWidth(794);
    s.SetHeight(1123);
    EXPECT_EQ(s.GetOrientation(), 1);
    EXPECT_EQ(s.GetPaperWidth(), 0);
    s.SetPaperWidth(210);
    s.SetPaperHeight(297);
    EXPECT_EQ(s.GetMacros().GetValue("PaperWidth"), "210.0000");
    EXPECT_EQ(s.GetMacros().GetValue("PaperHeight"), "297.0000");
    EXPECT_EQ(s.GetOrientedWidth(), 794);
    EXPECT_EQ(s.GetOrientedPaperHeight(), 297);
    // The surface's own width and height stay as they are; the oriented getters swap them, for
    // pixels and paper alike.
    s.SetOrientation(2);
    EXPECT_EQ(s.GetMacros().GetValue("Orientation"), "2");
    EXPECT_EQ(s.GetOrientedWidth(), 1123);
    EXPECT_EQ(s.GetOrientedHeight(), 794);
    EXPECT_EQ(s.GetOrientedPaperWidth(), 297);
    EXPECT_EQ(s.GetOrientedPaperHeight(), 210);
    // Text that is no number counts as missing, so the default 1 applies.
    s.GetMacros().SetValue("Orientation", "x");
    EXPECT_EQ(s.GetOrientation(), 1);
    // Duplicate names: assigning replaces the first line, an empty value removes every one.
    s.GetMacros().Add("PageNo=1");
    s.GetMacros().Add("pageno=2");
    s.GetMacros().SetValue("PAGENO", "5");
    // The first of the two lines was replaced in place and the second one still follows it, hence
    // the last index but one.
    EXPECT_EQ(s.GetMacros().IndexOf("PAGENO=5"), s.GetMacros().Count() - 2);
    s.GetMacros().SetValue("PageNo", "");
    EXPECT_EQ(s.GetMacros().IndexOfName("PageNo"), -1);
}

// ---- playback

struct Canvas {
    // The canvas draws into this image through a pointer, so the image is declared first and
    // outlives it.
    QImage img;
    std::unique_ptr<TCanvas> canvas;
    Canvas(int w, int h) : img(w, h, QImage::Format_ARGB32_Premultiplied) {
        img.fill(Qt::white);
        canvas = std::make_unique<TCanvas>(&img);
    }
    // Flushes before handing out the image, so the pixels read are complete. The reference is
    // valid as long as this object lives.
    const QImage& Done() {
        canvas->Flush();
        return img;
    }
};

// Colours are given as 0xRRGGBB, and the right and bottom edges do not belong to the area: {0, 0,
// 20, 20} covers 400 pixels.
int Count(const QImage& img, QRgb c, const TRect& r) {
    return test::CountColor(img, c, r.Left, r.Top, r.Right, r.Bottom);
}

TEST_F(Surface, PaintToReplaysNestedClipsAtOtherScales) {
    TVQGraphicSurface s;
    s.SetWidth(100);
    s.SetHeight(100);
    s.GetBrush().SetColor(clRed);
    s.SetClipRect({10, 10, 50, 50});
    s.SetClipRect({30, 30, 90, 90}); // replaces the outer clip, not intersected
    s.FillRect({0, 0, 100, 100});
    s.ResetClipRect();
    s.GetBrush().SetColor(clBlue);
    // Larger than the clip in force, so the painted area shows which clip playback has restored.
    s.FillRect({0, 0, 100, 100});
    s.ResetClipRect();
    s.GetBrush().SetColor(clLime);
    s.FillRect({95, 95, 100, 100});

    Canvas c(260, 160);
    const TRect target{10, 5, 210, 155}; // factors 2 and 1.5
    s.PaintTo(*c.canvas, target);
    const QImage& img = c.Done();
    // Red: (30..90) x 2 + 10 = 70..190, (30..90) x 1.5 + 5 = 50..140, less what blue covers.
    EXPECT_EQ(Count(img, 0xFF0000, {70, 50, 190, 140}), 120 * 90 - 40 * 30);
    // The same number over the whole image proves that no red lies outside the expected area. The
    // 40 x 30 taken off is where blue covers it: x 70 to 110, y 50 to 80.
    EXPECT_EQ(Count(img, 0xFF0000, {0, 0, 260, 160}), 120 * 90 - 40 * 30);
    // Blue fills the outer clip again: (10..50) -> x 30..110, y 20..80.
    EXPECT_EQ(Count(img, 0x0000FF, {30, 20, 110, 80}), 80 * 60);
    EXPECT_EQ(Count(img, 0x0000FF, {0, 0, 260, 160}), 80 * 60);
    // Green: after both resets, clipped to the playback rectangle only.
    EXPECT_EQ(Count(img, 0x00FF00, {200, 147, 210, 155}), 10 * 8);
    // Nothing outside the target.
    EXPECT_EQ(Count(img, 0xFFFFFF, {210, 0, 260, 160}), 50 * 160);
    EXPECT_EQ(s.ClipStackDepth(), 0);
    // After playback the base clip is the target rectangle, no longer the surface's own 100 x 100
    // area.
    EXPECT_EQ(s.GetClipRect(), target);
}

TEST_F(Surface, ResetClipWithAnEmptyStackRestoresThePlaybackRectangle) {
    TVQGraphicSurface s;
    s.SetWidth(50);
    s.SetHeight(50);
    // A loaded page may hold a reset without its set.
    s.NewObject<TVQResetClipRectObject>()->SetBoundsRect({0, 0, 5, 5});
    auto* fill = s.NewObject<TVQFillRectObject>();
    // Reaches far beyond the page on each side, so the painted area is decided by the clip alone.
    fill->SetBoundsRect({-100, -100, 200, 200});
    fill->GetBrush().SetColor({255, 0, 0});
    Canvas c(100, 100);
    s.PaintTo(*c.canvas, {10, 10, 60, 60});
    const QImage& img = c.Done();
    EXPECT_EQ(Count(img, 0xFF0000, {0, 0, 100, 100}), 50 * 50);
    EXPECT_EQ(Count(img, 0xFF0000, {10, 10, 60, 60}), 50 * 50);
}

TEST_F(Surface, PaintToOfAZeroWidthSurfaceUsesFactorOne) {
    TVQGraphicSurface s;
    // A factor of 40 / 0 does not exist, so the horizontal one becomes 1 and x stays at 2 to 6.
    // Vertically 40 / 20 = 2 turns rows 0 to 10 into 0 to 20.
    s.SetWidth(0);
    s.SetHeight(20);
    s.GetBrush().SetColor(clRed);
    s.FillRect({2, 0, 6, 10});
    Canvas c(40, 40);
    s.PaintTo(*c.canvas, {0, 0, 40, 40});
    const QImage& img = c.Done();
    EXPECT_EQ(Count(img, 0xFF0000, {2, 0, 6, 20}), 4 * 20);
    EXPECT_EQ(Count(img, 0xFF0000, {0, 0, 40, 40}), 4 * 20);
}

TEST_F(Surface, PaintToWithHugeFactorsClampsCoordinates) {
    TVQGraphicSurface s;
    s.SetWidth(1);
    s.SetHeight(1);
    s.GetBrush().SetColor(clRed);
    // One unit becomes 20 pixels here, so these corners would land at 40,000,000,000, beyond 32
    // bits. They must be clamped; a wrapped value could turn the rectangle inside out and leave
    // gaps.
    s.FillRect({-2000000000, -2000000000, 2000000000, 2000000000});
    // Without an outline the polygon adds nothing but its red fill, so the count of red pixels
    // stays at the full 20 x 20.
    s.GetPen().SetStyle(psClear);
    s.Polygon({{-2000000000, 0}, {2000000000, 0}, {0, 2000000000}});
    Canvas c(20, 20);
    s.PaintTo(*c.canvas, {0, 0, 20, 20});
    EXPECT_EQ(Count(c.Done(), 0xFF0000, {0, 0, 20, 20}), 400);
}

TEST_F(Surface, TextPlaybackShowsMacroValues) {
    TVQGraphicSurface s;
    s.SetWidth(200);
    s.SetHeight(40);
    s.GetMacros().Add("PageNo=WWWWWWWWWW");
    s.GetFont().SetSize(20);
    s.TextRect({0, 0, 200, 40}, 0, 0, "{PageNo}");
    const QImage a = RenderPage(s, 96);
    // Without the macro the placeholder itself is drawn. The recorded text is the same both times,
    // so a difference in ink comes from the translation during playback.
    s.GetMacros().Clear();
    const QImage b = RenderPage(s, 96);
    const int inkA = a.width() * a.height() - Count(a, 0xFFFFFF, {0, 0, a.width(), a.height()});
    const int inkB = b.width() * b.height() - Count(b, 0xFFFFFF, {0, 0, b.width(), b.height()});
    EXPECT_GT(inkA, inkB); // ten wide letters against eight narrow characters
    EXPECT_GT(inkB, 0);
}

TEST_F(Surface, RenderPageScalesToTheResolution) {
    TVQGraphicSurface s;
    s.SetWidth(96);
    s.SetHeight(48);
    s.GetBrush().SetColor(clBlue);
    s.FillRect({48, 0, 96, 48});
    // The scale is 300 / 96 = 3.125, so 96 x 48 becomes 300 x 150 and the blue half starts at 48 x
    // 3.125 = 150.
    const QImage img = RenderPage(s, 300);
    ASSERT_EQ(img.width(), 300);
    ASSERT_EQ(img.height(), 150);
    EXPECT_EQ(Count(img, 0xFFFFFF, {0, 0, 150, 150}), 150 * 150);
    EXPECT_EQ(Count(img, 0x0000FF, {150, 0, 300, 150}), 150 * 150);
    EXPECT_THROW(RenderPage(s, 0), EInvalidOperation);
    // A host gets the same pixels in a bitmap of ours (bytes blue, green, red, alpha).
    TBitmap bitmap;
    RenderPage(s, 96, bitmap);
    ASSERT_EQ(bitmap.GetWidth(), 96);
    ASSERT_EQ(bitmap.GetHeight(), 48);
    // Four bytes per pixel: column 20 lies in the white half, column 60 in the blue one. Blue is
    // full in both, so it takes the red byte at offset 2 to tell them apart.
    EXPECT_EQ(bitmap.ScanLine(10)[4 * 20], 0xFF);
    EXPECT_EQ(bitmap.ScanLine(10)[4 * 60], 0xFF);
    EXPECT_EQ(bitmap.ScanLine(10)[4 * 60 + 2], 0x00);
    EXPECT_EQ(bitmap.ScanLine(10)[4 * 20 + 2], 0xFF);
    // An image this wide cannot be made, so rendering has to refuse it with an error. The width is
    // put back before the file is written below.
    s.SetWidth(2000000000);
    EXPECT_THROW(RenderPage(s, 96), EInvalidOperation);

    s.SetWidth(96);
    const std::string file = std::string(KOLVEX_BINARY_DIR) + "/surface_render_test.png";
    SavePagePng(s, file, 96);
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(96, 48));
    std::remove(file.c_str());
    // A file that cannot be created must raise, not return quietly without a picture.
    EXPECT_THROW(SavePagePng(s, "/nonexistent-dir/x.png", 96), EFCreateError);
}

// ---- freeing

TEST_F(Surface, ClearAndDestroyOfManyObjects) {
    auto s = std::make_unique<TVQGraphicSurface>();
    // The first round ends with Clear, so the second one shows that the surface records again
    // afterwards. The second leaves its objects in place for the destructor.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1000; ++i) {
            // Mixes five kinds in turn, so that texts, shapes with point lists and plain shapes
            // lie side by side when they are freed.
            switch (i % 5) {
            case 0:
                s->TextOut(i, i, "x");
                break;
            case 1:
                s->LineTo(i, 0);
                break;
            case 2:
                s->Polygon({{0, 0}, {i, 1}, {2, i}});
                break;
            case 3:
                s->SetPixels(i, i, clRed);
                break;
            default:
                s->Rectangle(0, 0, i, i);
                break;
            }
        }
        EXPECT_EQ(s->GetObjectCount(), 1000);
        // Removing objects one by one from the middle and the end keeps the list in step.
        TVQGraphicObject* keep = s->GetObjects(1);
        // An object destroyed directly has to take itself out of the surface's list. Otherwise
        // Clear or the destructor would free it again.
        s->GetObjects(0)->Destroy();
        s->GetObjects(s->GetObjectCount() - 1)->Destroy();
        s->DeleteObject(500);
        EXPECT_EQ(s->GetObjectCount(), 997);
        // The first object is gone, so the former second one has moved up to index 0. Three
        // removals out of 1000 leave 997.
        EXPECT_EQ(s->GetObjects(0), keep);
        if (round == 0) {
            s->Clear();
            EXPECT_EQ(s->GetObjectCount(), 0);
            EXPECT_TRUE(s->GetFonts().Empty());
        }
    }
    // Frees the 997 objects of the second round along with the surface, without a Clear before it.
    s.reset();
}

} // namespace
} // namespace vq
