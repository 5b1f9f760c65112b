/*
 * Keeps one process-wide pointer service alive while any window holds it. The first hold creates
 * and installs it; release drops every entry for that window, and once none remain it destroys the
 * service.
 */
#include "Libraries/vst3wrap/X11PointerService.h"

#include "Platform/x11/X11FrameBackend.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<X11PointerService> service;
}  // namespace

void X11PointerService::showCursor(bool show)
{
    for (X11FrameBackend* window : windows) window->hideCursor(!show);
}

void X11PointerService::hold(X11FrameBackend* window)
{
    if (!service) {
        service = std::make_unique<X11PointerService>();
        setPointerService(service.get());
    }
    service->windows.push_back(window);
}

void X11PointerService::release(X11FrameBackend* window)
{
    if (!service) return;
    auto& windows = service->windows;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    if (!windows.empty()) return;
    // The installed service is cleared only while it is still this one, so a service installed
    // meanwhile is left in place.
    if (&pointerService() == service.get()) setPointerService(nullptr);
    service.reset();
}
