/*
 * Runs an editing session for a plug-in. It loads the plug-ins beside it and then the edited one,
 * applies the state, turns the MIDI file into timed messages, starts EditAudio and opens the
 * editor through EditorSession in a HostWindow driven by a HostRunLoop. The loop serves the X
 * connection and the signal pipe until the window closes, a signal comes or the time is up, taking
 * the screenshot along the way. Once the editor is closed and the audio has stopped, it writes the
 * kept audio, events, edit log and state.
 */
#include "tools/orvix-host/EditCommand.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/orvix-host/EditAudio.h"
#include "tools/orvix-host/HostRunLoop.h"
#include "tools/orvix-host/HostWindow.h"
#include "tools/orvix-host/OutputFiles.h"
#include "tools/orvix-host/StopSignals.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Prints the message with the tool's prefix and gives exit code 1 for editPlugin to return.
int fail(const std::string& message)
{
    std::fprintf(stderr, "orvix-host: %s\n", message.c_str());
    return 1;
}

bool writeWhole(const std::string& path, const void* data, size_t size, std::string& error)
{
    PendingFile file;
    if (!file.open(path, error)) return false;
    if (!file.write(data, size)) return error = "cannot write " + path, false;
    // Each step can fail with the error set, and commit comes only after finish succeeds.
    return file.finish(error) && file.commit(error);
}

// The first SIGINT or SIGTERM ends the session through the run loop; a
// second one ends the process even when the editor never returns to it.
int signalPipe[2] = {-1, -1};
void onSignal(int)
{
    // The handler only writes to the pipe. Because the pipe is non-blocking, a full pipe drops the
    // byte instead of blocking, and one pending byte is enough to wake the loop.
    const char byte = 1;
    [[maybe_unused]] auto written = write(signalPipe[1], &byte, 1);
}

bool catchSignals()
{
    // Close-on-exec keeps the pipe out of executed programs, and non-blocking lets both the
    // handler's write and the draining read return at once.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    catchStopSignals(onSignal);
    return true;
}

// Processor time of the whole process, or of the calling thread only.
double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    // User and system time added together, as seconds plus microseconds over a million: 1 s and
    // 500000 µs give 1.5.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One view of the plug-in's editor attached to the window.
class EditorSession {
public:
    EditorSession(IEditController& c, HostRunLoop& l, HostWindow& w, double contentScale)
        : controller(c), loop(l), window(w), contentScale(contentScale)
    {}
    ~EditorSession() { close(); }

    bool open(std::string& error)
    {
        // On each failure below, close releases the view before the error returns, so the session
        // is left without a view.
        view = controller.createView("editor");
        if (!view) return error = "the plug-in has no editor", false;
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk) {
            close();
            return error = "the plug-in's editor does not embed in an X11 window", false;
        }
        // A HiDPI host tells the view its scale before it attaches it; the
        // view then asks for the window it needs.
        if (contentScale > 0) {
            void* scaling = nullptr;
            if (view->queryInterface(IPlugViewContentScaleSupport_iid.bytes, &scaling) != kResultOk || !scaling) {
                close();
                return error = "the plug-in's editor takes no content scale", false;
            }
            static_cast<IPlugViewContentScaleSupport*>(scaling)->setContentScaleFactor(float(contentScale));
            static_cast<IPlugViewContentScaleSupport*>(scaling)->release();
        }
        ViewRect size{};
        // A size the view reports is applied to the window before attaching; a zero or failed size
        // leaves the window as it is.
        if (view->getSize(&size) == kResultOk && size.getWidth() > 0 && size.getHeight() > 0)
            window.resize(size.getWidth(), size.getHeight());
        // The frame is set before attaching so the view can ask for resizes while it attaches, and
        // it is cleared again when attaching fails.
        view->setFrame(&loop);
        if (view->attached(reinterpret_cast<void*>(window.id()), kPlatformTypeX11EmbedWindowID) != kResultOk) {
            view->setFrame(nullptr);
            close();
            return error = "the plug-in's editor did not open", false;
        }
        attached = true;
        return true;
    }

    void close()
    {
        if (!view) return;
        // removed is called only for a view that attached, and the frame is cleared before the
        // view is released.
        if (attached) view->removed();
        attached = false;
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }

private:
    IEditController& controller;
    HostRunLoop& loop;
    HostWindow& window;
    double contentScale;
    IPlugView* view = nullptr;
    bool attached = false;
};

bool takeScreenshot(HostRunLoop& loop, HostWindow& window, const std::string& path, std::string& error)
{
    // Pending events and one round of every timer bring the editor's
    // drawing up to date first.
    loop.flush();
    loop.flush();
    int width = 0, height = 0;
    std::vector<uint8_t> pixels = window.capture(width, height);
    if (pixels.empty()) return error = "cannot read the window back for the screenshot", false;
    if (!writePng(path, width, height, pixels)) return error = "cannot write " + path, false;
    return true;
}

}  // namespace

int editPlugin(const EditOptions& o)
{
    std::string error;
    // Made first and gone last, like a master that stays while clients come and go.
    std::vector<std::unique_ptr<PluginModule>> besideModules;
    std::vector<std::unique_ptr<PluginInstance>> besidePlugins;
    // Each beside bundle loads its module and then an instance of class 0; the first failure ends
    // the session before the edited plug-in loads.
    for (const std::string& bundle : o.beside) {
        besideModules.emplace_back(PluginModule::load(bundle, error));
        if (!besideModules.back()) return fail(error);
        besidePlugins.push_back(PluginInstance::create(*besideModules.back(), 0, error));
        if (!besidePlugins.back()) return fail(bundle + ": " + error);
    }
    std::unique_ptr<PluginModule> module(PluginModule::load(o.bundle, error));
    if (!module) return fail(error);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(*module, o.classIndex, error);
    if (!plugin) return fail(o.bundle + ": " + error);
    // The editor is made by the edit controller, so a plug-in without one fails here rather than
    // at opening.
    if (!plugin->controller) return fail(o.bundle + ": no edit controller, so no editor");
    if (!o.stateIn.empty()) {
        std::vector<char> state;
        if (!readFile(o.stateIn, state)) return fail("cannot read " + o.stateIn);
        if (!plugin->loadState(state)) return fail(o.bundle + " refused the state " + o.stateIn);
    }
    std::vector<TimedMessage> midi;
    if (!o.midiIn.empty()) {
        MidiFile file;
        if (!readMidiFile(o.midiIn, file, error)) return fail(o.midiIn + ": " + error);
        midi = messagesOf(file, o.sampleRate);
    }
    // The signal pipe must exist before the run loop watches its read end below.
    if (!catchSignals()) return fail("cannot watch for signals");

    std::unique_ptr<HostWindow> window = HostWindow::open(plugin->classInfo.name, 400, 300, error);
    if (!window) return fail(error);
    HostRunLoop loop;
    loop.offersRunLoop = !o.noRunLoop;
    bool stopRequested = false;
    loop.watch(
        window->connectionFd(), [&] { window->processEvents(); }, [&] { return window->hasQueuedEvents(); });
    loop.watch(signalPipe[0], [&] {
        char bytes[16];
        // Drains every pending byte, so signals that arrive together make one stop request.
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {}
        stopRequested = true;
    });
    loop.onResize = [&](IPlugView*, const ViewRect& r) { return window->resize(r.getWidth(), r.getHeight()); };

    ProcessConfig config;
    config.sampleRate = o.sampleRate;
    config.blockSize = o.blockSize;
    EditAudio audio(*plugin, config, std::move(midi));
    // Edits the editor performs go to the audio thread's queue. unhook is declared after audio, so
    // the hook is cleared before the audio is destroyed.
    plugin->handler.onPerformEdit = [&audio](ParamID id, ParamValue value) { audio.queueEdit(id, value); };
    // The plug-in may still report edits after the audio is gone.
    struct Unhook {
        ComponentHandler& handler;
        ~Unhook() { handler.onPerformEdit = nullptr; }
    } unhook{plugin->handler};
    // Keeping has to be asked for before start, because the audio thread reads these flags.
    if (!o.wavOut.empty()) audio.keepOutput();
    if (!o.eventsOut.empty()) audio.keepEvents();
    if (!audio.start(error)) return fail(o.bundle + ": " + error);

    EditorSession editor(*plugin->controller, loop, *window, o.contentScale);
    // Each round opens the editor, flushes once and closes it, then prints the child windows,
    // timers and event handlers still left.
    for (int round = 0; round < o.reopen; ++round) {
        if (!editor.open(error)) return fail(error);
        loop.flush();
        editor.close();
        std::printf("reopen %d: %u windows, %zu timers, %zu event handlers left\n", round + 1, window->childCount(),
                    loop.timerCount(), loop.eventHandlerCount());
    }
    const Clock::time_point opening = Clock::now();
    if (!editor.open(error)) return fail(error);
    const double openMs = millisecondsSince(opening);
    // Scripts that drive the window wait for this line.
    if (o.report) std::printf("editor open in window %lu\n", window->id());
    std::fflush(stdout);

    const Clock::time_point start = Clock::now();
    // The idle use is measured from a second after opening: the first
    // frames (and the renderer's shader compiling) are part of opening.
    const Clock::time_point settled = start + std::chrono::seconds(1);
    Clock::time_point idleFrom = start;
    double idleFromCpu = cpuSeconds(), idleFromUiCpu = cpuSeconds(RUSAGE_THREAD);
    bool settling = true;
    // A negative time means never: at(-1) is the latest time point, so the session then runs until
    // the window closes or a signal comes.
    auto at = [&](double seconds) {
        return seconds < 0
                   ? Clock::time_point::max()
                   : start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    const Clock::time_point end = at(o.seconds);
    Clock::time_point shotAt = o.screenshot.empty() ? Clock::time_point::max() : at(o.screenshotAfter);
    bool shotTaken = false;
    while (!stopRequested && window->isOpen() && Clock::now() < end) {
        // Waits at most until the earliest of the end, the screenshot time and, while settling,
        // the settling point, so each deadline is checked on time.
        loop.runOnce(std::min({end, shotAt, settling ? settled : Clock::time_point::max()}));
        // Once the settling second has passed, the idle clock and both CPU baselines restart; a
        // session shorter than that measures from start.
        if (settling && Clock::now() >= settled) {
            settling = false;
            idleFrom = Clock::now();
            idleFromCpu = cpuSeconds();
            idleFromUiCpu = cpuSeconds(RUSAGE_THREAD);
        }
        if (!shotTaken && Clock::now() >= shotAt && window->isOpen()) {
            if (!takeScreenshot(loop, *window, o.screenshot, error)) return fail(error);
            shotTaken = true;
            shotAt = Clock::time_point::max();
        }
    }
    if (window->serverGone())
        std::fprintf(stderr, "orvix-host: the X connection was closed (the server went away, or the window was "
                             "force-closed); the editor is closed\n");
    const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleFrom).count();
    const double usedCpu = cpuSeconds() - idleFromCpu, usedUiCpu = cpuSeconds(RUSAGE_THREAD) - idleFromUiCpu;
    // A screenshot not yet taken, including one asked for at closing, is taken now if the window
    // still exists.
    if (!o.screenshot.empty() && !shotTaken) {
        if (!window->exists()) return fail("the window was gone before the screenshot");
        if (!takeScreenshot(loop, *window, o.screenshot, error)) return fail(error);
    }
    // Events that arrived with the close are still the user's.
    loop.flush();
    editor.close();
    if (o.report) {
        // The editor's events, timers and drawing all run on this thread;
        // the process adds the audio thread and the renderer's threads.
        auto percent = [&](double cpu) { return idleSeconds > 0 ? cpu / idleSeconds * 100 : 0.0; };
        std::printf("opened in %.1f ms; idle over %.1f s: %.2f %% of a core on the editor's thread, %.2f %% for the "
                    "process; %u windows, %zu timers, %zu event handlers left\n",
                    openMs, idleSeconds, percent(usedUiCpu), percent(usedCpu), window->childCount(), loop.timerCount(),
                    loop.eventHandlerCount());
    }
    // The audio stops after the editor closes and before its kept output is read, since the audio
    // thread writes that output while it runs.
    audio.stop();

    if (!o.wavOut.empty() && !writeWav(o.wavOut, audio.keptOutput(), error)) return fail(error);
    if (!o.eventsOut.empty() &&
        !writeWhole(o.eventsOut, audio.keptEvents().data(), audio.keptEvents().size(), error))
        return fail(error);
    if (!o.editsOut.empty()) {
        std::string text;
        // The handler's log becomes the edits file, one line per entry.
        for (const std::string& line : plugin->handler.log) text += line + "\n";
        if (!writeWhole(o.editsOut, text.data(), text.size(), error)) return fail(error);
    }
    if (!o.stateOut.empty()) {
        std::vector<char> state;
        if (!plugin->saveState(state)) return fail("the plug-in gave no state");
        if (!writeWhole(o.stateOut, state.data(), state.size(), error)) return fail(error);
    }
    return 0;  // the instance goes before its module, in reverse order of making
}

}  // namespace host
