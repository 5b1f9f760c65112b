#pragma once
// Stands in for the desktop's document opener while alive: an "xdg-open"
// first on PATH that tells the test the path it was given and then stays
// open, as a viewer run in the foreground does, until the test lets it end.
// Everything waits on pipes, never on time.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class FakeDocumentOpener {
public:
    FakeDocumentOpener()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvix-opener-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        mkfifo((folder + "/told").c_str(), 0600);
        mkfifo((folder + "/released").c_str(), 0600);
        const std::string script = folder + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "printf '%s' \"$1\" > '" << folder << "/told'\n"
                                 "read -r line < '" << folder << "/released'\n";
        chmod(script.c_str(), 0700);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    ~FakeDocumentOpener()
    {
        setenv("PATH", savedPath.c_str(), 1);
        if (told) {
            // Opening the write end waits for the opener to read it.
            const int released = open((folder + "/released").c_str(), O_WRONLY);
            if (released >= 0) close(released);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    FakeDocumentOpener(const FakeDocumentOpener&) = delete;
    FakeDocumentOpener& operator=(const FakeDocumentOpener&) = delete;

    // Waits until the opener was started and answers the path it was given.
    std::string openedPath()
    {
        std::ifstream said(folder + "/told");
        told = true;
        return std::string(std::istreambuf_iterator<char>(said), {});
    }

private:
    std::string folder;
    std::string savedPath;
    bool told = false;
};
