// orvix-host edit under a private X server: xdotool clicks and types into
// the test effect's editor, a pop-up menu opens and a choice lands, the
// edits reach the plug-in, the screenshot shows the editor, and ten closes
// and reopens leave no window, timer or event handler behind.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/x11/XvfbServer.h"

// After gtest: Xlib's macros would break gtest.
#include "support/WindowDriving.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

using namespace windowdriving;

const std::string kBundle = ORVIX_TEST_BUNDLE;
const std::string kHost = ORVIX_HOST_PATH;

std::string temporaryPath(const std::string& name)
{
    return testing::TempDir() + "orvix-editor-" + std::to_string(getpid()) + "-" + name;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool pngSize(const std::string& bytes, unsigned& width, unsigned& height)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
    auto word = [&](size_t at) {
        return unsigned(uint8_t(bytes[at])) << 24 | unsigned(uint8_t(bytes[at + 1])) << 16 |
               unsigned(uint8_t(bytes[at + 2])) << 8 | unsigned(uint8_t(bytes[at + 3]));
    };
    width = word(16);
    height = word(20);
    return true;
}

}  // namespace

TEST(EditorWindow, ClicksTypingAndAMenuChoiceReachThePluginAndReopeningLeavesNothing)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const std::string state = temporaryPath("state"), edits = temporaryPath("edits"), shot = temporaryPath("shot.png");
    FILE* out = nullptr;
    pid_t host = start({kHost, "edit", kBundle, "--reopen", "10", "--report", "--state-out", state, "--edits-out",
                        edits, "--screenshot", shot},
                       &out);
    ASSERT_GT(host, 0);
    for (int round = 1; round <= 10; ++round)
        EXPECT_EQ(readLine(out, "orvix-host reopening its editor, round " + std::to_string(round), kOpenBound),
                  "reopen " + std::to_string(round) + ": 0 windows, 0 timers, 0 event handlers left");
    const std::string window = openedWindow(out);
    ASSERT_FALSE(window.empty());
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window shown = Window(std::stoul(window));
    waitForPicture(display, shown, "the editor's first picture", [](const Picture& p) { return !p.empty(); });

    // The Bypass switch, the Gain field (typed, Return confirms), then the
    // Mode menu: pointing at "More" opens its sub-menu, where "Wild" is
    // chosen. Each step waits for the editor to show its effect.
    const auto at = [&](const char* x, const char* y, std::vector<std::string> then = {}) {
        std::vector<std::string> args{"mousemove", "--window", window, x, y};
        args.insert(args.end(), then.begin(), then.end());
        return args;
    };
    act(display, shown, "the Bypass switch turned on", at("100", "20", {"click", "1"}), changed());
    const Area gain =
        textFields(act(display, shown, "the Gain field opening", at("150", "55", {"click", "1"}), fieldsOpen(1)))
            .front();
    act(display, shown, "0.25 typed into the Gain field", {"type", "0.25"}, changedIn(gain));
    act(display, shown, "the Gain field closing on Return", {"key", "Return"}, fieldsOpen(0));
    act(display, shown, "the Mode menu opening", at("150", "90", {"click", "1"}), menusOpen(1));
    act(display, shown, "the More sub-menu opening", at("150", "171"), menusOpen(2));
    act(display, shown, "the Mode menu closing on Wild", at("245", "189", {"click", "1"}), menusOpen(0));

    // The window names its class and its process, as window managers expect.
    XClassHint classHint{};
    ASSERT_NE(XGetClassHint(display, Window(std::stoul(window)), &classHint), 0);
    EXPECT_STREQ(classHint.res_name, "orvix-host");
    EXPECT_STREQ(classHint.res_class, "Orvix-host");
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* pid = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, Window(std::stoul(window)), XInternAtom(display, "_NET_WM_PID", False), 0,
                                 1, False, XA_CARDINAL, &type, &format, &count, &after, &pid),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(*reinterpret_cast<long*>(pid), long(host));
    XFree(pid);
    XCloseDisplay(display);
    const ClosedHost closed = closeEditorWindow(server.display(), window, out, host);
    EXPECT_NE(closed.report.find("0 windows, 0 timers, 0 event handlers left"), std::string::npos) << closed.report;
    EXPECT_EQ(closed.exitCode, 0);

    const std::string log = readAll(edits);
    EXPECT_NE(log.find("performEdit 0x00000000 1.000000"), std::string::npos) << log;
    EXPECT_NE(log.find("performEdit 0x00000001 0.250000"), std::string::npos) << log;
    EXPECT_NE(log.find("performEdit 0x00000004 0.750000"), std::string::npos) << log;
    // The plug-in's state is the one the same values give when set directly.
    const std::string expected = temporaryPath("expected");
    EXPECT_EQ(run({kHost, "run", "--seconds", "0.01", "--plugin", kBundle, "--set", "0=1", "--set", "1=0.25", "--set",
                   "4=0.75", "--state-out", expected}),
              0);
    EXPECT_EQ(readAll(state), readAll(expected));

    unsigned width = 0, height = 0;
    ASSERT_TRUE(pngSize(readAll(shot), width, height));
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 220u);
    for (const std::string& path : {state, edits, shot, expected}) std::remove(path.c_str());
}

// The editor runs on the host's UI thread through its run loop; a host that
// offers none gets no editor (rather than one whose timers and drawing run
// on threads of their own beside the host's calls), and the host goes on.
TEST(EditorWindow, AHostWithoutARunLoopIsRefusedTheEditorCleanly)
{
    XvfbServer server;
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    FILE* out = nullptr;
    pid_t host = start({kHost, "edit", kBundle, "--no-run-loop", "--report"}, &out);
    ASSERT_GT(host, 0);
    EXPECT_EQ(readLine(out, "orvix-host refusing the editor", kOpenBound), "");  // no "editor open" line
    std::fclose(out);
    EXPECT_EQ(finish(host, "orvix-host ending without an editor", kOpenBound), 1);
}
