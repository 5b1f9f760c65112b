// The plain frame in a real window: an X server without GLX gives no OpenGL
// surface in the window, so the editor's frame is a plain one that draws
// offscreen and puts its pixels on its window.

#include "Platform/x11/XvfbTest.h"

#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>

#include "FillView.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/GLDraw/PlainFrame.h"
#include "Platform/gl/GLTestSupport.h"

#include <X11/Xutil.h>

namespace {

struct Colour {
    unsigned long red, green, blue;
    bool operator==(const Colour&) const = default;
};

// A window pixel as 8-bit channels, whatever the visual's depth.
Colour windowPixel(Display* display, Window window, int x, int y)
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {999, 999, 999};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long top = mask >> shift;
        return ((pixel & mask) >> shift) * 255 / top;
    };
    const Visual* v = attributes.visual;
    return {channel(v->red_mask), channel(v->green_mask), channel(v->blue_mask)};
}

}  // namespace

class PlainFrameTest : public ::testing::TestWithParam<const char*> {};

// A screen of 24 and one of 16 bits: the filled view shows in the window,
// and after its pixels were cleared (an exposure) the next idle draws it
// again.
TEST_P(PlainFrameTest, AFilledViewReachesTheWindowAndAnExposureDrawsItAgain)
{
    XvfbServer server(GetParam(), true);
    if (!server.running()) SKIP_OUTSIDE_CI("Xvfb is not installed");
    Display* display = XOpenDisplay(server.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 80, 60, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);

    setFrameBackendFactory(makeX11FrameBackend);
    CFrame* frame = createOpenGLFrame(nullptr, nullptr, CRect(0, 0, 80, 60), reinterpret_cast<void*>(parent),
                                      testFont());
    setFrameBackendFactory(nullptr);
    auto* plain = dynamic_cast<PlainFrame*>(frame);
    ASSERT_NE(plain, nullptr) << "a server without GLX gives a plain frame";
    frame->addView(new FillView(CRect(10, 10, 30, 20), CColor{255, 0, 0, 255}));
    const auto window = reinterpret_cast<Window>(frame->getSystemWindow());
    ASSERT_NE(window, parent);

    auto* backend = dynamic_cast<X11FrameBackend*>(frame->getBackend());
    ASSERT_NE(backend, nullptr);
    // Idle steps until done says so; each waits for the window's events or
    // a tenth of a second, and the step fails named after ten seconds.
    auto waitUntil = [&](const char* step, const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            frame->idle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "timed out waiting for: " << step;
                return false;
            }
            pollfd readable{backend->connectionFd(), POLLIN, 0};
            poll(&readable, 1, 100);
        }
    };
    const Colour red{255, 0, 0}, black{0, 0, 0};
    EXPECT_TRUE(waitUntil("the view drawn", [&] { return windowPixel(display, window, 15, 15) == red; }));
    EXPECT_EQ(windowPixel(display, window, 10, 10), red);
    EXPECT_EQ(windowPixel(display, window, 29, 19), red);
    EXPECT_EQ(windowPixel(display, window, 9, 15), black);
    EXPECT_EQ(windowPixel(display, window, 30, 15), black);
    EXPECT_EQ(windowPixel(display, window, 15, 20), black);

    // Clearing the window shows its black background and exposes it.
    const uint64_t paints = plain->paintCount();
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
    EXPECT_EQ(windowPixel(display, window, 15, 15), black);
    EXPECT_TRUE(waitUntil("the exposure drawn", [&] {
        return plain->paintCount() > paints && windowPixel(display, window, 15, 15) == red;
    }));

    frame->forget();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Depths, PlainFrameTest, ::testing::Values("320x240x24", "320x240x16"));
