// The page loop (range, selection text, parity, emulated copies, progress and cancel, errors,
// re-entry), the registry of live filters, and save filters' all-or-nothing output.
#include "../metafile/storage_test_util.h"
#include "filter_test_util.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/filter_p.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/saveformats.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/feedback.h"
#include "kolvex/platform/progress.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/consts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace vq;
using namespace vq::filtertest;
using Calls = std::vector<std::string>;

// Brings the state that outlives a single test (service mode, progress callback, printer copies)
// to known values around each test, because the filters read it during a run. The progress service
// and SelectedFilter are not covered here, so a test that sets them has to restore them itself.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReportServiceMode = true; // no version message from the filters' construction
        EnsureApplication();
        SetProgressCallback(nullptr);
    }
    void TearDown() override {
        // Tests install callbacks that capture locals of their own body by reference. Those locals
        // are gone by now, so the callback must not survive into a later run.
        SetProgressCallback(nullptr);
        VQPrinter().SetCopies(1);
        ReportServiceMode = false;
    }
    // As a member of the fixture it is built before a test body and destroyed after it, so the
    // folder outlives the stores and filters the body creates.
    storetest::TempDirScope Temp;
};

// Asks PageInRange about each page number from 1 to pages, one at a time, and collects the
// accepted ones in ascending order. Over 14 pages the text "-5" gives 1 to 5.
std::vector<int> Selected(const std::string& selection, int pages) {
    std::vector<int> accepted;
    for (int n = 1; n <= pages; ++n)
        if (TVQCustomFilter::PageInRange(n, selection)) accepted.push_back(n);
    return accepted;
}

TEST_F(FilterTest, PageSelectionText) {
    struct Row {
        const char* Name;
        const char* Selection;
        std::vector<int> Pages; // of pages 1 to 14
    };
    // Items are judged one by one, so a bad item accepts no page and leaves its neighbours
    // working: "x;2;y-z;9-q" still takes page 2. A range may be written backwards ("5-3" equals
    // "3-5"), but "7-" does not mean "7 to the end" and takes nothing. In "2-4-6" the part after
    // the first dash is "4-6", which is no number, so the item is dropped. A number too large for
    // the type must be rejected without throwing.
    const std::vector<Row> rows = {
        {"empty takes all", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"blank takes all", "   ", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"items in any order", "1;3;5-12;4", {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"open start is -1", "-5", {1, 2, 3, 4, 5}},
        {"open end is -1", "7-", {}},
        {"garbage item", "abc", {}},
        {"garbage among good items", "x;2;y-z;9-q", {2}},
        {"blanks around numbers", " 3 - 4 ", {3, 4}},
        {"reversed range", "5-3", {3, 4, 5}},
        {"split at the first dash", "2-4-6", {}},
        {"out of range", "20-30;0", {}},
        {"reaching past the end", "13-99", {13, 14}},
        {"empty items", ";;2;", {2}},
        {"signs", "+2;-", {2}},
        {"overflow", "99999999999", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Selected(row.Selection, 14), row.Pages) << row.Name;
}

TEST_F(FilterTest, PageLoopRangeSelectionParity) {
    struct Row {
        const char* Name;
        int First, Last;
        const char* Selection;
        int Odd;
        Calls Expected;
    };
    // The filters combine: a page must lie in First to Last, be in the selection and have the
    // wanted parity. With range 2 to 3 and selection "1;3;4", just page 3 is left, and a single
    // page needs no "N". Parity goes by the page's number in the store, not by its place among the
    // drawn pages. A Last of -1 means the last page. When nothing qualifies, the document is still
    // begun and ended.
    const std::vector<Row> rows = {
        {"all", 1, -1, "", 0, {"B", "1", "N", "2", "N", "3", "N", "4", "E"}},
        {"from 3", 3, -1, "", 0, {"B", "3", "N", "4", "E"}},
        {"last past the end", 2, 99, "", 0, {"B", "2", "N", "3", "N", "4", "E"}},
        {"first below 1", -3, 2, "", 0, {"B", "1", "N", "2", "E"}},
        {"first after last", 4, 2, "", 0, {"B", "E"}},
        {"odd", 1, -1, "", FilterOddPages, {"B", "1", "N", "3", "E"}},
        {"even", 1, -1, "", FilterEvenPages, {"B", "2", "N", "4", "E"}},
        {"selection and even", 1, -1, "1-3", FilterEvenPages, {"B", "2", "E"}},
        {"even selection, odd pages", 1, -1, "2;4", FilterOddPages, {"B", "E"}},
        {"selection within range", 2, 3, "1;3;4", 0, {"B", "3", "E"}},
    };
    // Both ways of taking pages, as surfaces and by index, must give the same calls, so they share
    // one table.
    for (const bool byIndex : {false, true})
        for (const Row& row : rows) {
            TVQGraphicStorage* store = NumberedStore(4);
            // Declared before the filter, so it is destroyed after it: the filter goes first, then
            // the creator's link on the store is released.
            TStoreHold hold{store};
            TRecordingFilter filter;
            filter.ByIndex = byIndex;
            filter.SetShowProgress(false);
            const int drawn =
                filter.FilterPages(store, row.First, row.Last, row.Selection, row.Odd);
            EXPECT_EQ(filter.Calls, row.Expected) << row.Name << byIndex;
            // Counts the recorded calls that are page numbers, leaving out the three markers. For
            // B 1 N 3 E that is 2, which must match the returned count.
            int pages = 0;
            for (const std::string& c : filter.Calls)
                pages += c != "B" && c != "N" && c != "E";
            EXPECT_EQ(drawn, pages) << row.Name << byIndex;
            // After a run the filter must have let go of the store on both sides: its own pointer
            // is null and the store no longer lists it as linked.
            EXPECT_EQ(filter.GetPages(), nullptr) << row.Name << byIndex;
            EXPECT_FALSE(store->IsLinked(&filter)) << row.Name << byIndex;
        }
}

TEST_F(FilterTest, EmulatedCopiesPutNewPageBetweenCopies) {
    TVQGraphicStorage* store = NumberedStore(3);
    TStoreHold hold{store};
    // With two copies set but no emulation, the loop draws the pages once and leaves the
    // repetition to the printer.
    VQPrinter().SetCopies(2);
    TRecordingFilter filter;
    filter.SetShowProgress(false);
    filter.FilterPages(store);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "N", "3", "E"}))
        << "copies left to the printer";

    for (const bool byIndex : {false, true}) {
        // The recorder appends across runs, so it has to be emptied before each one.
        filter.Calls.clear();
        filter.SetEmulateCopies(true);
        filter.ByIndex = byIndex;
        // 3 pages times 2 copies gives 6. Copies come out as whole sets, 1 2 3 1 2 3, within one
        // document, so the second set starts with a new page instead of another begin.
        EXPECT_EQ(filter.FilterPages(store), 6);
        EXPECT_EQ(filter.Calls,
                  (Calls{"B", "1", "N", "2", "N", "3", "N", "1", "N", "2", "N", "3", "E"}));
    }
}

TEST_F(FilterTest, ProgressCountsDrawnPagesAndItsCancelAbortsTheRun) {
    TVQGraphicStorage* store = NumberedStore(4);
    TStoreHold hold{store};
    VQPrinter().SetCopies(3);
    std::vector<TProgressState> seen;
    // The callback writes cancel on each report, and it is true just at position 2, that is, once
    // the second page has been counted.
    SetProgressCallback([&](const TProgressState& state, bool& cancel) {
        seen.push_back(state);
        cancel = state.Position == 2;
    });
    TRecordingFilter filter;
    filter.SetEmulateCopies(true);
    // The cancel ends the whole run, not the current copy: "A" takes the place of "E" and the
    // caller gets EAbort.
    EXPECT_THROW(filter.FilterPages(store), EAbort);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "A"})) << "no page of a later copy";
    EXPECT_TRUE(filter.GetCanceled());
    EXPECT_EQ(filter.GetProgress(), nullptr);
    EXPECT_EQ(filter.GetPages(), nullptr);
    // A fatal check, because front and back on an empty vector are undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().Title, LocaleStrings.LS_FilterInProgressStr);
    // 4 pages times 3 copies: the maximum covers the full run although it stopped at 2.
    EXPECT_EQ(seen.back().Max, 12);

    // The next run starts uncancelled; skipped pages do not advance the bar.
    seen.clear();
    SetProgressCallback([&](const TProgressState& state, bool&) { seen.push_back(state); });
    filter.Calls.clear();
    VQPrinter().SetCopies(1);
    EXPECT_EQ(filter.FilterPages(store, 1, -1, "", FilterOddPages), 2);
    EXPECT_FALSE(filter.GetCanceled());
    // The maximum comes from the range, 4 pages times 1 copy, without regard to parity. Pages 1
    // and 3 are drawn, so the bar ends at 2 of 4.
    EXPECT_EQ(seen.back().Max, 4);
    EXPECT_EQ(seen.back().Position, 2);
}

// The window's cancel button, clicked while the loop runs on the same thread, reaches the loop
// through the pump of the window's step.
TEST_F(FilterTest, TheProgressWindowsCancelClickStopsTheLoop) {
    // Makes each run show the real feedback window, so that the test has an actual button to
    // click.
    struct TWindows : TProgressService {
        std::unique_ptr<TProgress> CreateProgress(const std::string& title, int levels,
                                                  const TProgressTexts& texts) override {
            return CreateProgressWindow(title, levels, texts);
        }
    };
    SetProgressService(std::make_unique<TWindows>());
    TVQGraphicStorage* store = NumberedStore(4);
    TStoreHold hold{store};
    TRecordingFilter filter;
    // Runs inside the page loop, while the window exists. A failed ASSERT in here leaves just this
    // lambda, and the run goes on.
    filter.OnDraw = [&](TVQGraphicSurface& page) {
        auto* window = dynamic_cast<TfrmVQFeedBack*>(filter.GetProgress());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->Form()->isVisible());
        EXPECT_EQ(window->Form()->windowTitle().toStdString(),
                  LocaleStrings.LS_FilterInProgressStr);
        // Index 1 is the second page, so the click is queued while page 2 is being drawn.
        if (page.GetPageIndex() == 1) {
            QPushButton* button = window->BitBtnCancel();
            const QPointF at(button->width() / 2.0, button->height() / 2.0);
            // A click needs both a press and a release at the same spot. The events are posted,
            // not sent, so they wait until the loop next processes events, after this page is
            // drawn. Qt takes ownership of posted events, which is why they are created with new
            // and not deleted here.
            for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(
                    button, new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                            type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                             : Qt::NoButton,
                                            Qt::NoModifier));
        }
    };
    EXPECT_THROW(filter.FilterPages(store), EAbort);
    // TearDown does not undo the service, so it is removed here; otherwise later tests would open
    // windows too.
    SetProgressService(nullptr);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "A"}));
    EXPECT_EQ(filter.GetProgress(), nullptr) << "the window is gone after the run";
}

TEST_F(FilterTest, ProgressMaximumIsNeverNegative) {
    // The arguments are first page, last page and copies. An empty range, here 5 to 2, counts as 0
    // and not as a negative number.
    EXPECT_EQ(ProgressMaximum(5, 2, 3), 0);
    EXPECT_EQ(ProgressMaximum(1, 0, 1), 0);
    // Pages 3 to 10 are 8 pages, times 2 copies is 16.
    EXPECT_EQ(ProgressMaximum(3, 10, 2), 16);
    // INT_MAX pages times 4 does not fit an int, so the result has to stop at INT_MAX instead of
    // wrapping.
    EXPECT_EQ(ProgressMaximum(1, INT_MAX, 4), INT_MAX);
}

TEST_F(FilterTest, CancelFromTheHostStopsAfterTheCurrentPage) {
    TVQGraphicStorage* store = NumberedStore(4);
    TStoreHold hold{store};
    TRecordingFilter filter;
    filter.SetShowProgress(false);
    // Cancel is called from within the drawing of page 2. It does not interrupt that page; the
    // loop notices it afterwards, before a new page is begun. With progress switched off, this
    // also shows that cancelling needs no progress object.
    filter.OnDraw = [&](TVQGraphicSurface& page) {
        if (page.GetPageIndex() == 1) filter.Cancel();
    };
    EXPECT_THROW(filter.FilterPages(store), EAbort);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "A"}));
}

// A filter that takes pages by index gets the same loop without any page being read: here the
// swap file is gone, and a store that shrinks during the run ends the copy as a missing page
// does.
TEST_F(FilterTest, PagesTakenByIndexAreNotReadByTheLoop) {
    // Three pages more than the cache limit, so the store cannot keep them all in memory. With the
    // swap file cut to 0 bytes, reading a page that is not cached would fail.
    TVQGraphicStorage* store = NumberedStore(3 + TVQGraphicStorage::MaxCachedPages);
    TStoreHold hold{store};
    std::filesystem::resize_file(storetest::SwapFileThroughHandle(*store), 0);
    VQPrinter().SetCopies(2);
    TRecordingFilter filter;
    filter.SetShowProgress(false);
    filter.SetEmulateCopies(true);
    filter.ByIndex = true;
    // This run has to come before the one that clears the store, since the store stays empty after
    // that.
    filter.OnIndex = [&](int AIndex) {
        if (AIndex == 1) filter.Cancel();
    };
    EXPECT_THROW(filter.FilterPages(store, 1, 3, "", FilterAllPages), EAbort);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "A"}));

    filter.Calls.clear();
    // Empties the store while page 2 is being drawn. Out of 3 pages times 2 copies, just 2 are
    // drawn, and the run ends normally with "E", not with an abort.
    filter.OnIndex = [&](int AIndex) {
        if (AIndex == 1) store->Clear();
    };
    EXPECT_EQ(filter.FilterPages(store, 1, 3, "", FilterAllPages), 2);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "E"})) << "no page of the next copy";
}

TEST_F(FilterTest, ErrorsAbortTheOutputAndPropagate) {
    TVQGraphicStorage* store = NumberedStore(3);
    TStoreHold hold{store};
    {
        TRecordingFilter filter;
        filter.SetShowProgress(false);
        // The recorder notes the page before it calls OnDraw, so "2" appears in the list although
        // its drawing failed. The exception must reach the caller with its own type.
        filter.OnDraw = [](TVQGraphicSurface& page) {
            if (page.GetPageIndex() == 1) throw EWriteError("disk full");
        };
        EXPECT_THROW(filter.FilterPages(store), EWriteError);
        EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "A"}));
        EXPECT_EQ(filter.GetPages(), nullptr);
        EXPECT_FALSE(filter.Running());
    }
    {
        TRecordingFilter filter;
        // Progress is left switched on here, unlike in the block above, so the check that
        // GetProgress is null also covers the clean-up after a failed begin. The failure comes
        // before "B" is recorded.
        filter.FailBegin = true;
        EXPECT_THROW(filter.FilterPages(store), Exception);
        EXPECT_TRUE(filter.Calls.empty()) << "neither EndDoc nor abort after a failed begin";
        EXPECT_EQ(filter.GetPages(), nullptr);
        EXPECT_EQ(filter.GetProgress(), nullptr);
        EXPECT_FALSE(store->IsLinked(&filter));
    }
}

// A page the store cannot read is an error of the run, raised before the page gets a sheet.
TEST_F(FilterTest, AnUnreadablePageEndsTheRunWithItsError) {
    TVQGraphicStorage* store = NumberedStore(2 + TVQGraphicStorage::MaxCachedPages);
    TStoreHold hold{store};
    // Taken before the swap file is cut, and held to the end of the test, so page 1 can still be
    // drawn. Page 2 is then the first one whose read fails.
    const std::shared_ptr<TVQGraphicSurface> first = store->GetPages(0); // stays readable
    const std::string swap = storetest::SwapFileThroughHandle(*store);
    // Without a swap file there would be nothing to cut, and the test would prove nothing.
    ASSERT_FALSE(swap.empty());
    std::filesystem::resize_file(swap, 0);
    TRecordingFilter filter;
    filter.SetShowProgress(false);
    EXPECT_THROW(filter.FilterPages(store), EReadError);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "A"})) << "no NewPage for the page that failed";
}

TEST_F(FilterTest, ASecondRunOnARunningFilterIsRefused) {
    TVQGraphicStorage* store = NumberedStore(3);
    TStoreHold hold{store};
    TRecordingFilter filter;
    filter.SetShowProgress(false);
    int refused = 0;
    filter.OnDraw = [&](TVQGraphicSurface&) {
        // The refusal is caught inside the callback, because an exception leaving it would abort
        // the outer run like any drawing error. The outer run must go on undisturbed: 3 pages, 3
        // refusals, and no second "B" in the list.
        try {
            filter.FilterPages(store);
        } catch (const EFilterRunning&) {
            ++refused;
        }
    };
    EXPECT_EQ(filter.FilterPages(store), 3);
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(filter.Calls, (Calls{"B", "1", "N", "2", "N", "3", "E"}));
    EXPECT_EQ(filter.GetPages(), nullptr);
}

TEST_F(FilterTest, PagesLinkTheStore) {
    // No TStoreHold here: the test gives up the creator's link by hand below, and a hold would
    // release it a second time.
    TVQGraphicStorage* store = NumberedStore(1);
    TRecordingFilter filter;
    filter.SetPages(store);
    EXPECT_TRUE(store->IsLinked(&filter));
    store->Unlink(nullptr); // the filter is now the only holder
    EXPECT_EQ(filter.GetPages(), store);
    filter.SetPages(nullptr); // frees the store (the leak check sees it otherwise)
    EXPECT_EQ(filter.GetPages(), nullptr);

    // A store destroyed while linked is forgotten.
    TComponent owner;
    auto* owned = new TVQGraphicStorage(&owner);
    filter.SetPages(owned);
    // The filter lives on after the store, so it must be told of the destruction; otherwise it
    // would keep a pointer to freed memory.
    delete owned;
    EXPECT_EQ(filter.GetPages(), nullptr);
}

// Writes one line of text for each step to the output, so the content of the saved file shows
// which steps took place. It can fail or cancel at a chosen page.
class TSaveFilter : public TVQCustomSaveFilter {
public:
    using TVQCustomSaveFilter::TVQCustomSaveFilter;
    // Both page numbers count from 1, so 0 matches no page and switches the trigger off.
    int FailAtPage = 0;
    int CancelAtPage = 0;
    void EmulateCopies() { FClassOptions.Include(foEmulateCopies); }

protected:
    void InternalBeginDoc() override { Write("begin\n"); }
    void InternalEndDoc() override { Write("end\n"); }
    void InternalNewPage() override {}
    void InternalDrawPage(TVQGraphicSurface& APage) override {
        // Fails before the page's line is written, while the cancel below comes after it. The two
        // triggers therefore leave different amounts of output behind.
        if (APage.GetPageIndex() + 1 == FailAtPage) throw EWriteError("no room");
        Write("page " + std::to_string(APage.GetPageIndex() + 1) + "\n");
        if (APage.GetPageIndex() + 1 == CancelAtPage) Cancel();
    }

private:
    void Write(const std::string& text) {
        Output().WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    }
};

// Reads in binary mode, so line ends are compared as they were written. A file that cannot be
// opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FilterTest, SaveReplacesTheTargetOnlyWhenTheDocumentEndsWell) {
    TVQGraphicStorage* store = NumberedStore(3);
    TStoreHold hold{store};
    // The store's swap file lives in TempDir; the target gets a folder of its own.
    const std::string folder = Temp.Path() + "/out";
    std::filesystem::create_directory(folder);
    // Lists the folder's entries by name, so that a temporary file left behind by a save would
    // show up next to the target.
    const auto files = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        return names;
    };
    const std::string target = folder + "/out.txt";
    { std::ofstream(target) << "previous"; }
    TSaveFilter filter;
    filter.SetShowProgress(false);
    filter.SetFileName(target);

    // By the time page 2 fails, "begin" and page 1 have already been written, yet the old content
    // of the target must still be in place.
    filter.FailAtPage = 2;
    EXPECT_THROW(filter.FilterPages(store), EWriteError);
    EXPECT_EQ(Slurp(target), "previous");

    EXPECT_EQ(files(), std::vector<std::string>{"out.txt"});

    filter.FailAtPage = 0;
    filter.CancelAtPage = 2;
    EXPECT_THROW(filter.FilterPages(store), EAbort);
    EXPECT_EQ(Slurp(target), "previous");
    EXPECT_EQ(files(), std::vector<std::string>{"out.txt"});

    filter.CancelAtPage = 0;
    // The same filter object must work again after a failed and a cancelled run, and now the
    // target is replaced.
    EXPECT_EQ(filter.FilterPages(store), 3);
    EXPECT_EQ(Slurp(target), "begin\npage 1\npage 2\npage 3\nend\n");
    EXPECT_EQ(files(), std::vector<std::string>{"out.txt"});

    // A folder that cannot be written fails at the start and creates nothing.
    filter.SetFileName(folder + "/missing/out.txt");
    EXPECT_THROW(filter.FilterPages(store), EFCreateError);
    filter.SetFileName("");
    EXPECT_THROW(filter.FilterPages(store), EFCreateError);
    EXPECT_EQ(files(), std::vector<std::string>{"out.txt"});
}

// A save makes the copies of its own setting, whatever the printer is set to.
TEST_F(FilterTest, SaveFiltersCopyByTheirOwnSetting) {
    TVQGraphicStorage* store = NumberedStore(2);
    TStoreHold hold{store};
    const std::string target = Temp.Path() + "/copies.txt";
    TSaveFilter filter;
    filter.SetShowProgress(false);
    filter.SetFileName(target);
    filter.EmulateCopies();
    VQPrinter().SetCopies(3);
    // The printer asks for 3 copies, but the filter's own setting is still untouched, so each of
    // the 2 pages is saved once.
    EXPECT_EQ(filter.FilterPages(store), 2);
    EXPECT_EQ(Slurp(target), "begin\npage 1\npage 2\nend\n");
    filter.SetCopies(2);
    // 2 pages times 2 copies of its own. The second save replaces the first file's content and
    // does not append to it.
    EXPECT_EQ(filter.FilterPages(store), 4);
    EXPECT_EQ(Slurp(target), "begin\npage 1\npage 2\npage 1\npage 2\nend\n");
    VQPrinter().SetCopies(1);
}

class TExtFilter : public TSaveFilter {
public:
    explicit TExtFilter(const std::string& ext) { SetDefaultExt(ext); }
};

// The factory template is given just a type, so the extension has to be fixed by a constructor
// without arguments.
class TExtFilter0 : public TExtFilter {
public:
    TExtFilter0() : TExtFilter(".page") {}
};

TEST_F(FilterTest, TheTableOfSaveFormats) {
    // The folders' own format is there without any registration by the caller.
    const TVQSaveFormat* pdf = SaveFormatByFileName("x/REPORT.Pdf");
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->Name, "pdf");
    EXPECT_EQ(SaveFormatByName("PDF"), pdf);

    const size_t before = SaveFormats().size();
    // One extension is given with a dot and one without; the table stores both with a dot.
    RegisterSaveFormat({"web", {".page", "pg"}, "web page", &NewSaveFilter<TExtFilter0>});
    EXPECT_EQ(SaveFormats().size(), before + 1);
    EXPECT_EQ(SaveFormats().back().Extensions, (std::vector<std::string>{".page", ".pg"}));
    EXPECT_EQ(SaveFormatByFileName("a.b/page.PG"), &SaveFormats().back());
    // What counts is the last extension of the file name itself: neither an earlier ".pg" nor a
    // dot in a folder's name may match.
    EXPECT_EQ(SaveFormatByFileName("page.pg.txt"), nullptr);
    EXPECT_EQ(SaveFormatByFileName("dir.pg/page"), nullptr);
    EXPECT_NE(SaveFormatExtensions().find(".pdf"), std::string::npos);
    // The tail ".page, .pg" is 5 + 2 + 3 = 10 characters long, and the new format stands last.
    EXPECT_EQ(SaveFormatExtensions().substr(SaveFormatExtensions().size() - 10), ".page, .pg");

    std::unique_ptr<TVQCustomSaveFilter> made = CreateSaveFilter("out/page.pg");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFileName(), "out/page.pg");
    EXPECT_EQ(CreateSaveFilter("page.txt"), nullptr);
    EXPECT_EQ(SaveFilterByFileName("page.pg"), made.get());
    // Destroyed first, so that the lookup below can find no other live filter for this format.
    made.reset();
    // A live filter answers for every extension of its format.
    TExtFilter live(".page");
    EXPECT_EQ(SaveFilterByFileName("page.pg"), &live);

    // Two formats for one file name, or one with nothing to make, are refused.
    for (const TVQSaveFormat& bad :
         std::vector<TVQSaveFormat>{{"web", {".web"}, "again", &NewSaveFilter<TExtFilter0>},
                                    {"other", {".PG"}, "claims .pg", &NewSaveFilter<TExtFilter0>},
                                    {"", {".x"}, "no name", &NewSaveFilter<TExtFilter0>},
                                    {"none", {}, "no extension", &NewSaveFilter<TExtFilter0>},
                                    {"dot", {"."}, "empty extension", &NewSaveFilter<TExtFilter0>},
                                    {"nofactory", {".nf"}, "no factory", nullptr}})
        EXPECT_THROW(RegisterSaveFormat(bad), Exception) << bad.Description;
    UnregisterSaveFormat("web");
    // Being back at the starting size also shows that none of the refused formats was added.
    EXPECT_EQ(SaveFormats().size(), before);
    EXPECT_EQ(SaveFormatByFileName("page.pg"), nullptr);
}

TEST_F(FilterTest, RegistryAndTheChoiceOfFilter) {
    // Other filters may already be alive, so counts and positions are taken relative to this
    // number. New filters are appended in order of construction.
    const size_t before = ActiveFilters().size();
    auto pdf = std::make_unique<TExtFilter>("pdf");
    auto html = std::make_unique<TExtFilter>(".HTM");
    auto bare = std::make_unique<TExtFilter>("");
    TRecordingFilter printer;
    ASSERT_EQ(ActiveFilters().size(), before + 4);
    EXPECT_EQ(ActiveFilters()[before], pdf.get());
    EXPECT_EQ(ActiveFilters()[before + 3], &printer);

    struct Row {
        const char* FileName;
        TVQCustomSaveFilter* Expected;
    };
    // The default extensions "pdf" and ".HTM" match with or without a dot and in any case. A name
    // without an extension goes to the filter whose default extension is empty, and the dot in
    // "dir.v2" does not count as one.
    for (const Row& row : std::vector<Row>{{"/tmp/REPORT.PDF", pdf.get()},
                                           {"a.pdf", pdf.get()},
                                           {"page.htm", html.get()},
                                           {"dir.v2/noext", bare.get()},
                                           {"x.xls", nullptr}})
        EXPECT_EQ(SaveFilterByFileName(row.FileName), row.Expected) << row.FileName;
    bare.reset();
    EXPECT_EQ(SaveFilterByFileName("noext"), nullptr);

    // The given filter, else the selected one.
    TVQGraphicStorage* store = NumberedStore(2);
    TStoreHold hold{store};
    TRecordingFilter selected;
    selected.SetShowProgress(false);
    printer.SetShowProgress(false);
    SelectedFilter = &selected;
    // The third argument is the first page, so of the 2 pages just page 2 is drawn, by the given
    // filter and not by the selected one.
    EXPECT_EQ(FilterPages(store, &printer, 2), 1);
    EXPECT_EQ(printer.Calls, (Calls{"B", "2", "E"}));
    EXPECT_EQ(FilterPages(store), 2);
    EXPECT_EQ(selected.Calls, (Calls{"B", "1", "N", "2", "E"}));
    {
        TRecordingFilter gone;
        // Takes the place of the earlier selection and is destroyed at the end of the block. Its
        // destruction must clear the global pointer, or the next call without a filter would use a
        // dead object.
        SelectedFilter = &gone;
    }
    EXPECT_EQ(SelectedFilter, nullptr);
    pdf.reset();
    // Still alive are html, printer and selected; bare, gone and pdf have left the registry.
    EXPECT_EQ(ActiveFilters().size(), before + 3);
}

} // namespace
