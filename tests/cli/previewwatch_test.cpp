// kolvex preview: a definition kept in the window while it is edited (page and zoom kept, a
// broken edit leaving the last pages), and the command's refusals.
#include "kolvex/cli/previewwatch.h"

#include "../preview/preview_test_util.h"
#include "kolvex/platform/application.h"
#include "kolvex/platform/dialogs.h"
#include "kolvex/preview/preview.h"
#include "kolvex/preview/previewform.h"
#include "kolvex/utils/consts.h"
#include "support/run.h"
#include "support/scratch_dir.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vq {
namespace {

// Follows a report definition in a preview window while the file changes, and checks what the
// preview command refuses. The first test works in its own process: Prepare fills the window,
// Watch starts following the file, and after each Save the test runs Qt's event loop until the
// count of preparations has risen. Each wait relies on the count left by the one before. The
// second test starts kolvex itself without a display and reads its messages.
const std::string Examples = KOLVEX_BINARY_DIR "/examples/";

// Rewrites the file as an editor saving it would: a new file renamed over the old one.
void Save(const std::string& AFile, const std::string& AText) {
    // On a POSIX system the rename swaps the file in one step, so a reader finds the old text or
    // the new, not half of it. The path then names a different file, and the watch has to go on
    // following it.
    test::ScratchDir::Write(AFile + ".new", AText);
    std::filesystem::rename(AFile + ".new", AFile);
}

// Changes the first match only. A missing text fails the test and leaves the definition as it was,
// so an edit that did nothing does not go unnoticed.
std::string Replaced(std::string AText, const std::string& AFrom, const std::string& ATo) {
    const size_t at = AText.find(AFrom);
    EXPECT_NE(at, std::string::npos) << AFrom;
    if (at != std::string::npos) AText.replace(at, AFrom.size(), ATo);
    return AText;
}

TEST(PreviewWatch, FollowsAnEditedDefinitionOnTheSamePageAndZoom) {
    // Qt needs its application object before the first widget is made.
    EnsureApplication();
    SetVersion(VQVersionMajor, VQVersionMinor, std::string(VQVersionRelease));
    test::ScratchDir dir;
    std::filesystem::copy_file(Examples + "shop.sqlite", dir.File("shop.sqlite"));
    const std::string definition = dir.File("customers.json");
    const std::string original = test::ScratchDir::Read(Examples + "customers.json");
    Save(definition, original);

    // A QPointer turns null when the form is destroyed, which the end of the test relies on.
    QPointer<TVQPreviewForm> form = new TVQPreviewForm();
    cli::TRenderOptions options;
    options.Definition = definition;
    cli::TDefinitionWatch watch(options, {}, *form);
    std::vector<bool> results;
    // Set before Prepare so that the first preparation is recorded too; after one edit the list is
    // {true, true}.
    watch.OnPrepared = [&](bool AOk, const std::vector<std::string>&) { results.push_back(AOk); };
    ASSERT_TRUE(watch.Prepare());
    TVQPreview& preview = *form->ActivePreview();
    // The test moves to page index 1 below, which needs a second page.
    ASSERT_GT(preview.GetPageCount(), 1);
    // The window over the example report, for a look: build/test-screenshots/<platform>/.
    form->resize(1000, 800);
    form->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->grab().save(
        QString::fromStdString(test::ScreenshotPath("preview_window_customers.png"))));
    EXPECT_TRUE(preview.FindText("Customer List", false, true, false));
    preview.SetPageIndex(1);
    preview.SetZoomFactor(150);
    // Started after the page and zoom are set, so the next preparation finds a position that it
    // has to keep.
    watch.Watch();

    Save(definition,
         Replaced(original, "\"Caption\": \"Customer List\"", "\"Caption\": \"Client Roster\""));
    // A bound against a hang, not a speed claim.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Preparations() == 2; }, 10000));
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    EXPECT_EQ(preview.GetPageIndex(), 1);
    EXPECT_EQ(preview.GetZoomFactor(), 150);
    preview.FirstPage();
    EXPECT_TRUE(preview.FindText("Client Roster", false, true, false));
    EXPECT_FALSE(preview.FindText("Customer List", false, true, false));

    // A broken edit keeps the pages; the next good one is followed again.
    TVQGraphicStorage* shown = preview.GetPages();
    Save(definition, "{\"kolvex\": 1, \"components\": [");
    // A failed preparation counts as well: the broken edit makes 3, the repaired one 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Preparations() == 3; }, 10000));
    EXPECT_FALSE(results.back());
    // The pointer itself is compared: a failed preparation must leave the very same storage in the
    // window, not an equal copy.
    EXPECT_EQ(preview.GetPages(), shown);
    Save(definition, original);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Preparations() == 4; }, 10000));
    EXPECT_TRUE(results.back());
    preview.FirstPage();
    EXPECT_TRUE(preview.FindText("Customer List", false, true, false));
    form->close();
    // Deferred deletions are not carried out by simply going on in the test, so they are sent by
    // hand; without this the form would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST(PreviewCommand, RefusesWhatItCannotShow) {
    // With the offscreen platform Qt itself can start, so the refusal comes from the command and
    // not from Qt failing to find a display.
    const auto options = test::TRunOptions()
                             .Without("DISPLAY")
                             .Without("WAYLAND_DISPLAY")
                             .With("QT_QPA_PLATFORM", "offscreen");
    const test::TRun headless = test::RunKolvex({"preview", Examples + "customers.json"}, options);
    EXPECT_EQ(headless.ExitCode, 1);
    EXPECT_NE(headless.Err.find("needs a display"), std::string::npos) << headless.Err;
    // There is no display here either, yet the message is about --watch: the options are judged
    // first.
    const test::TRun mixed = test::RunKolvex({"preview", "list.rpf", "--watch"}, options);
    EXPECT_EQ(mixed.ExitCode, 1);
    EXPECT_NE(mixed.Err.find("apply to a report definition"), std::string::npos) << mixed.Err;
}

} // namespace
} // namespace vq
