/*
 * Lists monitors as rectangles in root coordinates, taken from RandR monitors when the server has
 * version 1.5 or later, and otherwise one rectangle covering the default screen. The list is never
 * empty, so x11MonitorAt can take its front without a check. Every call asks the server again;
 * nothing is cached.
 */
#include "Platform/x11/X11Screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

CRect wholeScreen(Display* display)
{
    int screen = DefaultScreen(display);
    return CRect(0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen));
}

}  // namespace

std::vector<CRect> x11Monitors(Display* display)
{
    std::vector<CRect> monitors;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // Monitors came with RandR 1.5.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        // True asks for active monitors only; the list is freed whether or not any entry was
        // primary.
        if (XRRMonitorInfo* list = XRRGetMonitors(display, DefaultRootWindow(display), True, &count)) {
            // The primary goes first.
            for (int i = 0; i < count; ++i) {
                CRect r(list[i].x, list[i].y, list[i].x + list[i].width, list[i].y + list[i].height);
                if (list[i].primary)
                    monitors.insert(monitors.begin(), r);
                else
                    monitors.push_back(r);
            }
            XRRFreeMonitors(list);
        }
    }
    // This also covers a RandR that answers with zero monitors.
    if (monitors.empty()) monitors.push_back(wholeScreen(display));
    return monitors;
}

CRect x11MonitorAt(Display* display, int x, int y)
{
    std::vector<CRect> monitors = x11Monitors(display);
    // Monitors made by hand may lie over an output's own: the smallest wins.
    const CRect* best = nullptr;
    // Containment is half-open: a monitor at x 0 that is 1920 wide holds x 0 to 1919. A 3840x1080
    // monitor made by hand over two 1920x1080 outputs and the left output both contain (100, 100);
    // the output's smaller area wins.
    for (const CRect& r : monitors)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
            (!best || r.width() * r.height() < best->width() * best->height()))
            best = &r;
    return best ? *best : monitors.front();
}
