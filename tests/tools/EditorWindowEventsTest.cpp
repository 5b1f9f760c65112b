// What happens to the test effect's editor window from outside, under a
// private X server with its real OpenGL child window: hidden and shown,
// covered and uncovered, it draws again (the pictures are kept in the
// test's build folder as editor-*.png); destroyed by the host or by the
// window manager's force-close, orvix-host edit still ends cleanly with the
// state written; on a screen smaller than the editor the screenshot holds
// what shows; on an 8-bit screen a line says why the editor cannot draw.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

const std::string kBundle = ORVIX_TEST_BUNDLE;
const std::string kHost = ORVIX_HOST_PATH;
const std::filesystem::path kKept = ORVIX_SCREENSHOT_DIR;

std::filesystem::path scratch(const std::string& name)
{
    return std::filesystem::path(testing::TempDir()) / ("orvix-window-" + std::to_string(getpid()) + "-" + name);
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void keep(const Picture& shown, const std::string& name)
{
    const auto path = kKept / name;
    EXPECT_NE(stbi_write_png(path.c_str(), shown.width, shown.height, 4, shown.rgba.data(), shown.width * 4), 0)
        << path;
}

// Pixels that are not black: the editor's drawing, not an empty window.
int drawnPixels(const Picture& shown)
{
    int drawn = 0;
    for (size_t i = 0; i < shown.rgba.size(); i += 4)
        if (shown.rgba[i] + shown.rgba[i + 1] + shown.rgba[i + 2] > 60) ++drawn;
    return drawn;
}

// Mesa keeps a few bytes for each display connection: leaks are the
// in-process tests' to find.
void noLeakCheckInTheHost() { setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1); }

// orvix-host edit of the test effect with --report, its window open.
struct EditSession {
    explicit EditSession(std::vector<std::string> extra = {}, const std::string& errorFile = {})
    {
        noLeakCheckInTheHost();
        std::vector<std::string> args = {kHost, "edit", kBundle, "--report"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = start(args, &out, errorFile);
        if (pid > 0) window = openedWindow(out);
    }
    // The closing report line and the exit code.
    int finishWith(std::string& report)
    {
        report = readLine(out, "orvix-host reporting as its session ends", kOpenBound);
        std::fclose(out);
        return finish(pid, "orvix-host ending", kOpenBound);
    }
    pid_t pid = -1;
    FILE* out = nullptr;
    std::string window;
};

}  // namespace

TEST(EditorWindowEvents, HiddenShownCoveredAndUncoveredTheEditorDrawsAgain)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    EditSession session;
    ASSERT_FALSE(session.window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window window = Window(std::stoul(session.window));

    // The first picture: drawn, and the same on two readings in a row.
    Picture last;
    const Picture first =
        waitForPicture(display, window, "the editor's first picture, settled", [&](const Picture& shown) {
            const bool settled = drawnPixels(shown) > 1000 && shown == last;
            last = shown;
            return settled;
        });
    keep(first, "editor-first.png");
    const auto same = [&](const Picture& shown) { return shown == first; };

    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(xdotool({"windowunmap", "--sync", session.window}), 0) << "is xdotool installed?";
        ASSERT_EQ(xdotool({"windowmap", "--sync", session.window}), 0);
        keep(waitForPicture(display, window, "the editor drawn again once shown, round " + std::to_string(round), same),
             "editor-shown-again-" + std::to_string(round) + ".png");
    }

    // A white window over the editor, then gone again.
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    attributes.override_redirect = True;
    const Window cover =
        XCreateWindow(display, DefaultRootWindow(display), 0, 0, unsigned(first.width), unsigned(first.height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(display, cover);
    keep(waitForPicture(display, window, "the white window covering the editor",
                        [](const Picture& shown) { return drawnPixels(shown) == shown.width * shown.height; }),
         "editor-covered.png");
    XDestroyWindow(display, cover);
    keep(waitForPicture(display, window, "the editor drawn again once uncovered", same), "editor-uncovered.png");

    askToClose(display, window);
    std::string report;
    EXPECT_EQ(session.finishWith(report), 0);
    EXPECT_NE(report.find("0 windows, 0 timers, 0 event handlers left"), std::string::npos) << report;
    XCloseDisplay(display);
}

// The host's window destroyed before the view is removed (xdotool
// windowclose), and the window manager's force-close, which drops the
// host's connection and every window it made (xdotool windowkill).
TEST(EditorWindowEvents, AWindowDestroyedFromOutsideEndsTheSessionCleanlyWithItsState)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    for (const char* how : {"windowclose", "windowkill"}) {
        SCOPED_TRACE(how);
        const auto state = scratch(std::string(how) + "-state");
        std::filesystem::remove(state);
        EditSession session({"--state-out", state.string()});
        ASSERT_FALSE(session.window.empty());
        ASSERT_EQ(xdotool({how, session.window}), 0) << "is xdotool installed?";
        std::string report;
        EXPECT_EQ(session.finishWith(report), 0);
        EXPECT_NE(report.find("0 timers, 0 event handlers left"), std::string::npos) << report;
        EXPECT_FALSE(readAll(state).empty()) << "no state written";
        std::filesystem::remove(state);
    }
}

TEST(EditorWindowEvents, AScreenSmallerThanTheEditorGivesTheScreenshotOfWhatShows)
{
    XvfbServer server("200x150x24");  // the editor is 300 x 220
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const auto shot = kKept / "editor-small-screen.png";
    const auto state = scratch("small-state");
    std::filesystem::remove(shot);
    noLeakCheckInTheHost();
    FILE* out = nullptr;
    const pid_t host = start(
        {kHost, "edit", kBundle, "--seconds", "0.2", "--screenshot", shot.string(), "--state-out", state.string()},
        &out);
    ASSERT_GT(host, 0);
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after 0.2 s on a small screen"), 0);
    const std::string png = readAll(shot);
    ASSERT_GE(png.size(), 24u) << "no screenshot";
    const auto word = [&](size_t at) {
        return unsigned(uint8_t(png[at])) << 24 | unsigned(uint8_t(png[at + 1])) << 16 |
               unsigned(uint8_t(png[at + 2])) << 8 | unsigned(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(word(16), 200u);
    EXPECT_EQ(word(20), 150u);
    EXPECT_FALSE(readAll(state).empty()) << "no state written";
    std::filesystem::remove(state);
}

TEST(EditorWindowEvents, OnAnEightBitScreenALineSaysWhyTheEditorCannotDraw)
{
    XvfbServer server("640x480x8");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const auto errors = scratch("8bit-errors");
    noLeakCheckInTheHost();
    FILE* out = nullptr;
    const pid_t host = start({kHost, "edit", kBundle, "--seconds", "0.2"}, &out, errors.string());
    ASSERT_GT(host, 0);
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after 0.2 s on an 8-bit screen"), 0);
    const std::string text = readAll(errors);
    EXPECT_NE(text.find("the X screen has 8-bit colour; the editor needs 24-bit colour to draw"), std::string::npos)
        << text;
    std::filesystem::remove(errors);
}
