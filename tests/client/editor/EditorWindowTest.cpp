// The client's editor in orvix-host edit under a private X server, with the
// master loaded beside it: the status line says CONNECTED, a menu choice
// changes the Retuning Method and the host hears it, a typed ratio lands in
// the Wheel Bend Up Range, and "Export SysEx..." writes the dump to the file
// a stand-in for the desktop's dialog program names; the editor zooms by its
// resize box and by a host's content scale. The windows' pictures are kept
// in the test's build folder.
#include "Platform/x11/XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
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
const std::string kMaster = ORVIX_MASTER_BUNDLE;
const std::filesystem::path kKept = ORVIX_SCREENSHOT_DIR;

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stand-in for zenity on PATH: every dialog answers the given path.
std::filesystem::path fakeDialogProgram(const std::filesystem::path& folder, const std::filesystem::path& answer)
{
    std::filesystem::create_directories(folder);
    const auto program = folder / "zenity";
    std::ofstream(program) << "#!/bin/sh\necho '" << answer.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return folder;
}

}  // namespace

TEST(ClientEditorWindow, ConnectedMethodClickTypedRatioAndExportReachTheHost)
{
    XvfbServer server("1024x768x24");  // room for the whole editor
    if (!server.running()) GTEST_SKIP() << "Xvfb cannot start here";
    // Mesa keeps a few bytes for each display connection: leaks are the
    // in-process tests' to find.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const auto folder = std::filesystem::path(testing::TempDir()) / ("client-window-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto exported = folder / "exported.syx";
    const auto edits = folder / "edits.txt";
    const auto shot = kKept / "client-editor-window.png";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (fakeDialogProgram(folder / "bin", exported).string() + ":" + path).c_str(), 1);

    FILE* out = nullptr;
    const pid_t host = start({kHost, "edit", kClient, "--beside", kMaster, "--report", "--edits-out", edits.string(),
                              "--screenshot", shot.string(), "--screenshot-after", "0.5"},
                             &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    // Retuning Method: the menu opens on its current entry, MIDI PB; the next
    // is MTS Sysex.
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "170", "88", "click", "1"}), 0) << "is xdotool installed?";
    EXPECT_EQ(xdotool({"key", "Down", "Return"}), 0);
    // Wheel Bend Up Range: a double click opens typing; a ratio is semitones.
    EXPECT_EQ(xdotool({"mousemove", "--window", window, "360", "88", "click", "--repeat", "2", "1"}), 0);
    EXPECT_EQ(xdotool({"type", "3/2"}), 0);
    EXPECT_EQ(xdotool({"key", "Return"}), 0);
    // The preset menu (no preset current) opens unlit; its last entry is
    // "Export SysEx..." with MTS Sysex.
    EXPECT_EQ(xdotool({"mousemove", "--window", window, "400", "16", "click", "1"}), 0);
    EXPECT_EQ(xdotool({"key", "Up", "Return"}), 0);

    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    askToClose(display, Window(std::stoul(window)));
    const std::string report = readLine(out);  // opening time and idle load, for the record
    EXPECT_NE(report.find("0 windows, 0 timers, 0 event handlers left"), std::string::npos) << report;
    std::printf("%s\n", report.c_str());
    std::fclose(out);
    EXPECT_EQ(finish(host), 0);
    XCloseDisplay(display);

    const std::string log = readAll(edits);
    EXPECT_NE(log.find("performEdit 0x00000001 0.250000"), std::string::npos) << log;  // step 1 of 4
    // 12 x log2(3/2) = 7.0196 semitones of 96.
    EXPECT_NE(log.find("performEdit 0x0000000A 0.0731"), std::string::npos) << log;

    // Bulk dump of the master's tuning: F0 7E, device, 08 01, ..., F7.
    const std::string dump = readAll(exported);
    ASSERT_EQ(dump.size(), 408u);
    EXPECT_EQ(uint8_t(dump[0]), 0xF0);
    EXPECT_EQ(uint8_t(dump[1]), 0x7E);
    EXPECT_EQ(uint8_t(dump[407]), 0xF7);

    // The picture: the whole editor, with the status line in its connected green.
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << shot;
    EXPECT_EQ(width, 682);
    EXPECT_EQ(height, 365);
    int green = 0;
    for (int y = 32; y < 56 && y < height; ++y)
        for (int x = 30; x < 200 && x < width; ++x) {
            const unsigned char* p = pixels + (y * width + x) * 3;
            if (p[1] > p[0] + 30 && p[1] > p[2]) ++green;
        }
    stbi_image_free(pixels);
    EXPECT_GE(green, 20) << "the status line is not CONNECTED";
    std::filesystem::remove_all(folder);
}

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Picture loadPicture(const std::filesystem::path& path)
{
    Picture picture;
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
double differingShare(const Picture& one, const Picture& zoomed, double scale)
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

// Waits for the host's window to take the size (its ConfigureNotify).
bool waitForSize(Display* display, Window window, int width, int height)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    while (attributes.width != width || attributes.height != height) {
        XEvent event;
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == DestroyNotify) return false;
        if (event.type == ConfigureNotify) {
            attributes.width = event.xconfigure.width;
            attributes.height = event.xconfigure.height;
        }
    }
    return true;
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
    XSelectInput(display, id, StructureNotifyMask);
    if (drive) drive(window);
    EXPECT_TRUE(waitForSize(display, id, s.width, s.height)) << s.width << " x " << s.height;
    askToClose(display, id);
    const std::string report = readLine(out);
    std::printf("%s\n", report.c_str());
    std::fclose(out);
    EXPECT_EQ(finish(host), 0);
}

}  // namespace

// The zoom through the product's own paths: the resize box dragged with the
// pointer (the window's width follows it one to one, the size is saved in
// the state and the next open takes it), and a host's content scale of 2.
// At each size the whole editor is drawn at that size. The pictures stay in
// the test's build folder: client-zoom-1.png, -1.5.png, -2.png.
TEST(ClientEditorWindow, ResizeBoxAndContentScaleZoomTheWholeEditor)
{
    XvfbServer server("1600x1000x24");  // room for the editor at 2x
    if (!server.running()) GTEST_SKIP() << "Xvfb cannot start here";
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

    const Picture one = loadPicture(kKept / "client-zoom-1.png");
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
        const Picture zoomed = loadPicture(kKept / c.file);
        ASSERT_EQ(zoomed.width, c.width) << c.file;
        ASSERT_EQ(zoomed.height, c.height) << c.file;
        EXPECT_LT(differingShare(one, zoomed, c.scale), 0.08) << c.file;
    }
    std::filesystem::remove_all(folder);
}
