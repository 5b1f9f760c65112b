/*
 * Makes GLX surfaces as child windows of a host X11 window, with every surface of the process
 * sharing one counted connection per DISPLAY value. create acquires the connection, picks a
 * double-buffered config with a 24-bit depth buffer, makes the child window and its colourmap,
 * then the context; it binds the context once to set the swap interval and look up
 * glXCopySubBufferMESA, then unbinds it. Later calls check first whether the server connection is
 * lost and then do no X11 work. present records the size the driver saw at the swap, which
 * canPresentAreas compares with the current size.
 */
#include "Platform/gl/GlxSurface.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/gl/GL.h"
#include "Platform/x11/X11Connection.h"

// Keeps the Xlib and GLX types out of the header; each surface owns one, and its destructor
// deletes it.
struct GlxSurface::Connection {
    Display* display = nullptr;
    GLXContext context = nullptr;
};

namespace {

// The surfaces of a process share one connection per display, kept open
// when the last surface goes: closing it unloads Mesa's driver, and loading
// it again (with its shader compiler) took most of the time an editor needs
// to open. A connection whose server went away is closed once unused.
struct SharedConnection {
    Display* display;
    std::string name;
    // Surfaces holding this connection; an entry whose server is still there stays listed at 0
    // users.
    int users;
};
std::mutex sharedMutex;
std::vector<SharedConnection> shared;

// Reuses an entry with the same DISPLAY value only while its server is reachable; past a lost
// entry a new connection is opened and listed beside it.
Display* acquireDisplay()
{
    const char* env = std::getenv("DISPLAY");
    const std::string name = env ? env : "";
    std::lock_guard<std::mutex> guard(sharedMutex);
    for (SharedConnection& c : shared)
        if (c.name == name && !X11Connection::isLost(c.display)) {
            ++c.users;
            return c.display;
        }
    Display* display = X11Connection::open();
    // A failed open adds no entry and returns null, which makes create fail.
    if (display) shared.push_back({display, name, 1});
    return display;
}

void releaseDisplay(Display* display)
{
    std::lock_guard<std::mutex> guard(sharedMutex);
    for (auto c = shared.begin(); c != shared.end(); ++c) {
        if (c->display != display) continue;
        // A connection is closed only once its last user leaves and its server is gone; a live one
        // stays open at 0 users for the next acquire.
        if (--c->users == 0 && X11Connection::isLost(display)) {
            X11Connection::close(display);
            shared.erase(c);
        }
        return;
    }
}

// Matches whole space-separated names: a bare strstr would also accept GLX_EXT_swap_control inside
// GLX_EXT_swap_control_tear, so each hit must start the list or follow a space and end at a space
// or the end.
bool hasExtension(Display* display, int screen, const char* name)
{
    const char* list = glXQueryExtensionsString(display, screen);
    if (!list) return false;
    const size_t length = std::strlen(name);
    // After a partial hit the search resumes past it, so a later whole match is still found.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
    return false;
}

GLXFBConfig chooseConfig(Display* display, int screen, int samples)
{
    // With samples at 0 both sample attributes ask for no multisample buffer.
    int attributes[] = {GLX_X_RENDERABLE,
                        True,
                        GLX_DRAWABLE_TYPE,
                        GLX_WINDOW_BIT,
                        GLX_RENDER_TYPE,
                        GLX_RGBA_BIT,
                        GLX_DOUBLEBUFFER,
                        True,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        24,
                        GLX_SAMPLE_BUFFERS,
                        samples > 0 ? 1 : 0,
                        GLX_SAMPLES,
                        samples > 0 ? samples : 0,
                        None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (!configs) return nullptr;
    // glXChooseFBConfig sorts its matches best first, so the first is taken; the handle survives
    // freeing the array.
    GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
    XFree(configs);
    return chosen;
}

// A compatibility-profile context where the driver offers the choice, else
// the legacy one (which is a compatibility context by definition).
GLXContext makeContext(Display* display, int screen, GLXFBConfig config)
{
    using CreateWithAttributes = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
    // glXCreateContextAttribsARB is reachable only through glXGetProcAddressARB; when it is
    // missing or returns null, the legacy call below is used.
    if (hasExtension(display, screen, "GLX_ARB_create_context_profile")) {
        auto createWithAttributes = reinterpret_cast<CreateWithAttributes>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
        const int attributes[] = {GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB, None};
        if (createWithAttributes)
            if (GLXContext context = createWithAttributes(display, config, nullptr, True, attributes)) return context;
    }
    // The last argument asks for direct rendering.
    return glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
}

void setSwapInterval(Display* display, int screen, GLXDrawable drawable, int interval)
{
    // The EXT call takes the drawable; the MESA call acts on the current context's drawable, which
    // is why create calls this after makeCurrent. With neither extension the driver's default
    // interval stays.
    if (hasExtension(display, screen, "GLX_EXT_swap_control")) {
        using Swap = void (*)(Display*, GLXDrawable, int);
        if (auto swap =
                reinterpret_cast<Swap>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT"))))
            swap(display, drawable, interval);
    } else if (hasExtension(display, screen, "GLX_MESA_swap_control")) {
        using Swap = int (*)(unsigned);
        if (auto swap =
                reinterpret_cast<Swap>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA"))))
            swap(unsigned(interval));
    }
}

}  // namespace

std::unique_ptr<GlxSurface> GlxSurface::create(const GLSurfaceRequest& request)
{
    // Each early return below destroys the partly built surface, and the destructor frees only the
    // handles already set.
    std::unique_ptr<GlxSurface> surface(new GlxSurface);
    surface->x = new Connection;
    Display* display = surface->x->display = acquireDisplay();
    if (!display) return nullptr;
    const int screen = DefaultScreen(display);
    GLXFBConfig config = chooseConfig(display, screen, request.samples);
    if (!config) {
        // Without this line an 8-bit screen shows an empty editor and no cause.
        if (request.samples == 0 && DefaultDepth(display, screen) < 24)
            std::fprintf(stderr, "Orvix: the X screen has %d-bit colour; the editor needs 24-bit colour to draw\n",
                         DefaultDepth(display, screen));
        return nullptr;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (!visual) return nullptr;

    // Sizes of 0 or less become 1, as X11 windows need positive sizes; the swapped size starts
    // equal, so canPresentAreas can hold before the first swap.
    surface->width = surface->swappedWidth = std::max(request.width, 1);
    surface->height = surface->swappedHeight = std::max(request.height, 1);
    surface->samples = request.samples;
    // The chosen visual can differ from the parent's, and X11 then rejects the child window unless
    // it gets its own colourmap and a border pixel.
    surface->colourmap = XCreateColormap(display, request.parentWindow, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = surface->colourmap;
    attributes.border_pixel = 0;
    attributes.event_mask = 0;
    surface->childWindow = XCreateWindow(display, request.parentWindow, request.x, request.y, unsigned(surface->width),
                                         unsigned(surface->height), 0, visual->depth, InputOutput, visual->visual,
                                         CWColormap | CWBorderPixel | CWEventMask, &attributes);
    XFree(visual);
    if (!surface->childWindow) return nullptr;
    XMapWindow(display, surface->childWindow);
    // XSync makes the server create and map the window before a context is bound to it.
    XSync(display, False);

    surface->x->context = makeContext(display, screen, config);
    if (!surface->x->context) return nullptr;
    // The context must be current for the MESA swap-interval call; failing to bind fails create.
    if (!surface->makeCurrent()) return nullptr;
    setSwapInterval(display, screen, surface->childWindow, request.swapInterval);
    if (hasExtension(display, screen, "GLX_MESA_copy_sub_buffer"))
        surface->copySubBuffer =
            reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    // Left unbound so the drawing thread can bind it; a GLX context is current in at most one
    // thread.
    surface->doneCurrent();
    return surface;
}

GlxSurface::~GlxSurface()
{
    if (!x) return;
    if (Display* display = x->display) {
        // Nothing can reach a server that went away: the context's memory
        // goes with the connection's.
        if (!X11Connection::isLost(display)) {
            if (x->context) {
                // Unbinds first when this thread still has the context current.
                if (glXGetCurrentContext() == x->context) glXMakeCurrent(display, None, nullptr);
                glXDestroyContext(display, x->context);
            }
            if (childWindow) XDestroyWindow(display, childWindow);
            if (colourmap) XFreeColormap(display, colourmap);
            XSync(display, False);
        }
        // The share is released even when the server is gone, so a lost connection is closed once
        // no surface uses it.
        releaseDisplay(display);
    }
    delete x;
}

bool GlxSurface::makeCurrent()
{
    if (X11Connection::isLost(x->display)) return false;
    // Compares the thread's current context and drawable, so a second bind costs no GLX request.
    if (glXGetCurrentContext() == x->context && glXGetCurrentDrawable() == childWindow) return true;
    return glXMakeCurrent(x->display, childWindow, x->context);
}

void GlxSurface::doneCurrent()
{
    if (!X11Connection::isLost(x->display)) glXMakeCurrent(x->display, None, nullptr);
}

void GlxSurface::present()
{
    if (X11Connection::isLost(x->display)) return;
    glXSwapBuffers(x->display, childWindow);
    // After the swap the driver knows the window's size, so areas can be copied again once the
    // sizes match.
    swappedWidth = width;
    swappedHeight = height;
}

void GlxSurface::presentAreas(const std::vector<PixelArea>& areas)
{
    using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
    if (X11Connection::isLost(x->display)) return;
    // Each area is copied from the back buffer to the window in GL's bottom-up coordinates, as
    // PixelArea counts them.
    for (const PixelArea& area : areas)
        reinterpret_cast<CopySubBuffer>(copySubBuffer)(x->display, childWindow, area.x, area.y, area.width,
                                                       area.height);
}

bool GlxSurface::setGeometry(int left, int top, int widthPx, int heightPx)
{
    // The size is stored before the connection check, so pixelWidth follows the request even after
    // the server is lost; the swapped size is untouched, so canPresentAreas stays false until the
    // next present.
    width = std::max(widthPx, 1);
    height = std::max(heightPx, 1);
    if (X11Connection::isLost(x->display)) return false;
    XMoveResizeWindow(x->display, childWindow, left, top, unsigned(width), unsigned(height));
    XSync(x->display, False);  // done before the next frame draws at the new size
    return true;
}
