// The control model: bounds pipeline and auto-size anchors, alignment and anchors, captions
// around preparation, the print cycle and statics, relations and their errors, friendly names,
// measuring and data-bound controls.
#include "elements_test_util.h"

#include "kolvex/data/memorydataset.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/report/control.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

// Exercises the common control base through small labels, panels, bands, pagers and reports built
// on a bare component as form. ErrorOf turns a thrown Exception into its message, or "no error",
// so that failures are compared as text. Most tests set state directly instead of running a
// report: giving the report rsWriting puts its controls into preparation, and rsReady ends it.
// Event handlers note calls and names in local variables, so what printed, and in which order, is
// checked after the call. Statics are prepared first and then printed onto the surface of their
// band.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

// Each row resizes a label to its wanted size and checks which edge or middle stayed in place.
TEST(BoundsPipeline, AutoSizeKeepsTheAnchorOfAlignmentAndLayout) {
    struct Row {
        const char* name;
        TVQTextAlignment alignment;
        TVQTextLayout layout;
        TRect old;
        // The size the test label asks for, which auto-size then takes.
        int32_t wantW, wantH;
        TRect expected;
    };
    // When centred, an odd wanted size comes out one larger: 51 becomes 52, and (40 - 52) / 2 = -6
    // moves the left edge from 10 to 4 and the right one to 56. Right-justified and bottom rows
    // keep odd sizes such as 25 and 45, because just one edge moves.
    const Row rows[] = {
        {"left grows", taLeftJustify, tlTop, {10, 20, 50, 50}, 50, 30, {10, 20, 60, 50}},
        {"justify grows", taJustify, tlJustify, {10, 20, 50, 50}, 50, 36, {10, 20, 60, 56}},
        {"right grows by 10", taRightJustify, tlTop, {10, 20, 50, 50}, 50, 30, {0, 20, 50, 50}},
        {"right shrinks", taRightJustify, tlTop, {10, 20, 50, 50}, 25, 30, {25, 20, 50, 50}},
        {"centre 40 to 51", taCenter, tlTop, {10, 20, 50, 50}, 51, 30, {4, 20, 56, 50}},
        {"centre 40 to 33", taCenter, tlTop, {10, 20, 50, 50}, 33, 30, {13, 20, 47, 50}},
        // (41 - 44) div 2 truncates towards zero: -1, not -2.
        {"centre truncates", taCenter, tlTop, {10, 20, 51, 50}, 44, 30, {9, 20, 53, 50}},
        {"middle 30 to 41", taLeftJustify, tlCenter, {10, 20, 50, 50}, 40, 41, {10, 14, 50, 56}},
        {"middle 30 to 25", taLeftJustify, tlCenter, {10, 20, 50, 50}, 40, 25, {10, 22, 50, 48}},
        {"bottom grows", taLeftJustify, tlBottom, {10, 20, 50, 50}, 40, 45, {10, 5, 50, 50}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TComponent form;
        auto* label = new TTestLabel(&form);
        label->SetBoundsRect(row.old);
        label->SetAlignment(row.alignment);
        label->SetLayout(row.layout);
        label->WantWidth = row.wantW;
        label->WantHeight = row.wantH;
        // Switching auto-size on applies the wanted size, so the bounds, alignment, layout and
        // wanted size have to be set before it.
        label->SetAutoSize(true);
        EXPECT_EQ(label->GetBoundsRect(), row.expected);
    }
}

TEST(BoundsPipeline, FixedSizeAndNotificationsOfTheParentSite) {
    TComponent form;
    auto* band = new TTestBand(&form);
    auto* inner = new TTestPanel(&form);
    inner->SetParent(band);
    inner->SetBounds(5, 5, 40, 20);
    // Setting up has already caused realignments, so the counts are compared with their values at
    // this point.
    const int bandRealigns = band->Realigns, innerRealigns = inner->Realigns;
    // Unchanged bounds: only the own children realign, the parent site hears nothing.
    inner->SetBounds(5, 5, 40, 20);
    EXPECT_EQ(band->Realigns, bandRealigns);
    EXPECT_EQ(inner->Realigns, innerRealigns + 1);
    inner->SetBounds(6, 5, 40, 20);
    EXPECT_EQ(band->Realigns, bandRealigns + 1);
    EXPECT_EQ(inner->Realigns, innerRealigns + 2);
    // The old rectangle is the one before the last change, with the left edge at 5 rather than 6.
    EXPECT_EQ(inner->GetOldBoundsRect(), Rect(5, 5, 45, 25));

    inner->SetFixedSize(100, 50);
    // The position is taken, but the size of 10 by 10 gives way to the fixed one: 1 + 100 = 101
    // and 2 + 50 = 52.
    inner->SetBounds(1, 2, 10, 10);
    EXPECT_EQ(inner->GetBoundsRect(), Rect(1, 2, 101, 52));

    // While a size is fixed, the 7 by 7 below would not take effect and the restoring would prove
    // nothing.
    inner->ClearFixedSize();
    inner->PushBoundsRect();
    inner->SetBounds(0, 0, 7, 7);
    inner->PopBoundsRect();
    EXPECT_EQ(inner->GetBoundsRect(), Rect(1, 2, 101, 52));
    // The restoring state must end with the pop, or later changes would still be taken for part of
    // it.
    EXPECT_FALSE(inner->GetControlState().Contains(stRestoringBounds));
}

TEST(AlignAndAnchors, AlignClearsAnchorsAndAnchorsClearAlign) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    label->SetAnchors({fkLeft});
    // Alignment and anchors exclude each other: setting one clears the other, whichever came
    // first.
    label->SetAlign(faTop);
    EXPECT_TRUE(label->GetAnchors().Empty());
    EXPECT_EQ(label->GetAlign(), faTop);
    label->SetAnchors({fkLeft});
    EXPECT_EQ(label->GetAlign(), faNone);
    EXPECT_EQ(label->GetAnchors(), TVQControlAnchors{fkLeft});

    // Switching between free and dictated alignments lets the element take its own size once,
    // with the alignment set back afterwards (and no endless recursion through the setter).
    auto* sized = new TTestLabel(&form);
    sized->SetBounds(0, 0, 10, 10);
    sized->WantWidth = 33;
    sized->WantHeight = 11;
    sized->SetAutoSize(true);
    // Changing the wanted width has no effect by itself; the next change of alignment picks it up.
    sized->WantWidth = 44;
    sized->SetAlign(faTop); // width-free before, height-free after: the own size first
    EXPECT_EQ(sized->GetWidth(), 44);
    EXPECT_EQ(sized->GetAlign(), faTop);
    // At the top, the alignment dictates the width and leaves the height to the element.
    EXPECT_FALSE(sized->CanSetWidth());
    EXPECT_TRUE(sized->CanSetHeight());
    // Auto-size now takes the height while the alignment holds the width, so neither can be set.
    sized->SetAutoSizeDir({asHeightDir});
    EXPECT_FALSE(sized->CanSetHeight());
    sized->WantWidth = 55;
    sized->SetAlign(faClient); // neither pair free: the size stays
    EXPECT_EQ(sized->GetWidth(), 44);
}

// A control has two captions: the stored one from design and one for the current preparation. The
// state of the report decides which is read and written.
TEST(Captions, DesignCaptionSurvivesPreparation) {
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* label = new TTestLabel(&form);
    label->SetName("Label1");
    // The label learns of the preparation from its enclosing report, so it needs the parent before
    // the state is set.
    label->SetParent(report);
    label->SetCaption("Design");
    report->State = rsWriting;
    EXPECT_TRUE(label->IsPreparing());
    label->SetCaption("Record 1");
    EXPECT_EQ(label->GetCaption(), "Record 1");
    EXPECT_EQ(label->GetStoredCaption(), "Design");
    // Closing still belongs to the preparation, so the prepared caption stays readable.
    report->State = rsClosing;
    EXPECT_EQ(label->GetCaption(), "Record 1");
    report->State = rsReady;
    EXPECT_EQ(label->GetCaption(), "Design");
    // The attribute name is not looked at: the caption comes back for an arbitrary one. Writing is
    // refused even for "Caption".
    EXPECT_EQ(label->GetAttribute("anything").AsString(), "Design");
    EXPECT_FALSE(label->SetAttribute("Caption", Variant("x")));
}

TEST(Captions, DesignTimeShowsTheDefaultCaptionWithoutStoringIt) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    label->SetName("Label1");
    label->SetDesigning(true);
    // With nothing stored, the designer shows the component name, or the friendly name once there
    // is one.
    EXPECT_EQ(label->GetCaption(), "Label1");
    label->SetFriendlyName("Total");
    EXPECT_EQ(label->GetCaption(), "Total");
    // A caption equal to the default is not stored, so it goes on following the name if that
    // changes later.
    label->SetCaption("Total");
    EXPECT_EQ(label->GetStoredCaption(), "");
    label->SetCaption("Sum");
    EXPECT_EQ(label->GetStoredCaption(), "Sum");
    label->SetDesigning(false);
    label->SetCaption("");
    EXPECT_EQ(label->GetCaption(), ""); // at run time no default stands in
}

TEST(PrintCycle, CanPrintRunsTheVetoesInOrder) {
    // One pass through CanPrint with the answers of the four checks. The two call counts tell how
    // far it got before a check said no.
    struct Row {
        const char* name;
        bool visible, beforePrint, beforeText, filter;
        bool expected;
        const char* caption;
        int textCalls, filterCalls;
    };
    // Visibility is asked first, then BeforePrint, BeforeText and the report's filter. A refusal
    // ends the chain: when BeforeText refuses, it was called once and the filter not at all.
    const Row rows[] = {
        {"all pass", true, true, true, true, true, "Made!", 1, 1},
        {"invisible", false, true, true, true, false, "Design", 0, 0},
        {"before print vetoes", true, false, true, true, false, "Design", 0, 0},
        {"before text vetoes", true, true, false, true, false, "Design", 1, 0},
        {"filter vetoes", true, true, true, false, false, "Design", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TComponent form;
        auto* report = new TTestReport(&form);
        auto* label = new TTestLabel(&form);
        label->SetName("Label1");
        label->SetParent(report);
        label->SetCaption("Design");
        label->SetVisible(row.visible);
        report->State = rsWriting;
        // Written during preparation, so this is the working caption; "Design" remains stored
        // beneath it.
        label->SetCaption("Made");
        int textCalls = 0;
        label->BeforePrint = [&](TVQCustomControl*, bool& printIt) { printIt = row.beforePrint; };
        // The handler alters the text and may refuse at the same time. That shows whether a
        // changed text is kept after a refusal.
        label->BeforeText = [&](TVQCustomControl*, std::string& text, bool& printIt) {
            ++textCalls;
            text += "!";
            printIt = row.beforeText;
        };
        // The filter is matched against "Made!", so it has to see the text as BeforeText left it.
        if (!row.filter) report->FilterOut = "Made!";
        EXPECT_EQ(label->CanPrint(), row.expected);
        // The answer is also kept, so it can be asked for later without running the events again.
        EXPECT_EQ(label->GetCouldPrint(), row.expected);
        EXPECT_EQ(textCalls, row.textCalls);
        EXPECT_EQ(static_cast<int>(report->Filtered.size()), row.filterCalls);
        report->State = rsReady;
        // The design caption never changes; the preparing one only when everything agreed.
        EXPECT_EQ(label->GetCaption(), "Design");
        // The working caption outlives the change of state. After a refusal it is still "Made",
        // although BeforeText had already added its mark to the text.
        report->State = rsWriting;
        EXPECT_EQ(label->GetCaption(), row.expected ? row.caption : "Made");
    }
}

TEST(PrintCycle, BallastPrintsAnEmptyCaption) {
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* pager = new TTestPager(&form);
    pager->SetParent(report);
    auto* label = new TTestLabel(&form);
    label->SetParent(pager);
    label->SetCaption("Text");
    report->State = rsWriting;
    // The caption set before rsWriting was the design one; this sets the one for the preparation.
    label->SetCaption("Text");
    EXPECT_EQ(label->GetMadeCaption(), "Text");
    // While the pager is completing, its elements are filler: they still print and so take their
    // place, but without text.
    pager->Completing = true;
    EXPECT_TRUE(label->IsBallast());
    EXPECT_TRUE(label->CanPrint());
    EXPECT_EQ(label->GetCaption(), "");
    // Taken back so that the next check depends on the report's blanking alone.
    pager->Completing = false;
    report->Blanking = true; // the report is the nearest skipper
    EXPECT_EQ(label->GetMadeCaption(), "");
}

TEST(PrintCycle, StaticsPrintInCreationOrderOntoTheSiteSurface) {
    TComponent form;
    auto* band = new TTestBand(&form);
    auto* a = new TTestLabel(&form);
    auto* b = new TTestLabel(&form);
    auto* c = new TTestLabel(&form);
    auto* hidden = new TTestLabel(&form);
    a->SetName("A");
    b->SetName("B");
    c->SetName("C");
    // Parents are given in the order C, hidden, A, B. If printing followed the order of children,
    // C would come before A.
    for (TTestLabel* l : {c, hidden, a, b}) // z-order differs from creation order
        l->SetParent(band);
    hidden->SetVisible(false);
    std::vector<std::string> order;
    // AfterPrint fires for an element that really printed, so the list leaves out both the
    // invisible label and the one that refuses.
    for (TTestLabel* l : {a, b, c, hidden})
        l->AfterPrint = [&](TVQCustomControl* s) { order.push_back(s->GetName()); };
    b->BeforePrint = [](TVQCustomControl*, bool& printIt) { printIt = false; };
    a->SetBounds(5, 6, 20, 10);
    a->SetColor(clRed);
    a->GetBorders().SetSides(sdAll);
    a->GetBorders().SetFixedLeft(true);

    // Preparing gathers the statics and has to come before printing.
    band->PrepareStatics();
    band->PrintStatics();
    EXPECT_EQ(order, (std::vector<std::string>{"A", "C"}));
    // The printing state must be gone once the element is done.
    EXPECT_FALSE(a->GetControlState().Contains(stPrinting));

    // A's background in its colour, then its left border only (outside a report only fixed
    // sides draw); C is transparent without borders and records nothing.
    const TVQGraphicSurface& surface = band->Surface;
    // The count ends the test if wrong, since the objects are taken by index next.
    ASSERT_EQ(surface.GetObjectCount(), 2);
    const auto* fill = dynamic_cast<const TVQFillRectObject*>(surface.GetObjects(0));
    ASSERT_NE(fill, nullptr);
    // Bounds of 5, 6 with a size of 20 by 10 give the corners 5, 6 and 25, 16. The left border
    // below covers one unit of that width, from 5 to 6.
    EXPECT_EQ(fill->GetBoundsRect(), (TVQMetaRect{5, 6, 25, 16}));
    EXPECT_EQ(fill->GetBrush().GetColor(), (TVQMetaColor{255, 0, 0}));
    EXPECT_EQ(surface.GetObjects(1)->GetBoundsRect(), (TVQMetaRect{5, 6, 6, 16}));
    // Background and border of one element share a group, so they can be treated as one thing.
    EXPECT_EQ(surface.GetObjects(0)->GetGroupId(), surface.GetObjects(1)->GetGroupId());

    order.clear();
    // A disabled band prints none of its statics, even when they are enabled themselves.
    band->SetEnabled(false);
    band->PrepareStatics();
    band->PrintStatics();
    EXPECT_TRUE(order.empty());
}

TEST(PrintCycle, PrintBoundsAddParentsUpToTheSite) {
    TComponent form;
    auto* band = new TTestBand(&form);
    auto* group = new TControl(&form); // a host container that is no site
    group->SetParent(band);
    group->SetBounds(100, 50, 200, 100);
    // The label's own position is relative to the host, so 100 + 3 and 50 + 4 are expected on the
    // band.
    auto* label = new TTestLabel(&form);
    label->SetParent(group);
    label->SetBounds(3, 4, 10, 10);
    label->GetBorders().SetWidth(2);
    label->GetBorders().SetSides(sdAll);
    TRect r;
    label->CalcPrintBoundsRect(r);
    EXPECT_EQ(r, Rect(103, 54, 113, 64));
    label->CalcPrintClientRect(r); // no sides draw outside a report unless fixed
    EXPECT_EQ(r, Rect(103, 54, 113, 64));
    // Inside a report the sides count without being fixed, so the client area shrinks by the
    // border width of 2 on each side.
    auto* report = new TTestReport(&form);
    band->SetParent(report);
    label->CalcPrintClientRect(r);
    EXPECT_EQ(r, Rect(105, 56, 111, 62));
    EXPECT_EQ(label->GetClientRect(), Rect(3, 3, 7, 7)); // design: width plus one
    // Works back from the client area with the plain width: 10 - 2 = 8 and 20 + 2 = 22. The extra
    // one that GetClientRect takes off is not added here.
    label->SetClientRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(label->GetBoundsRect(), Rect(8, 8, 22, 22));
}

TEST(Relations, FindAndRequestEnclosingElements) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    label->SetName("Label1");
    // A label without a parent finds nothing, and each request names the element and the relation
    // that is missing. The Find methods return null instead.
    EXPECT_EQ(ErrorOf([&] { label->RequestParentPager(); }), "Not found: Label1.ParentPager");
    EXPECT_EQ(ErrorOf([&] { label->RequestParentSkipper(); }), "Not found: Label1.ParentSkipper");
    EXPECT_EQ(ErrorOf([&] { label->RequestParentReport(); }), "Not found: Label1.ParentReport");
    EXPECT_EQ(ErrorOf([&] { label->RequestParentSurface(); }), "Not found: Label1.ParentSurface");

    auto* report = new TTestReport(&form);
    auto* outerPager = new TTestPager(&form);
    auto* group = new TTestPager(&form);
    group->SetGroup(true);
    auto* band = new TTestBand(&form);
    // The nesting from outside in is report, outer pager, group, band, label. Each search below
    // climbs it from the label.
    outerPager->SetParent(report);
    group->SetParent(outerPager);
    band->SetParent(group);
    label->SetParent(band);
    EXPECT_EQ(label->FindParentSite(), band);
    EXPECT_EQ(label->FindParentBand(), band);
    // A group is itself a pager, so it is found before the outer one.
    EXPECT_EQ(label->FindParentPager(), group);
    EXPECT_EQ(label->FindParentGroup(), group);
    // Neither pager is set to skip, so the search goes up to the report.
    EXPECT_EQ(label->FindParentSkipper(), report);
    EXPECT_EQ(label->FindParentReport(), report);
    EXPECT_EQ(label->FindParentSurface(), &band->Surface);
    EXPECT_EQ(report->FindParentReport(), report); // a report is its own report
    // A group search stops at the first pager that is not a group.
    band->SetParent(outerPager);
    EXPECT_EQ(label->FindParentGroup(), nullptr);

    // Chains of reports, also when they loop.
    auto* second = new TTestReport(&form);
    // Prior and Next are linked by hand. The master is the far end of the Prior links, the last
    // report the far end of the Next links.
    second->Prior = report;
    report->Next = second;
    EXPECT_EQ(second->GetMasterReport(), report);
    EXPECT_EQ(label->GetLastReport(), second);
    report->Prior = second;
    second->Next = report;
    // With a loop there is no true end. What counts is that the search stops and gives some
    // report.
    EXPECT_NE(second->GetMasterReport(), nullptr);
    EXPECT_NE(label->GetLastReport(), nullptr);
}

// Enclosing elements and children are kept between prints: every change of parents, owners or
// kinds, also of a host control in between, is seen.
TEST(Relations, KeptRelationsFollowChangesOfStructure) {
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* pager = new TTestPager(&form);
    auto* first = new TTestBand(&form);
    auto* second = new TTestBand(&form);
    pager->SetParent(report);
    first->SetParent(pager);
    second->SetParent(pager);
    // A plain host control between band and label: it is not one of the report controls, yet a
    // change of its parent must reach the label's kept relations.
    auto* host = new TControl(&form);
    host->SetParent(first);
    auto* label = new TTestLabel(&form);
    label->SetParent(host);
    EXPECT_EQ(label->FindParentBand(), first);
    // Asked before the change on purpose, so that a missing group is already kept when the pager
    // turns into one.
    EXPECT_EQ(label->FindParentGroup(), nullptr);
    pager->SetGroup(true); // a change of kind is seen like a change of parents
    EXPECT_EQ(label->FindParentGroup(), pager);
    EXPECT_EQ(label->FindParentSkipper(), report);
    // The nearest skipper wins, so the pager now hides the report until the flag is taken back.
    pager->SetSkipper(true);
    EXPECT_EQ(label->FindParentSkipper(), pager);
    pager->SetSkipper(false);
    EXPECT_EQ(label->FindParentSkipper(), report);
    host->SetParent(second); // the host moves, the label does not
    EXPECT_EQ(label->FindParentBand(), second);
    EXPECT_EQ(label->FindParentSurface(), &second->Surface);
    delete host; // the label is left without a parent
    // The form owns the label, so it outlives its parent. The relations kept from before have to
    // be dropped, or they would still lead to the old band.
    EXPECT_EQ(label->GetParent(), nullptr);
    EXPECT_EQ(label->FindParentBand(), nullptr);
    EXPECT_EQ(label->FindParentReport(), nullptr);

    // Statics created, destroyed and moved between prints.
    std::vector<std::string> order;
    // Clears the list, then prepares and prints, so each call shows the statics as they are at
    // that moment.
    auto printed = [&] {
        order.clear();
        first->PrepareStatics();
        first->PrintStatics();
        return order;
    };
    auto make = [&](const std::string& name) {
        auto* l = new TTestLabel(&form);
        l->SetName(name);
        l->SetParent(first);
        l->AfterPrint = [&](TVQCustomControl* s) { order.push_back(s->GetName()); };
        return l;
    };
    TTestLabel* a = make("A");
    TTestLabel* b = make("B");
    EXPECT_EQ(printed(), (std::vector<std::string>{"A", "B"}));
    TTestLabel* c = make("C");
    // Deleted after having been printed. The kept list of statics must lose it, or the next print
    // would reach a destroyed label.
    delete a;
    EXPECT_EQ(printed(), (std::vector<std::string>{"B", "C"}));
    // The label moves to another band, and the first one must stop printing it at once.
    b->SetParent(second);
    EXPECT_EQ(printed(), (std::vector<std::string>{"C"}));
    // A new owner puts the component last in creation order.
    b->SetParent(first);
    form.RemoveComponent(b);
    form.InsertComponent(b);
    auto* d = make("D");
    (void)c;
    (void)d;
    // B was taken out and put back into the form after C was made and before D, so it prints
    // between them. By first creation it would lead the list.
    EXPECT_EQ(printed(), (std::vector<std::string>{"C", "B", "D"}));
}

TEST(Relations, BandsFindTheirProperParent) {
    TComponent form;
    auto* report = new TTestReport(&form);
    auto* outer = new TTestBand(&form);
    outer->SetParent(report);
    auto* panel = new TTestPanel(&form);
    panel->SetParent(outer);
    auto* nested = new TTestPanel(&form);
    nested->SetParent(panel);
    auto* band = new TTestBand(&form);
    band->SetParent(outer); // a band dropped on a band goes to that band's parent
    EXPECT_EQ(band->GetParent(), report);
    band->SetParent(nested); // and never lives in panels
    // The climb leaves both panels and stops at the outer band. It does not go on to the report,
    // as it did when the band was given directly.
    EXPECT_EQ(band->GetParent(), outer);
    // An ordinary label keeps the panel it was given; the redirection concerns bands.
    auto* label = new TTestLabel(&form);
    label->SetParent(nested);
    EXPECT_EQ(label->GetParent(), nested);
}

TEST(FriendlyNames, RulesAndErrors) {
    TComponent form;
    auto* first = new TTestLabel(&form);
    first->SetName("Label1");
    first->SetFriendlyName("Total");
    auto* label = new TTestLabel(&form);
    label->SetName("Label2");
    struct Row {
        const char* value;
        const char* error;
        const char* stored;
    };
    // The label's own name in another case, "label2", is accepted but stored as empty, because it
    // adds nothing to the name. "TOTAL" meets the other label's "Total", since case does not
    // count. Digits and underscores are allowed, but not a digit in front.
    const Row rows[] = {
        {"Grand_Total2", nullptr, "Grand_Total2"},
        {"label2", nullptr, ""},
        {"", nullptr, ""},
        {"TOTAL", "Name already in use \"TOTAL\"", ""},
        {"2nd", "Invalid name \"2nd\"", ""},
        {"a.b", "Invalid name \"a.b\"", ""},
        {"with space", "Invalid name \"with space\"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        // Starts each row from an empty name, so an empty result after an error means the old
        // value was left alone.
        label->SetFriendlyName("");
        const std::string error = ErrorOf([&] { label->SetFriendlyName(row.value); });
        EXPECT_EQ(error, row.error ? row.error : "no error");
        EXPECT_EQ(label->GetFriendlyName(), row.stored);
    }
    label->SetFriendlyName("Kept");
    // While loading, a bad name raises no error, so a form can still be read. The name ends up
    // empty, and "Kept" does not survive.
    label->IncludeState(csLoading);
    label->SetFriendlyName("not valid!");
    EXPECT_EQ(label->GetFriendlyName(), "");
}

TEST(Measuring, OnlyMeasurableElementsAndNoReentrance) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    label->SetBounds(0, 0, 10, 10);
    int calls = 0;
    label->MeasureHeight(); // not measurable: nothing
    label->OnMeasureHeight = [&](TVQCustomControl* sender) {
        ++calls;
        // Measuring again from inside the handler must do nothing; otherwise this would call
        // itself without end. The count of 1 below shows it.
        sender->MeasureHeight();
        EXPECT_TRUE(sender->GetControlState().Contains(stMeasuringHeights));
    };
    // Having a handler is what makes this label measurable.
    EXPECT_TRUE(label->IsMeasurable());
    label->MeasureHeight();
    EXPECT_EQ(calls, 1);
    // An invisible element is not measured, even with a handler set.
    label->SetVisible(false);
    label->MeasureHeight();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(label->GetControlState().Contains(stMeasuringHeights));
}

TEST(Properties, ColourTransparencyAndFontChanges) {
    TComponent form;
    auto* band = new TTestBand(&form);
    auto* label = new TTestLabel(&form);
    label->SetParent(band);
    EXPECT_TRUE(label->GetTransparent());
    EXPECT_TRUE(label->GetParentColor());
    band->SetColor(clYellow); // taken from the parent: still transparent
    EXPECT_EQ(label->GetColor(), clYellow);
    EXPECT_TRUE(label->GetTransparent());
    // White counts as transparent even when set explicitly; red does not.
    label->SetColor(clWhite);
    EXPECT_TRUE(label->GetTransparent());
    label->SetColor(clRed);
    EXPECT_FALSE(label->GetTransparent());
    // Becoming transparent returns the label to its parent's colour, so the red gives way to the
    // band's yellow.
    label->SetTransparent(true);
    EXPECT_TRUE(label->GetParentColor());
    EXPECT_EQ(label->GetColor(), clYellow);
    auto* report = new TTestReport(&form);
    // The report has no parent here to take a colour from, and becomes white.
    report->SetTransparent(true);
    EXPECT_EQ(report->GetColor(), clWhite);

    // A font change adjusts the bounds (auto-size takes the new wanted size).
    label->SetBounds(0, 0, 10, 10);
    label->WantWidth = 10;
    label->WantHeight = 10;
    label->SetAutoSize(true);
    // The new wish stays without effect until something makes the label adjust; here that is the
    // font change of its parent.
    label->WantWidth = 70;
    band->GetFont().SetSize(14); // followed by the child
    EXPECT_EQ(label->GetFont().GetSize(), 14);
    EXPECT_TRUE(label->GetParentFont());
    EXPECT_EQ(label->GetWidth(), 70);
    label->WantWidth = 80;
    // A font change on the label itself ends following the parent, and it too leads to a new size.
    label->GetFont().SetName("Courier New");
    EXPECT_FALSE(label->GetParentFont());
    EXPECT_EQ(label->GetWidth(), 80);
}

TEST(Properties, HoldersForgetRemovedElements) {
    TComponent form;
    auto* label = new TTestLabel(&form);
    label->SetName("Label1");
    auto* holder = new TTestLabel(&form);
    label->SetHolder(holder);
    label->SetSecondHolder(holder);
    // The holder lists the label once, although it holds it in both roles.
    EXPECT_EQ(holder->GetHoldeds(), std::vector<TVQCustomControl*>{label});
    // An element cannot hold itself.
    EXPECT_THROW(label->SetHolder(label), EInvalidOperation);
    // The label refers to the holder twice, and both references must be cleared.
    delete holder;
    EXPECT_EQ(label->GetHolder(), nullptr);
    EXPECT_EQ(label->GetSecondHolder(), nullptr);
    auto* other = new TTestLabel(&form);
    other->SetHolder(label);
    // The other way round: a destroyed element must leave its holder's list.
    delete other;
    EXPECT_TRUE(label->GetHoldeds().empty());
}

// Adds nothing but the inherited constructors, so the tests see the behaviour of the base class.
class TTestDBText : public TVQCustomDBControl {
public:
    using TVQCustomDBControl::TVQCustomDBControl;
};

TEST(DataControls, FieldLookupAndCaptions) {
    TComponent form;
    auto* data = new TVQMemoryDataSet(&form);
    data->DefineField("Name", ftString, 20);
    data->AppendRecord({Variant("Ada")});
    auto* source = new TDataSource(&form);
    source->SetDataSet(data);
    auto* report = new TTestReport(&form);
    auto* text = new TTestDBText(&form);
    text->SetName("DBText1");
    text->SetParent(report);
    EXPECT_EQ(text->GetWidth(), 65);
    EXPECT_EQ(text->GetHeight(), 17);
    // Without a data source there is no field, and that is no error.
    EXPECT_EQ(text->GetField(), nullptr);
    text->SetDataSource(source);
    EXPECT_EQ(text->GetDataSet(), data);
    EXPECT_EQ(text->GetField(), nullptr); // no field name
    // A wrong name is accepted here and reported when the field is first asked for.
    text->SetDataField("Missing");
    EXPECT_EQ(ErrorOf([&] { text->GetField(); }), "Not found: DBText1.DataField \"Missing\"");
    // Found although the field is defined as "Name": case does not count.
    text->SetDataField("name");
    // Outside preparation there is no record to show, so the field name stands in, or the friendly
    // name once set.
    EXPECT_EQ(text->InternalMakeCaption(), "name");
    text->SetFriendlyName("Customer");
    EXPECT_EQ(text->InternalMakeCaption(), "Customer");

    report->State = rsWriting;
    EXPECT_EQ(text->InternalMakeCaption(), ""); // the data set is closed
    // Opening places the set on its first record. There is just one, so the Next below already
    // reaches the end.
    data->Open();
    EXPECT_EQ(text->InternalMakeCaption(), "Ada");
    data->Next();
    EXPECT_EQ(text->InternalMakeCaption(), ""); // at the end
    // The control must forget a source that is destroyed before it.
    delete source;
    EXPECT_EQ(text->GetDataSource(), nullptr);
}

} // namespace
} // namespace vq::test
