/*
 * Converts caller RGBA rows into an XImage in the window's own visual and depth, then draws it at
 * (x, y) through a short-lived graphics context. The image is created with no data and then given
 * a malloc'd buffer sized from Xlib's row stride. Each pixel is stored either as a whole word, for
 * the common 32-bit red-green-blue layout, or built channel by channel from the visual's masks by
 * channel(). The image, its buffer and the context are all freed before returning, and XFlush
 * sends the drawing without waiting for the server.
 */
#include "Platform/x11/X11PutPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>

namespace {

// A colour byte scaled to the bits of a channel mask and moved into place.
unsigned long channel(uint8_t value, unsigned long mask)
{
    // A zero mask would make countr_zero return the full word width, and the shift by it would be
    // meaningless, so such a channel adds nothing.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    // Rounds to the nearest level the mask can hold. For the 5-bit mask 0xf800, shift is 11 and
    // top is 31: 255 gives (7905+127)/255 = 31, which becomes 0xf800, and 128 gives 4095/255 = 16.
    return ((unsigned long)value * top + 127) / 255 << shift;
}

}  // namespace

bool putPixels(Display* display, unsigned long window, int x, int y, int width, int height, const uint8_t* rgba)
{
    if (!display || !window || width <= 0 || height <= 0 || !rgba) return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return false;
    Visual* visual = attributes.visual;
    // Only these two classes carry the per-channel masks used below; palette visuals are refused.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) return false;
    XImage* image = XCreateImage(display, visual, unsigned(attributes.depth), ZPixmap, 0, nullptr, unsigned(width),
                                 unsigned(height), 32, 0);
    if (!image) return false;
    // XDestroyImage frees the data with the image.
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(height)));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    const bool common = image->bits_per_pixel == 32 && visual->red_mask == 0xff0000 &&
                        visual->green_mask == 0xff00 && visual->blue_mask == 0xff;
    // The common 24-bit visual takes whole words in this machine's order;
    // any other goes pixel by pixel through its masks.
    if (common) image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    for (int row = 0; row < height; ++row) {
        // Source rows are packed at width*4 bytes, while image rows advance by bytes_per_line,
        // which Xlib may pad past the pixel bytes.
        const uint8_t* p = rgba + size_t(row) * size_t(width) * 4;
        auto* words = reinterpret_cast<uint32_t*>(image->data + size_t(row) * size_t(image->bytes_per_line));
        for (int column = 0; column < width; ++column, p += 4) {
            if (common)
                words[column] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            else
                XPutPixel(image, column, row,
                          channel(p[0], visual->red_mask) | channel(p[1], visual->green_mask) |
                              channel(p[2], visual->blue_mask));
        }
    }
    // A context with no values set is enough for a plain copy of the image.
    GC gc = XCreateGC(display, window, 0, nullptr);
    XPutImage(display, window, gc, image, 0, 0, x, y, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    XFlush(display);
    return true;
}
