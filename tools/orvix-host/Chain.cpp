/*
 * Runs a chain of plug-ins block by block and hands the results to a ChainSink. First each plug-in
 * gets its preset parameter values, on the controller and as a flush to the processor. Then, each
 * block, the first chain member reads the input audio and timed MIDI, and each later member reads
 * the previous member's outputs and forwarded events. Plug-ins marked beside run on silent input
 * outside the chain. Between blocks an optional run loop advances to stream time so plug-ins
 * finish pending work. messagesOf and messageChange turn MIDI into sample-stamped messages and
 * mapped parameter changes.
 */
#include "tools/orvix-host/Chain.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "tools/orvix-host/EventText.h"

namespace host {

namespace {

// A controller, channel pressure or pitch bend reaches a VST3 plug-in as a
// parameter change through its MIDI mapping.
void controllerChange(PluginInstance& p, int16 channel, int16 number, double value, int32 offset,
                      ParameterChanges& changes)
{
    ParamID id = 0;
    // A plug-in without IMidiMapping, or a controller it does not map, drops the change silently.
    // Bus 0 is always asked.
    if (!p.midiMapping() || p.midiMapping()->getMidiControllerAssignment(0, channel, number, id) != kResultOk) return;
    int32 index;
    // If addParameterData returns null, the change is dropped.
    if (IParamValueQueue* q = changes.addParameterData(id, index)) q->addPoint(offset, value, index);
}

// Gives an event from the previous plug-in to the next: notes and sysex as
// events, legacy controller events as mapped parameter changes.
void forward(PluginInstance& next, const Event& e, EventList& events, ParameterChanges& changes)
{
    if (e.type == Event::kLegacyMIDICCOutEvent) {
        std::vector<uint8_t> m;
        // Legacy controller output goes back to MIDI bytes, then through messageChange into the
        // next plug-in's mapped parameters.
        if (eventToMidi(e, m)) messageChange(next, m, e.sampleOffset, changes);
        return;
    }
    // Only these four types pass on. busIndex is reset to 0 because the next plug-in receives them
    // on its first event bus.
    if (e.type == Event::kNoteOnEvent || e.type == Event::kNoteOffEvent || e.type == Event::kPolyPressureEvent ||
        e.type == Event::kDataEvent) {
        Event copy = e;
        copy.busIndex = 0;
        events.addEvent(copy);
    }
}

}  // namespace

void messageChange(PluginInstance& p, const std::vector<uint8_t>& m, int32 offset, ParameterChanges& changes)
{
    // The low nibble of the status byte is the channel. Control change scales m[2], so 64 gives
    // 64/127 ≈ 0.504. Pitch bend joins LSB m[1] and MSB m[2], so centre bytes 0x00,0x40 give
    // 8192/16383 ≈ 0.50003. Other statuses are ignored.
    if (m.size() < 2) return;
    int16 ch = m[0] & 0x0F;
    switch (m[0] & 0xF0) {
        case 0xB0:
            if (m.size() >= 3) controllerChange(p, ch, m[1], m[2] / 127.0, offset, changes);
            break;
        case 0xC0: controllerChange(p, ch, kCtrlProgramChange, m[1] / 127.0, offset, changes); break;
        case 0xD0: controllerChange(p, ch, kAfterTouch, m[1] / 127.0, offset, changes); break;
        case 0xE0:
            if (m.size() >= 3) controllerChange(p, ch, kPitchBend, (m[1] | (m[2] << 7)) / 16383.0, offset, changes);
            break;
        default: break;
    }
}

std::vector<TimedMessage> messagesOf(const MidiFile& file, double sampleRate)
{
    std::vector<TimedMessage> out;
    const MidiTempoMap tempo(file);
    for (const MidiFileTrack& t : file.tracks)
        for (const MidiFileEvent& e : t.events) {
            // Each message's tick goes through the tempo map and is rounded to a sample; 0.5 s at
            // 48000 Hz gives sample 24000.
            if (e.isMeta() || e.bytes.empty() || e.bytes[0] == 0xF7) continue;  // escapes are not whole messages
            out.push_back({int64(std::llround(tempo.secondsAt(e.tick) * sampleRate)), {e.bytes.begin(), e.bytes.end()}});
        }
    // A stable sort keeps file order among messages on the same sample. Tracks were appended in
    // order, so equal samples list earlier tracks first.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.sample < b.sample; });
    return out;
}

namespace {

// The clock moves on to `seconds` into the run, the due timers fire, and
// every plug-in finishes what it was handed.
void letPluginsCatchUp(std::vector<ChainPlugin>& chain, const ChainSettings& s, double seconds)
{
    // Without a run loop this neither advances nor waits.
    if (!s.runLoop) return;
    // A block ending at frame 512 at 48000 Hz moves the clock to about 0.010667 s past the epoch.
    s.runLoop->advanceTo(HostRunLoop::Clock::time_point{} +
                         std::chrono::duration_cast<HostRunLoop::Clock::duration>(
                             std::chrono::duration<double>(seconds)));
    // Waits on every entry, the beside ones included.
    for (ChainPlugin& entry : chain) entry.plugin->waitUntilApplied();
}

}  // namespace

bool runChain(std::vector<ChainPlugin>& chain, const ChainSettings& s, ChainSink& sink, std::string& error)
{
    const int32 block = s.config.blockSize;
    std::vector<size_t> members;  // the chain proper, in order
    for (size_t k = 0; k < chain.size(); ++k) {
        PluginInstance& p = *chain[k].plugin;
        for (auto [id, value] : chain[k].sets)
            if (p.controller) p.controller->setParamNormalized(id, value);
        // start's error is prefixed with the plug-in's index.
        if (!p.start(s.config, error)) {
            error = "plug-in " + std::to_string(k) + ": " + error;
            return false;
        }
        // The processor takes the values before the first block, as a host
        // flushes parameters; its idle step then does their work.
        ParameterChanges sets;
        for (auto [id, value] : chain[k].sets) {
            int32 index;
            // All preset values go in at offset 0 of the single flush.
            sets.addParameterData(id, index)->addPoint(0, value, index);
        }
        if (!chain[k].sets.empty()) p.flushParameters(&sets);
        if (!chain[k].beside) members.push_back(k);
    }
    if (s.runLoop) s.runLoop->flush();
    // Work set off by start and the flushes finishes at time 0, before the first block.
    letPluginsCatchUp(chain, s, 0.0);
    if (members.empty()) return error = "no plug-in in the chain (only beside it)", false;
    // Buffers: each plug-in's output and input (silence for the first of the
    // chain without a WAV file, and for those beside it).
    std::vector<std::vector<std::vector<float>>> outBuf(chain.size()), inBuf(chain.size());
    std::vector<std::vector<float*>> outPtr(chain.size()), inPtr(chain.size());
    for (size_t k = 0; k < chain.size(); ++k) {
        // Buffers hold one full block; frames never exceeds block.
        outBuf[k].assign(size_t(chain[k].plugin->outputChannels()), std::vector<float>(size_t(block)));
        for (auto& c : outBuf[k]) outPtr[k].push_back(c.data());
        inBuf[k].assign(size_t(chain[k].plugin->inputChannels()), std::vector<float>(size_t(block)));
        for (auto& c : inBuf[k]) inPtr[k].push_back(c.data());
    }
    const size_t first = members.front(), last = members.back();
    // The sink receives only the last member's outputs, once all plug-ins have run the block.
    std::vector<const float*> chainOut(outPtr[last].begin(), outPtr[last].end());
    if (!sink.begin(int32(chainOut.size()), error)) return false;
    std::vector<EventList> outEvents(chain.size());
    std::vector<EventList> inEvents(chain.size());
    std::vector<ParameterChanges> changes(chain.size());
    size_t nextMessage = 0;

    // The last block may be short. With 1000 frames and block 256 the blocks run 256, 256, 256 and
    // 232.
    for (int64 start = 0; start < s.frames; start += block) {
        // If beforeBlock returns false, the loop breaks and still reaches stop below.
        if (s.beforeBlock && !s.beforeBlock(start)) break;
        int32 frames = int32(std::min<int64>(block, s.frames - start));
        ProcessContext ctx{};
        ctx.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
                    ProcessContext::kTimeSigValid;
        ctx.sampleRate = s.config.sampleRate;
        ctx.projectTimeSamples = start;
        ctx.continousTimeSamples = start;
        // Project time in quarter notes: start 48000 at 48000 Hz and tempo 120 gives 2.0. The time
        // signature is fixed at 4/4.
        ctx.projectTimeMusic = double(start) / s.config.sampleRate * s.tempo / 60.0;
        ctx.tempo = s.tempo;
        ctx.timeSigNumerator = ctx.timeSigDenominator = 4;

        // Beside entries never update previous, so a member after them reads from the member
        // before them.
        size_t previous = chain.size();  // the chain member before this one
        for (size_t k = 0; k < chain.size(); ++k) {
            PluginInstance& p = *chain[k].plugin;
            // The lists are reused, so they are cleared each block to keep events from piling up.
            inEvents[k].clear();
            changes[k].clear();
            outEvents[k].clear();
            std::vector<float*> ins;
            if (chain[k].beside) {
                ins = inPtr[k];
            } else if (k == first) {
                for (size_t c = 0; c < inBuf[k].size(); ++c)
                    for (int32 i = 0; i < frames; ++i) {
                        const Audio* a = s.audioInput;
                        size_t at = size_t(start + i);
                        // Channels or frames the input audio lacks are read as silence.
                        inBuf[k][c][i] = a && c < a->channels.size() && at < a->frames() ? a->channels[c][at] : 0.0f;
                    }
                ins = inPtr[k];
                // Relies on midiInput being sorted by sample, as messagesOf returns it. A message
                // without an event form becomes a mapped parameter change.
                for (; nextMessage < s.midiInput.size() && s.midiInput[nextMessage].sample < start + frames;
                     ++nextMessage) {
                    const TimedMessage& m = s.midiInput[nextMessage];
                    int32 offset = int32(std::max<int64>(0, m.sample - start));
                    Event e;
                    if (midiToEvent(m.bytes, offset, e))
                        inEvents[k].addEvent(e);
                    else
                        messageChange(p, m.bytes, offset, changes[k]);
                }
            } else {
                // The previous member already ran this block, so its events and audio arrive
                // without a block of delay.
                for (const Event& e : outEvents[previous].events) forward(p, e, inEvents[k], changes[k]);
                for (int32 c = 0; c < p.inputChannels(); ++c) {
                    if (size_t(c) < outPtr[previous].size()) {
                        ins.push_back(outPtr[previous][c]);
                    } else {
                        // Inputs beyond the previous member's outputs get silence.
                        std::fill(inBuf[k][c].begin(), inBuf[k][c].end(), 0.0f);
                        ins.push_back(inPtr[k][c]);
                    }
                }
            }
            if (!chain[k].beside) previous = k;
            // Outputs are zeroed first, so any channel a plug-in leaves unwritten stays silent.
            for (auto& c : outBuf[k]) std::fill(c.begin(), c.end(), 0.0f);
            p.process(frames, ins.data(), outPtr[k].data(), &inEvents[k], &outEvents[k], &changes[k], &ctx);
            // Output events are read after process returned, as real hosts do.
            if (!sink.events(k, start, outEvents[k].events, k == last, error)) return false;
        }
        if (!sink.audio(chainOut.data(), frames, error)) return false;
        sink.progress(start + frames, s.frames);
        // The clock catches up to the end of this block before the next one starts.
        letPluginsCatchUp(chain, s, double(start + frames) / s.config.sampleRate);
    }
    // Reached after the last block, or after beforeBlock ended the run.
    for (auto& entry : chain) entry.plugin->stop();
    return true;
}

}  // namespace host
