// A process without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM starts Qt offscreen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

TEST(Headless, StartsOffscreenWithoutADisplay) {
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                            GFX_HEADLESS_HELPER + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
