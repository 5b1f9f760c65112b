/*
 * Opens a top-level X window for a plug-in editor, pumps its events, resizes it and reads its
 * pixels back for PNG screenshots. open creates the window, names it, sets its class and process
 * properties and the close protocol, then maps it and waits until the server reports it mapped.
 * DropForwarder sees client messages before the window's own handling. Most calls first check
 * through X11Connection whether the connection was lost, and a lost connection counts as the
 * window being closed. capture reads from the root window, so only the part of the window that
 * shows on the screen is returned.
 */
#include "tools/orvix-host/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>

#include "Platform/x11/X11Connection.h"
#include "tools/orvix-host/DropForwarder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace host {

namespace {

// Shifts a channel of a pixel to 8 bits through its mask.
uint8_t channel(unsigned long pixel, unsigned long mask)
{
    // A zero mask yields 0, which also keeps the shift search below from looping forever.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    unsigned long value = (pixel & mask) >> shift, maximum = mask >> shift;
    // The value is scaled to 0..255: with mask 0xF800, the channel's maximum is 31, and a value of
    // 16 gives 16*255/31 = 131.
    return uint8_t(value * 255 / maximum);
}

}  // namespace

std::unique_ptr<HostWindow> HostWindow::open(const std::string& title, int width, int height, std::string& error)
{
    // A server that goes away ends the session as if the window were closed.
    Display* display = X11Connection::open();
    if (!display) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    std::unique_ptr<HostWindow> w(new HostWindow);
    w->display = display;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    // Sizes of zero or less become 1, since an X window needs a non-zero size. StructureNotifyMask
    // delivers the MapNotify waited for below and the DestroyNotify seen in processEvents.
    w->window = XCreateWindow(display, RootWindow(display, screen), 0, 0, unsigned(width > 0 ? width : 1),
                              unsigned(height > 0 ? height : 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, w->window, title.c_str());
    // Window managers, task bars and xdotool find the window by its class
    // and its process.
    XClassHint classHint{const_cast<char*>("orvix-host"), const_cast<char*>("Orvix-host")};
    XSetClassHint(display, w->window, &classHint);
    // Xlib takes format-32 property data as longs, so the process id is passed as a long.
    const long pid = long(getpid());
    XChangeProperty(display, w->window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    // With WM_DELETE_WINDOW, the window manager's close button arrives as a ClientMessage, which
    // processEvents turns into closed.
    w->deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {w->deleteAtom};
    XSetWMProtocols(display, w->window, protocols, 1);
    w->drops = std::make_unique<DropForwarder>(display, w->window);
    XMapWindow(display, w->window);
    // The view is attached to a mapped window, as in a host.
    for (XEvent event; XWindowEvent(display, w->window, StructureNotifyMask, &event), event.type != MapNotify;) {}
    return w;
}

HostWindow::HostWindow() = default;

HostWindow::~HostWindow()
{
    // The drop forwarder is destroyed first, while the display is still open.
    drops.reset();
    if (!display) return;
    // A lost connection skips XDestroyWindow, but the connection is still closed.
    if (window && !X11Connection::isLost(display)) XDestroyWindow(display, window);
    X11Connection::close(display);
}

bool HostWindow::exists() const { return window != 0 && !X11Connection::isLost(display); }

bool HostWindow::serverGone() const { return X11Connection::isLost(display); }

int HostWindow::connectionFd() const { return ConnectionNumber(display); }

bool HostWindow::hasQueuedEvents() const
{
    // QueuedAlready counts only events Xlib has already read, without reading the socket; this
    // feeds the run loop's buffered check.
    return !X11Connection::isLost(display) && XEventsQueued(display, QueuedAlready) > 0;
}

bool HostWindow::processEvents()
{
    while (!X11Connection::isLost(display) && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Client messages that the drop forwarder handles go no further.
        if (event.type == ClientMessage && drops->handle(event.xclient)) continue;
        // A close request only sets closed; the window itself lives until the destructor.
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == deleteAtom) closed = true;
        if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            closed = true;
            // Zeroing window keeps exists and the destructor away from a window the server has
            // destroyed.
            window = 0;
        }
    }
    if (X11Connection::isLost(display)) closed = true;
    return isOpen();
}

bool HostWindow::resize(int width, int height)
{
    if (!isOpen() || width < 1 || height < 1) return false;
    // No larger than the screen: the editor is cut at the screen's edge, as
    // in a host whose window cannot grow past it.
    const int screen = DefaultScreen(display);
    // On a 1920x1080 screen, a request for 3000x900 becomes 1920x900.
    width = std::min(width, DisplayWidth(display, screen));
    height = std::min(height, DisplayHeight(display, screen));
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    // XSync makes the server apply the size before this returns; the result is true even if a
    // window manager later changes it.
    XSync(display, False);
    return true;
}

unsigned HostWindow::childCount()
{
    if (!exists()) return 0;
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // Only the number of direct children is kept; the list Xlib allocates is freed.
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children) XFree(children);
    return count;
}

std::vector<uint8_t> HostWindow::capture(int& width, int& height)
{
    std::vector<uint8_t> rgba;
    XWindowAttributes attributes{};
    if (!exists() || !XGetWindowAttributes(display, window, &attributes)) return rgba;
    // The windows inside ours draw on the screen, not into our window: read
    // the screen where the window shows (there is no compositor under Xvfb).
    // Only what shows on the screen can be read.
    Window child;
    int x = 0, y = 0;
    // This gives the window's origin in root coordinates.
    XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
    XWindowAttributes root{};
    if (!XGetWindowAttributes(display, attributes.root, &root)) return rgba;
    const int left = std::max(x, 0), top = std::max(y, 0);
    // The window is clipped to the root: at x = -50 with width 400, left is 0, right is 350, and
    // the width is 350.
    const int right = std::min(x + attributes.width, root.width), bottom = std::min(y + attributes.height, root.height);
    // A window that is wholly off the screen yields an empty result, and width and height are left
    // untouched.
    if (right <= left || bottom <= top) return rgba;
    XImage* image = XGetImage(display, attributes.root, left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    if (!image) return rgba;
    width = right - left;
    height = bottom - top;
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            // XGetPixel reads through the image's own depth and byte order; the masks then split
            // the pixel into channels.
            unsigned long pixel = XGetPixel(image, column, row);
            uint8_t* out = &rgba[(size_t(row) * size_t(width) + size_t(column)) * 4];
            out[0] = channel(pixel, image->red_mask);
            out[1] = channel(pixel, image->green_mask);
            out[2] = channel(pixel, image->blue_mask);
            // Alpha is always opaque.
            out[3] = 255;
        }
    XDestroyImage(image);
    return rgba;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba)
{
    // Sizes of zero or less and buffers shorter than width * height * 4 bytes are refused; each
    // row takes width * 4 bytes.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) return false;
    // stbi_write_png returns non-zero on success.
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace host
