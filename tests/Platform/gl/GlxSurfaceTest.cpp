#include <gtest/gtest.h>
#include "support/SkipOutsideCI.h"
// Xlib after gtest: its None and Bool macros break gtest's templates.
#include <X11/Xlib.h>

#include "Platform/gl/GL.h"
#include "Platform/gl/GlxSurface.h"
#include "XvfbServer.h"

// A GLX child window of a host window draws with a compatibility context,
// sits where it was placed and leaves input to its parent.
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
    XDestroyWindow(display, host);
    XCloseDisplay(display);
}
