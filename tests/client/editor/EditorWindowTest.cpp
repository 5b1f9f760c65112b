// The client's editor in orvix-host edit under a private X server, with the
// master loaded beside it: the status line says CONNECTED, a menu choice
// changes the Retuning Method and the host hears it, a typed ratio lands in
// the Wheel Bend Up Range, and "Export SysEx..." writes the dump to the file
// a stand-in for the desktop's dialog program names. The window's picture,
// taken as it closes, is kept in the test's build folder as
// client-editor-window.png.
#include "Platform/x11/XvfbServer.h"

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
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

// Pixels of the status line in its connected green; pixels has `channels`
// bytes a pixel, red first.
int connectedGreen(const unsigned char* pixels, int width, int height, int channels)
{
    int green = 0;
    for (int y = 32; y < 56 && y < height; ++y)
        for (int x = 30; x < 200 && x < width; ++x) {
            const unsigned char* p = pixels + (y * width + x) * channels;
            if (p[1] > p[0] + 30 && p[1] > p[2]) ++green;
        }
    return green;
}

}  // namespace

TEST(ClientEditorWindow, ConnectedMethodClickTypedRatioAndExportReachTheHost)
{
    XvfbServer server("1024x768x24");  // room for the whole editor
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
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
                              "--screenshot", shot.string()},
                             &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    // Each step waits until the editor shows its effect: keys pressed before
    // a menu is drawn open (a loaded machine is slow to draw) would be lost.
    waitForPicture(display, shown, "the editor showing CONNECTED", [](const Picture& p) {
        return !p.empty() && connectedGreen(p.rgba.data(), p.width, p.height, 4) >= 20;
    });
    // Retuning Method: the menu opens on its current entry, MIDI PB; the next
    // is MTS Sysex.
    act(display, shown, "the method menu opening", {"mousemove", "--window", window, "170", "88", "click", "1"},
        menusOpen(1));
    act(display, shown, "the method menu closing on MTS Sysex", {"key", "Down", "Return"}, menusOpen(0));
    // Wheel Bend Up Range: a double click opens typing; a ratio is semitones.
    const Area range = textFields(act(display, shown, "typing opening on a double click",
                                      doubleClickAt(window, 360, 88), fieldsOpen(1)))
                           .front();
    act(display, shown, "3/2 typed", {"type", "3/2"}, changedIn(range));
    act(display, shown, "typing closing on Return", {"key", "Return"}, fieldsOpen(0));
    // The preset menu (no preset current) opens unlit; its last entry is
    // "Export SysEx..." with MTS Sysex, which the stand-in dialog answers.
    act(display, shown, "the preset menu opening", {"mousemove", "--window", window, "400", "16", "click", "1"},
        menusOpen(1));
    act(display, shown, "the preset menu closing on Export SysEx...", {"key", "Up", "Return"}, menusOpen(0));
    waitUntil(display, "the exported dump written", [&] { return readAll(exported).size() == 408; });

    askToClose(display, shown);
    const std::string report = readLine(out, "orvix-host reporting as its window closes", kOpenBound);
    EXPECT_NE(report.find("0 windows, 0 timers, 0 event handlers left"), std::string::npos) << report;
    std::printf("%s\n", report.c_str());  // opening time and idle load, for the record
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending after its window closed", kOpenBound), 0);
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
    const int green = connectedGreen(pixels, width, height, 3);
    stbi_image_free(pixels);
    EXPECT_GE(green, 20) << "the status line is not CONNECTED";
    std::filesystem::remove_all(folder);
}
