// The demonstration table in a real window: orvix-host edit opens the
// widget gallery under a private X server, xdotool drags the scroll bar,
// turns the wheel, clicks a row and extends the selection with Shift-Down;
// the screenshot taken as the editor closes shows the thumb where bar and
// wheel put it and the two selected rows. The screenshot is kept in the
// build folder.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"
#include <stb_image.h>

#include "Platform/x11/XvfbServer.h"

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

#include <X11/Xutil.h>

namespace {

using namespace windowdriving;

struct PngPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool is(int x, int y, int r, int g, int b) const
    {
        const uint8_t* p = &rgba[size_t(y * width + x) * 4];
        return std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8;
    }
};

PngPicture load(const std::string& path)
{
    PngPicture picture;
    int channels = 0;
    if (uint8_t* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4)) {
        picture.rgba.assign(data, data + size_t(picture.width * picture.height * 4));
        stbi_image_free(data);
    }
    return picture;
}

// Frame coordinates of the demo: the table's top at 50, its right edge at
// 620, 630 pixels high; the thumb is a fifth of the 622-pixel track.
constexpr int kTableTop = 50, kBarX = 614;
int thumbTop(float fraction) { return kTableTop + 4 + int(0.8f * fraction * 622) + 4; }
// A wheel notch moves the 2049 rows of 24 pixels by the rows the table
// shows (26) less one, a fraction of the range the rows move through; a
// tenth of that range would pass over rows.
constexpr float kNotch = 25 * 24 / (2049 * 24 - 630.0f);

// The X pixel value of a colour on the 24-bit server.
constexpr unsigned long rgb(unsigned long r, unsigned long g, unsigned long b) { return r << 16 | g << 8 | b; }
constexpr unsigned long kThumb = rgb(22, 46, 64), kSelection = rgb(32, 48, 74), kSeparator = rgb(58, 58, 58);

// The first row separator at or below y in the window's column x (the rows
// stand where the scrolling left them); -1 when none shows within a row.
int separatorBelow(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 24, AllPlanes, ZPixmap);
    if (!image) return -1;
    int found = -1;
    for (int dy = 0; dy < 24 && found < 0; ++dy)
        if ((XGetPixel(image, 0, dy) & 0xffffff) == kSeparator) found = y + dy;
    XDestroyImage(image);
    return found;
}

// Waits until the window's pixel at (x, y) has the colour: each step of
// the test waits for what it draws, within its bound.
void waitForColour(Display* display, Window window, const std::string& step, int x, int y, unsigned long colour)
{
    waitUntil(display, step, [&] {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        const bool shown = (XGetPixel(image, 0, 0) & 0xffffff) == colour;
        XDestroyImage(image);
        return shown;
    });
}

}  // namespace

TEST(TableDemoWindow, ScrollsByBarAndWheelAndSelectsByMouseAndKeys)
{
    XvfbServer server("1200x800x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    setenv("ORVIX_GALLERY_DEMO", "table", 1);
    const std::string shot = std::string(ORVIX_SCREENSHOT_DIR) + "/table-demo.png";
    std::remove(shot.c_str());
    FILE* out = nullptr;
    pid_t host = start({ORVIX_HOST_PATH, "edit", ORVIX_GALLERY_BUNDLE, "--report", "--screenshot", shot}, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());

    // The bars are decided by drawing: wait until the first frame shows the
    // thumb at the top. Then the bar: a press at 0.5 of the track; the
    // wheel: two notches up; a click on a row and Shift-Down. Each step
    // waits until the window shows it.
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    waitForColour(display, shown, "the first frame's thumb at the top", kBarX, thumbTop(0) + 10, kThumb);
    const int half = kTableTop + 4 + 311;
    if (xdotool({"mousemove", "--window", window, std::to_string(kBarX), std::to_string(half), "click", "1"}) != 0) {
        SKIP_OUTSIDE_CI("xdotool is missing");
    }
    waitForColour(display, shown, "the thumb at half the track after a press on the bar", kBarX, thumbTop(0.5f) + 10,
                  kThumb);
    EXPECT_EQ(xdotool({"mousemove", "--window", window, "300", "300", "click", "4", "click", "4"}), 0);
    const float wheeled = 0.5f - 2 * kNotch;
    // above the thumb at 0.5
    waitForColour(display, shown, "the thumb moved up by two wheel notches", kBarX, thumbTop(wheeled) + 2, kThumb);
    // The middle of the row below the first separator under y 390.
    const int separator = separatorBelow(display, shown, 450, 390);
    ASSERT_GE(separator, 0);
    const int rowY = separator + 14;
    EXPECT_EQ(xdotool({"mousemove", "--window", window, "450", std::to_string(rowY), "click", "1"}), 0);
    waitForColour(display, shown, "the clicked row selected", 450, rowY, kSelection);
    EXPECT_EQ(xdotool({"key", "shift+Down"}), 0);
    waitForColour(display, shown, "the selection extended by Shift-Down", 450, rowY + 24, kSelection);

    askToClose(display, Window(std::stoul(window)));
    EXPECT_NE(readLine(out, "orvix-host reporting as its window closes", kOpenBound).find("0 windows"),
              std::string::npos);
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after its window closed", kOpenBound), 0);
    XCloseDisplay(display);

    const PngPicture picture = load(shot);
    ASSERT_EQ(picture.width, 992);
    // The thumb (red 22, green 46, blue 64) two notches above 0.5: neither
    // still at 0.5 nor a tenth of the range a notch up (at 0.3).
    const int top = thumbTop(wheeled);
    EXPECT_TRUE(picture.is(kBarX, top + 10, 22, 46, 64)) << top;
    EXPECT_TRUE(picture.is(kBarX, top + 100, 22, 46, 64)) << top;
    EXPECT_FALSE(picture.is(kBarX, thumbTop(0.5f) + 110, 22, 46, 64));
    EXPECT_FALSE(picture.is(kBarX, thumbTop(0.3f) + 10, 22, 46, 64));
    // The clicked row and the one below it are filled with the selection
    // colour (red 32, green 48, blue 74); the row above is not.
    EXPECT_TRUE(picture.is(450, rowY, 32, 48, 74));
    EXPECT_TRUE(picture.is(450, rowY + 24, 32, 48, 74));
    EXPECT_FALSE(picture.is(450, rowY - 24, 32, 48, 74));
}
