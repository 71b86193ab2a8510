// Settings objects: the painting rules of borders, background and gradient on a recording
// surface and a canvas, border sides, margins, page setup and sorted bands.
#include "elements_test_util.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/report/appearance.h"
#include "kolvex/report/pager.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

// Keeps the order in which the objects were recorded, so the expected tables check the drawing
// order as well as the positions.
std::vector<TVQMetaRect> Rects(const TVQGraphicSurface& surface) {
    std::vector<TVQMetaRect> rects;
    for (int i = 0; i < surface.GetObjectCount(); ++i)
        rects.push_back(surface.GetObjects(i)->GetBoundsRect());
    return rects;
}

// Uses EXPECT because ASSERT needs a void function. An object of another kind is reported and
// yields a default colour, so the caller's comparison goes on without touching a null pointer.
TVQMetaColor FillColor(const TVQGraphicSurface& surface, int index) {
    const auto* fill = dynamic_cast<const TVQFillRectObject*>(surface.GetObjects(index));
    EXPECT_NE(fill, nullptr);
    return fill ? fill->GetBrush().GetColor() : TVQMetaColor{};
}

TEST(Borders, DrawnSidesAsFilledBars) {
    struct Row {
        const char* name;
        TVQPrintQuality quality;
        int32_t width;
        bool fixedLeft;
        std::vector<TVQMetaRect> expected;
    };
    // The bars lie inside the rectangle and come in the order left, top, right, bottom. With width
    // 2 in (10, 20, 110, 60) the right bar runs from 110 - 2 = 108 to 110 and the bottom one from
    // 58 to 60; the bars overlap at the corners.
    const Row rows[] = {
        {"full feature",
         pqFullFeature,
         2,
         false,
         {{10, 20, 12, 60}, {10, 20, 110, 22}, {108, 20, 110, 60}, {10, 58, 110, 60}}},
        {"fixed only: the fixed left side", pqFixedOnly, 2, true, {{10, 20, 12, 60}}},
        {"fixed only, nothing fixed", pqFixedOnly, 2, false, {}},
        {"zero width", pqFullFeature, 0, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TComponent form;
        auto* report = new TTestReport(&form);
        // The quality belongs to the report, and the borders see it only through their label, so
        // the label needs the report as its parent.
        report->Quality = row.quality;
        auto* label = new TTestLabel(&form);
        label->SetParent(report);
        TVQBorders& borders = label->GetBorders();
        borders.SetSides(sdAll);
        borders.SetWidth(row.width);
        borders.SetColor(clNavy);
        borders.SetFixedLeft(row.fixedLeft);
        TVQGraphicSurface surface;
        borders.PaintTo(surface, Rect(10, 20, 110, 60));
        EXPECT_EQ(Rects(surface), row.expected);
        for (int i = 0; i < surface.GetObjectCount(); ++i)
            EXPECT_EQ(FillColor(surface, i), (TVQMetaColor{0, 0, 128}));
    }
    // Outside any report only fixed sides draw.
    TVQBorders loose;
    loose.SetSides(sdAll);
    EXPECT_FALSE(loose.CanDrawTop());
    loose.SetFixedTop(true);
    EXPECT_TRUE(loose.CanDrawTop());
}

// Sides and the four draw flags describe the same state: setting Sides to all or none writes the
// flags, and changing a flag turns Sides into sdCustom. A fixed side is also a drawn side, so the
// two flags of a side are kept in step in both directions.
TEST(Borders, SidesFollowTheDrawFlags) {
    TVQBorders b;
    b.SetSides(sdAll);
    b.SetDrawTop(false);
    EXPECT_EQ(b.GetSides(), sdCustom);
    EXPECT_TRUE(b.GetDrawLeft() && b.GetDrawRight() && b.GetDrawBottom());
    b.SetDrawTop(true);
    EXPECT_EQ(b.GetSides(), sdCustom); // all four again, but Sides was not sdAll
    b.SetFixedLeft(true);
    b.SetDrawLeft(false);
    EXPECT_FALSE(b.GetFixedLeft()); // clearing a side clears its fixed flag
    b.SetSides(sdNone);
    EXPECT_FALSE(b.GetDrawTop() || b.GetDrawRight() || b.GetDrawBottom());
    b.SetFixedBottom(true); // fixing a side without a border draws it
    EXPECT_TRUE(b.GetDrawBottom());
    EXPECT_EQ(b.GetSides(), sdCustom);
    b.SetWidth(3);
    // A negative width is ignored and not clamped, so the earlier 3 stays. Zero is a valid width
    // and simply draws nothing, as the table above shows.
    b.SetWidth(-1);
    EXPECT_EQ(b.GetWidth(), 3);
}

TEST(Borders, ChangesReachTheOwner) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    // Counts are compared with a starting value, because creating the label may already have asked
    // for repaints.
    const int before = label->RepaintCount();
    label->GetBorders().SetColor(clRed);
    EXPECT_GT(label->RepaintCount(), before);
    // sdCustom alone does not notify the owner.
    const int custom = label->RepaintCount();
    label->GetBorders().SetSides(sdCustom);
    EXPECT_EQ(label->RepaintCount(), custom);
}

TEST(Gradient, StripsRunFromTheStartColourTowardsTheOpposite) {
    TVQDegradeEffect g;
    g.SetDirection(ddHorizontal);
    // Granularity is the thickness of a strip in pixels, so a width of 100 gives 100 / 10 = 10
    // strips.
    g.SetGranularity(10);
    g.SetOppositeColor(clBlack);
    TVQGraphicSurface surface;
    g.PaintTo(surface, Rect(0, 0, 100, 30), clWhite);
    ASSERT_EQ(surface.GetObjectCount(), 10);
    // Strip i lies i/10 of the way to the opposite colour. Strip 0 is therefore pure white, while
    // strip 9 is at 9/10 and stops short of black.
    EXPECT_EQ(FillColor(surface, 0), (TVQMetaColor{255, 255, 255}));
    // 255 - round(229.5) with ties to even = 25.
    EXPECT_EQ(FillColor(surface, 9), (TVQMetaColor{25, 25, 25}));
    EXPECT_EQ(surface.GetObjects(3)->GetBoundsRect(), (TVQMetaRect{30, 0, 40, 30}));

    TVQGraphicSurface vertical;
    // Vertical strips are stacked from top to bottom, each over the full width from 5 to 50.
    g.SetDirection(ddVertical);
    g.SetGranularity(4);
    g.PaintTo(vertical, Rect(5, 0, 50, 10), clRed);
    // 10 pixels in strips of 4: the last one ends at the bottom.
    EXPECT_EQ(Rects(vertical),
              (std::vector<TVQMetaRect>{{5, 0, 50, 4}, {5, 4, 50, 8}, {5, 8, 50, 10}}));

    TVQGraphicSurface fine;
    g.SetGranularity(0); // treated as 1
    // Three rows in steps of one pixel give three strips; a step of 0 would never reach the
    // bottom.
    g.PaintTo(fine, Rect(0, 0, 10, 3), clBlue);
    EXPECT_EQ(fine.GetObjectCount(), 3);
}

// The split is at w / 2 and the right edge of a filled rectangle is excluded, so in a picture 10
// wide, columns 0 to 4 are red and 5 to 9 blue. The tile tests read their pixels by this rule.
std::unique_ptr<TBitmap> HalfRedHalfBlue(int32_t w, int32_t h) {
    auto bitmap = std::make_unique<TBitmap>(w, h);
    TCanvas& c = bitmap->Canvas();
    c.Brush().SetColor(clRed);
    c.FillRect(Rect(0, 0, w / 2, h));
    c.Brush().SetColor(clBlue);
    c.FillRect(Rect(w / 2, 0, w, h));
    c.Flush();
    return bitmap;
}

TEST(Background, AlignedPictureTargets) {
    struct Row {
        TVQControlAlign align;
        bool stretch;
        TVQMetaRect expected;
    };
    // Rectangle (10, 20, 110, 80), box 40 x 40 unless the picture sets it, picture 30 x 20.
    const Row rows[] = {
        {faClient, false, {10, 20, 40, 40}}, // own size at the top left corner
        {faClient, true, {10, 20, 110, 80}},       {faRightBottom, true, {70, 40, 110, 80}},
        {faCenter, true, {40, 30, 80, 70}},        {faWidth, true, {10, 30, 110, 70}},
        {faCenterRight, false, {70, 30, 100, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.align);
        TVQBackground bg;
        // Must precede SetPicture: with auto-size on, the box would take the picture's 30 x 20 and
        // the expected 40 x 40 positions would be wrong.
        bg.SetAutoSize(false);
        TPicture picture;
        picture.SetGraphic(HalfRedHalfBlue(30, 20));
        bg.SetPicture(picture);
        bg.SetAlign(row.align);
        bg.SetStretch(row.stretch);
        TVQGraphicSurface surface;
        bg.PaintTo(surface, Rect(10, 20, 110, 80));
        ASSERT_EQ(surface.GetObjectCount(), 1);
        EXPECT_NE(dynamic_cast<const TVQImageObject*>(surface.GetObjects(0)), nullptr);
        EXPECT_EQ(surface.GetObjects(0)->GetBoundsRect(), row.expected);
    }
    // Auto-size: the box takes the picture's size.
    TVQBackground sized;
    TPicture picture;
    picture.SetGraphic(HalfRedHalfBlue(30, 20));
    sized.SetPicture(picture);
    EXPECT_EQ(sized.GetWidth(), 30);
    EXPECT_EQ(sized.GetHeight(), 20);
    TVQGraphicSurface empty;
    TVQBackground none;
    // Without a picture nothing is recorded, not even an empty image object.
    none.PaintTo(empty, Rect(0, 0, 50, 50));
    EXPECT_EQ(empty.GetObjectCount(), 0);
}

TEST(Background, TilesSideBySideAndDistributed) {
    TPicture picture;
    picture.SetGraphic(HalfRedHalfBlue(10, 10));
    for (const TVQImageArrange arrange : {baSidebySide, baDistributed}) {
        SCOPED_TRACE(arrange);
        TVQBackground bg;
        bg.SetPicture(picture);
        bg.SetArrange(arrange);
        // Three tiles by two. Column 27 is 7 pixels into the third tile and so blue; row 12 lies
        // in the second row of tiles, where a shift of 5 pixels puts blue at column 0.
        TBitmap target(30, 20);
        bg.PaintTo(target.Canvas(), Rect(0, 0, 30, 20));
        TCanvas& c = target.Canvas();
        EXPECT_EQ(c.GetPixel(0, 0), clRed);
        EXPECT_EQ(c.GetPixel(5, 0), clBlue);
        EXPECT_EQ(c.GetPixel(27, 5), clBlue);
        // The second row starts half a tile to the left when distributed.
        EXPECT_EQ(c.GetPixel(0, 12), arrange == baDistributed ? clBlue : clRed);
        TVQGraphicSurface surface;
        // A rectangle away from the origin shows that the recorded picture keeps the position of
        // the target, not only its size.
        bg.PaintTo(surface, Rect(4, 4, 34, 24));
        ASSERT_EQ(surface.GetObjectCount(), 1); // one picture of the whole rectangle
        EXPECT_EQ(surface.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{4, 4, 34, 24}));
    }
}

TEST(Background, TilesOfNoSizeDrawNothing) {
    TPicture picture;
    picture.SetGraphic(HalfRedHalfBlue(10, 10));
    for (const int32_t size : {0, -5}) {
        TVQBackground bg;
        bg.SetPicture(picture);
        bg.SetArrange(baSidebySide);
        // Set after the picture, since auto-size takes the box's size from the picture and would
        // replace the bad value.
        bg.SetWidth(size);
        TVQGraphicSurface surface;
        bg.PaintTo(surface, Rect(0, 0, 100, 100)); // would never advance
        EXPECT_EQ(surface.GetObjectCount(), 0);
        // A good width again, so that the height alone stops the second drawing. The surface is
        // shared by both, and its count must still be 0.
        bg.SetWidth(10);
        bg.SetHeight(size);
        bg.SetArrange(baDistributed);
        bg.PaintTo(surface, Rect(0, 0, 100, 100));
        EXPECT_EQ(surface.GetObjectCount(), 0);
    }
}

TEST(PageSetup, PaperSizesAndCustomDimensions) {
    TComponent form;
    auto* report = new TTestReport(&form);
    TVQPageSetup setup(report);
    EXPECT_DOUBLE_EQ(setup.GetPaperWidth(), 210.0);
    EXPECT_DOUBLE_EQ(setup.GetPaperHeight(), 297.0);
    setup.SetPaperWidth(100);
    EXPECT_DOUBLE_EQ(setup.GetPaperWidth(), 210.0); // only for custom sizes
    // Taken after the refused width above, so the increase below comes from the change of paper
    // size.
    const int repaints = report->RepaintCount();
    setup.SetPaperSize(fpCustom);
    EXPECT_GT(report->RepaintCount(), repaints);
    setup.SetPaperWidth(100);
    setup.SetPaperHeight(-3); // must be greater than 0
    EXPECT_DOUBLE_EQ(setup.GetPaperWidth(), 100.0);
    EXPECT_DOUBLE_EQ(setup.GetPaperHeight(), 297.0);
    // Landscape swaps only the oriented values: 100 x 297 is reported as 297 x 100, while the
    // paper width itself stays 100, as the copy below shows.
    setup.SetOrientation(poLandscape);
    EXPECT_DOUBLE_EQ(setup.GetOrientedWidth(), 297.0);
    EXPECT_DOUBLE_EQ(setup.GetOrientedHeight(), 100.0);

    TVQPageSetup copy;
    copy.Assign(setup);
    EXPECT_EQ(copy.GetPaperSize(), fpCustom);
    EXPECT_DOUBLE_EQ(copy.GetPaperWidth(), 100.0);
    EXPECT_EQ(copy.GetOrientation(), poLandscape);
    // A named size wins over the custom dimensions again, so the copied width of 100 no longer
    // shows.
    copy.SetPaperSize(fpA5);
    EXPECT_DOUBLE_EQ(copy.GetPaperWidth(), 148.0);
}

TEST(Margins, DefaultsAndPixels) {
    TVQMargins m;
    // A margin that was not set itself reads as its default, so all four are 10 here. At 96 pixels
    // to 25.4 mm, that is 10 * 96 / 25.4 = 37.795 pixels, rounded to 38.
    m.SetDefaults(10, 10, 10, 10);
    EXPECT_DOUBLE_EQ(m.GetLeftMargin(), 10.0);
    EXPECT_EQ(m.Pixels(), Rect(38, 38, 38, 38)); // 37.795... rounded
    m.SetLeftMargin(12);
    TVQMargins copy;
    // Assign carries the margin of 12 over but leaves the copy's own default at 0.
    copy.Assign(m);
    EXPECT_DOUBLE_EQ(copy.GetLeftMargin(), 12.0);
    EXPECT_DOUBLE_EQ(copy.GetDefaultLeftMargin(), 0.0); // defaults are not values
    EXPECT_EQ(MmToPixels(25.4), 96);
}

// Lets a test choose the two sorting keys directly: the type through the override, and the top
// edge through SetBounds.
class TTestSortedBand : public TTestBand {
public:
    TTestSortedBand(TComponent* owner, int type, int32_t top) : TTestBand(owner), Type(type) {
        SetBounds(0, top, 10, 10);
    }
    int GetSortedBandType() const override { return Type; }
    int Type;
};

TEST(SortedBands, ByTypeAndTopEdge) {
    TComponent form;
    TVQSortedBands sorted;
    // d1 and d3 share the top edge 50, so the expected order d2, d1, d3 also fixes the rule for
    // ties: bands of equal top stay in the order they were added.
    auto* d1 = new TTestSortedBand(&form, btDetail, 50);
    auto* d2 = new TTestSortedBand(&form, btDetail, 10);
    auto* d3 = new TTestSortedBand(&form, btDetail, 50);
    auto* title = new TTestSortedBand(&form, btTitle, 0);
    // A control that is no band may be passed to Add as well; it turns up in neither of the lists
    // checked below.
    auto* label = new TTestLabel(&form);
    // The casts give the list one element type, which the compiler could not deduce from pointers
    // to different classes.
    for (TVQCustomControl* e :
         {static_cast<TVQCustomControl*>(d1), static_cast<TVQCustomControl*>(d2),
          static_cast<TVQCustomControl*>(d3), static_cast<TVQCustomControl*>(title),
          static_cast<TVQCustomControl*>(label)})
        sorted.Add(e);
    EXPECT_EQ(sorted.GetList(btDetail), (std::vector<TVQCustomControl*>{d2, d1, d3}));
    EXPECT_EQ(sorted.GetList(btTitle), (std::vector<TVQCustomControl*>{title}));
    sorted.SetPrinted(btTitle, true);
    sorted.SetPrinted(btDetail, true);
    // A new page forgets that the detail bands were printed but remembers the title, which only
    // ResetAll clears.
    sorted.ResetPage();
    EXPECT_TRUE(sorted.GetPrinted(btTitle));
    EXPECT_FALSE(sorted.GetPrinted(btDetail));
    sorted.ResetAll();
    EXPECT_FALSE(sorted.GetPrinted(btTitle));
    // Empties the lists only; the bands themselves belong to the form.
    sorted.Clear();
    EXPECT_TRUE(sorted.GetList(btDetail).empty());
}

TEST(Options, PreviewAndCompositeAssign) {
    TVQPreviewOptions options;
    EXPECT_EQ(options.GetCaption(), "Preview");
    EXPECT_EQ(options.GetBorderIcons(), (TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
    options.SetDefaults(pdIgnoreDefaults);
    // Differs from the initial caption checked above, so the copy can only show it if Assign
    // really transfers it.
    options.SetCaption("Sales");
    options.SetWindowState(wsNormal);
    TVQPreviewOptions copy;
    copy.Assign(options);
    EXPECT_EQ(copy.GetDefaults(), pdIgnoreDefaults);
    EXPECT_EQ(copy.GetCaption(), "Sales");
    EXPECT_EQ(copy.GetWindowState(), wsNormal);
    TVQCompositeOptions composite;
    composite.SetNumberPages(false);
    TVQCompositeOptions compositeCopy;
    compositeCopy.Assign(composite);
    EXPECT_FALSE(compositeCopy.GetNumberPages());
}

} // namespace
} // namespace vq::test
