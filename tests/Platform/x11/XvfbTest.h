#pragma once
// A fixture whose tests share one private X server (DISPLAY points at it
// while the suite runs), each with a connection of its own; tests are
// skipped when Xvfb is not installed.

// gtest before Xlib, whose macros (Bool, None) would break it.
#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"

#include "Platform/kit/CFrame.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XvfbServer.h"

#include <X11/Xlib.h>

class XvfbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    // Derived fixtures call this first and stop when IsSkipped().
    void SetUp() override
    {
        if (!server->running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display) XCloseDisplay(display);
        display = nullptr;
    }

    // A mapped top-level window, as a host's.
    Window topLevel(int x, int y, unsigned width, unsigned height)
    {
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }
    // A frame of the given size with its X11 window in parent.
    static CFrame* x11Frame(Window parent, CCoord width, CCoord height);

    static inline XvfbServer* server = nullptr;
    Display* display = nullptr;
};

inline CFrame* XvfbTest::x11Frame(Window parent, CCoord width, CCoord height)
{
    setFrameBackendFactory(makeX11FrameBackend);
    auto* frame = new CFrame({0, 0, width, height}, reinterpret_cast<void*>(parent), nullptr);
    setFrameBackendFactory(nullptr);
    return frame;
}
