// The scale list in orvix-host edit under a private X server, driven by
// xdotool through its FILE menu with a stand-in for the desktop's dialog
// program: a folder of .scl files loads, exports as .tun, saves as our own
// scale files, and both load back; a second export of the reloaded scales
// is byte for byte the first. The window's picture is kept in the test's
// build folder as scale-list-window.png.
#include "Platform/x11/XvfbServer.h"

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;
namespace fs = std::filesystem;

const std::string kHost = ORVIX_HOST_PATH;
const std::string kMaster = ORVIX_MASTER_BUNDLE;
const fs::path kKept = ORVIX_SCREENSHOT_DIR;

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stand-in for zenity on PATH: each dialog answers the path the test
// wrote into `answer` and appends its arguments to `asked`.
fs::path fakeDialogProgram(const fs::path& folder)
{
    fs::create_directories(folder / "bin");
    const auto program = folder / "bin" / "zenity";
    std::ofstream(program) << "#!/bin/sh\necho \"$*\" >> '" << (folder / "asked").string() << "'\ncat '"
                           << (folder / "answer").string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    return folder / "bin";
}

// Lines in the dialog log.
size_t dialogsAsked(const fs::path& folder)
{
    std::ifstream in(folder / "asked");
    size_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

}  // namespace

TEST(ScaleListWindow, FileMenuLoadsExportsSavesAndLoadsBackIdentical)
{
    XvfbServer server("1280x1024x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const fs::path folder = fs::path(testing::TempDir()) / ("scale-list-window-" + std::to_string(getpid()));
    fs::remove_all(folder);
    for (const char* sub : {"src", "out", "own", "again"}) fs::create_directories(folder / sub);
    std::ofstream(folder / "src" / "Five.scl") << "! Five.scl\nFive\n5\n!\n240.0\n480.0\n720.0\n960.0\n2/1\n";
    std::ofstream(folder / "src" / "Seven.scl")
        << "! Seven.scl\nSeven\n7\n!\n171.42857\n342.85714\n514.28571\n685.71429\n857.14286\n1028.57143\n2/1\n";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (fakeDialogProgram(folder).string() + ":" + path).c_str(), 1);
    const auto shot = kKept / "scale-list-window.png";

    FILE* out = nullptr;
    const pid_t host = start({kHost, "edit", kMaster, "--report", "--screenshot", shot.string()}, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    Picture before = waitForPicture(display, shown, [](const Picture& p) { return !p.empty(); });

    // One choice of the FILE menu: the menu opens, the keys pick the entry
    // (the menu opens on its last choice), the dialog answers `answer`.
    auto fileMenu = [&](std::vector<std::string> keys, const fs::path& answer, const char* what) {
        std::ofstream(folder / "answer") << answer.string() << "\n";
        const size_t asked = dialogsAsked(folder);
        std::fprintf(stderr, "waiting for the FILE menu to open (%s)\n", what);
        EXPECT_EQ(xdotool({"mousemove", "--window", window, "940", "63", "click", "1"}), 0) << "is xdotool installed?";
        before = waitForPicture(display, shown, [&](const Picture& p) { return p != before; });
        keys.insert(keys.begin(), "key");
        keys.push_back("Return");
        EXPECT_EQ(xdotool(keys), 0);
        std::fprintf(stderr, "waiting for the dialog of %s\n", what);
        waitForPicture(display, shown, [&](const Picture&) { return dialogsAsked(folder) > asked; });
        before = waitForPicture(display, shown, [&](const Picture& p) { return p != before; });
    };
    auto waitForFile = [&](const fs::path& file) {
        std::fprintf(stderr, "waiting for %s\n", file.c_str());
        waitForPicture(display, shown, [&](const Picture&) { return fs::exists(file) && fs::file_size(file) > 0; });
    };

    fileMenu({"Down"}, folder / "src", "Load folder... of .scl files");  // no choice yet: Down is the first
    fileMenu({"Down", "Down", "Right", "Down"}, folder / "out", "Export all, Tun...");
    waitForFile(folder / "out" / "Seven.scl.tun");
    fileMenu({"Down"}, folder / "own", "Save all...");
    waitForFile(folder / "own" / "Seven.scl.VaveviDudir");
    fileMenu({"Up"}, folder / "out", "Load folder... of .tun files");
    fileMenu({}, folder / "own", "Load folder... of our own files");
    fileMenu({"Down", "Down", "Right", "Down"}, folder / "again", "Export all again, Tun...");
    waitForFile(folder / "again" / "Seven.scl.tun");

    const ClosedHost closed = closeEditorWindow(server.display(), window, out, host);
    EXPECT_EQ(closed.exitCode, 0);
    XCloseDisplay(display);

    const std::string asked = readAll(folder / "asked");
    EXPECT_NE(asked.find("Select folder to import"), std::string::npos) << asked;
    EXPECT_NE(asked.find("Choose destination"), std::string::npos) << asked;
    for (const char* name : {"Five.scl.tun", "Seven.scl.tun"}) {
        const std::string first = readAll(folder / "out" / name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, readAll(folder / "again" / name)) << name;
    }
    EXPECT_TRUE(fs::exists(folder / "own" / "Five.scl.VaveviDudir"));
    EXPECT_TRUE(fs::exists(shot)) << shot;
    fs::remove_all(folder);
}
