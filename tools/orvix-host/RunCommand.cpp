/*
 * Runs a chain of plug-ins from the command line. Each module and instance is loaded in order,
 * --set values are resolved against the controller, and input states are loaded. The chain
 * settings are built from the options and from the MIDI and WAV inputs. runChain then drives a
 * FileSink, which streams events, MIDI and audio to pending files. Afterwards the edit log and the
 * saved states are written. Only when every write has succeeded are the pending files committed to
 * their target names, so any failure returns 1 before the first commit. With --until-stopped, the
 * block count is unbounded and each block waits for its moment in real time.
 */
#include "tools/orvix-host/RunCommand.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdio>
#include <memory>

#include "tools/orvix-host/Chain.h"
#include "tools/orvix-host/EventText.h"
#include "tools/orvix-host/OutputFiles.h"
#include "tools/orvix-host/ParameterValue.h"
#include "tools/orvix-host/StopSignals.h"

namespace host {

namespace {

// Prints one prefixed line on standard error and gives 1, the exit code for a failed run. Usage
// errors in main give 2.
int fail(const std::string& message)
{
    std::fprintf(stderr, "orvix-host: %s\n", message.c_str());
    return 1;
}

// Progress is shown on a terminal only, for runs of more than this much audio.
constexpr double kProgressFromSeconds = 10.0;

// Streams the run's outputs to their temporary files.
class FileSink : public ChainSink {
public:
    // Keeps a reference, so the options must outlive the sink. runPlugins' own options do.
    FileSink(const RunOptions& o) : options(o) {}

    bool open(std::string& error)
    {
        if (!options.eventsOut.empty() && !eventsFile.open(options.eventsOut, error)) return false;
        if (!options.midiOut.empty() && !midi.open(options.midiOut, options.sampleRate, options.tempo, error))
            return false;
        // Progress goes only to a terminal, and never in an until-stopped run, whose total is not
        // a real length.
        showProgress = isatty(STDERR_FILENO) != 0 && !options.untilStopped;
        return true;
    }

    bool begin(int32 channels, std::string& error) override
    {
        return options.wavOut.empty() || wav.open(options.wavOut, channels, options.sampleRate, error);
    }

    bool events(size_t k, int64 start, const std::vector<Event>& list, bool chainOutput, std::string& error) override
    {
        if (list.empty()) return true;
        // The list is visited through the indices that inSampleOrder fills into order. order, line
        // and message are members, so they are reused from one call to the next.
        inSampleOrder(list, order);
        for (size_t i : order) {
            const Event& e = list[i];
            if (eventsFile.isOpen()) {
                line = eventLine(k, start + e.sampleOffset, e);
                if (!eventsFile.write(line.data(), line.size()))
                    return error = "cannot write " + options.eventsOut, false;
            }
            // Only the chain's output reaches the MIDI file, and only events that eventToMidi
            // turns into a message. A negative sample offset is clamped to the block start.
            if (chainOutput && midi.isOpen() && eventToMidi(e, message) &&
                !midi.write(start + std::max(e.sampleOffset, 0), message))
                return error = "cannot write " + options.midiOut, false;
        }
        return true;
    }

    bool audio(const float* const* channels, int32 frames, std::string& error) override
    {
        if (wav.isOpen() && !wav.write(channels, frames)) return error = "cannot write " + options.wavOut, false;
        return true;
    }

    void progress(int64 done, int64 total) override
    {
        // For example, at 48000 Hz the threshold is 480000 frames, so the default one-second run
        // shows nothing. The carriage return rewrites one terminal line, and a new line is printed
        // only when the whole percent changes.
        if (!showProgress || double(total) < kProgressFromSeconds * options.sampleRate) return;
        const int percent = int(done * 100 / std::max<int64>(total, 1));
        if (percent == shownPercent) return;
        shownPercent = percent;
        std::fprintf(stderr, "\rorvix-host: %.1f of %.1f seconds (%d%%)", double(done) / options.sampleRate,
                     double(total) / options.sampleRate, percent);
        if (done >= total) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    // Closes the streams; their files are still under temporary names.
    bool finish(std::string& error)
    {
        if (eventsFile.isOpen() && !eventsFile.finish(error)) return false;
        if (midi.isOpen() && !midi.finish(error)) return false;
        if (wav.isOpen() && !wav.finish(error)) return false;
        return true;
    }

    // All three files are returned, opened or not. The caller commits only those that are open or
    // have a target.
    std::vector<PendingFile*> files() { return {&eventsFile, &midi.file(), &wav.file()}; }

private:
    const RunOptions& options;
    PendingFile eventsFile;
    MidiStream midi;
    WavStream wav;
    bool showProgress = false;
    int shownPercent = -1;
    std::vector<size_t> order;
    std::string line;
    std::vector<uint8_t> message;
};

// A run until stopped: each block waits for its moment on the monotonic
// clock, as in a live host, and SIGINT or SIGTERM ends the run after the
// block under way (a second one at once).
volatile sig_atomic_t stopRequested = 0;
// Only sets the flag, since a signal handler may do little else. The sleep loop and the block
// callback poll it.
void onStopSignal(int) { stopRequested = 1; }

std::function<bool(int64)> realTimeUntilStopped(double sampleRate)
{
    timespec origin{};
    clock_gettime(CLOCK_MONOTONIC, &origin);
    // Each deadline is computed from the absolute start sample rather than added up block by
    // block, so errors do not accumulate. For example, at 48000 Hz the block starting at sample
    // 96000 is due two seconds after origin.
    return [origin, sampleRate](int64 start) {
        const double due = double(origin.tv_sec) + origin.tv_nsec * 1e-9 + double(start) / sampleRate;
        timespec at{};
        at.tv_sec = time_t(due);
        at.tv_nsec = long((due - double(at.tv_sec)) * 1e9);
        // An interrupted sleep returns EINTR and sleeps again to the same absolute deadline,
        // unless the signal set stopRequested. Once the deadline passes, the block runs.
        while (!stopRequested && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
        return !stopRequested;
    };
}

}  // namespace

int runPlugins(const RunOptions& o)
{
    if (o.plugins.empty()) return fail("no plug-in given");
    // Caught from the start: a master registers as it loads, and whoever
    // stops it then must still get a clean end.
    if (o.untilStopped) catchStopSignals(onStopSignal);
    std::string error;
    // The plug-ins' idle timers run on the run's own clock (it outlives them).
    HostRunLoop runLoop;
    runLoop.useSimulatedClock(HostRunLoop::Clock::time_point{});
    // modules is declared before chain, so on every early return the instances are destroyed
    // before the modules that hold their code.
    std::vector<std::unique_ptr<PluginModule>> modules;
    std::vector<ChainPlugin> chain;
    for (const RunPluginOptions& po : o.plugins) {
        // The unique_ptr owns the raw pointer from load. A null one means the load failed, and
        // error holds why.
        modules.emplace_back(PluginModule::load(po.bundle, error));
        if (!modules.back()) return fail(error);
        ChainPlugin entry;
        entry.plugin = PluginInstance::create(*modules.back(), po.classIndex, error, &runLoop);
        if (!entry.plugin) return fail(po.bundle + ": " + error);
        entry.stateOut = po.stateOut;
        entry.beside = po.beside;
        for (const auto& [id, text] : po.sets) {
            double value = 0;
            // --set on a plug-in without an edit controller fails the whole run. Values are
            // resolved now, and kept in entry.sets for the chain.
            if (!entry.plugin->controller) return fail(po.bundle + ": no edit controller for --set");
            if (!resolveParameterValue(*entry.plugin->controller, id, text, value, error))
                return fail(po.bundle + ": " + error);
            entry.sets.emplace_back(id, value);
        }
        if (!po.stateIn.empty()) {
            std::vector<char> state;
            if (!readFile(po.stateIn, state)) return fail("cannot read " + po.stateIn);
            if (!entry.plugin->loadState(state)) return fail(po.bundle + " refused the state " + po.stateIn);
        }
        chain.push_back(std::move(entry));
    }

    ChainSettings s;
    s.runLoop = &runLoop;
    s.config.sampleRate = o.sampleRate;
    s.config.blockSize = o.blockSize;
    s.config.offline = o.offline;
    s.config.arrangement = o.mono ? Speakers::kMono : 0;
    s.tempo = o.tempo;
    Audio input;
    // By default the length is one second, 48000 frames at 48000 Hz. A WAV input replaces it with
    // its own frame count.
    int64 length = int64(o.sampleRate);  // one second of silence by default
    if (!o.wavIn.empty()) {
        if (!readWav(o.wavIn, input, error)) return fail(error);
        s.audioInput = &input;
        length = int64(input.frames());
    }
    if (!o.midiIn.empty()) {
        MidiFile file;
        if (!readMidiFile(o.midiIn, file, error)) return fail(o.midiIn + ": " + error);
        s.midiInput = messagesOf(file, o.sampleRate);
        // The length is extended past the last MIDI message by one block, so that message falls
        // inside a processed block. For example, a last message at sample 100000 with 256-sample
        // blocks gives at least 100256 frames.
        if (!s.midiInput.empty()) length = std::max(length, s.midiInput.back().sample + o.blockSize);
    }
    // --seconds overrides the inputs' length even when it is shorter. A value of 0 gives a run of
    // no frames.
    s.frames = o.seconds >= 0 ? int64(o.seconds * o.sampleRate) : length;
    if (o.untilStopped) {
        // Half of the int64 maximum is a count no run reaches, and it still leaves room below the
        // type's limit.
        s.frames = std::numeric_limits<int64>::max() / 2;
        s.beforeBlock = realTimeUntilStopped(o.sampleRate);
    }

    FileSink sink(o);
    // Short-circuit order: the sink is finished only after a successful chain run. error keeps the
    // first failure's message.
    if (!sink.open(error) || !runChain(chain, s, sink, error) || !sink.finish(error)) return fail(error);

    PendingFile edits;
    if (!o.editsOut.empty()) {
        if (!edits.open(o.editsOut, error)) return fail(error);
        // Each logged edit is prefixed by the plug-in's chain position, so the second plug-in's
        // lines start with "p1 ".
        for (size_t k = 0; k < chain.size(); ++k)
            for (const auto& l : chain[k].plugin->handler.log) {
                const std::string text = "p" + std::to_string(k) + " " + l + "\n";
                edits.write(text.data(), text.size());
            }
        if (!edits.finish(error)) return fail(error);
    }
    std::vector<std::unique_ptr<PendingFile>> states;
    for (auto& entry : chain) {
        if (entry.stateOut.empty()) continue;
        std::vector<char> state;
        if (!entry.plugin->saveState(state)) return fail("the plug-in gave no state");
        states.push_back(std::make_unique<PendingFile>());
        if (!states.back()->open(entry.stateOut, error) || !states.back()->write(state.data(), state.size()) ||
            !states.back()->finish(error))
            return fail(error.empty() ? "cannot write " + entry.stateOut : error);
    }
    // Everything was written: the outputs take their names.
    std::vector<PendingFile*> done = sink.files();
    // edits is added even without --edits-out. The check below skips it, as it does any unopened
    // file without a target.
    done.push_back(&edits);
    for (auto& state : states) done.push_back(state.get());
    for (PendingFile* file : done)
        if (file->isOpen() || !file->target().empty())
            if (!file->commit(error)) return fail(error);
    chain.clear();  // instances go before their modules
    return 0;
}

}  // namespace host
