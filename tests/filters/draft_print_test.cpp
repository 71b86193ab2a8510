// The customer list printed as draft by the kolvex command, into a file and through the raw queue
// of the private print system: the decoded bytes hold every text at its row and column.
#include "draft_test_util.h"
#include "kolvex/filters/printers.h"
#include "kolvex/metafile/graphicobjects.h"
#include "kolvex/metafile/storage.h"
#include "kolvex/metafile/surface.h"
#include "print_test_util.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace vq;
using namespace vq::test;
using vq::drafttest::TDraftGrid;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The unprintable border the printer reports for the store's paper, in page pixels.
TPoint PrintCut(TVQGraphicStorage& AStore, const std::string& APrinter) {
    TVQPrinterWrapper& printer = VQPrinter();
    if (!APrinter.empty())
        printer.SetPrinterName(APrinter);
    else
        printer.AnyPrinter();
    printer.SetPaperSize(AStore.GetPaperWidth(), AStore.GetPaperHeight(),
                         AStore.GetOrientation() == 2, false, false);
    TVQPrinterMetrics m;
    printer.LoadMetrics(m);
    return {static_cast<int32_t>(
                std::nearbyint(double(AStore.GetOrientedWidth()) * m.MarginLeft / m.PhysicalWidth)),
            static_cast<int32_t>(std::nearbyint(double(AStore.GetOrientedHeight()) * m.MarginTop /
                                                m.PhysicalHeight))};
}

// Every text of every page stands on its line (rows of 1/6 inch, pages one after the other) and
// every left-aligned one at its column of tenth-inch cells.
void ExpectTextsInPlace(const std::string& ABytes, TVQGraphicStorage& AStore, TPoint ACut) {
    const TDraftGrid grid(ABytes);
    // An eject feeds one page length in 1/72 inch; the grid counts in 1/360.
    const int pageUnits = 5 * (72 * AStore.GetOrientedHeight() / 96);
    int checked = 0;
    for (int page = 0; page < AStore.GetPageCount(); ++page) {
        auto surface = AStore.GetPages(page);
        const auto lines = grid.Lines(0);
        for (int i = 0; i < surface->GetObjectCount(); ++i) {
            const auto* text = dynamic_cast<const TVQTextObject*>(surface->GetObjects(i));
            if (!text) continue;
            std::string shown;
            for (const char c : text->GetDisplayText()) {
                if (static_cast<unsigned char>(c) >= 0x80 || shown.size() == 4) break;
                shown += c;
            }
            while (!shown.empty() && shown.back() == ' ')
                shown.pop_back();
            if (shown.empty() || shown.front() == ' ') continue;
            const int y = page * pageUnits + 5 * (72 * (text->GetOrigin().Y - ACut.Y) / 96);
            const auto line = lines.find(y);
            ASSERT_NE(line, lines.end()) << "no line for \"" << shown << "\" at " << y;
            EXPECT_NE(line->second.find(shown), std::string::npos)
                << "\"" << shown << "\" not on its line: " << line->second;
            if (text->GetAlignment() == gtaLeft) {
                const int x = 120 * (text->GetOrigin().X - ACut.X) / 96;
                EXPECT_EQ(grid.TextFrom(0, y, x).substr(0, shown.size()), shown)
                    << "page " << page + 1 << ", line " << y;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 50);
}

class DraftPrint : public ::testing::Test {
protected:
    void SetUp() override {
        TRun run = RunKolvex({"render", std::string(KOLVEX_BINARY_DIR) + "/examples/customers.json",
                              "-o", FDir.File("list.rpf")});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        FStore = new TVQGraphicStorage();
        FStore->LoadFromFile(FDir.File("list.rpf"));
    }
    void TearDown() override {
        if (FStore) FStore->Unlink(nullptr);
    }
    ScratchDir FDir;
    TVQGraphicStorage* FStore = nullptr;
};

TEST_F(DraftPrint, TheCustomerListIntoAFile) {
    const TRun run = RunKolvex(
        {"print", FDir.File("list.rpf"), "--draft", "--form", "80", "-o", FDir.File("list.prn")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "wrote " + std::to_string(FStore->GetPageCount()) + " pages as draft to " +
                           FDir.File("list.prn") + "\n");
    ExpectTextsInPlace(Read(FDir.File("list.prn")), *FStore, PrintCut(*FStore, ""));
}

TEST_F(DraftPrint, TheCustomerListThroughTheRawQueue) {
    const std::string raw = Env("KOLVEX_CUPS_RAW_PRINTER");
    if (!HavePrintSystem() || raw.empty())
        GTEST_SKIP() << "no private print system with a raw queue (scripts/start-cups.sh)";
    const TRun run = RunKolvex({"print", FDir.File("list.rpf"), "--draft", "--printer", raw});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const size_t at = run.Out.find("job: ");
    ASSERT_NE(at, std::string::npos) << run.Out;
    const std::string job = run.Out.substr(at + 5, run.Out.find('\n', at) - at - 5);
    const std::string received = Read(SpoolDocument(job));
    ASSERT_FALSE(received.empty()) << "nothing in the spool for " << job;
    ExpectTextsInPlace(received, *FStore, PrintCut(*FStore, raw));
    // The queue received exactly what the same filter writes into a file for that printer.
    const TRun file = RunKolvex(
        {"print", FDir.File("list.rpf"), "--draft", "--printer", raw, "-o", FDir.File("same.prn")});
    ASSERT_EQ(file.ExitCode, 0) << file.Err;
    EXPECT_EQ(Read(FDir.File("same.prn")), received);
}

} // namespace
