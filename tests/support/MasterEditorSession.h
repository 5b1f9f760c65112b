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
#include "Platform/x11/WindowManager.h"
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
#include <iterator>
#include <memory>
#include <sstream>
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

// Whether a window manager runs on the session's display, as on every
// desktop: its grabs and focusing around each click are what typed entry
// must live with. The other sessions go without, as they start faster.
enum class Desktop { bare, managed };

class MasterEditorSession {
public:
    // `name` names the scratch folder, made afresh in the test's temporary
    // folder.
    explicit MasterEditorSession(const std::string& name, Desktop desktop = Desktop::bare)
        : server("1280x1024x24"), desktop(desktop),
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
        if (desktop == Desktop::managed && server.running())
            manager = std::make_unique<WindowManager>(server.display(), (scratch / "window-manager").string());
    }
    // A host still open (a test that failed a step) is closed, or killed
    // when it does not close within its bound.
    ~MasterEditorSession()
    {
        if (host > 0) {
            try {
                close();
            } catch (const windowdriving::StepFailed&) {}
        }
        if (display) XCloseDisplay(display);
        manager.reset();
        fs::remove_all(scratch);
    }
    MasterEditorSession(const MasterEditorSession&) = delete;
    MasterEditorSession& operator=(const MasterEditorSession&) = delete;

    // The private X server runs, with its window manager when one was asked for.
    bool serverRunning() const
    {
        return server.running() && (desktop == Desktop::bare || (manager && manager->running()));
    }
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
        waitUntil(
            "the editor's first picture", [&] { return !(shown = picture()).empty(); }, windowdriving::kOpenBound);
        waitUntil(
            "the master publishing its tuning", [] { return Orvix_HasMaster(nullptr); }, windowdriving::kOpenBound);
        return {};
    }

    // Pointer and keys, in the editor's own pixels (zoom 1). Each notes the
    // picture before it, which waitForChange compares with.
    int click(int x, int y, int button = 1)
    {
        pointer = {x, y};
        return input(
            {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", std::to_string(button)});
    }
    int doubleClick(int x, int y)
    {
        pointer = {x, y};
        return input(windowdriving::doubleClickAt(window, x, y));
    }
    // The pointer moved to (x, y) with no button: it rests there.
    int hover(int x, int y) { return input({"mousemove", "--window", window, std::to_string(x), std::to_string(y)}); }
    // A press held at (x, y) until release(): a key played for as long as it sounds.
    int press(int x, int y, int button = 1)
    {
        return input({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown",
                      std::to_string(button)});
    }
    int release(int button = 1) { return input({"mouseup", std::to_string(button)}); }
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
        return input(args);
    }
    int type(const std::string& text) { return input({"type", "--delay", "20", text}); }
    int keys(std::vector<std::string> names)
    {
        names.insert(names.begin(), "key");
        return input(names);
    }

    // Notes the picture now as the one before an input: what waitForChange
    // compares with after an input from elsewhere (a drop, a held key).
    void noteBefore() { beforeInput = picture(); }
    // The window as the screen shows it now.
    windowdriving::Picture picture() const
    {
        return windowdriving::picture(display, Window(std::stoul(window)));
    }
    // Waits for a picture other than the one before the last input (the
    // effect of a click or key that changes the view), anywhere in the
    // window or in an area of it.
    const windowdriving::Picture& waitForChange(const std::string& step)
    {
        waitUntil(step, [&] { return (shown = picture()) != beforeInput; });
        return shown;
    }
    const windowdriving::Picture& waitForChangeIn(const std::string& step, const windowdriving::Area& area)
    {
        const std::vector<uint8_t> before = windowdriving::pixelsIn(beforeInput, area);
        waitUntil(step, [&] { return windowdriving::pixelsIn(shown = picture(), area) != before; });
        return shown;
    }
    // The panels of the open pop-up menus, and waits until `count` of them
    // show (a menu opened, a sub-menu beside it) or none (the menu closed).
    std::vector<windowdriving::Area> menuPanels() const { return windowdriving::menuPanels(picture()); }
    std::vector<windowdriving::Area> waitForMenu(const std::string& step, size_t count = 1)
    {
        std::vector<windowdriving::Area> panels;
        waitUntil(step, [&] { return (panels = menuPanels()).size() == count; });
        return panels;
    }
    void waitForMenuClosed(const std::string& step) { waitForMenu(step, 0); }
    // Waits until `count` text fields are open (one: a value being typed;
    // none: it closed); their areas.
    std::vector<windowdriving::Area> waitForFields(const std::string& step, size_t count)
    {
        std::vector<windowdriving::Area> fields;
        waitUntil(step, [&] { return (fields = windowdriving::textFields(shown = picture())).size() == count; });
        return fields;
    }
    // Double-clicks at (x, y) and waits until one text field is open there;
    // its area. A press that lands while the editor still lays out what came
    // before (a loaded state, a closed field's list) is lost: the double
    // click is sent again every 3 s while no field is open. A field that
    // opens while the rows still move shows elsewhere first and then moves
    // under the pointer with its row; a second double click would land in
    // it, so none is sent while a field is open.
    windowdriving::Area doubleClickToOpenField(int x, int y, const std::string& step)
    {
        if (doubleClick(x, y) != 0) windowdriving::failStep(step, "xdotool could not double-click");
        windowdriving::Clock::time_point sent = windowdriving::Clock::now();
        std::vector<windowdriving::Area> open;
        waitUntil(step, [&] {
            open = windowdriving::textFields(shown = picture());
            if (open.size() == 1)
                return open.front().left <= x && x < open.front().right && open.front().top <= y &&
                       y < open.front().bottom;
            if (open.empty() && windowdriving::Clock::now() - sent >= std::chrono::seconds(3)) {
                doubleClick(x, y);
                sent = windowdriving::Clock::now();
            }
            return false;
        });
        return open.front();
    }
    // `text` typed into the field the last click opens, then Return: each
    // waited for (the field open, where the click was unless it opens
    // elsewhere, the text in it, the field closed). The picture once the
    // field has closed.
    const windowdriving::Picture& typeIntoOpenField(const std::string& what, const std::string& text,
                                                    bool atTheClick = true)
    {
        windowdriving::Area field;
        waitUntil(what + ": its field opening", [&] {
            const std::vector<windowdriving::Area> open = windowdriving::textFields(shown = picture());
            if (open.size() != 1) return false;
            field = open.front();
            const bool atPointer = field.left <= pointer.x && pointer.x < field.right && field.top <= pointer.y &&
                                   pointer.y < field.bottom;
            return atPointer || !atTheClick;
        });
        if (type(text) != 0) windowdriving::failStep(what, "xdotool could not type " + text);
        waitForChangeIn(what + ": " + text + " typed", field);
        if (keys({"Return"}) != 0) windowdriving::failStep(what, "xdotool could not press Return");
        waitForFields(what + ": its field closing on " + text, 0);
        return shown;
    }
    // Keeps the window's picture as a test artefact in the build folder
    // ("<label>.png"); its path, empty when it could not be written.
    fs::path keepPicture(const std::string& label) const;

    // Waits until `done` holds, looking again whenever the X server has news
    // or after a while (windowdriving::pollInterval). Past the bound the window's picture is kept
    // ("timeout-<session>.png") and the step fails, naming itself.
    void waitUntil(const std::string& step, const std::function<bool()>& done,
                   windowdriving::Seconds bound = windowdriving::kStepBound)
    {
        const windowdriving::Clock::time_point start = windowdriving::Clock::now(),
                                               deadline =
                                                   start +
                                                   std::chrono::duration_cast<windowdriving::Clock::duration>(bound);
        for (;;) {
            const windowdriving::Clock::time_point asked = windowdriving::Clock::now();
            if (done()) return windowdriving::noteSlowStep(step, start);
            if (windowdriving::Clock::now() >= deadline) {
                const std::string label = "timeout-" + scratch.filename().string();
                const fs::path kept = display ? keepPicture(label) : fs::path();
                std::error_code ignored;
                fs::copy_file(scratch / "host.log", kKept / (label + ".log"), fs::copy_options::overwrite_existing,
                              ignored);
                windowdriving::failStep(step, "not done after " + windowdriving::boundText(bound) +
                                                  (kept.empty() ? "" : " (the window then: " + kept.string() + ")"));
            }
            pollfd readable{display ? ConnectionNumber(display) : -1, POLLIN, 0};
            poll(&readable, display ? 1 : 0, windowdriving::pollInterval(asked));
            while (display && XPending(display) > 0) {
                XEvent ignored;
                XNextEvent(display, &ignored);
            }
        }
    }
    // The published frequency of a key, as a client reads it.
    static double frequency(int key) { return Orvix_GetTuningTable()[key]; }
    // Waits until the published table changes from `before`.
    void waitForRetuning(const std::string& step, int before)
    {
        waitUntil(step, [&] { return Orvix_GetNotifyKeyForRetuning() != before; });
    }

    // The next file dialog answers `path` (a stand-in for zenity on PATH);
    // dialogsAsked() counts the dialogs asked so far, asked() their arguments.
    // With holdDialogs, each dialog from then on stays open until the test
    // writes its answer into the pipe `held` (made here).
    bool holdDialogs(const fs::path& held) const
    {
        if (mkfifo(held.c_str(), 0600) != 0) return false;
        standInDialog("exec cat '" + held.string() + "'");
        return true;
    }
    void answerDialogWith(const fs::path& path) const { std::ofstream(scratch / "answer") << path.string() << "\n"; }
    // A question (zenity --question) is answered with its accept button, or
    // with Cancel; file dialogs answer as before.
    void answerQuestions(bool accept) const
    {
        standInDialog("case \"$1\" in --question) exit " + std::string(accept ? "0" : "1") + ";; esac\ncat '" +
                      (scratch / "answer").string() + "'");
    }
    // A question (zenity --question) opens a window of its own, as zenity's
    // does, away from the editor in the screen's bottom-right corner:
    // xmessage, whose "Replace" Return presses (its accept button) and whose
    // "Cancel" a click would. File dialogs answer as before.
    void askQuestionsInWindow() const
    {
        standInDialog("case \"$1\" in --question) exec xmessage -geometry -0-0 -buttons Replace:0,Cancel:1 "
                      "-default Replace 'Replace them?';; esac\ncat '" +
                      (scratch / "answer").string() + "'");
    }
    std::vector<std::string> asked() const
    {
        std::ifstream in(scratch / "asked");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    size_t dialogsAsked() const { return asked().size(); }
    // The process of each dialog asked so far.
    std::vector<pid_t> dialogProcesses() const
    {
        std::ifstream in(scratch / "dialog-pids");
        std::vector<pid_t> pids;
        for (pid_t pid; in >> pid;) pids.push_back(pid);
        return pids;
    }
    // Whether a dialog is open for the editor: its process not yet taken
    // in by the host (which reaps it as it takes its answer up, and only
    // then starts another dialog).
    bool dialogOpen() const
    {
        for (pid_t pid : dialogProcesses()) {
            // Read with plain calls: a process reaped during the read ends
            // it with an error, which a stream would throw.
            std::string text;
            if (FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
                char buffer[512];
                const size_t got = std::fread(buffer, 1, sizeof buffer, stat);
                text.assign(buffer, got);
                std::fclose(stat);
            }
            const size_t name = text.rfind(')');
            if (name == std::string::npos) continue;  // reaped
            std::istringstream fields(text.substr(name + 1));
            std::string state;
            pid_t parent = 0;
            fields >> state >> parent;
            if (parent == host) return true;
        }
        return false;
    }
    // A step that asks for a file dialog (an item of a FILE menu): the
    // dialog, answered with `answer`, is asked and ended, each within its
    // bound; the editor has taken the answer up by then. No dialog may be
    // open before it: the editor would bring that one to the front instead.
    void throughDialog(const std::string& step, const fs::path& answer, const std::function<void()>& action)
    {
        waitUntil(step + ": the dialog before it ended", [&] { return !dialogOpen(); });
        answerDialogWith(answer);
        const size_t asked = dialogsAsked();
        action();
        waitUntil(step + ": the dialog asked", [&] { return dialogsAsked() > asked; });
        waitUntil(step + ": the dialog's answer taken up", [&] { return !dialogOpen(); });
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
        const pid_t closing = host;
        FILE* reading = out;
        host = -1;
        out = nullptr;
        return windowdriving::closeEditorWindow(server.display(), window, reading, closing);
    }

private:
    // The stand-in "zenity": notes its process id in "dialog-pids" and its
    // arguments as one line in "asked" (a --separator argument holds a line
    // break), then runs `answer`, whose output is the dialog's answer.
    void standInDialog(const std::string& answer) const
    {
        const fs::path program = scratch / "bin" / "zenity";
        std::ofstream(program, std::ios::trunc)
            << "#!/bin/sh\necho $$ >> '" << (scratch / "dialog-pids").string()
            << "'\nprintf '%s' \"$*\" | tr '\\n' ' ' >> '" << (scratch / "asked").string() << "'\necho >> '"
            << (scratch / "asked").string() << "'\n"
            << answer << "\n";
        fs::permissions(program, fs::perms::owner_all);
    }
    int input(const std::vector<std::string>& args)
    {
        noteBefore();
        return windowdriving::xdotool(args);
    }

    XvfbServer server;
    Desktop desktop;
    std::unique_ptr<WindowManager> manager;
    fs::path scratch;
    pid_t host = -1;
    FILE* out = nullptr;
    std::string window;
    Display* display = nullptr;
    windowdriving::Picture shown, beforeInput;
    struct {
        int x = 0, y = 0;
    } pointer;  // where the last click was
};

}  // namespace mastersession
