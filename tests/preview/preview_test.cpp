// The preview control: layout, navigation, zoom, painting against the PNG playback, keys, wheel
// and mouse, search, selection, the clipboard, and a long store that stays within its cache.
#include "kolvex/preview/preview.h"
#include "kolvex/preview/preview_p.h"

#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/platform/application.h"
#include "kolvex/utils/consts.h"
#include "preview_test_util.h"
#include "support/scratch_dir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <utility>

namespace vq {
namespace {

using test::DifferentPixels;
using test::TTestStore;

// Exercises the preview control from outside: a test fills a store with painted pages, hands it to
// the control, then reads back page indexes, zoom, scroll bar values, box geometry or grabbed
// pixels. The fixture builds a fresh visible control of 900 by 700 for each test, so page, zoom
// and selection do not carry over. A store declared in a test body gives up its hold before
// TearDown runs, and the control's own hold then keeps the pages until the control goes. Painting
// is checked against RenderPage, which draws the same page into an image.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // A widget cannot be built before the application object exists, so this call has to come
        // first.
        test::StartWindowTests();
        preview = std::make_unique<TVQPreview>();
        preview->resize(900, 700);
        preview->show();
        // Delivers the pending resize and show events, so that the tests measure a viewport that
        // has been laid out.
        QCoreApplication::processEvents();
    }
    void TearDown() override { preview.reset(); }

    // The page area of a box as the screen shows it.
    static QImage Shown(TVQPreviewBox& ABox, const QRect& APart) {
        // The box paints itself into the picture, so windows lying over it do not matter. APart is
        // in box coordinates.
        return ABox.grab(APart).toImage();
    }

    std::unique_ptr<TVQPreview> preview;
};

TEST_F(Preview, BoxesAreTheZoomedPagesWithFrameAndShadowCentredInTheView) {
    TTestStore store(2);
    preview->SetPages(store.Get());
    EXPECT_EQ(preview->GetPageIndex(), 0);
    EXPECT_EQ(preview->GetPageNumber(), 1);
    preview->SetZoomFactor(50);
    TVQPreviewBox& box = *preview->GetBoxes(0);
    // At 50 percent the 794 by 1123 page becomes 397 by 561.5, and the half pixel is rounded up to
    // 562. Frame and shadow add 7 each way, which gives the 404 by 569 used for the position
    // below.
    EXPECT_EQ(box.size(), QSize(397 + 7, 562 + 7));
    const QSize client = preview->viewport()->size();
    // The room left over is halved: in a view 900 wide, a box of 404 starts at 248.
    EXPECT_EQ(box.pos(), QPoint((client.width() - 404) / 2, (client.height() - 569) / 2));

    // Two pages in three boxes: the third is grey with crossed diagonals.
    preview->SetMultipleMode(true);
    EXPECT_EQ(preview->GetBoxes(1)->GetPageIndex(), 1);
    TVQPreviewBox& empty = *preview->GetBoxes(2);
    EXPECT_EQ(empty.GetPageIndex(), -1);
    // The reference to the first box stays valid across the switch, so its position is the new
    // one. The second box starts exactly where the first ends.
    EXPECT_EQ(preview->GetBoxes(1)->x(), box.x() + box.width());
    const QImage shown = empty.grab().toImage();
    const QRect page = empty.PageRect();
    // The sample has to miss both diagonals. Forty pixels below the top they are about 28 pixels
    // from the page's sides (40 / 562 * 397), while the middle column is almost 200 away.
    EXPECT_EQ(shown.pixelColor(page.center().x(), page.top() + 40), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(shown.pixelColor(page.topLeft()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(page.right(), page.top()), QColor(Qt::black));
    // The shadow at the right, the background above it.
    EXPECT_EQ(shown.pixelColor(empty.width() - 2, 20), QColor(0x80, 0x80, 0x80));
    // The shadow begins lower than the box does. Without this check, a strip that is grey from top
    // to bottom would pass as well.
    EXPECT_NE(shown.pixelColor(empty.width() - 2, 1), QColor(0x80, 0x80, 0x80));
}

TEST_F(Preview, NavigationMovesByTheVisibleBoxes) {
    TTestStore store(10);
    preview->SetPages(store.Get());
    int changes = 0;
    preview->OnChangeView = [&](TVQPreview* Sender) {
        EXPECT_EQ(Sender, preview.get());
        ++changes;
    };
    // From and Expected are page indexes, which count from 0.
    struct Step {
        const char* Name;
        bool Multiple;
        int From;
        void (TVQPreview::*Go)();
        int Expected;
    };
    // Three visible boxes make a step of three. The last page of ten in threes is index 7, so that
    // 7, 8 and 9 fill the boxes. Next from 8 would reach 11 and stops at 9, leaving two boxes
    // empty, and Prior from 1 would reach -2 and stops at 0.
    const Step steps[] = {
        {"last of ten in threes", true, 0, &TVQPreview::LastPage, 7},
        {"next from 9 in threes", true, 8, &TVQPreview::NextPage, 9},
        {"next from 4 in threes", true, 4, &TVQPreview::NextPage, 7},
        {"prior from 1 in threes", true, 1, &TVQPreview::PriorPage, 0},
        {"last of ten", false, 0, &TVQPreview::LastPage, 9},
        {"next at the end", false, 9, &TVQPreview::NextPage, 9},
        {"prior", false, 5, &TVQPreview::PriorPage, 4},
        {"first", false, 5, &TVQPreview::FirstPage, 0},
    };
    for (const Step& s : steps) {
        // The mode is set before the index, so that the step starts from exactly From in the mode
        // under test.
        preview->SetMultipleMode(s.Multiple);
        preview->SetPageIndex(s.From);
        (preview.get()->*s.Go)();
        EXPECT_EQ(preview->GetPageIndex(), s.Expected) << s.Name;
    }
    // How often the event comes is left open; it is enough that the steps raised it.
    EXPECT_GT(changes, 0);
    preview->SetPageNumber(3);
    EXPECT_EQ(preview->GetPageIndex(), 2);
    // With ten pages the valid indexes are 0 to 9, so 10 is the first one past the end. A refused
    // index leaves the page where it was instead of moving to the nearest valid one.
    for (const int refused : {-1, 10, 99}) {
        preview->SetPageIndex(refused);
        EXPECT_EQ(preview->GetPageIndex(), 2) << refused;
    }
    // Without pages nothing moves and the page number is 0.
    preview->SetPages(nullptr);
    preview->NextPage();
    EXPECT_EQ(preview->GetPageIndex(), -1);
    // The number is the index plus one, so an index of -1 gives 0.
    EXPECT_EQ(preview->GetPageNumber(), 0);
}

TEST_F(Preview, ZoomHasAFloorAndTheFitsFitTheView) {
    TTestStore store(4);
    preview->SetPages(store.Get());
    preview->SetZoomFactor(5);
    // A zoom of 5 ends at 100 and not at 10, so a value that is too small is not raised to the
    // floor. The floor itself is accepted.
    EXPECT_EQ(preview->GetZoomFactor(), 100);
    preview->SetZoomFactor(10);
    EXPECT_EQ(preview->GetZoomFactor(), 10);

    // This is the size the viewport has without scroll bars, which is the state a full page fit
    // must end in.
    const QSize client = preview->maximumViewportSize();
    preview->ZoomFullPage();
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview->GetMultipleMode());
    QRect box = preview->GetBoxes(0)->geometry();
    EXPECT_LE(box.height(), client.height());
    // The upper limit alone would also pass for a tiny page; the lower one proves that the page
    // fills the height to within 10 pixels.
    EXPECT_GE(box.height(), client.height() - 10);
    EXPECT_EQ(preview->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(preview->verticalScrollBar()->maximum(), 0);

    preview->ZoomFullWidth();
    QCoreApplication::processEvents();
    box = preview->GetBoxes(0)->geometry();
    // Here the current viewport is measured, because the vertical scroll bar that this fit brings
    // up takes some of the width.
    EXPECT_LE(box.width(), preview->viewport()->width());
    EXPECT_GE(box.width(), preview->viewport()->width() - 10);
    EXPECT_EQ(preview->horizontalScrollBar()->maximum(), 0);
    // A portrait page as wide as this view is taller than the view, so there must be something
    // left to scroll.
    EXPECT_GT(preview->verticalScrollBar()->maximum(), 0);

    // Three pages with their frames and shadows fit side by side.
    preview->ZoomMultiplePages();
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview->GetMultipleMode());
    const QRect third = preview->GetBoxes(2)->geometry();
    EXPECT_GE(preview->GetBoxes(0)->x(), 0);
    EXPECT_LE(third.right(), preview->viewport()->width());
    EXPECT_EQ(preview->horizontalScrollBar()->maximum(), 0);

    // A store without a paper size fits by its first page.
    const double fullPage = (preview->ZoomFullPage(), preview->GetZoomFactor());
    // No paper size is set on this store, which leaves the page's own width and height as the
    // measure.
    auto* bare = new TVQGraphicStorage();
    bare->Add(store->ReadPageCopy(0));
    preview->SetPages(bare);
    // Drops the creator's hold. This has to follow SetPages: the control must hold the store
    // first, or the last hold would go and the store with it.
    bare->Unlink(nullptr);
    preview->ZoomFullPage();
    // The factors agree because the page is A4 at 96 pixels per inch: 210 mm is 793.7 pixels,
    // rounded to 794, and 297 mm is 1122.5, rounded to 1123.
    EXPECT_EQ(preview->GetZoomFactor(), fullPage);

    // Without pages every fit is 100.
    preview->SetPages(nullptr);
    EXPECT_EQ(preview->GetZoomFactorFullPage(), 100);
    EXPECT_EQ(preview->GetZoomFactorFullWidth(), 100);
    EXPECT_EQ(preview->GetZoomFactorMultiplePages(), 100);
}

// The screen shows what the PNG conversion paints: at small zooms the whole page, at large ones
// the part in view, rendered alone.
TEST_F(Preview, PagePaintingMatchesThePngPlaybackAtTheZoom) {
    TTestStore store(3, {{{"Grand TOTAL 1,234.50", "Ümlaut and € sign"}}});
    preview->SetPages(store.Get());
    TVQPreviewBox& box = *preview->GetBoxes(0);
    // At 420 percent the page is about 3335 by 4717 pixels and far larger than the view, while at
    // 75 it is about 596 by 842.
    for (const double zoom : {100.0, 75.0, 137.0, 420.0}) {
        preview->SetZoomFactor(zoom);
        // Scrolling to the far corner gives the visible part an offset within the page. At the top
        // left, a part painted at the wrong offset could go unnoticed.
        preview->PageBottom();
        preview->PageRight();
        QCoreApplication::processEvents();
        const auto page = store->GetPages(0);
        // A zoom of 100 percent is 96 pixels per inch, so the percentage times 0.96 is the
        // resolution: 137 gives 131.52.
        const QImage png = RenderPage(*page, 0.96 * zoom);
        ASSERT_EQ(box.PageRect().size(), png.size()) << zoom;
        // What the viewport shows of the page.
        const QRect visible = preview->VisiblePart(box) & box.PageRect();
        // The intersection has cut off frame and shadow, which the PNG does not have. An empty
        // rest would leave nothing to compare.
        ASSERT_FALSE(visible.isEmpty()) << zoom;
        const QImage shown = Shown(box, visible);
        // The visible part is in box coordinates and the PNG starts at the page's corner, so the
        // corner is subtracted before the copy.
        EXPECT_EQ(DifferentPixels(shown, png.copy(visible.translated(-box.PageRect().topLeft()))),
                  0)
            << "zoom " << zoom;
    }
}

TEST_F(Preview, KeysWheelAndDoubleClickDriveTheView) {
    TTestStore store(6);
    preview->SetPages(store.Get());
    preview->SetZoomFactor(150);
    preview->setFocus();
    QScrollBar* v = preview->verticalScrollBar();
    // The steps below scroll by 10 and by a whole view, so the page must be clearly taller than
    // the view.
    ASSERT_GT(v->maximum(), 100);

    struct KeyCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int PageIndex;
        int ScrollY; // -1: the end of the range
    };
    // The cases run as one sequence, each starting where the one before ended. Down moves 10,
    // Ctrl+Down adds the view's height, and Up takes 10 off again, which leaves exactly the view's
    // height. A change of page by key lands at the top of the new page.
    const KeyCase keys[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 1, 0},
        {Qt::Key_Down, Qt::NoModifier, 1, 10},
        {Qt::Key_Down, Qt::ControlModifier, 1, 10 + preview->viewport()->height()},
        {Qt::Key_Up, Qt::NoModifier, 1, preview->viewport()->height()},
        {Qt::Key_PageDown, Qt::ControlModifier, 1, -1},
        {Qt::Key_PageUp, Qt::ControlModifier, 1, 0},
        {Qt::Key_End, Qt::ControlModifier, 5, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 4, 0},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const KeyCase& k : keys) {
        QTest::keyClick(preview.get(), k.Key, k.Modifiers);
        EXPECT_EQ(preview->GetPageIndex(), k.PageIndex) << k.Key;
        // The end of the range is read at the time of the check, since it depends on the layout.
        EXPECT_EQ(v->value(), k.ScrollY < 0 ? v->maximum() : k.ScrollY) << k.Key;
    }
    QScrollBar* h = preview->horizontalScrollBar();
    // A view wide enough for the whole page has no horizontal range, and then these keys have
    // nothing to move.
    if (h->maximum() > 0) {
        QTest::keyClick(preview.get(), Qt::Key_End);
        EXPECT_EQ(h->value(), h->maximum());
        QTest::keyClick(preview.get(), Qt::Key_Left);
        EXPECT_EQ(h->value(), h->maximum() - 10);
        QTest::keyClick(preview.get(), Qt::Key_Home);
        EXPECT_EQ(h->value(), 0);
    }

    auto wheel = [&](int ADelta, Qt::KeyboardModifiers AModifiers) {
        const QPointF at(50, 50);
        // One notch of a wheel is 120 in the angle delta, and a negative value turns it towards
        // the user, which scrolls down. The event goes to the viewport, as that is the widget
        // under the mouse in a scroll area.
        QWheelEvent event(at, preview->viewport()->mapToGlobal(at), QPoint(), QPoint(0, ADelta),
                          Qt::NoButton, AModifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->viewport(), &event);
    };
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(v->value(), TVQPreview::WheelStep);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(v->value(), 0);
    // Past the end of a page the wheel turns it.
    preview->PageBottom();
    // The page is already at its end, so this notch cannot scroll and goes to the next page, at
    // its top.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(preview->GetPageIndex(), 1);
    EXPECT_EQ(v->value(), 0);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(preview->GetPageIndex(), 0);
    // Turning back lands at the bottom of the earlier page, so that reading upwards goes on
    // without a jump.
    EXPECT_EQ(v->value(), v->maximum());
    wheel(120, Qt::ControlModifier);
    // With Ctrl a notch changes the zoom by 10: 150 becomes 160, and two notches down give 140.
    EXPECT_EQ(preview->GetZoomFactor(), 160);
    wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(preview->GetZoomFactor(), 140);

    // A double click shows three pages from the clicked one, another one page at full width.
    preview->SetPageIndex(2);
    QTest::mouseDClick(preview->GetBoxes(0), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_TRUE(preview->GetMultipleMode());
    EXPECT_EQ(preview->GetPageIndex(), 2);
    EXPECT_EQ(preview->GetZoomFactor(), preview->GetZoomFactorMultiplePages());
    // The second of the three boxes shows index 3, so the single page that follows has to be 3 and
    // not the first box's 2.
    QTest::mouseDClick(preview->GetBoxes(1), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_FALSE(preview->GetMultipleMode());
    EXPECT_EQ(preview->GetPageIndex(), 3);
    EXPECT_EQ(preview->GetZoomFactor(), preview->GetZoomFactorFullWidth());
}

TEST(PreviewText, WholeWordsNeedNoLetterOrDigitAround) {
    struct Case {
        const char* Text;
        const char* Needle;
        bool Whole;
        bool Holds;
    };
    // "SUBTOTAL TOTAL" holds as a whole word only if the search goes on after the first hit, which
    // has a B before it. The accented letter must count as a letter too. Case matters in this
    // function, and an empty needle is found nowhere.
    const Case cases[] = {
        {"SUBTOTAL 12", "TOTAL", false, true},   {"SUBTOTAL 12", "TOTAL", true, false},
        {"SUBTOTAL TOTAL", "TOTAL", true, true}, {"TOTAL:", "TOTAL", true, true},
        {"(TOTAL)", "TOTAL", true, true},        {"TOTAL2", "TOTAL", true, false},
        {"ÉTOTAL", "TOTAL", true, false},        {"total", "TOTAL", false, false},
        {"anything", "", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextHolds(QString::fromUtf8(c.Text), QString::fromUtf8(c.Needle), c.Whole),
                  c.Holds)
            << c.Text << " / " << c.Needle << (c.Whole ? " whole" : "");
}

TEST_F(Preview, SearchFindsEveryOccurrenceInOrderAcrossPages) {
    TTestStore store(
        4,
        {{{"Total", "nothing", "SUBTOTAL"}}, {{"none"}}, {{"Grand total", "total"}}, {{"none"}}});
    preview->SetPages(store.Get());
    std::vector<std::pair<int, int>> found;
    // Repeating the call with the same arguments continues after the last match. The loop ends
    // because the search stops at the last page instead of starting again at the first.
    while (preview->FindText("total", false, false, false))
        found.emplace_back(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex);
    // Frame, title and shaded box take indexes 0 to 2 on a page, so the first text is 3. On the
    // first page the matches are therefore 3 and 5, with "nothing" at 4 between them.
    const std::vector<std::pair<int, int>> expected = {{0, 3}, {0, 5}, {2, 3}, {2, 4}};
    EXPECT_EQ(found, expected);
    // The failed search ran on over the fourth page, yet the page shown is still that of the last
    // match.
    EXPECT_EQ(preview->GetPageIndex(), 2);

    // The failed search left the last page's place, so backward starts at the shown page's last
    // object, then goes to the objects before, then to earlier pages.
    EXPECT_TRUE(preview->FindText("total", false, false, true));
    EXPECT_EQ(std::make_pair(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex),
              std::make_pair(2, 4));
    EXPECT_TRUE(preview->FindText("total", false, false, true));
    EXPECT_EQ(std::make_pair(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex),
              std::make_pair(2, 3));
    // Page 2 has no earlier match and page 1 has none, so the search reaches the last match of
    // page 0, "SUBTOTAL" at 5.
    EXPECT_TRUE(preview->FindText("total", false, false, true));
    EXPECT_EQ(std::make_pair(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex),
              std::make_pair(0, 5));

    // Another text or option starts over on the current page.
    preview->FirstPage();
    EXPECT_TRUE(preview->FindText("total", true, false, false));
    EXPECT_EQ(preview->GetLastFind().ObjectIndex, 3); // SUBTOTAL is no whole word
    // The whole word search passes over "SUBTOTAL" at 5 on this page and goes on to "Grand total"
    // on page 2.
    EXPECT_TRUE(preview->FindText("total", true, false, false));
    EXPECT_EQ(std::make_pair(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex),
              std::make_pair(2, 3));
    // Matching case starts over on the shown page, where only lower case is left.
    EXPECT_FALSE(preview->FindText("Total", false, true, false));
    preview->FirstPage();
    EXPECT_TRUE(preview->FindText("Total", false, true, false));
    EXPECT_EQ(std::make_pair(preview->GetLastFind().PageIndex, preview->GetLastFind().ObjectIndex),
              std::make_pair(0, 3));
    // "SUBTOTAL" does not match in this case and the later pages have the word in lower case, so
    // "Total" at 3 was the last match.
    EXPECT_FALSE(preview->FindText("Total", false, true, false));
    EXPECT_FALSE(preview->FindText("absent", false, false, false));

    // The match is outlined by inverting the pixels around it.
    preview->FirstPage();
    ASSERT_TRUE(preview->FindText("nothing", false, false, false));
    TVQPreviewBox& box = *preview->GetBoxes(0);
    const auto page = store->GetPages(0);
    const QRect object = box.ObjectRect(*page, 4);
    const QImage shown = box.grab().toImage();
    // Three pixels outside the object is blank paper, and inverted white is black. One sample lies
    // beside the text and one below it.
    EXPECT_EQ(shown.pixelColor(object.left() - 3, object.center().y()), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(object.center().x(), object.bottom() + 3), QColor(Qt::black));

    // A new store forgets the last find.
    TTestStore other(2, {{{"total"}}});
    preview->SetPages(other.Get());
    EXPECT_EQ(preview->GetLastFind().PageIndex, -1);
    EXPECT_FALSE(preview->GetLastFind().Found);
    // Nothing of the earlier store's search is left to continue from, so the match on the first
    // page is found.
    EXPECT_TRUE(preview->FindText("total", false, false, false));
    EXPECT_EQ(preview->GetLastFind().ObjectIndex, 3);
}

// A page of two grouped rectangles, one lone small one and one text.
std::shared_ptr<TVQGraphicSurface> GroupPage() {
    auto page = std::make_shared<TVQGraphicSurface>();
    page->SetWidth(test::PageWidth);
    page->SetHeight(test::PageHeight);
    page->Rectangle(100, 100, 300, 200); // 0
    page->Rectangle(100, 220, 300, 320); // 1
    page->Rectangle(150, 130, 180, 160); // 2, inside 0
    // The first two share a group; the third has a group of its own, so a selection there is
    // treated as a lone object although its group id is set.
    page->ObjectAt(0)->SetGroupId(7);
    page->ObjectAt(1)->SetGroupId(7);
    page->ObjectAt(2)->SetGroupId(8);
    return page;
}

TEST_F(Preview, SelectionPicksTheSmallestObjectAndOutlinesItsGroup) {
    // The store starts without pages of its own kind and gets nine equal ones, enough for the
    // cache to drop the first while the others are read.
    TTestStore store(0);
    store->Add(GroupPage());
    for (int i = 0; i < 8; ++i)
        store->Add(GroupPage());
    preview->SetPages(store.Get());
    // At 100 percent one unit of the page is one pixel, so a page position plus the page's corner
    // is a position in the box.
    preview->SetZoomFactor(100);
    preview->PageTop();
    preview->PageLeft();
    TVQPreviewBox& box = *preview->GetBoxes(0);
    const QPoint origin = box.PageRect().topLeft();
    // This point lies in object 0 (200 by 100) and in object 2 (30 by 30), and the smaller area
    // wins.
    EXPECT_EQ(box.ObjectAt(origin.x() + 160, origin.y() + 140), 2);
    EXPECT_EQ(box.ObjectAt(origin.x() + 120, origin.y() + 110), 0);
    EXPECT_EQ(box.ObjectAt(origin.x() + 300, origin.y() + 200), 0) << "edges count";
    EXPECT_EQ(box.ObjectAt(origin.x() + 50, origin.y() + 50), -1);

    // Clicks select only in selection mode.
    const QPoint inFirst = origin + QPoint(120, 110);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(box.GetSelectedIndex(), -1);
    preview->SetEditing(true);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(box.GetSelectedIndex(), 0);
    // Two of the group: silver handles at the corners of both.
    QImage shown = box.grab().toImage();
    EXPECT_EQ(shown.pixelColor(origin + QPoint(100, 100)), QColor(0xC0, 0xC0, 0xC0));
    // This is the lower left corner of object 1, which was not clicked: its handle shows that the
    // group is marked as a whole.
    EXPECT_EQ(shown.pixelColor(origin + QPoint(100, 320)), QColor(0xC0, 0xC0, 0xC0));
    // The handles are small: three pixels outside the corner in both directions the paper is
    // untouched.
    EXPECT_EQ(shown.pixelColor(origin + QPoint(97, 97)), QColor(Qt::white));
    // A lone object: black handles.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, origin + QPoint(160, 140));
    EXPECT_EQ(box.GetSelectedIndex(), 2);
    shown = box.grab().toImage();
    EXPECT_EQ(shown.pixelColor(origin + QPoint(150, 130)), QColor(Qt::black));
    // The handles of the group selected before must be gone.
    EXPECT_NE(shown.pixelColor(origin + QPoint(100, 100)), QColor(0xC0, 0xC0, 0xC0));

    // The cache may free the page of the selection: it is found again on the page reloaded.
    for (int i = 1; i < 9; ++i)
        store->GetPages(i);
    box.update();
    // Grabbing paints the box again, and the handles need the page's objects, which may have to be
    // loaded anew.
    shown = box.grab().toImage();
    EXPECT_EQ(box.GetSelectedIndex(), 2);
    EXPECT_EQ(shown.pixelColor(origin + QPoint(150, 130)), QColor(Qt::black));

    // Another page, the end of selection mode and another store each clear it.
    preview->NextPage();
    EXPECT_EQ(box.GetSelectedIndex(), -1);
    preview->PriorPage();
    // Coming back to the page does not bring the selection back.
    EXPECT_EQ(box.GetSelectedIndex(), -1);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(box.GetSelectedIndex(), 0);
    preview->SetEditing(false);
    EXPECT_EQ(box.GetSelectedIndex(), -1);
    preview->SetEditing(true);
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, inFirst);
    TTestStore other(1);
    preview->SetPages(other.Get());
    EXPECT_EQ(box.GetSelectedIndex(), -1);
}

TEST_F(Preview, CopiesAPageToTheClipboardAsImageAndAsPdf) {
    TTestStore store(3, {{}, {{"Second page text"}}});
    preview->SetPages(store.Get());
    preview->SetPageIndex(1);
    TVQPreviewBox& box = *preview->GetBoxes(0);
    EXPECT_EQ(preview->GetCopyImageAction()->text().toStdString(), LocaleStrings.LS_CopyAsImageStr);
    EXPECT_EQ(preview->GetCopyVectorAction()->text().toStdString(), LocaleStrings.LS_CopyStr);

    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 20),
                           box.mapToGlobal(QPoint(20, 20)));
    // The call returns with the menu still open, so opening it does not block; the test hides it
    // itself.
    QApplication::sendEvent(&box, &menu);
    EXPECT_EQ(preview->GetPopupBox(), &box);
    preview->GetPopup()->hide();
    // Emptied first, so that an image left by an earlier copy cannot satisfy the checks.
    QApplication::clipboard()->clear();
    preview->GetCopyImageAction()->trigger();
    const QImage copied = QApplication::clipboard()->image();
    // The copied image is the page at 96 pixels per inch, hence the plain page size of 794 by
    // 1123.
    const QImage expected = RenderPage(*store->GetPages(1), 96);
    ASSERT_EQ(copied.size(), QSize(test::PageWidth, test::PageHeight));
    EXPECT_EQ(DifferentPixels(copied, expected), 0);

    preview->GetCopyVectorAction()->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray pdf = data->data("application/pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext missing: the copied PDF is not read back";
    test::ScratchDir dir;
    QFile file(QString::fromStdString(dir.File("copy.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out what is buffered, which has to happen before the other program reads the
    // file.
    file.close();
    QProcess tool;
    tool.start("pdftotext", {file.fileName(), "-"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Page 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Second page text")) << text.toStdString();
    // pdftotext ends a page with a form feed, so their number is the number of pages.
    EXPECT_EQ(text.count('\f'), 1) << "one page";
}

TEST_F(Preview, ContextMenuCaptionsFollowTheLocaleStrings) {
    // The strings are global, so they are put back at the end. The checks in between do not stop
    // the test, and the last line is reached even when one fails.
    const TVQLocaleStrings saved = LocaleStrings;
    LocaleStrings = LocaleTable(LANG_SWEDISH);   // the table with the German texts
    LocaleStrings.LS_CopyStr = "Kopieren (PDF)"; // as a host may set it
    // The captions come from the strings in force when a preview is built, so the fixture's own
    // preview would be too early for this.
    TVQPreview german;
    EXPECT_EQ(german.GetCopyImageAction()->text().toStdString(), "Als Bild kopieren");
    EXPECT_EQ(german.GetCopyVectorAction()->text().toStdString(), "Kopieren (PDF)");
    LocaleStrings = saved;
}

TEST_F(Preview, HoldsItsStoreAndLetsGoOfIt) {
    TTestStore first(2);
    TTestStore second(2);
    const int held = first->HoldCount();
    preview->SetPages(first.Get());
    EXPECT_EQ(first->HoldCount(), held + 1);
    preview->SetPages(second.Get());
    EXPECT_EQ(first->HoldCount(), held);
    // Both stores were built the same way, so the count noted for the first serves for the second
    // as well.
    EXPECT_EQ(second->HoldCount(), held + 1);
    // The preview's hold alone keeps a store: destroying the preview frees it, which a linked
    // component hears of.
    struct Watcher : TComponent {
        TComponent* Gone = nullptr;
        void Notification(TComponent* AComponent, TOperation AOperation) override {
            TComponent::Notification(AComponent, AOperation);
            if (AOperation == opRemove) Gone = AComponent;
        }
    } watcher;
    // Release clears the wrapper's pointer, so the address is kept here beforehand.
    TVQGraphicStorage* store = second.Get();
    store->Link(&watcher);
    second.Release();
    // With the test's hold and the watcher's link gone, the preview is the last holder.
    store->Unlink(&watcher);
    // Asks for word of the store's end without holding it; a hold would keep the store alive
    // below.
    store->FreeNotification(&watcher);
    EXPECT_EQ(watcher.Gone, nullptr);
    preview.reset();
    // The pointer is compared as an address; the store behind it no longer exists.
    EXPECT_EQ(watcher.Gone, store);
}

// The whole report through: page by page from the first to the last, each shown, and never
// more pages in memory than the store's cache.
TEST_F(Preview, ALongStoreScrollsThroughWithinItsCache) {
    constexpr int Pages = 2000;
    std::vector<test::TPageTexts> texts(Pages);
    texts[Pages - 1].Texts = {"The very last line"};
    TTestStore store(Pages, texts);
    preview->SetPages(store.Get());
    int most = 0;
    for (int i = 1; i < Pages; ++i) {
        // Alternates between the key and the method, so that both ways of turning are taken
        // through the whole report.
        if (i % 2)
            QTest::keyClick(preview.get(), Qt::Key_PageDown);
        else
            preview->NextPage();
        // Painting a page is slow, so it is done on every 97th page, 20 times in the run.
        if (i % 97 == 0) preview->GetBoxes(0)->grab();
        most = std::max(most, store->CachedPageCount());
    }
    // The loop makes 1999 moves from index 0, so a single step lost or doubled on the way would
    // show here.
    EXPECT_EQ(preview->GetPageIndex(), Pages - 1);
    EXPECT_LE(most, TVQGraphicStorage::MaxCachedPages);
    const QImage shown = preview->GetBoxes(0)->grab(preview->GetBoxes(0)->PageRect()).toImage();
    EXPECT_EQ(DifferentPixels(shown, RenderPage(*store->GetPages(Pages - 1), 96)), 0);
    // A search from the first page that finds only the last one walks every page the same way.
    preview->FirstPage();
    EXPECT_TRUE(preview->FindText("very last", false, false, false));
    EXPECT_EQ(preview->GetPageIndex(), Pages - 1);
    EXPECT_LE(store->CachedPageCount(), TVQGraphicStorage::MaxCachedPages);
}

// A host's own window with the control inside: a report shown, scrolled, zoomed, searched and
// copied; the screenshot of the window holds the page as the PNG playback paints it.
TEST_F(Preview, AHostWindowShowsScrollsZoomsFindsAndCopies) {
    preview.reset();
    constexpr int Pages = 2000;
    std::vector<test::TPageTexts> texts(Pages);
    texts[1960].Texts = {"Customer 98,000 Grand TOTAL"};
    TTestStore store(Pages, texts);
    // Declared after the store, so the window and the control it owns are destroyed first.
    QMainWindow window;
    auto* control = new TVQPreview;
    window.setCentralWidget(control);
    window.resize(1000, 800);
    window.show();
    // Until the window is exposed, a picture taken from the screen may not hold it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    control->SetPages(store.Get());
    control->LastPage();
    control->ScrollDown();
    control->SetZoomFactor(120);
    control->FirstPage();
    ASSERT_TRUE(control->FindText("grand total", false, false, false));
    EXPECT_EQ(control->GetPageNumber(), 1961);
    TVQPreviewBox& box = *control->GetBoxes(0);
    control->ShowPopup(box, box.mapToGlobal(QPoint(10, 10)));
    control->GetPopup()->hide();
    control->GetCopyImageAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(test::PageWidth, test::PageHeight));
    // Lets the hidden menu disappear and the found page be painted before the screenshot.
    QCoreApplication::processEvents();

    // The screenshot: from the screen where the platform keeps one, else the window painted.
    QImage screenshot;
    if (QScreen* screen = window.screen())
        screenshot = screen->grabWindow(window.winId()).toImage();
    // Some platforms give no picture of the screen, and scaled pixels give one of another size.
    // The positions below are in window pixels, so both cases fall back to painting the window.
    if (screenshot.isNull() || screenshot.size() != window.size())
        screenshot = window.grab().toImage();
    ASSERT_TRUE(screenshot.save(QString::fromStdString(test::ScreenshotPath("host_window.png"))));
    const QPoint at = box.mapTo(&window, box.PageRect().topLeft());
    const QRect visible = (control->VisiblePart(box) & box.PageRect());
    // Moves the visible part from box to window coordinates. If the page's corner is (1, 1) in the
    // box and (51, 11) in the window, the point (1, 21) becomes (51, 31).
    const QRect onScreen = visible.translated(at - box.PageRect().topLeft());
    const QImage png = RenderPage(*store->GetPages(1960), 0.96 * 120);
    // A copy that reaches past the image is filled up with empty pixels, which would then be
    // reported as differences.
    ASSERT_TRUE(QRect(QPoint(0, 0), screenshot.size()).contains(onScreen));
    // The match's outline aside, the screen shows the page as the PNG playback paints it.
    QImage expected = png.copy(visible.translated(-box.PageRect().topLeft()));
    QImage shown = screenshot.copy(onScreen);
    // The first text on a page is object 3. Five pixels more on each side cover the inverted
    // border, and the last step makes the rectangle relative to the visible part.
    const QRect outline = box.ObjectRect(*store->GetPages(1960), 3)
                              .adjusted(-5, -5, 5, 5)
                              .translated(-visible.topLeft());
    // The same patch is painted over both images, so the area of the match drops out of the
    // comparison.
    for (QImage* image : {&expected, &shown}) {
        QPainter painter(image);
        painter.fillRect(outline, Qt::magenta);
    }
    EXPECT_EQ(DifferentPixels(shown, expected), 0);
}

} // namespace
} // namespace vq
