// The widget gallery under a private X server, built from the layout that
// names every layout type name: the editor opens, closes cleanly, and its
// picture is kept in the build folder (every-widget.png) to be looked at.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

unsigned bigEndianWord(const std::string& bytes, size_t at)
{
    return unsigned(uint8_t(bytes[at])) << 24 | unsigned(uint8_t(bytes[at + 1])) << 16 |
           unsigned(uint8_t(bytes[at + 2])) << 8 | unsigned(uint8_t(bytes[at + 3]));
}

}  // namespace

TEST(GalleryWindow, EveryWidgetLayoutOpensAndItsPictureIsKept)
{
    // A screen larger than the gallery's 992 x 702 editor.
    XvfbServer server("1280x800x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const std::string shot = std::string(ORVIX_SCREENSHOT_DIR) + "/every-widget.png";
    std::remove(shot.c_str());
    setenv("ORVIX_GALLERY_LAYOUT", ORVIX_GALLERY_LAYOUT, 1);
    FILE* out = nullptr;
    const pid_t host = start({ORVIX_HOST_PATH, "edit", ORVIX_GALLERY_BUNDLE, "--report", "--screenshot", shot}, &out);
    unsetenv("ORVIX_GALLERY_LAYOUT");
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    const ClosedHost closed = closeEditorWindow(server.display(), window, out, host);
    EXPECT_NE(closed.report.find("0 windows, 0 timers, 0 event handlers left"), std::string::npos) << closed.report;
    EXPECT_EQ(closed.exitCode, 0);

    const std::string png = readAll(shot);
    ASSERT_GE(png.size(), 24u) << shot;
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    EXPECT_EQ(bigEndianWord(png, 16), 992u);
    EXPECT_EQ(bigEndianWord(png, 20), 702u);
}
