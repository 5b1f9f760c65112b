// The scale information box in orvix-host edit of the master under a
// private X server: a typed step count, and the keyboard map exported,
// removed and imported again through the keyboard file menu with a stand-in
// dialog program. The window's picture stays in the build folder.

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

namespace {

using namespace windowdriving;

const std::string kHost = ORVIX_HOST_PATH;
const std::string kBundle = ORVIX_RARERI_BUNDLE;

// Where the box's controls are in the editor's window.
constexpr int kBoxLeft = 16, kBoxTop = 49;
const std::string kStepsX = std::to_string(kBoxLeft + 126), kStepsY = std::to_string(kBoxTop + 98);
constexpr int kButtonY = kBoxTop + 190, kPatternX = kBoxLeft + 172, kFileMenuX = kBoxLeft + 340;
// A pop-up menu opens at the pointer, its entries 18 pixels apart.
std::vector<std::string> menuEntry(int pointerX, int pointerY, int entry)
{
    return {"mousemove", std::to_string(pointerX + 60), std::to_string(pointerY + 9 + 18 * entry), "click", "1"};
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The map without its comment lines (the first one names the file).
std::string mapLines(const std::string& path)
{
    std::istringstream in(readAll(path));
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '!') kept += line + "\n";
    return kept;
}

// Blocks until a file of that name is complete in the folder watched:
// written and closed there, or moved there whole, as files a user keeps are
// (the test's time limit ends a wait that never ends).
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd(inotify_init()), folder(folder)
    {
        inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() { close(fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    void waitFor(const std::string& name)
    {
        alignas(inotify_event) char buffer[4096];
        while (!written.count(name)) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len) written.insert(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd;
    std::string folder;
    std::set<std::string> written;
};

}  // namespace

TEST(ScaleInfoWindow, TypedStepsAndAKeyboardMapExportedRemovedAndImported)
{
    XvfbServer server("1024x768x24");
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    // Mesa keeps a few bytes for each display connection: leaks are the
    // in-process tests' to find.
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    const std::string root = testing::TempDir() + "orvix-scale-info-" + std::to_string(getpid());
    const std::string home = root + "/home", dialogs = root + "/dialogs";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(dialogs);
    // The stand-in dialog program: each save dialog answers a new file
    // export-N.kbm, each open dialog the first of them.
    std::ofstream(dialogs + "/zenity")
        << "#!/bin/sh\ndir=$(dirname \"$0\")\nfor a in \"$@\"; do\n  if [ \"$a\" = --save ]; then\n"
           "    n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$dir/count\"\n"
           "    echo \"$dir/export-$n.kbm\"; exit 0\n  fi\ndone\necho \"$dir/export-1.kbm\"\n";
    chmod((dialogs + "/zenity").c_str(), 0755);
    setenv("PATH", (dialogs + ":" + std::getenv("PATH")).c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    FolderWatch watch(dialogs);

    const std::string shot = std::string(ORVIX_SCREENSHOT_DIR) + "/scale-info-box.png";
    std::remove(shot.c_str());
    FILE* out = nullptr;
    const pid_t host = start({kHost, "edit", kBundle, "--report", "--screenshot", shot}, &out);
    ASSERT_GT(host, 0);
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    // Clicks go nowhere until the window shows the box.
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    waitForPicture(display, Window(std::stoul(window)), [](const Picture& p) {
        constexpr int x = kBoxLeft + 4, y = kBoxTop + 150;
        if (p.width <= x || p.height <= y) return false;
        const uint8_t* pixel = &p.rgba[(size_t(y) * size_t(p.width) + x) * 4];
        return pixel[0] == 0x15 && pixel[1] == 0x18 && pixel[2] == 0x1c;
    });
    XCloseDisplay(display);

    // Steps typed into the field.
    ASSERT_EQ(xdotool({"mousemove", "--window", window, kStepsX, kStepsY, "click", "--repeat", "2", "1"}), 0)
        << "is xdotool installed?";
    EXPECT_EQ(xdotool({"type", "19"}), 0);
    EXPECT_EQ(xdotool({"key", "Return"}), 0);

    auto clickButton = [&](int x) {
        EXPECT_EQ(xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(kButtonY), "click",
                           "1"}),
                  0);
    };
    auto chooseEntry = [&](int x, int entry) {
        std::vector<std::string> args = menuEntry(x, kButtonY, entry);
        args.insert(args.begin() + 1, {"--window", window});
        EXPECT_EQ(xdotool(args), 0);
    };
    // Export, remove every mapping, export, import the first, export.
    clickButton(kFileMenuX);
    chooseEntry(kFileMenuX, 1);
    watch.waitFor("export-1.kbm");
    clickButton(kPatternX);
    chooseEntry(kPatternX, 3);
    clickButton(kFileMenuX);
    chooseEntry(kFileMenuX, 1);
    watch.waitFor("export-2.kbm");
    clickButton(kFileMenuX);
    chooseEntry(kFileMenuX, 0);
    clickButton(kFileMenuX);
    chooseEntry(kFileMenuX, 1);
    watch.waitFor("export-3.kbm");

    const ClosedHost closed = closeEditorWindow(server.display(), window, out, host);
    EXPECT_EQ(closed.exitCode, 0) << closed.report;

    const std::string first = mapLines(dialogs + "/export-1.kbm");
    ASSERT_FALSE(first.empty());
    EXPECT_NE(mapLines(dialogs + "/export-2.kbm"), first);  // only the reference key mapped
    EXPECT_EQ(mapLines(dialogs + "/export-3.kbm"), first);
    // The typed step count: the formal octave of the map.
    EXPECT_NE(first.find("\n19\n"), std::string::npos) << first;
    EXPECT_TRUE(std::filesystem::exists(shot));
    std::filesystem::remove_all(root);
}
