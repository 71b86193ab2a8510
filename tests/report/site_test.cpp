// Sites: the 27 alignment rules, anchors, auto-size and expansion, printing children onto the
// site's surface and that surface onto the parent's; holders following their holders.
#include "elements_test_util.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/canvas.h"
#include "kolvex/report/site.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

// Lays out labels, panels and bands and compares the resulting rectangles. The alignment tests
// build a site, set parents and alignments or anchors, and read the bounds back; the printing
// tests go through a band, whose surface collects what a panel first records on a surface of its
// own. The holder tests change one element's bounds and watch others follow. Order matters in the
// set-up: starting bounds are given before an alignment, anchor or holder, because those take the
// current bounds as their starting point.
struct Child {
    TRect bounds; // left, top, width, height as a rectangle
    TVQControlAlign align;
    bool fixed = false; // keeps its size whatever the alignment offers
};

// Runs one site of 200 by 100 per row. The two usual children differ in size and in the order of
// their edges: c1 comes first from the left, c2 first from the top. So a row with both shows which
// edge its rule sorts by.
TEST(SiteAlignment, EveryRuleInItsOrder) {
    struct Row {
        const char* name;
        std::vector<Child> children;
        std::vector<TRect> expected; // left, top, right, bottom, in child order
    };
    const Child c1{{10, 10, 40, 30}, faNone}; // 30 x 20
    const Child c2{{50, 5, 90, 30}, faNone};  // 40 x 25
    auto two = [&](TVQControlAlign a) {
        return std::vector<Child>{{c1.bounds, a}, {c2.bounds, a}};
    };
    auto one = [&](TVQControlAlign a) { return std::vector<Child>{{c1.bounds, a}}; };
    // Top puts c2 first since its top edge 5 is above 10: it takes 0 to 25 and c1 25 to 45. Client
    // shares 200 among three as 66 each, and the last runs on to 200. Centre left cuts the height
    // into slots of 50 and centres in each: c2 at (50 - 25) / 2 = 12, c1 at 50 + (50 - 20) / 2 =
    // 65. Stacked client left starts from shares of 33: the fixed child takes 10, the next 10 to
    // 43, and the last the remaining 57.
    const Row rows[] = {
        {"none", one(faNone), {{10, 10, 40, 30}}},
        {"left, by left edges", two(faLeft), {{0, 0, 30, 100}, {30, 0, 70, 100}}},
        {"top, by top edges", two(faTop), {{0, 25, 200, 45}, {0, 0, 200, 25}}},
        {"right, left edges descending", two(faRight), {{130, 0, 160, 100}, {160, 0, 200, 100}}},
        {"bottom, top edges descending", two(faBottom), {{0, 80, 200, 100}, {0, 55, 200, 80}}},
        {"left most", one(faLeftMost), {{0, 0, 30, 100}}},
        {"right most", one(faRightMost), {{170, 0, 200, 100}}},
        {"client, equal columns",
         {{c1.bounds, faClient}, {c2.bounds, faClient}, {{100, 0, 110, 10}, faClient}},
         {{0, 0, 66, 100}, {66, 0, 132, 100}, {132, 0, 200, 100}}},
        {"left top", two(faLeftTop), {{0, 0, 30, 20}, {30, 0, 70, 25}}},
        // Placed at one top edge, the two keep their child order in every later alignment.
        {"right top", two(faRightTop), {{170, 0, 200, 20}, {130, 0, 170, 25}}},
        {"left bottom", two(faLeftBottom), {{0, 80, 30, 100}, {30, 75, 70, 100}}},
        {"right bottom", two(faRightBottom), {{170, 80, 200, 100}, {130, 75, 170, 100}}},
        {"centre, one row",
         {{{0, 0, 20, 10}, faCenter}, {{5, 0, 35, 10}, faCenter}},
         {{75, 40, 95, 50}, {95, 40, 125, 50}}},
        {"centre left, slots", two(faCenterLeft), {{0, 65, 30, 85}, {0, 12, 40, 37}}},
        {"centre top", one(faCenterTop), {{85, 0, 115, 20}}},
        {"centre right", one(faCenterRight), {{170, 40, 200, 60}}},
        {"centre bottom", one(faCenterBottom), {{85, 80, 115, 100}}},
        {"client left", one(faClientLeft), {{0, 0, 30, 100}}},
        {"client top", two(faClientTop), {{0, 0, 100, 20}, {100, 0, 200, 25}}},
        {"client right", one(faClientRight), {{170, 0, 200, 100}}},
        {"client bottom", one(faClientBottom), {{0, 80, 200, 100}}},
        {"height", one(faHeight), {{10, 0, 40, 100}}},
        {"width", one(faWidth), {{0, 10, 200, 30}}},
        {"left only", one(faLeftOnly), {{0, 10, 30, 30}}},
        {"right only", one(faRightOnly), {{170, 10, 200, 30}}},
        {"top only", one(faTopOnly), {{10, 0, 40, 20}}},
        {"bottom only", one(faBottomOnly), {{10, 80, 40, 100}}},
        {"top, then left, then client",
         {{c1.bounds, faClient}, {c2.bounds, faLeft}, {{0, 0, 10, 20}, faTop}},
         {{40, 20, 200, 100}, {0, 20, 40, 100}, {0, 0, 200, 20}}},
        // Several on a side stack without gaps, each after the height the one before took.
        {"client left, several, one of fixed height",
         {{{0, 0, 30, 10}, faClientLeft, true},
          {{0, 1, 30, 21}, faClientLeft},
          {{0, 2, 40, 27}, faClientLeft}},
         {{0, 0, 30, 10}, {0, 10, 30, 43}, {0, 43, 40, 100}}},
        {"client right, several, one of fixed height",
         {{{0, 0, 30, 10}, faClientRight, true},
          {{0, 1, 30, 21}, faClientRight},
          {{0, 2, 40, 27}, faClientRight}},
         {{170, 0, 200, 10}, {170, 10, 200, 43}, {160, 43, 200, 100}}},
        {"left top narrows the client left area",
         {{c1.bounds, faLeftTop}, {c2.bounds, faClientLeft}},
         {{0, 0, 30, 20}, {0, 20, 40, 100}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TComponent form;
        auto* site = new TVQPanel(&form);
        site->SetBounds(0, 0, 200, 100);
        std::vector<TTestLabel*> labels;
        for (const Child& child : row.children) {
            auto* label = new TTestLabel(&form);
            label->SetBoundsRect(child.bounds);
            // A fixed label refuses the offered height, which the stacking rows need to show that
            // the next child starts at its real end.
            if (child.fixed) label->SetFixedSize(child.bounds.Width(), child.bounds.Height());
            labels.push_back(label);
        }
        // Parent and alignment are set while loading, then one alignment as after loading.
        site->IncludeState(csLoading);
        for (size_t i = 0; i < labels.size(); ++i) {
            // The labels load as well, so that none is moved before its siblings have joined. The
            // rules sort by the edges in the table, and an early alignment would already have
            // changed them.
            labels[i]->IncludeState(csLoading);
            labels[i]->SetParent(site);
            labels[i]->SetAlign(row.children[i].align);
            labels[i]->Loaded();
        }
        site->Loaded();
        // Guards the indexing of row.expected below.
        ASSERT_EQ(labels.size(), row.expected.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i]->GetBoundsRect(), row.expected[i]) << "child " << i;
    }
}

// Order of creation and starting tops both disagree with the expected order, so only type and
// group index can produce it.
TEST(SiteAlignment, BandsStackByTypeAndGroupIndex) {
    class TTypedBand : public TTestBand {
    public:
        TTypedBand(TComponent* owner, TVQBandType type, int group) : TTestBand(owner) {
            Type = type;
            Group = group;
        }
        int GetSortedBandType() const override { return Type; }
        int GetGroupIndex() const override { return Group; }
        int Type, Group;
    };
    TComponent form;
    auto* site = new TVQCustomSite(&form); // bands never live in panels
    site->SetBounds(0, 0, 300, 400);
    auto* detail2 = new TTypedBand(&form, btDetail, 2);
    auto* header = new TTypedBand(&form, btHeader, 0);
    auto* detail1 = new TTypedBand(&form, btDetail, 1);
    detail2->SetBounds(0, 0, 10, 30);
    header->SetBounds(0, 300, 10, 20);
    detail1->SetBounds(0, 100, 10, 40);
    for (TTestBand* b : {static_cast<TTestBand*>(detail2), static_cast<TTestBand*>(header),
                         static_cast<TTestBand*>(detail1)}) {
        b->SetParent(site);
        b->SetAlign(faTop);
    }
    // Heights add up from the top: the header takes 20, and the first detail band ends at 20 + 40
    // = 60.
    EXPECT_EQ(header->GetTop(), 0);
    EXPECT_EQ(detail1->GetTop(), 20);
    EXPECT_EQ(detail2->GetTop(), 60);
}

TEST(SiteAlignment, MarginsAndBordersNarrowTheClientRectangle) {
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* site = new TVQPanel(&form);
    site->SetParent(report);
    site->SetBounds(0, 0, 300, 200);
    site->GetMargins().SetDefaults(10, 10, 10, 10);
    site->GetBorders().SetSides(sdAll);
    site->GetBorders().SetWidth(2);
    site->GetInsideMargins().SetLeftMargin(1); // 3.78 pixels, rounded to 4
    auto* label = new TTestLabel(&form);
    label->SetParent(site);
    label->SetAlign(faClient);
    // A margin of 10 is 37.8 pixels, rounded to 38, and the border adds 2, so 40 goes from each
    // side: 300 - 40 = 260 and 200 - 40 = 160. The inside margin adds 4 on the left only.
    EXPECT_EQ(site->GetClientRect(), Rect(44, 40, 260, 160));
    EXPECT_EQ(label->GetBoundsRect(), Rect(44, 40, 260, 160));
    TRect wasted;
    site->CalcWastedPixels(wasted);
    // Holds a thickness per side, not two corners, so right and bottom are 40 as well.
    EXPECT_EQ(wasted, Rect(44, 40, 40, 40));
}

TEST(SiteAlignment, AnchoredChildrenFollowTheSite) {
    TComponent form;
    auto* site = new TVQPanel(&form);
    site->SetBounds(0, 0, 200, 100);
    // Bounds and parent come before the anchors, and the site already has its first size, as the
    // later change is measured against it.
    auto make = [&](TVQControlAnchors anchors) {
        auto* label = new TTestLabel(&form);
        label->SetBounds(50, 40, 30, 10);
        label->SetParent(site);
        label->SetAnchors(anchors);
        return label;
    };
    auto* right = make({fkRight});
    auto* both = make({fkLeft, fkRight});
    auto* bottom = make({fkBottom});
    auto* stretch = make({fkTop, fkBottom});
    auto* scaleTop = make({fkLeft});
    auto* free = make({});
    // The site grows by 20 in width and 50 in height. A right anchor alone moves a child by 20;
    // together with the left it widens the child from 30 to 50. The bottom anchor works the same
    // way with 50, alone or with the top. A left anchor alone lets the top scale with the height.
    site->SetBounds(0, 0, 220, 150);
    EXPECT_EQ(right->GetBoundsRect(), Rect(70, 40, 100, 50));
    EXPECT_EQ(both->GetBoundsRect(), Rect(50, 40, 100, 50));
    EXPECT_EQ(bottom->GetBoundsRect(), Rect(50, 90, 80, 100));
    EXPECT_EQ(stretch->GetBoundsRect(), Rect(50, 40, 80, 100));
    EXPECT_EQ(scaleTop->GetBoundsRect(), Rect(50, 60, 80, 70)); // 40 x 150 / 100
    EXPECT_EQ(free->GetBoundsRect(), Rect(50, 40, 80, 50));
    // A later realignment without a change of the site moves nothing again.
    free->SetLeft(51);
    EXPECT_EQ(right->GetBoundsRect(), Rect(70, 40, 100, 50));
}

TEST(SiteAlignment, AChildsChangeRealignsWhatItCanMove) {
    TComponent form;
    auto* site = new TVQPanel(&form);
    site->SetBounds(0, 0, 200, 100);
    auto make = [&](TRect bounds, TVQControlAlign align, TVQControlAnchors anchors) {
        auto* label = new TTestLabel(&form);
        label->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        label->SetParent(site);
        label->SetAlign(align);
        label->SetAnchors(anchors);
        return label;
    };
    auto* first = make(Rect(0, 0, 10, 20), faTop, {});
    auto* second = make(Rect(0, 50, 10, 60), faTop, {});
    auto* anchored = make(Rect(150, 60, 170, 70), faNone, {fkRight});
    auto* free = make(Rect(50, 40, 80, 50), faNone, {});
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 20, 200, 30));
    // A free child's change leaves the others where they are.
    free->SetBounds(60, 45, 40, 12);
    EXPECT_EQ(free->GetBoundsRect(), Rect(60, 45, 100, 57));
    EXPECT_EQ(first->GetBoundsRect(), Rect(0, 0, 200, 20));
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 20, 200, 30));
    EXPECT_EQ(anchored->GetBoundsRect(), Rect(150, 60, 170, 70));
    // An aligned child's change moves the ones aligned after it.
    first->SetHeight(35);
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 35, 200, 45));
    EXPECT_EQ(free->GetBoundsRect(), Rect(60, 45, 100, 57));
    // A change of the site still carries its anchored children, once, however many free
    // children change afterwards.
    site->SetBounds(0, 0, 230, 100);
    // Thirty pixels wider, so the anchored child goes from 150 to 180. Were the growth applied
    // again on later realignments, the two changes of the free child below would take it to 210
    // and 240.
    EXPECT_EQ(anchored->GetBoundsRect(), Rect(180, 60, 200, 70));
    free->SetLeft(61);
    free->SetWidth(30);
    EXPECT_EQ(anchored->GetBoundsRect(), Rect(180, 60, 200, 70));
    EXPECT_EQ(second->GetBoundsRect(), Rect(0, 35, 230, 45));
}

TEST(SiteSize, AutoSizeAndExpansion) {
    TComponent form;
    auto* panel = new TVQPanel(&form);
    panel->SetBounds(0, 0, 10, 10);
    for (int32_t width : {30, 40}) {
        auto* label = new TTestLabel(&form);
        label->SetBounds(0, 0, width, 15);
        label->SetParent(panel);
        label->SetAlign(faLeft);
    }
    panel->SetAutoSize(true);
    // The two left-aligned labels add up to 30 + 40. Their heights come from the panel, so they
    // cannot in turn decide the panel's height.
    EXPECT_EQ(panel->ClientWidth(), 70);
    EXPECT_EQ(panel->GetHeight(), 10); // dictated heights give nothing

    for (const bool expander : {true, false}) {
        SCOPED_TRACE(expander);
        auto* band = new TVQPanel(&form);
        band->SetBounds(0, 0, 200, 50);
        band->SetAutoExpand(true);
        auto* memo = new TTestLabel(&form);
        memo->SetParent(band);
        memo->SetBounds(0, 10, 100, 20);
        // Set after the first bounds, so the step from the label's original size to 100 by 20 does
        // not count as growth.
        if (expander) memo->SetBehavior({beSiteExpander});
        // The label grows by 12, and the panel with it from 50 to 62, though there was free room
        // below the label; growth is passed on as a difference, not as a needed size.
        memo->SetBounds(0, 10, 100, 32);
        EXPECT_EQ(band->GetHeight(), expander ? 62 : 50);
        // Each direction grows on its own, and a move alone grows nothing.
        memo->SetBounds(0, 10, 140, 32);
        EXPECT_EQ(band->GetBoundsRect(), Rect(0, 0, expander ? 240 : 200, expander ? 62 : 50));
        memo->SetBounds(0, 12, 140, 32);
        EXPECT_EQ(band->GetBoundsRect(), Rect(0, 0, expander ? 240 : 200, expander ? 62 : 50));
    }
}

TEST(SitePrinting, ChildrenAndBackgroundReachTheParentSurface) {
    TComponent form;
    auto* band = new TTestBand(&form);
    band->SetBounds(0, 0, 300, 200);
    auto* panel = new TVQPanel(&form);
    panel->SetParent(band);
    panel->SetBounds(10, 20, 100, 50);
    panel->SetColor(clYellow);
    panel->GetBorders().SetSides(sdAll);
    panel->GetBorders().SetFixedLeft(true);
    TRect drawn;
    // The handler gets the band's surface, not the panel's own, so its rectangle is in the band's
    // coordinates.
    panel->OnDraw = [&](TVQCustomControl*, TVQGraphicSurface* surface, TRect r) {
        EXPECT_EQ(surface, &band->Surface);
        drawn = r;
    };
    auto* label = new TTestLabel(&form);
    label->SetParent(panel);
    label->SetBounds(5, 5, 20, 10);
    label->SetColor(clRed);

    band->PrepareStatics();
    band->PrintStatics();
    EXPECT_EQ(label->Printed.size(), 1u);
    EXPECT_EQ(drawn, Rect(11, 20, 110, 70)); // the client area on the band's surface

    const TVQGraphicSurface& s = band->Surface;
    ASSERT_GE(s.GetObjectCount(), 3);
    // The panel's colour over its print bounds, its fixed left border, then its children.
    EXPECT_EQ(s.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{10, 20, 110, 70}));
    EXPECT_EQ(s.GetObjects(1)->GetBoundsRect(), (TVQMetaRect{10, 20, 11, 70}));
    bool labelFound = false;
    for (int i = 2; i < s.GetObjectCount(); ++i) {
        const auto* fill = dynamic_cast<const TVQFillRectObject*>(s.GetObjects(i));
        // The label's offset counts from the panel's print position, not from the area inside the
        // border: 10 + 5 = 15 and 20 + 5 = 25.
        if (fill && fill->GetBoundsRect() == TVQMetaRect{15, 25, 35, 35}) {
            labelFound = true;
            EXPECT_EQ(fill->GetBrush().GetColor(), (TVQMetaColor{255, 0, 0}));
        }
    }
    EXPECT_TRUE(labelFound) << "the label's fill at the panel's print position";
    EXPECT_EQ(panel->GetSiteSurface()->GetObjectCount(), 0); // moved, not copied
    EXPECT_FALSE(panel->GetSiteSurface()->GetOpened());
    EXPECT_EQ(panel->GetPrintPosition(), Point(10, 20));

    // Printing twice records twice, from a fresh own surface each time.
    const int count = s.GetObjectCount();
    // The band's surface is not cleared here, so an equal second run doubles the count. Objects
    // left over on the panel's own surface would make it more.
    band->PrepareStatics();
    band->PrintStatics();
    EXPECT_EQ(band->Surface.GetObjectCount(), 2 * count);
}

TEST(SitePrinting, GradientInsteadOfTheColourAndMeasuringChildrenFirst) {
    TComponent form;
    auto* band = new TTestBand(&form);
    auto* panel = new TVQPanel(&form);
    panel->SetParent(band);
    panel->SetBounds(0, 0, 100, 10);
    panel->SetColor(clWhite);
    panel->SetTransparent(false);
    panel->GetDegrade().SetDirection(ddHorizontal);
    // Steps of 50 over a width of 100 give two rectangles, and the first object being the first
    // step shows that the plain colour was not recorded below them.
    panel->GetDegrade().SetGranularity(50);
    band->PrepareStatics();
    band->PrintStatics();
    const TVQGraphicSurface& s = band->Surface;
    ASSERT_GE(s.GetObjectCount(), 2);
    EXPECT_EQ(s.GetObjects(0)->GetBoundsRect(), (TVQMetaRect{0, 0, 50, 10}));
    EXPECT_EQ(s.GetObjects(1)->GetBoundsRect(), (TVQMetaRect{50, 0, 100, 10}));

    std::vector<std::string> measured;
    auto* label = new TTestLabel(&form);
    label->SetName("Inner");
    label->SetParent(panel);
    // Both handlers write into one list, so the list gives the order of the calls: the child is
    // measured first, and its height is settled when the panel's own turn comes.
    label->OnMeasureHeight = [&](TVQCustomControl* e) { measured.push_back(e->GetName()); };
    panel->SetName("Outer");
    panel->OnMeasureHeight = [&](TVQCustomControl* e) { measured.push_back(e->GetName()); };
    panel->MeasureHeight();
    EXPECT_EQ(measured, (std::vector<std::string>{"Inner", "Outer"}));
}

TEST(SitePrinting, SiteOutsideAnySurfaceFails) {
    TComponent form;
    auto* panel = new TVQPanel(&form);
    panel->SetName("Panel1");
    panel->SetBounds(0, 0, 10, 10);
    try {
        // Neither a parent nor a band is there to take the panel's objects, so the print has to
        // fail; reaching the next line is the error.
        panel->Print();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Not found: Panel1.ParentSurface");
    }
    // The printing state must be undone on the way out of the exception, or the panel would seem
    // to be printing for good.
    EXPECT_FALSE(panel->GetControlState().Contains(stPrinting));
    // The own surface is closed again, so the next print starts afresh.
    EXPECT_FALSE(panel->GetSiteSurface()->GetOpened());
}

TEST(SitePainting, DesignFramesAndRoundedRectangles) {
    TComponent form;
    auto* panel = new TVQPanel(&form);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetColor(clWhite);
    TBitmap bitmap(60, 40);
    panel->Paint(bitmap.Canvas());
    TCanvas& c = bitmap.Canvas();
    EXPECT_EQ(c.GetPixel(30, 20), clWhite);
    EXPECT_EQ(c.GetPixel(0, 0), clBlack); // corner marks of a panel

    TBitmap round(20, 20);
    round.Canvas().Brush().SetColor(clRed);
    round.Canvas().Pen().SetColor(clRed);
    round.Canvas().RoundRect(0, 0, 20, 20, 12, 12);
    EXPECT_EQ(round.Canvas().GetPixel(10, 10), clRed);
    EXPECT_EQ(round.Canvas().GetPixel(0, 0), clWhite); // the corner stays outside
    // The corner arcs reach six pixels along each side, so the middle of the top edge belongs to
    // the outline.
    EXPECT_EQ(round.Canvas().GetPixel(10, 0), clRed);
}

TEST(Holders, HeldElementsFollowTheirHolders) {
    TComponent form;
    auto* header = new TVQPanel(&form);
    header->SetBounds(0, 0, 400, 40);
    auto* detail = new TVQPanel(&form);
    detail->SetBounds(0, 60, 400, 40);
    auto* title = new TTestLabel(&form);
    title->SetParent(header);
    title->SetBounds(40, 5, 120, 20);
    auto* field = new TTestLabel(&form);
    field->SetParent(detail);
    field->SetBounds(0, 8, 50, 20);
    // Holding as a column copies left and width, 40 and 120, and leaves top and height alone: 40 +
    // 120 = 160 is the right edge.
    field->SetHolder(title); // hsAsColumn
    EXPECT_EQ(field->GetBoundsRect(), Rect(40, 8, 160, 28));
    title->SetBounds(70, 5, 120, 20);
    EXPECT_EQ(field->GetLeft(), 70);
    title->SetBounds(70, 5, 150, 20);
    EXPECT_EQ(field->GetWidth(), 150);

    // Right-justified: the offset comes from the requested width before the width is copied.
    auto* right = new TTestLabel(&form);
    right->SetParent(detail);
    right->SetBounds(0, 0, 50, 20);
    right->SetAlignment(taRightJustify);
    right->SetHolder(title);
    // The label's 50 pixels end at the title's right edge, 220. Had the width been copied first,
    // the left edge would be 70 + 150 - 150 = 70.
    EXPECT_EQ(right->GetLeft(), 70 + 150 - 50);
    EXPECT_EQ(right->GetWidth(), 150);

    // Horizontally: the distance at the moment of holding is kept.
    auto* beside = new TTestLabel(&form);
    beside->SetParent(detail);
    beside->SetBounds(300, 8, 30, 20);
    beside->SetHoldStyle(hsHorizontally);
    // The distance is 300 - 70 = 230 here; when the title goes to 80 the label goes to 310 and
    // keeps its width.
    beside->SetHolder(title);
    title->SetBounds(80, 5, 150, 20);
    EXPECT_EQ(beside->GetLeft(), 310);
    EXPECT_EQ(beside->GetWidth(), 30);

    // Vertically across sites: absolute positions, converted to the parent's coordinates.
    auto* below = new TTestLabel(&form);
    below->SetParent(detail);
    below->SetBounds(0, 0, 30, 10);
    below->SetHoldStyle(hsVertically);
    below->SetHolder(title); // offset y: 60 - 5
    title->SetBounds(80, 15, 150, 20);
    // The title's 15 plus the kept distance of 55 gives 70, and the detail panel starts at 60, so
    // the label sits at 10 inside it.
    EXPECT_EQ(below->GetTop(), 10);

    // A dictated width is not copied.
    auto* top = new TTestLabel(&form);
    top->SetParent(detail);
    // Top alignment already takes the width from the site, so the holder must not compete with it.
    top->SetAlign(faTop);
    const int32_t width = top->GetWidth();
    top->SetHoldStyle(hsCopyWidth);
    top->SetHolder(title);
    EXPECT_EQ(top->GetWidth(), width);

    // Removing the holder leaves the element where it is.
    const TRect kept = field->GetBoundsRect();
    // Comes last, as the labels above hold on to the title. The holder pointer must be cleared
    // with it, or the field would point to a deleted object.
    delete title;
    EXPECT_EQ(field->GetHolder(), nullptr);
    EXPECT_EQ(field->GetBoundsRect(), kept);
}

TEST(Holders, CyclesAndSelfHoldingEnd) {
    TComponent form;
    auto* site = new TVQPanel(&form);
    site->SetBounds(0, 0, 400, 100);
    auto* a = new TTestLabel(&form);
    auto* b = new TTestLabel(&form);
    a->SetName("A");
    for (TTestLabel* l : {a, b}) {
        l->SetParent(site);
        l->SetBounds(10, 10, 30, 10);
    }
    // The style goes first, because SetHolder acts at once with the style then set.
    b->SetHoldStyle(hsHorizontally);
    b->SetHolder(a);
    a->SetHoldStyle(hsHorizontally);
    a->SetHolder(b); // a cycle: the re-entrance flags end it
    // The move runs from a to b and back to a; returning from this call is itself part of the
    // check.
    a->SetBounds(100, 10, 30, 10);
    EXPECT_EQ(b->GetHolder(), a);
    try {
        // Refused with an exception, and the null pointer checked afterwards confirms that nothing
        // was stored.
        a->SetSecondHolder(a);
        ADD_FAILURE();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "A cannot hold on to itself");
    }
    EXPECT_EQ(a->GetSecondHolder(), nullptr);
    // A flag left set would stop later changes of a from reaching the labels that hold on to it.
    EXPECT_FALSE(a->GetControlState().Contains(stAdjustingHoldeds));
}

} // namespace
} // namespace vq::test
