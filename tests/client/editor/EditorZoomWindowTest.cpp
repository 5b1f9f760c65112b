// The client's editor zoomed through the product's own paths, in
// orvix-host edit under a private X server: the resize box dragged with the
// pointer (the window's width follows it one to one, the size is saved in
// the state and the next open takes it), and a host's content scale of 2.
// At each size the whole editor is drawn at that size. The pictures stay in
// the test's build folder: client-zoom-1.png, -1.5.png, -2.png.
#include "Platform/x11/XvfbServer.h"

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

const std::string kHost = ORVIX_HOST_PATH;
const std::string kClient = ORVIX_CLIENT_BUNDLE;
const std::filesystem::path kKept = ORVIX_SCREENSHOT_DIR;

}  // namespace

namespace {

struct PngPicture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

PngPicture loadPicture(const std::filesystem::path& path)
{
    PngPicture picture;
    int channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
    if (pixels) picture.rgb.assign(pixels, pixels + size_t(picture.width) * size_t(picture.height) * 3);
    stbi_image_free(pixels);
    return picture;
}

// The share of the 1x picture's pixels that the zoomed picture shows
// differently at the same place scaled: about 5 % (text is drawn anew at
// each size) when the zoomed editor is the 1x editor drawn larger, over 11 %
// when it is drawn at 1x in the larger window.
double differingShare(const PngPicture& one, const PngPicture& zoomed, double scale)
{
    int differing = 0;
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            const int zx = std::min(int((x + 0.5) * scale), zoomed.width - 1);
            const int zy = std::min(int((y + 0.5) * scale), zoomed.height - 1);
            const unsigned char* a = &one.rgb[(size_t(y) * size_t(one.width) + size_t(x)) * 3];
            const unsigned char* b = &zoomed.rgb[(size_t(zy) * size_t(zoomed.width) + size_t(zx)) * 3];
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 96) ++differing;
        }
    return double(differing) / (double(one.width) * double(one.height));
}

// Waits for the host's window to take the size.
void waitForSize(Display* display, Window window, int width, int height)
{
    waitUntil(display, "the window taking the size " + std::to_string(width) + " x " + std::to_string(height), [&] {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && attributes.width == width &&
               attributes.height == height;
    });
}

// One session of the client's editor: its window is sized, driven by
// `drive`, then closed; the picture is taken as it closes.
struct Session {
    std::vector<std::string> extra;
    int width, height;
};

void runSession(Display* display, const Session& s, const std::filesystem::path& shot,
                const std::function<void(const std::string&)>& drive = {})
{
    // The server reuses window ids: events of the last session's window go.
    XSync(display, True);
    std::vector<std::string> args = {kHost, "edit", kClient, "--report", "--screenshot", shot.string()};
    args.insert(args.end(), s.extra.begin(), s.extra.end());
    FILE* out = nullptr;
    const pid_t host = start(args, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    const Window id = Window(std::stoul(window));
    waitForPicture(display, id, "the editor's first picture", [](const Picture& p) { return !p.empty(); });
    if (drive) drive(window);
    waitForSize(display, id, s.width, s.height);
    askToClose(display, id);
    const std::string report = readLine(out, "orvix-host reporting as its window closes", kOpenBound);
    std::printf("%s\n", report.c_str());
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after its window closed", kOpenBound), 0);
}

}  // namespace

TEST(ClientEditorZoomWindow, ResizeBoxAndContentScaleZoomTheWholeEditor)
{
    XvfbServer server("1600x1000x24");  // room for the editor at 2x
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const auto folder = std::filesystem::path(testing::TempDir()) / ("client-zoom-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto state = folder / "state";

    runSession(display, {{}, 682, 365}, kKept / "client-zoom-1.png");
    // The resize box is the editor's bottom-right 18 pixels; dropped at
    // x = 1023 the window is 1023 wide: zoom 1.5.
    runSession(display, {{"--state-out", state.string()}, 1023, 548}, kKept / "client-zoom-1.5-drag.png",
               [](const std::string& window) {
                   ASSERT_EQ(xdotool({"mousemove", "--window", window, "673", "356", "mousedown", "1"}), 0)
                       << "is xdotool installed?";
                   EXPECT_EQ(xdotool({"mousemove", "--window", window, "850", "400"}), 0);
                   EXPECT_EQ(xdotool({"mousemove", "--window", window, "1023", "420", "mouseup", "1"}), 0);
               });
    // The saved size opens again at 1.5.
    runSession(display, {{"--state-in", state.string()}, 1023, 548}, kKept / "client-zoom-1.5.png");
    runSession(display, {{"--content-scale", "2"}, 1364, 730}, kKept / "client-zoom-2.png");
    XCloseDisplay(display);

    const PngPicture one = loadPicture(kKept / "client-zoom-1.png");
    ASSERT_EQ(one.width, 682);
    ASSERT_EQ(one.height, 365);
    struct Case {
        const char* file;
        int width, height;
        double scale;
    } cases[] = {{"client-zoom-1.5-drag.png", 1023, 548, 1.5},
                 {"client-zoom-1.5.png", 1023, 548, 1.5},
                 {"client-zoom-2.png", 1364, 730, 2.0}};
    for (const Case& c : cases) {
        const PngPicture zoomed = loadPicture(kKept / c.file);
        ASSERT_EQ(zoomed.width, c.width) << c.file;
        ASSERT_EQ(zoomed.height, c.height) << c.file;
        EXPECT_LT(differingShare(one, zoomed, c.scale), 0.08) << c.file;
    }
    std::filesystem::remove_all(folder);
}

// Grown with the resize box by a quarter, a half and 73 %, saved and opened
// again from that state: each reopened editor takes its saved size, draws
// exactly what the grown one showed, and closes by itself (the frame of a
// text field at such a zoom is clipped at edges no float holds). The
// pictures stay in the test's build folder: client-grown-25.png,
// client-reopened-25.png, ...
TEST(ClientEditorZoomWindow, AnEditorGrownAndSavedReopensAtItsSize)
{
    XvfbServer server("1600x1000x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const auto folder = std::filesystem::path(testing::TempDir()) / ("client-grown-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (int percent : {25, 50, 73}) {
        const int width = 682 + 682 * percent / 100;
        const int height = int(std::lround(365.0 * width / 682));
        const auto state = folder / ("grown-" + std::to_string(percent) + ".state");
        const auto grown = kKept / ("client-grown-" + std::to_string(percent) + ".png");
        const auto reopened = kKept / ("client-reopened-" + std::to_string(percent) + ".png");
        runSession(display, {{"--state-out", state.string()}, width, height}, grown, [&](const std::string& window) {
            ASSERT_EQ(xdotool({"mousemove", "--window", window, "673", "356", "mousedown", "1"}), 0)
                << "is xdotool installed?";
            EXPECT_EQ(xdotool({"mousemove", "--window", window, std::to_string(width), "360", "mouseup", "1"}), 0);
        });
        runSession(display, {{"--state-in", state.string()}, width, height}, reopened);
        const PngPicture before = loadPicture(grown), after = loadPicture(reopened);
        ASSERT_EQ(after.width, width) << percent << " %";
        ASSERT_EQ(after.height, height) << percent << " %";
        EXPECT_TRUE(before.rgb == after.rgb) << percent << " %";
    }
    XCloseDisplay(display);
    std::filesystem::remove_all(folder);
}
