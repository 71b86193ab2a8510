// A process without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM starts Qt offscreen.
#include "support/run.h"

#include <gtest/gtest.h>

namespace {

TEST(Headless, StartsOffscreenWithoutADisplay) {
    const vq::test::TRun run = vq::test::RunProgram(GFX_HEADLESS_HELPER, {},
                                                    vq::test::TRunOptions()
                                                        .Without("DISPLAY")
                                                        .Without("WAYLAND_DISPLAY")
                                                        .Without("QT_QPA_PLATFORM"));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

} // namespace
