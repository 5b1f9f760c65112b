/*
 * Shows a bitmap in a small undecorated window beside the pointer during a drag. The constructor
 * copies the pixels into a server pixmap and uses it as the window's background, and follow moves
 * the window with the pointer. The destructor removes the window and the pixmap. If any check
 * fails, window stays 0 and follow does nothing.
 */
#include "Platform/x11/X11DragPicture.h"

#include "Platform/kit/CBitmap.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Pictures larger than this are cut: a drag shows a row, not a page.
constexpr int kLargestSide = 512;

}  // namespace

X11DragPicture::X11DragPicture(Display* d, const CBitmap* bitmap, int rootX, int rootY) : display(d)
{
    std::vector<uint32_t> argb;
    if (!bitmap || !bitmap->copyPixels(argb)) return;
    const int fullWidth = int(bitmap->getWidth()), fullHeight = int(bitmap->getHeight());
    // Only the top-left part is kept: an 800 by 300 bitmap shows as 512 by 300.
    const int width = std::min(fullWidth, kLargestSide), height = std::min(fullHeight, kLargestSide);
    // The pixel copy must hold the full bitmap, since rows are read with the full width as stride.
    if (width <= 0 || height <= 0 || argb.size() < size_t(fullWidth) * size_t(fullHeight)) return;
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // Premultiplied colour is the picture over black; a 24-bit visual takes
    // the words as they are.
    if (depth < 24 || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
        return;
    const Window root = RootWindow(display, screen);
    XSetWindowAttributes attributes{};
    // Override-redirect keeps the window manager from framing or placing the window; save-under
    // lets the server restore what it covered.
    attributes.override_redirect = True;
    attributes.save_under = True;
    window = XCreateWindow(display, root, rootX + kGap, rootY + kGap, unsigned(width), unsigned(height), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWSaveUnder, &attributes);
    // As the background, the pixmap is redrawn by the server itself, so no expose handling is
    // needed.
    picture = XCreatePixmap(display, window, unsigned(width), unsigned(height), unsigned(depth));
    // XDestroyImage frees the data: it gets a copy of its own.
    auto* data = static_cast<char*>(std::malloc(size_t(width) * size_t(height) * 4));
    if (!data) return;
    // Row y of the source starts y * fullWidth words in, and each row keeps its first width
    // pixels.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + size_t(y) * size_t(width) * 4, argb.data() + size_t(y) * size_t(fullWidth),
                    size_t(width) * 4);
    XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, data, unsigned(width),
                                 unsigned(height), 32, width * 4);
    if (!image) {
        std::free(data);
        return;
    }
    // On a little-endian host this matches how the uint32_t words lie in memory.
    image->byte_order = LSBFirst;
    GC gc = XCreateGC(display, picture, 0, nullptr);
    XPutImage(display, picture, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, window, picture);
    XMapRaised(display, window);
    XFlush(display);
}

X11DragPicture::~X11DragPicture()
{
    // Either handle may be 0 when the constructor returned early.
    if (window) XDestroyWindow(display, window);
    if (picture) XFreePixmap(display, picture);
    XFlush(display);
}

void X11DragPicture::follow(int rootX, int rootY)
{
    if (!window) return;
    // Keeps the same offset from the pointer, kGap, as at creation.
    XMoveWindow(display, window, rootX + kGap, rootY + kGap);
    XFlush(display);
}
