// VST3Wrap: one processing call turned into VST 2 calls on the effect, the
// conversion of events both ways, and the host callback.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Libraries/PlugBase/HostTurn.h"
#include "Libraries/PlugBase/MidiBytes.h"

namespace {

constexpr int32 kMaxChannels = 8;

// Hosts send MIDI velocity v as the float v / 127, which times 127 often
// lands just below v (velocity 1 would become 0, a note-off); a margin far
// above float error and far below half a step keeps truncation exact.
char sevenBits(double normalised)
{
    double v = std::trunc(normalised * 127.0 + 1e-4);
    if (!(v >= 0)) v = 0;  // also NaN
    return char(std::min(v, 127.0));
}

char detuneOf(float cents)
{
    float v = std::trunc(cents);
    if (!(v >= -64)) v = std::isnan(v) ? 0 : -64;
    return char(std::min(v, 63.0f));
}

// A VST3 note's pitch is a MIDI key: the host gets no note outside 0..127.
bool isMidiKey(int pitch) { return pitch >= 0 && pitch <= 127; }

}  // namespace

tresult VST3Wrap::process(ProcessData& data)
{
    const PlugBase::AudioThreadScope audioThread;
    ++processCalls;
    releaseSentSysex();  // the host has read the last call's output by now
    // Every message of the call goes to the effect in one block, after it
    // learnt the block's length (a bend a frame after a note stays in it).
    effect->setComingBlockFrames(std::max(data.numSamples, 0));
    passQueuedControllers();
    if (data.numInputs < 1 || data.numInputs > 2 || data.numOutputs != 1) {
        passCallMessages(data.inputParameterChanges, nullptr, data.numSamples);
        return kResultOk;
    }
    // Hosts flush parameters with null bus arrays: no layout to check then.
    bool haveBuses = data.inputs && data.outputs;
    int32 cIn = haveBuses ? data.inputs[0].numChannels : 0;
    if (haveBuses) {
        int32 cOut = data.outputs[0].numChannels;
        SpeakerArrangement a = audioInputs.empty() ? 0 : audioInputs[0].arrangement;
        bool custom = effect->acceptsBusArrangement(a);
        if ((!custom && !(cIn == 2 || (cIn == 1 && canMono))) || cIn != cOut) {
            inputBlock->deliver();
            return kResultOk;
        }
    }
    if (data.processContext) updateTimeInfo(*data.processContext);
    // The effect stamps the block's events by its clock: real time or the
    // host's render position. It learns the mode before them.
    offline.store(data.processMode == kOffline, std::memory_order_relaxed);
    effect->updateOfflineMode();
    passCallMessages(data.inputParameterChanges, data.inputEvents, data.numSamples);
    if (haveBuses) processAudio(data, cIn);
    sendOutputEvents(data.outputEvents);
    return kResultOk;
}

void VST3Wrap::updateTimeInfo(const ProcessContext& c)
{
    timeInfo.sampleRate = c.sampleRate;
    // A new rate is a request for the main thread: applying it may allocate.
    if (c.sampleRate > 0 && knownSampleRate.exchange(c.sampleRate, std::memory_order_relaxed) != c.sampleRate)
        effect->requestSampleRate(float(c.sampleRate));
    timeInfo.samplePos = double(c.projectTimeSamples);
    int32_t flags = 0;
    if (c.state & ProcessContext::kSystemTimeValid) {
        timeInfo.nanoSeconds = double(c.systemTime);
        flags |= kVstNanosValid;
    }
    if (c.state & ProcessContext::kProjectTimeMusicValid) {
        timeInfo.ppqPos = c.projectTimeMusic;
        flags |= kVstPpqPosValid;
    }
    if (c.state & ProcessContext::kBarPositionValid) {
        timeInfo.barStartPos = c.barPositionMusic;
        flags |= kVstBarsValid;
    }
    if (c.state & ProcessContext::kCycleValid) {
        timeInfo.cycleStartPos = c.cycleStartMusic;
        timeInfo.cycleEndPos = c.cycleEndMusic;
        flags |= kVstCyclePosValid;
    }
    if (c.state & ProcessContext::kTempoValid) {
        timeInfo.tempo = c.tempo;
        flags |= kVstTempoValid;
    }
    if (c.state & ProcessContext::kTimeSigValid) {
        timeInfo.timeSigNumerator = c.timeSigNumerator;
        timeInfo.timeSigDenominator = c.timeSigDenominator;
        flags |= kVstTimeSigValid;
    }
    if (c.state & ProcessContext::kClockValid) {
        timeInfo.samplesToNextClock = c.samplesToNextClock;
        flags |= kVstClockValid;
    }
    flags |= int32_t(c.state & (ProcessContext::kPlaying | ProcessContext::kCycleActive | ProcessContext::kRecording));
    timeInfo.flags = flags;
}

void VST3Wrap::passCallMessages(IParameterChanges* changes, IEventList* events, int32 frames)
{
    applyParameterChanges(changes);
    const int32 last = std::max(frames, 1) - 1;
    FrameRun run{0, last + 1, last};
    while (run.from <= last) {
        // The longest run of frames whose messages the block holds, one
        // frame at least (a longer burst at one frame goes as further
        // blocks). A run's block goes before the next run's messages come.
        run.to = last + 1;
        const int32 room = inputBlock->room();
        if (messagesIn(changes, events, run) > room) {
            int32 fits = run.from + 1, tooMany = last + 1;
            while (tooMany - fits > 1) {
                const int32 middle = fits + (tooMany - fits) / 2;
                if (messagesIn(changes, events, FrameRun{run.from, middle, last}) > room)
                    tooMany = middle;
                else
                    fits = middle;
            }
            run.to = fits;
        }
        passMidiPoints(changes, run);
        if (events) passInputEvents(events, run);
        inputBlock->deliver();
        run.from = run.to;
    }
}

int64_t VST3Wrap::messagesIn(IParameterChanges* changes, IEventList* events, const FrameRun& run) const
{
    const bool wholeBlock = run.from == 0 && run.to > run.last;
    int64_t n = 0;
    const int32 queues = changes ? changes->getParameterCount() : 0;
    for (int32 i = 0; i < queues; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue || pseudoOf(queue->getParameterId()).kind == PseudoKind::None) continue;
        const int32 points = queue->getPointCount();
        if (wholeBlock) {
            n += std::max(points, 0);
            continue;
        }
        int32 offset = 0;
        ParamValue value = 0;
        for (int32 k = 0; k < points; ++k)
            if (queue->getPoint(k, offset, value) == kResultOk && run.holds(offset)) ++n;
    }
    const int32 count = events ? events->getEventCount() : 0;
    if (wholeBlock) return n + std::max(count, 0);
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (events->getEvent(i, e) == kResultOk && run.holds(e.sampleOffset)) ++n;
    }
    return n;
}

// MIDI keeps every message at its frame: a point that cannot be read is
// skipped.
void VST3Wrap::passMidiPoints(IParameterChanges* changes, const FrameRun& run)
{
    const int32 queues = changes ? changes->getParameterCount() : 0;
    for (int32 i = 0; i < queues; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        const ParamID id = queue->getParameterId();
        if (pseudoOf(id).kind == PseudoKind::None) continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0;
        for (int32 k = 0; k < points; ++k)
            if (queue->getPoint(k, offset, value) == kResultOk && run.holds(offset))
                sendControllerAsMidi(id, true, value, offset);
    }
}

void VST3Wrap::applyParameterChanges(IParameterChanges* changes)
{
    if (!changes) return;
    int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue) continue;
        int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0;
        ParamID id = queue->getParameterId();
        if (pseudoOf(id).kind != PseudoKind::None) continue;
        // Effect parameters take the last value: changes inside a block are
        // not sample-accurate.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        const float v = effect->convertHostValue(int32_t(id), false, float(value));
        // A lane the host plays hands its value at every block, the transport
        // stopped or not: a value the parameter holds already changes nothing.
        if (id >= numParams || v != effect->getParameter(int32_t(id))) effect->setParameter(int32_t(id), v);
        if (id < numParams) parameterCache[id].store(value, std::memory_order_relaxed);
    }
}

// Values the host set through the controller since the last call: before
// the call's own messages, in the order set. Each may come back as an echo
// in this call's parameter changes.
void VST3Wrap::passQueuedControllers()
{
    QueuedController queued;
    while (controllerQueue.pop(queued)) {
        queued.sent->handedValue = queued.value;
        queued.sent->handedInCall = processCalls;
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        std::memcpy(midi.midiData, queued.bytes, 3);
        inputBlock->addMidi(midi, InputBlock::Rank::Earlier);
    }
}

void VST3Wrap::passInputEvents(IEventList* events, const FrameRun& run)
{
    int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (events->getEvent(i, e) != kResultOk || !run.holds(e.sampleOffset)) continue;
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = e.sampleOffset;
        // A key outside 0..127 names no MIDI key: it is dropped, not played
        // as another key.
        const auto noKey = [](int16 pitch) { return pitch < 0 || pitch > 127; };
        switch (e.type) {
            case Event::kNoteOnEvent:
                if (noKey(e.noteOn.pitch)) continue;
                midi.midiData[0] = char(midi::kNoteOn | (e.noteOn.channel & 0x0F));
                midi.midiData[1] = char(e.noteOn.pitch & 0x7F);
                midi.midiData[2] = sevenBits(e.noteOn.velocity);
                midi.noteLength = e.noteOn.length;
                midi.detune = detuneOf(e.noteOn.tuning);
                break;
            case Event::kNoteOffEvent:
                if (noKey(e.noteOff.pitch)) continue;
                midi.midiData[0] = char(midi::kNoteOff | (e.noteOff.channel & 0x0F));
                midi.midiData[1] = char(e.noteOff.pitch & 0x7F);
                midi.midiData[2] = sevenBits(e.noteOff.velocity);
                midi.detune = detuneOf(e.noteOff.tuning);
                break;
            case Event::kPolyPressureEvent:
                if (noKey(e.polyPressure.pitch)) continue;
                midi.midiData[0] = char(midi::kPolyPressure | (e.polyPressure.channel & 0x0F));
                midi.midiData[1] = char(e.polyPressure.pitch & 0x7F);
                midi.midiData[2] = sevenBits(e.polyPressure.pressure);
                break;
            case Event::kDataEvent: {
                if (e.data.type != DataEvent::kMidiSysEx || !e.data.bytes) continue;
                VstMidiSysexEvent sysex{};
                sysex.type = kVstSysExType;
                sysex.byteSize = sizeof(VstMidiSysexEvent);
                sysex.dumpBytes = int32_t(std::min<uint32>(e.data.size, INT32_MAX));
                sysex.sysexDump = reinterpret_cast<char*>(const_cast<uint8*>(e.data.bytes));
                inputBlock->addSysex(sysex, e.sampleOffset);
                continue;
            }
            default: continue;
        }
        inputBlock->addMidi(midi, InputBlock::Rank::Note);
    }
}

void VST3Wrap::processAudio(ProcessData& data, int32 cIn)
{
    bool is64 = data.symbolicSampleSize == kSample64;
    if (data.numSamples <= 0 || (!is64 && data.symbolicSampleSize != kSample32)) return;
    const AudioBusBuffers& in = data.inputs[0];
    const AudioBusBuffers& out = data.outputs[0];
    void** inArray = reinterpret_cast<void**>(in.channelBuffers32);
    void** outArray = reinterpret_cast<void**>(out.channelBuffers32);
    if (!outArray) return;  // nothing to write

    void* ins[kMaxChannels] = {};
    void* outs[kMaxChannels] = {};
    for (int32 i = 0; i < cIn && i < kMaxChannels; ++i) {
        ins[i] = inArray ? inArray[i] : nullptr;
        outs[i] = outArray[i];
    }
    if (data.numInputs == 2) {
        const AudioBusBuffers& side = data.inputs[1];
        void** sideArray = reinterpret_cast<void**>(side.channelBuffers32);
        if (side.numChannels >= 1 && sideArray) {
            if (cIn < kMaxChannels) ins[cIn] = sideArray[0];
            if (side.numChannels == 2) ins[3] = sideArray[1];
        }
    }
    AEffect* record = effect->getAeffect();
    int32 effectIns = std::clamp(record->numInputs, 0, kMaxChannels);
    int32 effectOuts = std::clamp(record->numOutputs, 0, kMaxChannels);
    bool missing = false;
    for (int32 i = 0; i < effectIns; ++i) missing = missing || !ins[i];
    for (int32 i = 0; i < effectOuts; ++i) missing = missing || !outs[i];
    if (!missing) {
        runEffect(is64, ins, outs, data.numSamples);
        return;
    }
    // Channels the effect declares but the host did not give get scratch
    // buffers, so the effect never sees a null channel; a call longer than
    // the scratch runs in pieces of its length, so that the effect's block
    // work always runs and every output sample is written.
    size_t sampleBytes = is64 ? sizeof(double) : sizeof(float);
    char* scratch = is64 ? reinterpret_cast<char*>(scratch64.data()) : reinterpret_cast<char*>(scratch32.data());
    const auto scratchFrames = int32((is64 ? scratch64.size() : scratch32.size()) / (2 * kMaxChannels));
    for (int32 done = 0; done < data.numSamples;) {
        const int32 frames = std::min(scratchFrames, data.numSamples - done);
        const size_t skip = size_t(done) * sampleBytes;
        void* pieceIns[kMaxChannels] = {};
        void* pieceOuts[kMaxChannels] = {};
        for (int32 i = 0; i < kMaxChannels; ++i) {
            if (ins[i]) {
                pieceIns[i] = static_cast<char*>(ins[i]) + skip;
            } else if (i < effectIns) {
                pieceIns[i] = scratch + size_t(i) * size_t(scratchFrames) * sampleBytes;
                std::memset(pieceIns[i], 0, size_t(frames) * sampleBytes);
            }
            if (outs[i])
                pieceOuts[i] = static_cast<char*>(outs[i]) + skip;
            else if (i < effectOuts)
                pieceOuts[i] = scratch + size_t(kMaxChannels + i) * size_t(scratchFrames) * sampleBytes;
        }
        runEffect(is64, pieceIns, pieceOuts, frames);
        done += frames;
    }
}

void VST3Wrap::runEffect(bool is64, void** ins, void** outs, int32 frames)
{
    if (is64)
        effect->processDoubleReplacing(reinterpret_cast<double**>(ins), reinterpret_cast<double**>(outs), frames);
    else
        effect->processReplacing(reinterpret_cast<float**>(ins), reinterpret_cast<float**>(outs), frames);
}

void VST3Wrap::sendOutputEvents(IEventList* list)
{
    if (!list) return;  // the events wait for a call that has a list
    QueuedEvent q;
    while (eventQueue.pop(q)) {
        Event e{};
        if (q.midi.type == kVstTunedNoteType) {
            const VstTunedNoteEvent& t = q.tuned;
            if (!isMidiKey(t.pitch)) continue;
            e.sampleOffset = t.deltaFrames;
            e.flags = uint16(t.flags & Event::kIsLive);
            if (t.flags & VstTunedNoteEvent::kNoteOnBit) {
                e.type = Event::kNoteOnEvent;
                e.noteOn = {t.channel, t.pitch, t.tuning, t.velocity, t.length, t.noteId};
            } else {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {t.channel, t.pitch, t.velocity, t.noteId, t.tuning};
            }
            list->addEvent(e);
            continue;
        }
        const VstMidiEvent& m = q.midi;
        uint8 status = uint8(m.midiData[0]) & midi::kStatusMask;
        int16 channel = uint8(m.midiData[0]) & 0x0F;
        uint8 d1 = uint8(m.midiData[1]), d2 = uint8(m.midiData[2]);
        // Every message keeps its frame: a bend sent with a note must reach
        // the host in order with it, not at frame 0.
        e.sampleOffset = m.deltaFrames;
        if (status == midi::kNoteOn || status == midi::kNoteOff) {
            if (!isMidiKey(d1)) continue;
            e.flags = uint16(m.flags & Event::kIsLive);
            if (status == midi::kNoteOn) {
                e.type = Event::kNoteOnEvent;
                e.noteOn = {channel, int16(d1), float(m.detune), d2 / 127.0f, 0, -1};
            } else {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {channel, int16(d1), d2 / 127.0f, -1, 0.0f};
            }
        } else if (status == midi::kPolyPressure) {
            if (!isMidiKey(d1)) continue;
            e.type = Event::kPolyPressureEvent;
            e.polyPressure = {channel, int16(d1), d2 / 127.0f, -1};
        } else {
            e.type = Event::kLegacyMIDICCOutEvent;
            LegacyMIDICCOutEvent& cc = e.midiCCOut;
            cc.channel = int8(channel);
            cc.controlNumber = status == midi::kControlChange     ? d1
                               : status == midi::kProgramChange   ? 130
                               : status == midi::kChannelPressure ? 128
                               : status == midi::kPitchBend       ? 129
                                                                  : 255;
            if (cc.controlNumber == 128 || cc.controlNumber == 130) {
                cc.value = int8(d1);
            } else if (cc.controlNumber == 129) {
                cc.value = int8(d1 & 0x7F);
                cc.value2 = int8(d2);
            } else {
                cc.value = int8(d2);
            }
        }
        list->addEvent(e);
    }
    // Sysex copies stay alive until the next call (see releaseSentSysex).
    QueuedSysex s;
    while (sentCount < kSysexSlots && sysexQueue.pop(s)) {
        const int32 n = std::max(s.record.dumpBytes, 0);
        const char* bytes = s.large;
        if (s.large) {
            sentLarge.push_back(s.large);  // within its reserved capacity
        } else if (n > 0) {
            char* slot = sentBytes.data() + size_t(sentCount) * kInlineSysex;
            std::memcpy(slot, s.bytes, size_t(n));
            bytes = slot;
        }
        ++sentCount;
        Event e{};
        e.sampleOffset = s.record.deltaFrames;
        e.type = Event::kDataEvent;
        e.data = {uint32(n), DataEvent::kMidiSysEx, reinterpret_cast<const uint8*>(bytes)};
        list->addEvent(e);
    }
}

void VST3Wrap::releaseSentSysex()
{
    for (char* bytes : sentLarge) delete[] bytes;
    sentLarge.clear();
    sentCount = 0;
}

void VST3Wrap::queueEvents(VstEvents* events)
{
    if (!events) return;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        VstEvent* ev = eventSlots(events)[i];
        if (!ev) continue;
        QueuedEvent q;
        if (ev->type == kVstMidiType) {
            std::memcpy(&q.midi, ev, sizeof(VstMidiEvent));
            if (!eventQueue.push(q)) droppedEvents.fetch_add(1, std::memory_order_relaxed);
        } else if (ev->type == kVstTunedNoteType) {
            std::memcpy(&q.tuned, ev, sizeof(VstTunedNoteEvent));
            if (!eventQueue.push(q)) droppedEvents.fetch_add(1, std::memory_order_relaxed);
        } else if (ev->type == kVstSysExType) {
            QueuedSysex s;
            std::memcpy(&s.record, ev, sizeof(VstMidiSysexEvent));
            const int32_t n = s.record.dumpBytes;
            const char* source = s.record.sysexDump;
            s.record.sysexDump = nullptr;
            s.large = nullptr;
            if (n > 0 && source && n <= kInlineSysex) {
                std::memcpy(s.bytes, source, size_t(n));
            } else if (n > 0 && source) {
                s.large = new char[size_t(n)];
                std::memcpy(s.large, source, size_t(n));
            } else {
                s.record.dumpBytes = 0;
            }
            if (!sysexQueue.push(s)) {
                delete[] s.large;
                droppedSysex.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
}

intptr_t VST3Wrap::hostCallback(AEffect* record, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    auto* self = record ? static_cast<VST3Wrap*>(record->user) : nullptr;
    if (!self) return 0;  // during the effect's construction
    switch (opcode) {
        case audioMasterAutomate:
            self->performEdit(ParamID(index), self->effect->convertHostValue(index, true, opt));
            return 0;
        case audioMasterGetTime: return reinterpret_cast<intptr_t>(&self->timeInfo);
        case audioMasterProcessEvents: self->queueEvents(static_cast<VstEvents*>(ptr)); return 0;
        case audioMasterIOChanged: self->requestRestart(kLatencyChanged); return 0;
        case audioMasterGetCurrentProcessLevel:
            return self->offline.load(std::memory_order_relaxed) ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
        case audioMasterVendorSpecific:
            if (index == kProgramChangeCode) self->reportProgramChange(int32(value), opt != 0.0f);
            if (index == PlugBase::kProjectChangedCode) self->reportStateEdited();
            if (index == kHostTurnCode) self->deliverHostCalls();
            return 0;
        case audioMasterBeginEdit: self->beginEdit(ParamID(index)); return 0;
        case audioMasterEndEdit: self->endEdit(ParamID(index)); return 0;
        default: return 0;
    }
}
