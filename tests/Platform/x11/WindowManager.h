#pragma once
// A window manager on a private X server, as every desktop has one: its
// button grabs and its focusing of a clicked window send the focus events
// that a bare server never sends. openbox --sm-disable runs on the display
// with a home and configuration folders of its own below `home` (nothing of
// the user's is read), and is ready once the root window names its check
// window (_NET_SUPPORTING_WM_CHECK) and it maps a window of ours. Not
// running when openbox is not installed or did not take the display within
// its bound.

#include <string>
#include <sys/types.h>

class WindowManager {
public:
    WindowManager(const std::string& display, const std::string& home);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool running() const { return pid > 0; }

private:
    pid_t pid = -1;
};
