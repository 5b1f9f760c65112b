/*
 * Drives the X11 frame backend's full-screen mode on an Xvfb display. SetUp puts an X11-backed
 * 200×100 KeyFrame inside a top-level parent window, and goFullScreen opens full screen with a
 * Handler, then waits until the new window has the keyboard focus. waitUntil pumps the backend's
 * events and blocks on the connection between checks, so every result is read only after the X
 * server has answered. The tests check reparenting and centring, the window-manager state
 * property, which keys the editor sees, how Escape leaves full screen, and how the handler can
 * refuse leaving.
 */
#include "Platform/x11/FullScreenWindow.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/OGLFullScreenHandler.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XvfbTest.h"

// gtest before Xlib, whose macros (Bool, None) would break it.
#include <gtest/gtest.h>
#include "support/WindowDriving.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class KeyFrame : public CFrame {
public:
    // Its size of 200 by 100 is what the centring checks below rely on.
    explicit KeyFrame(void* parent) : CFrame(CRect(0, 0, 200, 100), parent, nullptr) {}
    int32_t onKeyDown(VstKeyCode& key) override { return note("down", key); }
    int32_t onKeyUp(VstKeyCode& key) override { return note("up", key); }
    std::vector<std::string> keys;

private:
    int32_t note(const char* what, const VstKeyCode& key)
    {
        // Each key becomes text of the form "down|up character virtual modifier", so the tests can
        // compare whole sequences.
        keys.push_back(std::string(what) + " " + std::to_string(key.character) + " " + std::to_string(key.virt) + " " +
                       std::to_string(key.modifier));
        return 1;
    }
};

// refuse decides whether a leave request is turned down; asked and left count the requests and the
// completed leaves.
class Handler : public OGLFullScreenHandler {
public:
    bool refuseLeave() override
    {
        ++asked;
        return refuse;
    }
    void didLeave() override { ++left; }
    bool refuse = false;
    int asked = 0, left = 0;
};

class FullScreenTest : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        // When the base fixture has skipped the test, nothing else is set up.
        if (IsSkipped()) return;
        parent = topLevel(10, 20, 300, 200);
        // The X11 backend factory is installed only while this frame is built, then cleared again.
        setFrameBackendFactory(makeX11FrameBackend);
        frame = std::make_unique<KeyFrame>(reinterpret_cast<void*>(parent));
        setFrameBackendFactory(nullptr);
        backend = dynamic_cast<X11FrameBackend*>(frame->getBackend());
        ASSERT_NE(backend, nullptr);
    }
    void TearDown() override
    {
        frame.reset();
        XvfbTest::TearDown();
    }

    // XSync first so requests already sent are handled; then each pass processes events, checks
    // done, and waits up to 10 s for more input. A timeout fails the assertion, which returns from
    // this function.
    void waitUntil(const std::function<bool()>& done)
    {
        XSync(display, False);
        for (;;) {
            backend->processEvents();
            if (done()) return;
            pollfd readable{backend->connectionFd(), POLLIN, 0};
            ASSERT_GT(poll(&readable, 1, 10000), 0) << "no event arrived";
        }
    }
    // Opens full screen and waits until it holds the keyboard.
    Window goFullScreen(int& index)
    {
        const CRect size = backend->openFullScreen(&handler, index);
        // 640×480 is the size the full-screen window is expected to have.
        EXPECT_EQ(size, CRect(0, 0, 640, 480));
        const Window shown = backend->fullScreenWindowId();
        waitUntil([&] {
            Window focused = 0;
            int revert = 0;
            XGetInputFocus(display, &focused, &revert);
            // Only once focus is on the full-screen window do keys sent to it reach the editor.
            return focused == shown;
        });
        return shown;
    }
    // Returns the parent from XQueryTree and, if asked, the window's position relative to that
    // parent.
    Window parentOf(Window window, int* x = nullptr, int* y = nullptr)
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &up, &children, &count);
        if (children) XFree(children);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        if (x) *x = attributes.x;
        if (y) *y = attributes.y;
        return up;
    }
    // Sends only a synthetic KeyPress, with no release, straight to the given window.
    void key(Window to, KeySym sym, unsigned state)
    {
        XEvent e{};
        e.type = KeyPress;
        e.xkey.window = to;
        e.xkey.display = display;
        e.xkey.keycode = XKeysymToKeycode(display, sym);
        e.xkey.state = state;
        XSendEvent(display, to, False, KeyPressMask, &e);
    }

    Window parent = 0;
    std::unique_ptr<KeyFrame> frame;
    X11FrameBackend* backend = nullptr;
    Handler handler;
};

TEST_F(FullScreenTest, TheEditorGoesFullScreenInAWindowOfItsOwnAndComesBack)
{
    int index = -1;
    const Window shown = goFullScreen(index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(parentOf(shown), DefaultRootWindow(display));
    int x = 0, y = 0;
    EXPECT_EQ(parentOf(backend->windowId(), &x, &y), shown);
    // The editor is centred: (640 − 200) / 2 = 220 and (480 − 100) / 2 = 190.
    EXPECT_EQ(x, (640 - 200) / 2);
    EXPECT_EQ(y, (480 - 100) / 2);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to eight atoms; the state must hold only the full-screen atom.
    XGetWindowProperty(display, shown, XInternAtom(display, "_NET_WM_STATE", False), 0, 8, False, XA_ATOM, &type,
                       &format, &count, &after, &data);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(reinterpret_cast<Atom*>(data)[0], XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    XFree(data);

    // Leaving calls didLeave once and puts the editor back at 0,0 in its old parent.
    EXPECT_TRUE(backend->closeFullScreen());
    EXPECT_EQ(handler.left, 1);
    EXPECT_FALSE(backend->isFullScreen());
    EXPECT_EQ(parentOf(backend->windowId(), &x, &y), parent);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The full-screen window is gone.
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned n = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &n);
    const std::vector<Window> tops(children, children + n);
    if (children) XFree(children);
    // The full-screen window is no longer a child of the root.
    EXPECT_EQ(std::count(tops.begin(), tops.end(), shown), 0);
}

TEST_F(FullScreenTest, KeysTypedThereReachTheEditorAndEscapeLeaves)
{
    int index = 0;
    const Window shown = goFullScreen(index);
    key(shown, XK_a, 0);
    key(shown, XK_Left, ShiftMask);
    key(shown, XK_Escape, 0);
    waitUntil([&] { return frame->keys.size() >= 2 && handler.left == 1; });
    // 'a' arrives as character 97; Left arrives as virtual key VKEY_LEFT with the shift modifier
    // and character 0. Escape produces no key entry and leaves instead.
    EXPECT_EQ(frame->keys, (std::vector<std::string>{
                               "down 97 0 0", "down 0 " + std::to_string(VKEY_LEFT) + " " + std::to_string(MODIFIER_SHIFT)}));
    EXPECT_EQ(parentOf(backend->windowId()), parent);
}

TEST_F(FullScreenTest, ARefusedLeaveKeepsTheWindowAndItsKeys)
{
    // A refused Escape is asked about once; full screen stays, and later keys still reach the
    // editor.
    handler.refuse = true;
    int index = 0;
    const Window shown = goFullScreen(index);
    key(shown, XK_Escape, 0);
    key(shown, XK_b, 0);
    waitUntil([&] { return frame->keys.size() >= 1; });
    EXPECT_EQ(handler.asked, 1);
    EXPECT_EQ(handler.left, 0);
    EXPECT_EQ(frame->keys, std::vector<std::string>{"down 98 0 0"});
    EXPECT_EQ(backend->fullScreenWindowId(), shown);
    EXPECT_EQ(parentOf(backend->windowId()), shown);
    // Closing from code is refused by the same handler.
    EXPECT_FALSE(backend->closeFullScreen());
}

// Typed for real with the pointer over the editor: the full-screen window
// holds the keyboard, so Escape leaves instead of reaching the editor.
TEST_F(FullScreenTest, TypedKeysOverTheEditorPassThroughTheFullScreenWindow)
{
    int index = 0;
    goFullScreen(index);
    const std::string x = std::to_string(320), y = std::to_string(240);
    // 320,240 is the screen centre, inside the centred editor (220–420 by 190–290).
    if (windowdriving::run({"xdotool", "mousemove", x, y}) != 0) SKIP_OUTSIDE_CI("xdotool is not installed");
    ASSERT_EQ(windowdriving::run({"xdotool", "key", "c"}), 0);
    ASSERT_EQ(windowdriving::run({"xdotool", "key", "Escape"}), 0);
    // Waits for the release of 'c' (character 99) and for the leave caused by Escape.
    waitUntil([&] { return std::count(frame->keys.begin(), frame->keys.end(), "up 99 0 0") == 1 && handler.left == 1; });
    // Escape's release may reach the editor once the keyboard is free again;
    // its press never does.
    const std::string escapePress = "down 0 " + std::to_string(VKEY_ESCAPE) + " 0";
    std::vector<std::string> typed;
    for (const std::string& k : frame->keys)
        if (k.find(" 99 ") != std::string::npos || k == escapePress) typed.push_back(k);
    EXPECT_EQ(typed, (std::vector<std::string>{"down 99 0 0", "up 99 0 0"}));
}

}  // namespace
