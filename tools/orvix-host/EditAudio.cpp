/*
 * Drives the plug-in from a thread of its own in real time. start starts the plug-in on the
 * calling thread and then the thread, which loops in run until stop sets the flag, joins the
 * thread and stops the plug-in. queueEdit appends under a mutex that run only tries to take, so an
 * edit reaches the first block that finds the lock free. Each block feeds silence, the MIDI
 * messages that are due and those edits, and can keep the output audio and events.
 */
#include "tools/orvix-host/EditAudio.h"

#include <algorithm>
#include <chrono>

#include "tools/orvix-host/EventText.h"

namespace host {

EditAudio::EditAudio(PluginInstance& p, ProcessConfig c, std::vector<TimedMessage> m)
    : plugin(p), config(c), midi(std::move(m))
{}

EditAudio::~EditAudio() { stop(); }

bool EditAudio::start(std::string& error)
{
    if (!plugin.start(config, error)) return false;
    // Cleared again so the session can be started once more after a stop.
    stopping.store(false);
    thread = std::thread([this] { run(); });
    return true;
}

void EditAudio::stop()
{
    if (!thread.joinable()) return;
    stopping.store(true);
    // The thread is joined before the plug-in stops, so no process call overlaps the stop.
    thread.join();
    plugin.stop();
}

void EditAudio::queueEdit(ParamID id, ParamValue value)
{
    std::lock_guard<std::mutex> guard(editsMutex);
    edits.emplace_back(id, value);
}

void EditAudio::run()
{
    const int32 block = config.blockSize;
    // The input buffers are never written and stay zero, so the plug-in always processes silence.
    std::vector<std::vector<float>> inBuf(size_t(plugin.inputChannels()), std::vector<float>(size_t(block)));
    std::vector<std::vector<float>> outBuf(size_t(plugin.outputChannels()), std::vector<float>(size_t(block)));
    std::vector<float*> ins, outs;
    for (auto& c : inBuf) ins.push_back(c.data());
    for (auto& c : outBuf) outs.push_back(c.data());
    kept.sampleRate = config.sampleRate;
    kept.channels.assign(keeping ? outBuf.size() : 0, {});
    EventList inEvents, outEvents;
    ParameterChanges changes;
    std::vector<std::pair<ParamID, ParamValue>> taken;
    std::vector<size_t> order;
    size_t nextMessage = 0;
    // About 20 ms, and never less than a block.
    const int64 period = std::max<int64>(block, int64(config.sampleRate / 50));
    const auto begin = std::chrono::steady_clock::now();
    for (int64 start = 0; !stopping.load(); start += block) {
        inEvents.clear();
        outEvents.clear();
        changes.clear();
        // The editor's thread holds the lock only to append: a busy lock
        // leaves the edits for the next block.
        if (std::unique_lock<std::mutex> guard(editsMutex, std::try_to_lock); guard) taken.swap(edits);
        for (auto [id, value] : taken) {
            int32 index;
            // Each taken edit becomes a single point at offset 0 of the block.
            if (IParamValueQueue* q = changes.addParameterData(id, index)) q->addPoint(0, value, index);
        }
        taken.clear();
        // Messages due before the block's end are consumed in sorted order, and one earlier than
        // the block's start is clamped to offset 0. Messages that midiToEvent does not turn into
        // an event go through the plug-in's MIDI mapping instead.
        for (; nextMessage < midi.size() && midi[nextMessage].sample < start + block; ++nextMessage) {
            Event e;
            int32 offset = int32(std::max<int64>(0, midi[nextMessage].sample - start));
            if (midiToEvent(midi[nextMessage].bytes, offset, e))
                inEvents.addEvent(e);
            else
                messageChange(plugin, midi[nextMessage].bytes, offset, changes);
        }
        ProcessContext ctx{};
        ctx.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
        ctx.sampleRate = config.sampleRate;
        ctx.projectTimeSamples = ctx.continousTimeSamples = start;
        ctx.tempo = 120;
        ctx.timeSigNumerator = ctx.timeSigDenominator = 4;
        plugin.process(block, ins.data(), outs.data(), &inEvents, &outEvents, &changes, &ctx);
        for (size_t c = 0; c < kept.channels.size(); ++c)
            kept.channels[c].insert(kept.channels[c].end(), outBuf[c].begin(), outBuf[c].end());
        // Output events are written in sample order with their absolute sample, as plug-in 0.
        if (keepingEvents) {
            inSampleOrder(outEvents.events, order);
            for (size_t i : order) eventLines += eventLine(0, start + outEvents.events[i].sampleOffset, outEvents.events[i]);
        }
        blocks.fetch_add(1);
        // Real time, by device periods as a sound card wakes its host: the
        // blocks of a period run back to back, then the thread sleeps until
        // the next period is due. Small blocks then cost no extra wake-ups.
        const int64 next = start + block;
        // At 48000 Hz with 256-sample blocks the period is 960: no sleep follows the blocks ending
        // at 256, 512 and 768, but after the one ending at 1024 (1024 % 960 = 64) the thread
        // sleeps until 1024/48000 s past begin.
        if (next % period < block)
            std::this_thread::sleep_until(begin + std::chrono::duration<double>(double(next) / config.sampleRate));
    }
}

}  // namespace host
