// The editor going full screen on a real X server and coming back.
#include "VaneEdFixtures.h"

#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XvfbServer.h"
#include "support/SkipOutsideCI.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>

namespace {

// Runs the editor on an X11 frame inside a real parent window on an Xvfb display.
struct FullScreenEditorTest : VaneEdFixture {
    XvfbServer server;
    Display* display = nullptr;
    Window parent = 0;

    void SetUp() override
    {
        if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
        display = XOpenDisplay(server.display().c_str());
        ASSERT_NE(display, nullptr);
        // The parent window is 992 by 702, the same size the editor is built with.
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 992, 702, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        // The editor is closed while the display is still open, before XCloseDisplay.
        editor->close();
        if (display) XCloseDisplay(display);
    }
    // dynamic_cast gives null when the frame did not get an X11 backend.
    X11FrameBackend* backend() { return dynamic_cast<X11FrameBackend*>(editor->getFrame()->getBackend()); }
    // Returns the window's current parent through XQueryTree, so tests can follow reparenting; the
    // child list is freed because only the parent is needed.
    Window parentOf(Window window)
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &up, &children, &count);
        if (children) XFree(children);
        return up;
    }
};

TEST_F(FullScreenEditorTest, EscapeInTheFullScreenWindowBringsTheEditorBack)
{
    // The X11 factory is installed only around open, then cleared so later frames fall back to the
    // default backend.
    setFrameBackendFactory(makeX11FrameBackend);
    editor->layoutText = "<root/>";
    editor->open(reinterpret_cast<void*>(parent));
    setFrameBackendFactory(nullptr);
    X11FrameBackend* x11 = backend();
    ASSERT_NE(x11, nullptr);

    ASSERT_TRUE(editor->enterFullScreen());
    const Window shown = x11->fullScreenWindowId();
    // In full screen the editor's window is moved into the full-screen window, which sits directly
    // under the root.
    EXPECT_EQ(parentOf(x11->windowId()), shown);
    EXPECT_EQ(parentOf(shown), DefaultRootWindow(display));

    XEvent escape{};
    escape.type = KeyPress;
    escape.xkey.window = shown;
    escape.xkey.display = display;
    escape.xkey.keycode = XKeysymToKeycode(display, XK_Escape);
    // The Escape press is sent straight to the full-screen window, then XSync flushes it to the
    // server.
    XSendEvent(display, shown, False, KeyPressMask, &escape);
    XSync(display, False);
    // Events are pumped until the backend leaves full screen; each wait is bounded at 10 seconds,
    // so a lost event fails instead of hanging.
    while (x11->isFullScreen()) {
        pollfd readable{x11->connectionFd(), POLLIN, 0};
        ASSERT_GT(poll(&readable, 1, 10000), 0) << "no event arrived";
        x11->processEvents();
    }
    EXPECT_EQ(parentOf(x11->windowId()), parent);
    // Back in its parent, the editor is no longer in full screen, so leaving again reports false.
    EXPECT_FALSE(editor->leaveFullScreen());
}

TEST_F(VaneEdFixture, AnEditorWithoutAWindowCannotGoFullScreen)
{
    open("<root/>");
    // The headless frame opened on the fixture's int handle has no window to put in full screen,
    // so both calls fail.
    EXPECT_FALSE(editor->enterFullScreen());
    EXPECT_FALSE(editor->leaveFullScreen());
}

}  // namespace
