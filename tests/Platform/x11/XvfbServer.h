#pragma once
// A private X server for window tests: Xvfb started on a free display,
// which it reports through a pipe once it accepts connections; DISPLAY is
// pointed at it until the server stops. It keeps running when its last
// client leaves (no reset), so tests can connect one after another. Not running when Xvfb is not installed.

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    // screen: width x height x depth of its one screen; withoutGlx: the
    // server offers no OpenGL (as a remote display may not).
    explicit XvfbServer(const char* screen = "640x480x24", bool withoutGlx = false);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid > 0; }
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
    std::string previousDisplay;
};
