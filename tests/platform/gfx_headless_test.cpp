// A process without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM starts Qt offscreen; a machine
// without Liberation 2 uses the nearest faces and says so once.
#include "support/run.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Headless, StartsOffscreenWithoutADisplay) {
    const vq::test::TRun run = vq::test::RunProgram(GFX_HEADLESS_HELPER, {},
                                                    vq::test::TRunOptions()
                                                        .Without("DISPLAY")
                                                        .Without("WAYLAND_DISPLAY")
                                                        .Without("QT_QPA_PLATFORM"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

// A font configuration that knows only the Liberation 1 folder: the common names get its faces,
// and one warning (not one per name) tells that Liberation 2 is missing.
TEST(Headless, WithoutLiberation2TheNearestFaceIsUsedWithOneWarning) {
    const std::string old = "/usr/share/fonts/truetype/liberation";
    if (!std::filesystem::exists(old + "/LiberationSans-Bold.ttf"))
        GTEST_SKIP() << "fonts-liberation is not installed";
    const vq::test::ScratchDir dir;
    std::ofstream(dir.File("fonts.conf"))
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << old << "</dir><cachedir>" << dir.Path()
        << "/cache</cachedir></fontconfig>\n";
    const vq::test::TRun run = vq::test::RunProgram(
        GFX_HEADLESS_HELPER, {"files"},
        vq::test::TRunOptions().With("FONTCONFIG_FILE", dir.File("fonts.conf")));
    const std::string& out = run.Out;
    const std::string& err = run.Err;
    EXPECT_EQ(run.ExitCode, 0) << err;
    EXPECT_EQ(out, old + "/LiberationSans-Bold.ttf\n" + old + "/LiberationSerif-Bold.ttf\n" + old +
                       "/LiberationMono-Bold.ttf\n" + old + "/LiberationSans-Bold.ttf\n");
    size_t warnings = 0;
    for (size_t at = err.find("Liberation 2"); at != std::string::npos;
         at = err.find("Liberation 2", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << err;
}

} // namespace
