#pragma once
// The master's editor as a musician meets it: `orvix-host edit` of the
// master under a private X server, driven with xdotool, its file dialogs
// answered by a stand-in for zenity, and the tuning it publishes read
// through the shared tuning library exactly as a client in another process
// reads it. A real client can be run against the same tuning too.
//
// A test program using it is registered with orvix_master_window_test
// (tests/master/editor/CMakeLists.txt), which links the library, the X
// server and this header's source, and gives it the host, the bundles and a
// home of its own; name its file *Window.cpp, since every *Test.cpp there
// joins the headless editor tests. Include after gtest: Xlib's macros would
// break it.

#include "Platform/midifile/MidiFile.h"
#include "Platform/x11/XvfbServer.h"
#include "libOrvix/Orvix.h"
#include "support/WindowDriving.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mastersession {

namespace fs = std::filesystem;

const std::string kHost = ORVIX_HOST_PATH;
const std::string kMaster = ORVIX_MASTER_BUNDLE;
const std::string kClient = ORVIX_CLIENT_BUNDLE;
const fs::path kKept = ORVIX_SCREENSHOT_DIR;

// This process's tuning segment, named before the library's first call, so
// that the editor's process and this one meet there and nowhere else.
inline const std::string& segmentName()
{
    static const std::string name = [] {
        const std::string chosen = "/orvix-test-session-" + std::to_string(getpid());
        shm_unlink(chosen.c_str());
        setenv("ORVIX_SEGMENT", chosen.c_str(), 1);
        std::atexit([] { shm_unlink(("/orvix-test-session-" + std::to_string(getpid())).c_str()); });
        return chosen;
    }();
    return name;
}

// The pitch bends of a MIDI file, as (channel, value) in order.
inline std::vector<std::pair<int, int>> bendsOf(const fs::path& path)
{
    MidiFile file;
    std::string error;
    std::vector<std::pair<int, int>> bends;
    if (!readMidiFile(path.string(), file, error)) return bends;
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& e : track.events)
            if (e.bytes.size() == 3 && (e.bytes[0] & 0xF0) == 0xE0)
                bends.emplace_back(e.bytes[0] & 0x0F, e.bytes[1] | (e.bytes[2] << 7));
    return bends;
}

class MasterEditorSession {
public:
    // `name` names the scratch folder, made afresh in the test's temporary
    // folder.
    explicit MasterEditorSession(const std::string& name)
        : server("1280x1024x24"),
          scratch(fs::path(testing::TempDir()) / ("session-" + name + "-" + std::to_string(getpid())))
    {
        segmentName();
        // Mesa keeps a few bytes for each display connection: leaks are the
        // in-process tests' to find.
        setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
        fs::remove_all(scratch);
        fs::create_directories(scratch / "bin");
        standInDialog("cat '" + (scratch / "answer").string() + "'");
        const char* path = std::getenv("PATH");
        setenv("PATH", ((scratch / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    ~MasterEditorSession()
    {
        if (host > 0) close();
        if (display) XCloseDisplay(display);
        fs::remove_all(scratch);
    }
    MasterEditorSession(const MasterEditorSession&) = delete;
    MasterEditorSession& operator=(const MasterEditorSession&) = delete;

    bool serverRunning() const { return server.running(); }
    const fs::path& folder() const { return scratch; }

    // Opens the master's editor (`editArgs` go to orvix-host edit: a
    // --state-in, a --wav-out, ...) and waits for its first picture and for
    // the master to publish. An empty answer means it is open.
    std::string open(std::vector<std::string> editArgs = {})
    {
        std::vector<std::string> args{kHost, "edit", kMaster, "--report"};
        args.insert(args.end(), editArgs.begin(), editArgs.end());
        host = windowdriving::start(args, &out, (scratch / "host.log").string());
        if (host <= 0) return "orvix-host did not start";
        window = windowdriving::openedWindow(out);
        if (window.empty()) return "no editor window (see " + (scratch / "host.log").string() + ")";
        display = XOpenDisplay(server.display().c_str());
        if (!display) return "cannot reach the private X server";
        shown = windowdriving::waitForPicture(display, Window(std::stoul(window)),
                                              [](const windowdriving::Picture& p) { return !p.empty(); });
        waitUntil([] { return Orvix_HasMaster(nullptr); });
        return {};
    }

    // Pointer and keys, in the editor's own pixels (zoom 1).
    int click(int x, int y, int button = 1)
    {
        return windowdriving::xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                                       std::to_string(button)});
    }
    int doubleClick(int x, int y)
    {
        return windowdriving::xdotool(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "--repeat", "2", "1"});
    }
    // The pointer moved to (x, y) with no button: it rests there.
    int hover(int x, int y)
    {
        return windowdriving::xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    }
    // A press held at (x, y) until release(): a key played for as long as it sounds.
    int press(int x, int y, int button = 1)
    {
        return windowdriving::xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y),
                                       "mousedown", std::to_string(button)});
    }
    int release(int button = 1) { return windowdriving::xdotool({"mouseup", std::to_string(button)}); }
    // A press at (x0, y0), moves in `steps` to (x1, y1), a release.
    int drag(int x0, int y0, int x1, int y1, int steps = 8)
    {
        std::vector<std::string> args{"mousemove", "--window", window, std::to_string(x0), std::to_string(y0),
                                      "mousedown", "1"};
        for (int s = 1; s <= steps; ++s) {
            args.insert(args.end(), {"mousemove", "--window", window, std::to_string(x0 + (x1 - x0) * s / steps),
                                     std::to_string(y0 + (y1 - y0) * s / steps)});
        }
        args.insert(args.end(), {"mouseup", "1"});
        return windowdriving::xdotool(args);
    }
    int type(const std::string& text) { return windowdriving::xdotool({"type", "--delay", "20", text}); }
    int keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return windowdriving::xdotool(names);
    }

    // The window as the screen shows it now, and a wait for a picture other
    // than the last one waited for (each click or key that changes the view).
    windowdriving::Picture picture() const
    {
        return windowdriving::picture(display, Window(std::stoul(window)));
    }
    const windowdriving::Picture& waitForChange()
    {
        const windowdriving::Picture before = shown;
        shown = windowdriving::waitForPicture(display, Window(std::stoul(window)),
                                              [&](const windowdriving::Picture& p) { return p != before; });
        return shown;
    }
    // Keeps the window's picture as a test artefact in the build folder
    // ("<label>.png"); its path, empty when it could not be written.
    fs::path keepPicture(const std::string& label) const;

    // Waits until `done` holds, looking again whenever the X server has news
    // or every 5 ms; the test's time limit ends a wait that never comes true.
    void waitUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            pollfd readable{display ? ConnectionNumber(display) : -1, POLLIN, 0};
            poll(&readable, display ? 1 : 0, 5);
            while (display && XPending(display) > 0) {
                XEvent ignored;
                XNextEvent(display, &ignored);
            }
        }
    }
    // The published frequency of a key, as a client reads it.
    static double frequency(int key) { return Orvix_GetTuningTable()[key]; }
    // Waits until the published table changes from `before`.
    void waitForRetuning(int before)
    {
        waitUntil([&] { return Orvix_GetNotifyKeyForRetuning() != before; });
    }

    // The next file dialog answers `path` (a stand-in for zenity on PATH);
    // dialogsAsked() counts the dialogs asked so far, asked() their arguments.
    // From here on each dialog stays open until the test writes its answer
    // into the pipe `held` (made here); the dialog program notes its process
    // id in `pids`, one a line.
    bool holdDialogs(const fs::path& held, const fs::path& pids) const
    {
        if (mkfifo(held.c_str(), 0600) != 0) return false;
        standInDialog("echo $$ >> '" + pids.string() + "'\nexec cat '" + held.string() + "'");
        return true;
    }
    void answerDialogWith(const fs::path& path) const { std::ofstream(scratch / "answer") << path.string() << "\n"; }
    size_t dialogsAsked() const
    {
        std::ifstream in(scratch / "asked");
        size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }

    // A client in a process of its own plays `midi` against the published
    // tuning (Poly mode by pitch bend, as the README's example); its MIDI
    // output goes to `midiOut`. Its exit code.
    static int runClient(const fs::path& midi, const fs::path& midiOut, std::vector<std::string> clientArgs = {})
    {
        std::vector<std::string> args{kHost, "run", "--plugin", kClient, "--midi", midi.string(), "--midi-out",
                                      midiOut.string()};
        args.insert(args.end(), clientArgs.begin(), clientArgs.end());
        return windowdriving::run(args);
    }

    // Closes the window as a window manager would: the host's last report
    // line and its exit code (a --state-out is written by then).
    windowdriving::ClosedHost close()
    {
        windowdriving::ClosedHost closed = windowdriving::closeEditorWindow(server.display(), window, out, host);
        host = -1;
        out = nullptr;
        return closed;
    }

private:
    // The stand-in "zenity": notes its arguments as one line in "asked" (a
    // --separator argument holds a line break), then runs `answer`, whose
    // output is the dialog's answer.
    void standInDialog(const std::string& answer) const
    {
        const fs::path program = scratch / "bin" / "zenity";
        std::ofstream(program, std::ios::trunc) << "#!/bin/sh\nprintf '%s' \"$*\" | tr '\\n' ' ' >> '"
                                                << (scratch / "asked").string() << "'\necho >> '"
                                                << (scratch / "asked").string() << "'\n" << answer << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    XvfbServer server;
    fs::path scratch;
    pid_t host = -1;
    FILE* out = nullptr;
    std::string window;
    Display* display = nullptr;
    windowdriving::Picture shown;
};

}  // namespace mastersession
