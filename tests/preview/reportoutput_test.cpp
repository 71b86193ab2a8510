// The report's output entry points: preview through the output service (or said to be
// impossible without it), print through the dialog and the filters, save through the matching
// save filter, and prepared-report files opened as loaded.
#include "kolvex/preview/preview.h"
#include "kolvex/preview/previewform.h"
#include "kolvex/preview/printdialog.h"
#include "kolvex/report/outputservice.h"
#include "kolvex/report/reportoutput.h"

#include "../report/report_fixture.h"
#include "kolvex/filters/filter.h"
#include "kolvex/platform/stream.h"
#include "preview_test_util.h"
#include "support/scratch_dir.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vq {
namespace {

// Records what a report asks of its output service.
class TFakeService : public TVQReportOutputService {
public:
    // Stores the page count and not the storage, so the value still holds after the report
    // prepares its pages again. Each call appends one entry, so the length of Previewed also
    // counts the previews.
    void PreviewPages(TVQGraphicStorage& APages, const TVQPreviewRequest& ARequest) override {
        Previewed.push_back(APages.GetPageCount());
        Modal = ARequest.ForceModal;
    }
    // Passes the address of the report's own storage, which is what lets a test compare the
    // control's pages with the report's by pointer.
    void SetPreviewPages(TVQPreview& ADest, TVQGraphicStorage& APages) override {
        ADest.SetPages(&APages);
    }
    void ClosePreviews(TVQGraphicStorage&) override { ++Closed; }
    // Asked is copied before the request is changed, so it shows what the report filled in and not
    // the answer. When Confirm is false the request goes back as it came. The answer 2 to 99 ends
    // beyond the three pages on purpose: the report has to cut it to 2 to 3.
    bool ShowPrintDialog(TVQPrintRequest& ARequest) override {
        Asked = ARequest;
        if (!Confirm) return false;
        ARequest.FromPage = 2;
        ARequest.ToPage = 99;
        ARequest.Selection = Selection;
        return true;
    }
    std::string ChooseReportFile() override { return Chosen; }

    std::vector<int> Previewed;
    bool Modal = false;
    int Closed = 0;
    TVQPrintRequest Asked;
    bool Confirm = true;
    std::string Selection;
    std::string Chosen;
};

// The installed service is owned by the global slot, and service is only a borrowed pointer to it.
// A test that takes the fake out must keep the returned owner and put it back, or the pointer
// dangles.
class ReportOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorded messages outlive a single test, so they are emptied before tests that count
        // them.
        test::StartWindowTests().Clear();
        auto fake = std::make_unique<TFakeService>();
        // Taken before the move, because fake is null afterwards.
        service = fake.get();
        saved = SetReportOutputService(std::move(fake));
        doc.Report->SetDataSource(doc.Source(doc.Customers(16)));
        doc.ListBands();
        // Counts preparations, which tells a preview of fresh pages from one that reuses the old
        // ones.
        doc.Report->BeforePrint = [this](TVQCustomControl*, bool&) { ++prepared; };
    }
    void TearDown() override {
        // The fake returned by this call is dropped and destroyed here, so service must not be
        // used after it.
        SetReportOutputService(std::move(saved));
        // The filters are locals of the test bodies and already gone by now, so the global must
        // not keep pointing at one.
        SelectedFilter = nullptr;
    }
    TFakeService* service = nullptr;
    std::unique_ptr<TVQReportOutputService> saved;
    test::TReportDoc doc;
    int prepared = 0;
};

TEST_F(ReportOutput, PreviewPreparesAndHandsThePagesOn) {
    TVQCustomReport& report = *doc.Report;
    ASSERT_TRUE(report.Preview());
    EXPECT_EQ(service->Previewed, std::vector<int>{3});
    EXPECT_FALSE(service->Modal);
    ASSERT_TRUE(report.Preview());
    EXPECT_EQ(prepared, 2) << "ForcePrepare prepares for every preview";
    report.SetForcePrepare(false);
    ASSERT_TRUE(report.PreviewModal());
    EXPECT_EQ(prepared, 2) << "without ForcePrepare the same pages are shown";
    EXPECT_TRUE(service->Modal);
    // With a control given, the pages go through SetPreviewPages, and the control shows the
    // report's storage itself, not a copy.
    TVQPreview control;
    ASSERT_TRUE(report.Preview(&control));
    EXPECT_EQ(control.GetPages(), &report.GetPages());
    report.ClosePreview();
    EXPECT_EQ(service->Closed, 1);
    EXPECT_TRUE(report.PreviewClosed);

    // Without the service the report says why nothing shows.
    auto fake = SetReportOutputService(nullptr);
    auto& messages = test::StartWindowTests();
    messages.Clear();
    EXPECT_FALSE(report.Preview());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].Text.find("No preview window"), std::string::npos);
    // TearDown expects the fake in the slot, and the local owner would otherwise destroy it at the
    // end of the test.
    SetReportOutputService(std::move(fake));
}

TEST_F(ReportOutput, PrintSendsTheDialogsPagesThroughTheSelectedFilter) {
    TVQCustomReport& report = *doc.Report;
    test::TCountingFilter counting;
    SelectedFilter = &counting;
    report.SetPrintDialog(false);
    report.Print();
    EXPECT_EQ(counting.Drawn, (std::vector<int>{1, 2, 3})) << "all pages, both parities";

    // A selection typed in the dialog reaches the page loop; the range stays in the document.
    counting.Drawn.clear();
    report.SetPrintDialog(true);
    // The range and the selection both apply: the answer allows pages 2 to 3, the selection names
    // 1 and 3, and only page 3 is in both.
    service->Selection = "1;3";
    report.Print();
    EXPECT_EQ(counting.Drawn, (std::vector<int>{3})) << "pages 2 to 3 of the selection 1;3";
    EXPECT_EQ(service->Asked.MaxPage, 3);
    counting.Drawn.clear();
    // An empty selection does not restrict anything, so the range alone decides and 2 to 99 gives
    // pages 2 and 3.
    service->Selection.clear();
    report.Print();
    EXPECT_EQ(counting.Drawn, (std::vector<int>{2, 3}));

    // A refused dialog ends Print with EAbort before any page reaches the filter, and the report
    // stays marked as canceled.
    service->Confirm = false;
    counting.Drawn.clear();
    EXPECT_THROW(report.Print(), EAbort);
    EXPECT_TRUE(report.GetCanceled());
    EXPECT_TRUE(counting.Drawn.empty());
}

TEST_F(ReportOutput, SaveToFileTakesTheFilterOfTheExtension) {
    test::ScratchDir dir;
    TVQCustomReport& report = *doc.Report;
    report.SaveToFile(dir.File("list.pdf"));
    EXPECT_EQ(test::ScratchDir::Read(dir.File("list.pdf")).substr(0, 5), "%PDF-");
    report.SaveToFile(dir.File("list.weird"));
    auto* loaded = new TVQGraphicStorage();
    loaded->LoadFromFile(dir.File("list.weird"));
    EXPECT_EQ(loaded->GetPageCount(), 3) << "an unclaimed extension gets a prepared report";
    loaded->Unlink(nullptr);
}

TEST_F(ReportOutput, LoadedReportsAreShownAsLoaded) {
    test::ScratchDir dir;
    doc.Report->SaveToFile(dir.File("list.rpf"));
    // A try block instead of EXPECT_THROW, because the message text is compared too; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        LoadReportFromFile(dir.File("none.rpf"));
        ADD_FAILURE() << "a missing file loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  LocaleStrings.LS_FileNotFoundStr + " \"" + dir.File("none.rpf") + "\"");
    }
    LoadReportFromFile(dir.File("list.rpf"));
    EXPECT_EQ(service->Previewed, std::vector<int>{3}) << "the loaded pages, not an empty report";
    // The dialog path takes its file name from ChooseReportFile and then shows the file the same
    // way, which adds a second entry of 3 pages.
    service->Chosen = dir.File("list.rpf");
    LoadReportDialog();
    EXPECT_EQ(service->Previewed, (std::vector<int>{3, 3}));
}

// The real service: a window on a display (only there), closed again by the report.
TEST_F(ReportOutput, ThePreviewServiceOpensAndClosesWindows) {
    auto fake = SetReportOutputService(nullptr);
    InstallPreviewService();
    TVQCustomReport& report = *doc.Report;
    auto& messages = test::StartWindowTests();
    messages.Clear();
    // Stands in for the user: picks the page selection, types page 2 and returns the result of
    // Accept as the dialog's answer.
    ExecutePrintDialogHook = [](TVQPrintDialog& ADialog) {
        ADialog.Fill();
        ADialog.Controls().RadioButtonPagesSelect->setChecked(true);
        ADialog.Controls().EditPageSelection->setText("2");
        return ADialog.Accept();
    };
    test::TCountingFilter counting;
    SelectedFilter = &counting;
    report.Print();
    // The hook is global and would otherwise answer the print dialogs of later tests.
    ExecutePrintDialogHook = nullptr;
    EXPECT_EQ(counting.Drawn, std::vector<int>{2});
    // Kept and not asserted at once, because the expected result depends on whether a display
    // exists.
    const bool shown = report.Preview();
    if (!CanShowWindows()) {
        ASSERT_EQ(messages.Messages().size(), 1u);
        // Must come before GTEST_SKIP, which returns from the test and would skip the restore at
        // its end.
        SetReportOutputService(std::move(fake));
        GTEST_SKIP() << "no display: the window itself is seen under Xvfb";
    }
    ASSERT_TRUE(shown);
    TVQPreviewForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TVQPreviewForm*>(w); f && f->isVisible()) form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ActivePreview()->GetPages(), &report.GetPages());
    EXPECT_EQ(form->ActivePreview()->GetPageCount(), 3);
    report.ClosePreview();
    QCoreApplication::processEvents();
    // Qt does not deliver deferred deletes from a plain processEvents call outside a running event
    // loop, so they are sent explicitly; otherwise a closed form could still be listed below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<TVQPreviewForm*>(w), nullptr);
    SetReportOutputService(std::move(fake));
}

} // namespace
} // namespace vq
