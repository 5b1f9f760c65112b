#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"
// Xlib after gtest: its None and Bool macros break gtest's templates.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

#include "Platform/gl/GL.h"
#include "Platform/gl/GlxSurface.h"
#include "XvfbServer.h"

namespace {

// The window's pixel at (x, y) from the server: red, green, blue.
std::array<int, 3> windowPixel(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {-1, -1, -1};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

}  // namespace

// A GLX child window of a host window draws with a compatibility context,
// sits where it was placed, leaves input to its parent and, on Mesa, shows
// areas of its back buffer once the driver knows the window's size.
TEST(GlxSurface, DrawsIntoAChildOfTheHostWindow)
{
    XvfbServer server;
    if (!server.ready) SKIP_OUTSIDE_CI("Xvfb is not available");
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);

    GLSurfaceRequest request;
    request.parentWindow = host;
    request.x = 10;
    request.y = 20;
    request.width = 64;
    request.height = 32;
    auto surface = GlxSurface::create(request);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->makeCurrent());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto pixels = surface->readPixels();
    surface->present();
    surface->doneCurrent();
    ASSERT_EQ(pixels.size(), size_t(64 * 32 * 4));
    EXPECT_EQ(pixels[(31 * 64 + 63) * 4 + 1], 255);
    EXPECT_EQ(pixels[(31 * 64 + 63) * 4 + 0], 0);

    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, surface->window(), &root, &parent, &children, &count);
    if (children) XFree(children);
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(display, surface->window(), &attributes));
    EXPECT_EQ(parent, host);
    EXPECT_EQ(attributes.x, 10);
    EXPECT_EQ(attributes.y, 20);
    EXPECT_EQ(attributes.all_event_masks & (ButtonPressMask | KeyPressMask | PointerMotionMask), 0);

    surface->setGeometry(0, 0, 100, 50);
    ASSERT_TRUE(XGetWindowAttributes(display, surface->window(), &attributes));
    EXPECT_EQ(attributes.width, 100);
    EXPECT_EQ(attributes.height, 50);
    surface.reset();
    // Mesa's surfaces (Xvfb's renderer) show areas of the back buffer
    // without a swap, so the back buffer keeps the last frame and the next
    // draws only what changed.
    request = GLSurfaceRequest{};
    request.parentWindow = host;
    request.width = 64;
    request.height = 32;
    surface = GlxSurface::create(request);
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->canPresentAreas());
    ASSERT_TRUE(surface->makeCurrent());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface->presentAreas({{0, 0, 64, 32}});
    // Green into the left half of the back buffer, shown in its top quarter
    // only (GL rows count from the bottom).
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 32, 32);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    surface->presentAreas({{0, 24, 32, 8}});
    glFinish();
    XSync(display, False);
    const Window window = surface->window();
    EXPECT_EQ(windowPixel(display, window, 4, 2), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(windowPixel(display, window, 4, 20), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(windowPixel(display, window, 40, 2), (std::array<int, 3>{255, 0, 0}));
    // The rest of the green half was kept in the back buffer.
    surface->presentAreas({{0, 0, 32, 24}});
    glFinish();
    XSync(display, False);
    EXPECT_EQ(windowPixel(display, window, 4, 20), (std::array<int, 3>{0, 255, 0}));

    // The driver learns a resized window's size only from a buffer swap:
    // until one the surface takes no areas (copied from a back buffer of
    // the old size they would leave the new part black), and after it every
    // pixel of the new size shows what was drawn.
    ASSERT_TRUE(surface->setGeometry(0, 0, 64, 48));
    EXPECT_FALSE(surface->canPresentAreas());
    glViewport(0, 0, 64, 48);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface->present();
    EXPECT_TRUE(surface->canPresentAreas());
    glViewport(0, 0, 64, 48);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface->presentAreas({{0, 0, 64, 48}});
    glFinish();
    XSync(display, False);
    for (int y : {1, 30, 46}) EXPECT_EQ(windowPixel(display, window, 60, y), (std::array<int, 3>{0, 0, 255})) << y;
    surface->doneCurrent();
    surface.reset();
    XDestroyWindow(display, host);
    XCloseDisplay(display);
}

