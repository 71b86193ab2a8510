// A process without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM starts Qt offscreen; a machine
// without Liberation 2 uses the nearest faces and says so once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

std::string ReadFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A font configuration that knows only the Liberation 1 folder: the common names get its faces,
// and one warning (not one per name) tells that Liberation 2 is missing.
TEST(Headless, WithoutLiberation2TheNearestFaceIsUsedWithOneWarning) {
    const std::string old = "/usr/share/fonts/truetype/liberation";
    if (!std::filesystem::exists(old + "/LiberationSans-Bold.ttf"))
        GTEST_SKIP() << "fonts-liberation is not installed";
    std::string dir = (std::filesystem::temp_directory_path() / "kolvex-fonts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::ofstream(dir + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << old << "</dir><cachedir>" << dir
        << "/cache</cachedir></fontconfig>\n";
    const std::string cmd = "FONTCONFIG_FILE='" + dir + "/fonts.conf' '" + GFX_HEADLESS_HELPER +
                            "' files >'" + dir + "/out' 2>'" + dir + "/err'";
    const int status = std::system(cmd.c_str());
    const std::string out = ReadFile(dir + "/out"), err = ReadFile(dir + "/err");
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out, old + "/LiberationSans-Bold.ttf\n" + old + "/LiberationSerif-Bold.ttf\n" + old +
                       "/LiberationMono-Bold.ttf\n" + old + "/LiberationSans-Bold.ttf\n");
    size_t warnings = 0;
    for (size_t at = err.find("Liberation 2"); at != std::string::npos;
         at = err.find("Liberation 2", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << err;
}

} // namespace
