#pragma once
// Stands in for the desktop's document opener while alive: an "xdg-open"
// first on PATH that tells the test the path it was given and then stays
// open, as a viewer run in the foreground does, until the test lets it end;
// or one that fails at once (exit status 3, as xdg-open's "no tool to open
// it"); or, with PATH naming only an empty folder, none at all.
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
    enum Kind { kHolds, kFails, kMissing };

    explicit FakeDocumentOpener(Kind kind = kHolds)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvix-opener-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        if (kind == kMissing) {
            setenv("PATH", folder.c_str(), 1);
            return;
        }
        const std::string script = folder + "/xdg-open";
        if (kind == kFails) {
            std::ofstream(script) << "#!/bin/sh\nexit 3\n";
        } else {
            mkfifo((folder + "/told").c_str(), 0600);
            mkfifo((folder + "/released").c_str(), 0600);
            std::ofstream(script) << "#!/bin/sh\n"
                                     "printf '%s' \"$1\" > '" << folder << "/told'\n"
                                     "read -r line < '" << folder << "/released'\n";
        }
        chmod(script.c_str(), 0700);
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    ~FakeDocumentOpener()
    {
        setenv("PATH", savedPath.c_str(), 1);
        if (told) {
            // Opening the write end waits for the opener to read it; the
            // line lets it end well, as a viewer closed by its user does.
            const int released = open((folder + "/released").c_str(), O_WRONLY);
            if (released >= 0) {
                [[maybe_unused]] const ssize_t written = write(released, "\n", 1);
                close(released);
            }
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
