#pragma once
// The editing host's top-level X11 window, the parent of the plug-in's view.
// It reports when the user closes it (the window manager's delete message,
// or the window destroyed from outside), passes files dropped on it by other
// programs on to the plug-in's view, and reads its pixels back for
// screenshots. An X server that goes away ends the session instead of the
// process.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace host {

class DropForwarder;

class HostWindow {
public:
    // Null with a message when the display cannot be opened.
    static std::unique_ptr<HostWindow> open(const std::string& title, int width, int height, std::string& error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    unsigned long id() const { return window; }
    int connectionFd() const;
    // Events already read from the connection (by any round trip) that
    // processEvents has not handled yet: the socket no longer shows them.
    bool hasQueuedEvents() const;
    // Handles the events waiting; true while the window is open.
    bool processEvents();
    bool isOpen() const { return exists() && !closed; }
    // The window is still there (asked to close, perhaps).
    bool exists() const;
    // The X server went away (the window with it).
    bool serverGone() const;
    // At most the screen's size.
    bool resize(int width, int height);
    // Windows inside this one (the plug-in's, while its view is attached).
    unsigned childCount();
    // The window's pixels with those of the windows inside it, top row
    // first, 4 bytes a pixel (red, green, blue, 255): the part inside the
    // screen; empty when unreadable or off the screen.
    std::vector<uint8_t> capture(int& width, int& height);

private:
    HostWindow();
    _XDisplay* display = nullptr;
    std::unique_ptr<DropForwarder> drops;
    unsigned long window = 0;
    unsigned long deleteAtom = 0;
    bool closed = false;
};

// Writes RGBA pixels as a PNG file; false when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace host
