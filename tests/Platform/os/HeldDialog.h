#pragma once
// A stand-in "zenity", alone on PATH while it lives, that holds its dialog
// open until the test releases it: the program reads its answer from a pipe
// the test writes. It reads through a child of its own (no exec), so that
// only ending the program's whole process group ends the reading.

#include "tests/Platform/os/TemporaryHome.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class HeldDialog {
public:
    explicit HeldDialog(const std::string& folder) : fifo(folder + "/zenity.fifo")
    {
        std::filesystem::create_directories(folder);
        mkfifo(fifo.c_str(), 0600);
        TemporaryHome::writeFile(folder + "/zenity", "#!/bin/sh\n/bin/cat \"$0.fifo\"\n");
        chmod((folder + "/zenity").c_str(), 0755);
        if (const char* old = std::getenv("PATH")) savedPath = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~HeldDialog()
    {
        if (writer >= 0) close(writer);
        setenv("PATH", savedPath.c_str(), 1);
    }
    HeldDialog(const HeldDialog&) = delete;
    HeldDialog& operator=(const HeldDialog&) = delete;

    // Waits until the program reads its pipe: it runs.
    void waitUntilRunning()
    {
        if (writer >= 0) close(writer);
        writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    }
    // Whether it still reads, looked at without waiting.
    bool running() const { return !readersGone(0); }
    // Waits until nothing reads the pipe any more: the program has ended.
    void waitUntilEnded() const { readersGone(-1); }
    // The program answers text (the chosen paths, one a line) and exits.
    void release(const std::string& text)
    {
        [[maybe_unused]] const ssize_t written = write(writer, text.data(), text.size());
        close(writer);
        writer = -1;
    }

private:
    // The write end of a pipe reports an error once no reader is left.
    bool readersGone(int timeoutMs) const
    {
        pollfd end{writer, 0, 0};
        return poll(&end, 1, timeoutMs) == 1 && (end.revents & POLLERR);
    }

    std::string fifo;
    std::string savedPath;
    int writer = -1;
};
