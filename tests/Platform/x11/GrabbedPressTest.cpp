// A press the frame holds whose release another client's pointer grab
// takes, under a window manager (whose own button grabs around every click
// must leave clicks and double clicks alone).
#include "Platform/kit/CFrame.h"
#include "Platform/x11/WindowManager.h"
#include "Platform/x11/X11FrameBackend.h"
#include "Platform/x11/XvfbTest.h"

// gtest before Xlib, whose macros (Bool, None) would break it.
#include <gtest/gtest.h>
#include "support/WindowDriving.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A view that keeps every press it takes until its release or until told
// to forget it, as a control holds its gesture.
class PressProbe : public CView {
public:
    PressProbe() : CView(CRect(0, 0, 200, 100)) {}
    CMouseEventResult onMouseDown(CPoint&, int32_t buttons) override
    {
        log.push_back(buttons & kDoubleClick ? "double down" : "down");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, int32_t) override
    {
        log.push_back("up");
        return kMouseEventHandled;
    }
    void forgetPress() override { log.push_back("forgot"); }
    std::vector<std::string> log;
};

class GrabbedPressTest : public XvfbTest {
protected:
    static void SetUpTestSuite()
    {
        XvfbTest::SetUpTestSuite();
        manager = new WindowManager(server->display(), home().string());
    }
    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        std::filesystem::remove_all(home());
        XvfbTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (IsSkipped()) return;
        if (!manager->running()) SKIP_OUTSIDE_CI("openbox is not installed");
        parent = topLevel(0, 0, 300, 200);
        frame = x11Frame(parent, 200, 100);
        frame->addView(probe = new PressProbe);
        backend = dynamic_cast<X11FrameBackend*>(frame->getBackend());
        ASSERT_NE(backend, nullptr);
        waitFor("the managed window shown", [&] {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display, backend->windowId(), &attributes) &&
                   attributes.map_state == IsViewable;
        });
        XWarpPointer(display, None, backend->windowId(), 0, 0, 0, 0, 50, 50);
        waitFor("the pointer over the frame", [&] {
            Window root = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned mask = 0;
            return XQueryPointer(display, backend->windowId(), &root, &child, &rootX, &rootY, &x, &y, &mask) &&
                   x == 50 && y == 50;
        });
    }
    void TearDown() override
    {
        if (frame) frame->forget();
        XvfbTest::TearDown();
    }

    // Handles the frame's events until `done` holds; the step fails past
    // its bound.
    template <class Done>
    void waitFor(const std::string& step, Done done)
    {
        windowdriving::waitUntil(display, step, [&] {
            backend->processEvents();
            return done();
        });
    }
    // The frame's events handled up to everything the server has sent it.
    void settle()
    {
        XSync(display, False);
        backend->getScreenSize();  // a round trip on the frame's connection
        backend->processEvents();
    }
    // A press the server keeps no grab for, as one whose grab the server
    // has ended (it grants no other client the pointer while a press of
    // ours holds it).
    void pressWithoutGrab()
    {
        XEvent e{};
        e.type = ButtonPress;
        e.xbutton.window = backend->windowId();
        e.xbutton.display = display;
        e.xbutton.button = 1;
        // Away from where the clicks come: no double click with them.
        e.xbutton.x = 150;
        e.xbutton.y = 80;
        e.xbutton.same_screen = True;
        XSendEvent(display, backend->windowId(), False, ButtonPressMask, &e);
    }

    static std::filesystem::path home()
    {
        return std::filesystem::path(testing::TempDir()) / ("grabbed-press-wm-" + std::to_string(getpid()));
    }

    static inline WindowManager* manager = nullptr;
    Window parent = 0;
    CFrame* frame = nullptr;
    PressProbe* probe = nullptr;
    X11FrameBackend* backend = nullptr;
};

// Another program's grab ends the held press; its ungrab brings nothing
// back, and the next clicks, a double click among the window manager's
// grabs, reach the view whole.
TEST_F(GrabbedPressTest, AnotherProgramsGrabEndsTheHeldPressAndLaterClicksWork)
{
    pressWithoutGrab();
    waitFor("the press taken", [&] { return probe->log.size() == 1; });
    ASSERT_EQ(XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask | ButtonReleaseMask,
                           GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    waitFor("the held press ended by the grab", [&] { return probe->log.size() == 2; });
    XUngrabPointer(display, CurrentTime);
    settle();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "forgot"}));

    probe->log.clear();
    ASSERT_EQ(windowdriving::xdotool({"click", "--repeat", "2", "--delay", "50", "1"}), 0);
    waitFor("the double click after the grab", [&] { return probe->log.size() >= 4; });
    settle();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up", "double down", "up"}));
}

}  // namespace
