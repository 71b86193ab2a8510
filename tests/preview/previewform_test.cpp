// The preview window: tool bar, page and zoom boxes, keys, the repeat of Prior and Next, the
// setup component, printing and saving through the dialogs, two previews, and the routines that
// open a window for a store or a file.
#include "kolvex/preview/previewform.h"

#include "../filters/print_test_util.h"
#include "kolvex/filters/filter.h"
#include "kolvex/filters/printers.h"
#include "kolvex/filters/spoolfilter.h"
#include "kolvex/platform/stream.h"
#include "kolvex/preview/finddialog.h"
#include "kolvex/preview/preview.h"
#include "kolvex/preview/printdialog.h"
#include "kolvex/preview/savedialog.h"
#include "preview_test_util.h"
#include "support/scratch_dir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vq {
namespace {

using test::TTestStore;

// Drives the preview window as a user would, by clicking its buttons, typing in its boxes and
// sending keys, and checks the preview inside it and the files, print jobs or events that result.
// Windows come from PreviewPages, PreviewFromFile or PreviewFromStream, free themselves after
// closing, and are followed through a guarded pointer. Print and save dialogs are not shown: a
// test sets ExecutePrintDialog or ExecuteSaveDialog to a function that fills in the dialog and
// accepts or declines it. Defaults, the selected filter and the setup component are shared by the
// whole process, so SetUp and TearDown set several of them back.
class PreviewForm : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartWindowTests().Clear();
        DefaultZoomFactor = 100;
        DefaultWindowState = wsNormal;
        SelectedFilter = nullptr;
    }
    void TearDown() override {
        // A window that a test has closed and freed leaves a null pointer here.
        if (form) form->close();
        QCoreApplication::processEvents();
        // Closed windows free themselves once their deferred deletion runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test may have pointed this at a filter in its own body, which no longer exists by now.
        SelectedFilter = nullptr;
        DefaultWindowState = wsMaximized;
    }
    TVQPreviewForm* Open(TVQGraphicStorage* APages) {
        // The pointer follows the newest window, and TearDown closes that one alone. A test that
        // opens several closes the earlier ones itself.
        form = PreviewPages(APages);
        return form.data();
    }
    static void Type(QLineEdit* AEdit, const QString& AText) {
        AEdit->clear();
        // Key clicks raise the signals of real typing, one character at a time, which setting the
        // text would not.
        QTest::keyClicks(AEdit, AText);
    }
    QPointer<TVQPreviewForm> form;
};

TEST_F(PreviewForm, ToolBarPageBoxZoomBoxAndKeysDriveTheActivePreview) {
    TTestStore store(10);
    TVQPreviewForm& w = *Open(store.Get());
    TVQPreview& p = *w.ActivePreview();
    EXPECT_EQ(w.PanelPageCount->text(), "10");
    EXPECT_EQ(w.EditPageNo->text(), "1");
    EXPECT_EQ(w.ComboBoxZoom->currentText(), "100%");
    w.SpeedButtonLast->click();
    EXPECT_EQ(p.GetPageNumber(), 10);
    EXPECT_EQ(w.EditPageNo->text(), "10");
    w.SpeedButtonFirst->click();
    EXPECT_EQ(p.GetPageNumber(), 1);

    struct PageCase {
        const char* Typed;
        int Page;
    };
    // Typing goes to each number as it is typed.
    Type(w.EditPageNo, "4");
    EXPECT_EQ(p.GetPageNumber(), 4);
    // Starting from page 4, "3" is taken; the empty text, a number past the ten pages and a letter
    // leave page 3 in place; "7" is taken again.
    for (const PageCase& c : {PageCase{"3", 3}, PageCase{"", 3}, PageCase{"999", 3},
                              PageCase{"x", 3}, PageCase{"7", 7}}) {
        w.EditPageNo->setText(c.Typed);
        w.ApplyPageText(c.Typed);
        EXPECT_EQ(p.GetPageNumber(), c.Page) << c.Typed;
        // If the box were set back to the current page, a user could not clear it to type another
        // number.
        EXPECT_EQ(w.EditPageNo->text(), c.Typed) << "the box keeps what is typed";
    }
    struct ZoomCase {
        const char* Typed;
        double Zoom;
    };
    // The cases build on each other: 5 and 1001 lie outside the range and leave the zoom before
    // them, 120 and 200. A comma works as the decimal sign, and the percent sign may be left out.
    for (const ZoomCase& c :
         {ZoomCase{"120", 120}, ZoomCase{"5", 120}, ZoomCase{"75,5", 75.5}, ZoomCase{"200%", 200},
          ZoomCase{"1001", 200}, ZoomCase{"12.5%", 12.5}}) {
        w.ApplyZoomText(c.Typed);
        EXPECT_EQ(p.GetZoomFactor(), c.Zoom) << c.Typed;
    }
    EXPECT_EQ(w.ComboBoxZoom->currentText(), "12.5%");
    // The box also takes the names of the fits, compared here in the current language.
    w.ApplyZoomText(QString::fromStdString(LocaleStrings.LS_EntirePageStr));
    EXPECT_EQ(p.GetZoomFactor(), p.GetZoomFactorFullPage());
    w.ApplyZoomText(QString::fromStdString(LocaleStrings.LS_MultiplePagesStr));
    EXPECT_TRUE(p.GetMultipleMode());
    w.ApplyZoomText("100%");
    w.SpeedButtonZoomUp->click();
    EXPECT_EQ(p.GetZoomFactor(), 110);
    w.SpeedButtonZoomDown->click();
    w.SpeedButtonZoomDown->click();
    // One step up from 100 gives 110, and two steps of 10 down give 90.
    EXPECT_EQ(p.GetZoomFactor(), 90);

    // Keys reach the window first, wherever the focus is.
    p.SetMultipleMode(false);
    w.EditPageNo->setFocus();
    // A line edit would use Ctrl+End to move its own cursor, so the page changes only if the
    // window takes the key first.
    QTest::keyClick(w.EditPageNo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(p.GetPageNumber(), 10);
    QTest::keyClick(w.EditPageNo, Qt::Key_PageUp);
    EXPECT_EQ(p.GetPageNumber(), 9);
    QTest::keyClick(&p, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(p.GetPageNumber(), 1);
    QTest::keyClick(&p, Qt::Key_F, Qt::ControlModifier);
    // The dialog is used on the next lines, so the test has to stop here if Ctrl+F did not provide
    // one.
    ASSERT_NE(w.FindDialog(), nullptr);
    EXPECT_TRUE(w.FindDialog()->isVisible());
    w.FindDialog()->hide();
    QTest::keyClick(&p, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Without a running event loop, processing events leaves deferred deletions waiting, so they
    // are asked for by type. After this the references to the window and its preview must not be
    // used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "Escape closes and frees the window";
}

TEST_F(PreviewForm, PriorAndNextRepeatWhileHeld) {
    TTestStore store(20);
    TVQPreviewForm& w = *Open(store.Get());
    TVQPreview& p = *w.ActivePreview();
    // The button is pressed and not released, because the step comes with the press and the repeat
    // lasts while it is down.
    QTest::mousePress(w.SpeedButtonNext, Qt::LeftButton);
    EXPECT_EQ(p.GetPageNumber(), 2) << "one page at once";
    // The first repeated step comes at the seventh tick (700 ms), then one a tick.
    for (int tick = 1; tick <= 6; ++tick)
        w.RepeatTick();
    EXPECT_EQ(p.GetPageNumber(), 2);
    w.RepeatTick();
    EXPECT_EQ(p.GetPageNumber(), 3);
    // The eighth and ninth ticks each turn a page, from 3 to 5. Calling the ticks directly keeps
    // the test independent of real time.
    w.RepeatTick();
    w.RepeatTick();
    EXPECT_EQ(p.GetPageNumber(), 5);
    QTest::mouseRelease(w.SpeedButtonNext, Qt::LeftButton);
    // A tick after the release must do nothing, or the pages would run on.
    w.RepeatTick();
    EXPECT_EQ(p.GetPageNumber(), 5);
    QTest::mousePress(w.SpeedButtonPrior, Qt::LeftButton);
    EXPECT_EQ(p.GetPageNumber(), 4);
    QTest::mouseRelease(w.SpeedButtonPrior, Qt::LeftButton);
}

TEST_F(PreviewForm, SetupEnablesButtonsAndSendsItsEvents) {
    TTestStore store(2);
    {
        TVQPreviewForm& w = *Open(store.Get());
        EXPECT_TRUE(w.SpeedButtonPrint->isEnabled());
        EXPECT_FALSE(w.SpeedButtonSend->isEnabled()) << "no setup: nothing to send with";
        EXPECT_EQ(w.SpeedButtonPrint->text(), "&Print");
        EXPECT_EQ(w.SpeedButtonSave->text(), "&Save");
        // Save already has the S as its shortcut letter, so Send is marked at its second letter.
        EXPECT_EQ(w.SpeedButtonSend->text(), "S&end");
        EXPECT_EQ(w.SpeedButtonClose->text(), "&Close");
        w.close();
    }
    TVQPreviewSetup setup;
    EXPECT_EQ(TVQPreviewSetup::Active(), &setup);
    try {
        // The constructor throws, so the line after it is reached only when a second setup was
        // accepted.
        TVQPreviewSetup second;
        ADD_FAILURE() << "a second setup was allowed";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Only one instance of TVQPreviewSetup is allowed.");
    }
    // The failed attempt must not have taken the place of the first setup.
    EXPECT_EQ(TVQPreviewSetup::Active(), &setup);
    setup.EnabledButtons = {pbSend};
    {
        TVQPreviewForm& w = *Open(store.Get());
        EXPECT_FALSE(w.SpeedButtonPrint->isEnabled());
        EXPECT_FALSE(w.SpeedButtonSave->isEnabled());
        // Being listed is not enough for Send: no send event is set yet, so the button would have
        // nothing to call.
        EXPECT_FALSE(w.SpeedButtonSend->isEnabled());
        EXPECT_FALSE(w.SpeedButtonEdit->isEnabled());
        w.close();
    }
    std::vector<std::string> calls;
    setup.BeforeSend = [&](TVQPreviewForm*) { calls.push_back("before"); };
    setup.OnSend = [&](TVQPreviewForm*) { calls.push_back("send"); };
    setup.AfterSend = [&](TVQPreviewForm*) { calls.push_back("after"); };
    // The setup is completed before the window is opened, and the window is then expected to show
    // all of it.
    setup.EnabledButtons = {pbSend, pbCustom};
    setup.EditOptions = {eoCanPointOut};
    setup.CustomActionText = "Copy";
    QToolButton* pressed = nullptr;
    setup.OnCustomAction = [&](QToolButton* Sender) { pressed = Sender; };
    TVQPreviewForm* built = nullptr;
    OnCreatePreviewForm = [&](TVQPreviewForm* AForm) { built = AForm; };
    TVQPreviewForm& w = *Open(store.Get());
    // The hook is global and refers to a local variable, so it is cleared as soon as the window
    // has been built.
    OnCreatePreviewForm = nullptr;
    EXPECT_EQ(built, &w);
    EXPECT_TRUE(w.SpeedButtonSend->isEnabled());
    EXPECT_TRUE(w.SpeedButtonEdit->isEnabled());
    w.SpeedButtonSend->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"before", "send", "after"}));
    ASSERT_NE(w.SpeedButtonCustomAction, nullptr);
    // The shortcut letter is the first one still free: the C of "Copy" belongs to Close, so the o
    // is marked.
    EXPECT_EQ(w.SpeedButtonCustomAction->text(), "C&opy");
    w.SpeedButtonCustomAction->click();
    EXPECT_EQ(pressed, w.SpeedButtonCustomAction);
    w.SpeedButtonEdit->click();
    EXPECT_TRUE(w.ActivePreview()->GetEditing());
}

TEST_F(PreviewForm, DefaultZoomFactorOpensTheWindow) {
    TTestStore store(3);
    struct Case {
        double Default;
        bool FullPage;
        double Zoom;
    };
    // A default of -2 stands for the full page fit, 0 gives 100, and a positive value is used as
    // it is.
    for (const Case& c : {Case{-2, true, 0}, Case{0, false, 100}, Case{150, false, 150}}) {
        DefaultZoomFactor = c.Default;
        TVQPreviewForm& w = *Open(store.Get());
        // The fit depends on the size of the view, so the window's layout must be finished before
        // the factors are compared.
        QCoreApplication::processEvents();
        TVQPreview& p = *w.ActivePreview();
        EXPECT_EQ(p.GetZoomFactor(), c.FullPage ? p.GetZoomFactorFullPage() : c.Zoom) << c.Default;
        w.close();
        QCoreApplication::processEvents();
    }
}

// A selection typed in the print dialog reaches the page loop; the range stays in the document;
// a run cancelled is not sent.
TEST_F(PreviewForm, PrintRunsTheDialogsChoiceThroughTheFilter) {
    TTestStore store(6);
    test::TCountingFilter counting;
    SelectedFilter = &counting;
    TVQPreviewForm& w = *Open(store.Get());
    int maxPage = 0;
    // Takes the place of running the dialog. The result decides whether printing goes ahead, just
    // as the dialog's buttons would.
    w.ExecutePrintDialog = [&](TVQPrintDialog& ADialog) {
        ADialog.Fill();
        maxPage = ADialog.GetMaxPage();
        Type(ADialog.Controls().EditPageSelection, "2;4");
        return ADialog.Accept();
    };
    w.SpeedButtonPrint->click();
    EXPECT_EQ(maxPage, 6);
    // The filter notes page numbers from 1, so these are exactly the pages typed.
    EXPECT_EQ(counting.Drawn, (std::vector<int>{2, 4}));
    EXPECT_TRUE(SentToPrinter);

    counting.Drawn.clear();
    SentToPrinter = false;
    w.ExecutePrintDialog = [&](TVQPrintDialog& ADialog) {
        ADialog.SetMaxPage(50); // a dialog that offers more than the document has
        ADialog.Fill();
        // The second entry stands for the even pages. The dialog allows up to 50, yet the run ends
        // with page 6, the last one there is.
        ADialog.Controls().ComboBoxOddPages->setCurrentIndex(1);
        return ADialog.Accept();
    };
    w.SpeedButtonPrint->click();
    EXPECT_EQ(counting.Drawn, (std::vector<int>{2, 4, 6}));

    counting.Drawn.clear();
    SentToPrinter = false;
    counting.CancelAtFirst = true;
    w.SpeedButtonPrint->click();
    // The dialog's choice is still the even pages, so the run starts at page 2 and stops there
    // after one page.
    EXPECT_EQ(counting.Drawn.size(), 1u);
    EXPECT_FALSE(SentToPrinter) << "cancelled";
    // Cancelling is switched off again, so that the last case depends on the declined dialog
    // alone.
    counting.CancelAtFirst = false;
    w.ExecutePrintDialog = [](TVQPrintDialog&) { return false; };
    w.SpeedButtonPrint->click();
    EXPECT_FALSE(SentToPrinter);
}

// The print button into the tests' CUPS PDF queue: the page chosen arrives, read back by
// pdftotext from the job CUPS keeps.
TEST_F(PreviewForm, PrintReachesThePrintQueue) {
    if (const std::string missing = test::MissingForPrinting(); !missing.empty())
        GTEST_SKIP() << missing;
    const std::string queue = test::Env("KOLVEX_CUPS_PRINTER");
    VQPrinter().SetPrinterName(queue);
    // Stops here if the queue was not taken, so that the job does not go to another printer.
    ASSERT_EQ(VQPrinter().GetPrinterName(), queue);
    SpoolFilter().SetShowProgress(false);
    // The queue may hold jobs from before; the list taken now shows later that a new one was
    // added.
    const std::vector<std::string> earlier = SpoolFilter().GetJobIds();
    TTestStore store(3, {{}, {{"Second sheet for the queue"}}});
    TVQPreviewForm& w = *Open(store.Get());
    w.ExecutePrintDialog = [&](TVQPrintDialog& ADialog) {
        ADialog.Fill();
        Type(ADialog.Controls().EditPageSelection, "2");
        return ADialog.Accept();
    };
    w.SpeedButtonPrint->click();
    EXPECT_TRUE(SentToPrinter);
    const std::vector<std::string> jobs = SpoolFilter().GetJobIds();
    ASSERT_FALSE(jobs.empty());
    ASSERT_NE(jobs, earlier);
    // Set up before the checks on the document, so that it is in place even when one of them
    // fails.
    test::TQueueOutputCleanup cleanup{jobs.back()};
    const std::string text = test::PdfText(test::SpoolDocument(jobs.back()));
    EXPECT_NE(text.find("Second sheet for the queue"), std::string::npos) << text;
    // The title of the first page is missing from the job, so the selection left that page out.
    EXPECT_EQ(text.find("Page 1"), std::string::npos) << text;
    EXPECT_EQ(test::PdfInfo(test::SpoolDocument(jobs.back()))["Pages"], "1");
}

TEST_F(PreviewForm, SaveWritesTheChosenFormatOrAPreparedReport) {
    TTestStore store(5, {{{"First page text"}}});
    store->SetTitle("Sales: 2024/Q1");
    test::ScratchDir dir;
    TVQPreviewForm& w = *Open(store.Get());
    std::string proposed;
    std::string target;
    std::string format; // the entry to choose: a format's name, empty for the first
    const char* from = nullptr;
    const char* to = nullptr;
    // The function holds references to the variables above, so changing them before a click sets
    // up the next save. A null from or to leaves the dialog's own range in place.
    w.ExecuteSaveDialog = [&](TVQSaveDialog& ADialog) {
        proposed = ADialog.GetFileName();
        ADialog.Fill();
        for (size_t i = 0; i < ADialog.Entries().size(); ++i)
            if (ADialog.Entries()[i].FormatName == format)
                ADialog.Controls().ComboBoxFilters->setCurrentIndex(static_cast<int>(i));
        Type(ADialog.Controls().EditFileName, QString::fromStdString(target));
        if (from) Type(ADialog.Controls().EditFromPage, from);
        if (to) Type(ADialog.Controls().EditToPage, to);
        return ADialog.Accept();
    };
    target = dir.File("sales");
    format = "pdf";
    from = "2";
    to = "3";
    w.SpeedButtonSave->click();
    // The proposed name comes from the title. Colon and slash are dropped while the space stays,
    // so "Sales: 2024/Q1" becomes "Sales 2024Q1", placed in the current directory.
    EXPECT_EQ(proposed, QDir::current().absoluteFilePath("Sales 2024Q1").toStdString());
    const std::string pdf = dir.File("sales.pdf");
    // The target was typed without an extension; the chosen format added it.
    ASSERT_TRUE(FileExists(pdf));
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        std::cout << "pdfinfo missing: the saved PDF's pages are not counted\n";
    } else {
        QProcess info;
        info.start("pdfinfo", {QString::fromStdString(pdf)});
        ASSERT_TRUE(info.waitForFinished(30000));
        // From page 2 to page 3 counts both ends, which makes two pages.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression("Pages:\\s+2\\n")));
    }

    // Another registered format, read back by html5lib where it is installed.
    target = dir.File("web");
    format = "html";
    from = nullptr;
    to = nullptr;
    w.SpeedButtonSave->click();
    const std::string html = dir.File("web.html");
    ASSERT_TRUE(FileExists(html));
    // The system's Python, where the Debian html5lib lives.
    const test::TRun parsed = test::RunProgram(
        "/usr/bin/python3", {"-c",
                             "import html5lib,sys\n"
                             "d=html5lib.HTMLParser(strict=True,namespaceHTMLElements=False)"
                             ".parse(open(sys.argv[1],'rb'))\n"
                             "print(' '.join(d.itertext()))",
                             html});
    // Without Python or the module, the check is passed over with a note. A parse error is
    // different: the strict parser fails without printing the text, and the check below then
    // reports it.
    if (parsed.ExitCode != 0 &&
        (parsed.ExitCode < 0 || parsed.Err.find("No module named") != std::string::npos))
        std::cout << "html5lib missing: the saved HTML is not parsed\n";
    else
        EXPECT_NE(parsed.Out.find("First page text"), std::string::npos) << parsed.Err;

    target = dir.File("copy");
    // An empty name matches the entry without a format, which saves the prepared report itself.
    format.clear();
    from = nullptr;
    to = nullptr;
    w.SpeedButtonSave->click();
    auto* copy = new TVQGraphicStorage();
    copy->LoadFromFile(dir.File("copy.rpf"));
    // No range was typed, so the copy has the full five pages.
    EXPECT_EQ(copy->GetPageCount(), 5);
    copy->Unlink(nullptr);
}

TEST_F(PreviewForm, TwoPreviewsShowTheSamePagesAndPageOnTheirOwn) {
    TTestStore store(8);
    TVQPreviewForm& w = *Open(store.Get());
    w.SpeedButtonViews->click();
    ASSERT_EQ(w.PreviewCount(), 2);
    TVQPreview& top = *w.Previews(0);
    TVQPreview& bottom = *w.Previews(1);
    // Both previews show the same store, not a copy, while each keeps its own page.
    EXPECT_EQ(bottom.GetPages(), store.Get());
    // Focus moves only inside the active window; on a display without a window manager the new
    // window becomes active some time later, or never, so it is made active here.
    QApplication::setActiveWindow(&w);
    bottom.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.ActivePreview(), &bottom);
    w.SpeedButtonLast->click();
    // The tool bar acts on the preview with the focus, so the lower one moves and the upper one
    // stays on page 1.
    EXPECT_EQ(bottom.GetPageNumber(), 8);
    EXPECT_EQ(top.GetPageNumber(), 1);
    EXPECT_EQ(w.EditPageNo->text(), "8");
    top.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.EditPageNo->text(), "1") << "the page box follows the preview last focused";
    w.SpeedButtonViews->click();
    EXPECT_EQ(w.PreviewCount(), 1);
    // The second click takes away the lower preview, and the upper one is active.
    EXPECT_EQ(w.ActivePreview(), &top);
}

// Modal: the routine returns once the window is closed and gone; its own hold kept the pages
// alive meanwhile, and the window left its bounds for the host.
TEST_F(PreviewForm, AModalWindowReturnsWhenClosed) {
    test::ScratchDir dir;
    {
        // The store ends with this block, so the window has to get its pages from the file.
        TTestStore store(2);
        store->SaveToFile(dir.File("modal.rpf"));
    }
    DefaultShowModal = true;
    // Starts from an empty rectangle, so that a width above 0 can only come from the window.
    DefaultWindowBounds = TRect();
    int seen = 0;
    // The opening call below blocks until the window closes, so the test's part is queued
    // beforehand and runs in the modal event loop.
    QTimer::singleShot(0, [&] {
        // The caller has no pointer to the window yet, so it is looked up among the open ones.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TVQPreviewForm*>(window); f && f->isVisible()) {
                seen = f->ActivePreview()->GetPageCount();
                f->close();
            }
    });
    EXPECT_EQ(PreviewFromFile(dir.File("modal.rpf")), nullptr);
    // The setting is global and would make the windows of later tests block.
    DefaultShowModal = false;
    // The count also proves that the queued function found a visible window with its pages loaded.
    EXPECT_EQ(seen, 2);
    EXPECT_GT(DefaultWindowBounds.Width(), 0);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TVQPreviewForm*>(window), nullptr);
}

TEST_F(PreviewForm, FilesOpenInAWindowThatHoldsTheirPages) {
    test::ScratchDir dir;
    QImage prepared;
    {
        TTestStore store(4, {{{"Saved text"}}});
        store->SaveToFile(dir.File("saved.rpf"));
        // The original page is painted while its store still exists, as a reference for the page
        // loaded from the file.
        prepared = RenderPage(*store->GetPages(0), 96);
    }
    try {
        PreviewFromFile(dir.File("missing.rpf"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const Exception& e) {
        // The message names the file in quotes after the text for the current language.
        EXPECT_EQ(e.Message(),
                  LocaleStrings.LS_FileNotFoundStr + " \"" + dir.File("missing.rpf") + "\"");
    }
    form = PreviewFromFile(dir.File("saved.rpf"));
    ASSERT_FALSE(form.isNull());
    TVQGraphicStorage* pages = form->ActivePreview()->GetPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetPageCount(), 4);
    // The routine that loaded the pages has dropped its own hold, so closing the window frees
    // them.
    EXPECT_EQ(pages->HoldCount(), 1) << "the window alone holds the pages";
    // Shown exactly as prepared: the window's page paints as the original did.
    form->ActivePreview()->SetZoomFactor(100);
    TVQPreviewBox& box = *form->ActivePreview()->GetBoxes(0);
    EXPECT_EQ(test::DifferentPixels(box.grab(box.PageRect()).toImage(), prepared), 0);
    // The search follows the comparison of pixels, since a match is outlined on the page and would
    // change the picture.
    EXPECT_TRUE(form->ActivePreview()->FindText("saved text", false, false, false));
    form->close();

    TFileStream stream(dir.File("saved.rpf"), fmOpenRead | fmShareDenyWrite);
    // The pointer moves on to the new window; the one closed above still frees itself.
    form = PreviewFromStream(stream);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(form->ActivePreview()->GetPageCount(), 4);
}

} // namespace
} // namespace vq
