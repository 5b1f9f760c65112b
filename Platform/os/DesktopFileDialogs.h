#pragma once
// File dialogs through the desktop's dialog program: `zenity`, else
// `kdialog`, found on PATH and started with an argument list (never through
// a shell, so titles and paths are only ever arguments). The program runs
// beside the UI thread: `poll` reads what it has written so far without
// waiting and, once it has exited, hands its lines over as the chosen paths
// (none unless it exited with 0; a question answers its accept label when
// it exited with 0, whatever it wrote, and nothing, with an alert, when its
// exit status is lost because the host ignores SIGCHLD). When neither program is installed the
// dialog is cancelled and an alert says what to install.

#include "Platform/os/FileDialogs.h"

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class DesktopFileDialogs : public FileDialogs {
public:
    DesktopFileDialogs() = default;
    // An open dialog is ended with its owner.
    ~DesktopFileDialogs() override;
    DesktopFileDialogs(const DesktopFileDialogs&) = delete;
    DesktopFileDialogs& operator=(const DesktopFileDialogs&) = delete;

    bool start(const FileDialogRequest& request, FileDialogAnswer answer) override;
    bool isOpen() const override { return child > 0; }
    bool isOpenFor(const void* owner) const override { return isOpen() && parent == owner; }
    int dialogProcess() const override { return child > 0 ? int(child) : 0; }
    void poll() override;
    // Kills the program (and what it started) without waiting: it is
    // reaped on a thread of its own, so that no process is left behind.
    void cancel(const void* parent) override;

    // The arguments (after the program's name) each program gets.
    static std::vector<std::string> zenityArguments(const FileDialogRequest& request);
    static std::vector<std::string> kdialogArguments(const FileDialogRequest& request);

private:
    bool spawn(const std::string& program, const std::vector<std::string>& arguments);
    void readAvailable();
    void endChild();

    pid_t child = -1;
    int output = -1;  // the read end of the program's standard output
    std::string text;
    const void* parent = nullptr;
    FileDialogAnswer answer;
    std::optional<std::string> accepted;  // a question's answer when the user accepts
    std::string questionTitle;            // named when a question's answer cannot be read
    struct Reaper {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    std::vector<Reaper> reapers;  // one for each program killed and not yet known reaped
};

// The full path of an executable program on PATH; empty when there is none.
std::string findProgram(const std::string& name);
