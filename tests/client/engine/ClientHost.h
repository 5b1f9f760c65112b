#pragma once
// A recording host for the client effect: it keeps every event the effect
// sends (from any thread), answers time information, a process level and
// where a sample position falls in its block, and offers short helpers to set
// parameters, send MIDI and run blocks.

#include "Platform/os/IdleRunLoop.h"
#include "client/engine/Plug.h"
#include "tests/support/ManualIdleTimer.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

using namespace midiclient;

struct SentEvent {
    int type = 0;
    int delta = 0;
    int flags = 0;
    unsigned char bytes[3] = {};
    int detune = 0;
    int noteOffVelocity = 0;
    int byteSize = 0;
    float tuning = 0.0f;
    float velocity = 0.0f;
    int noteId = 0;
    int channel = 0;
    int pitch = 0;
    std::vector<unsigned char> sysex;

    int status() const { return bytes[0]; }
    int bend() const { return bytes[1] | (bytes[2] << 7); }
};

struct ClientHost {
    static inline std::mutex sentMutex;
    static inline std::condition_variable sentArrived;
    static inline std::vector<SentEvent> sent;  // guarded by sentMutex
    // The block the host is in: time.samplePos is its first sample.
    static inline VstTimeInfo time{};
    static inline int32_t processLevel = 2;  // real time
    static inline bool timeAvailable = true;
    // What the host heard of parameter edits, in order: 'b' begin, 'a'
    // automate, 'e' end, each with its index.
    static inline std::vector<std::pair<char, int>> edits;

    static intptr_t callback(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
    {
        if (opcode == audioMasterProcessEvents && ptr) record(static_cast<VstEvents*>(ptr));
        if (opcode == audioMasterBeginEdit) edits.emplace_back('b', index);
        if (opcode == audioMasterAutomate) edits.emplace_back('a', index);
        if (opcode == audioMasterEndEdit) edits.emplace_back('e', index);
        if (opcode == audioMasterGetTime) return timeAvailable ? reinterpret_cast<intptr_t>(&time) : 0;
        if (opcode == audioMasterGetCurrentProcessLevel) return processLevel;
        if (opcode == audioMasterTimeOfSamplePosition) return value - static_cast<intptr_t>(time.samplePos);
        return 0;
    }

    static void record(const VstEvents* events)
    {
        std::lock_guard<std::mutex> lock(sentMutex);
        for (int i = 0; i < events->numEvents; ++i) {
            const VstEvent* e = eventSlots(events)[i];
            SentEvent s;
            s.type = e->type;
            s.delta = e->deltaFrames;
            s.flags = e->flags;
            s.byteSize = e->byteSize;
            if (e->type == kVstMidiType) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                std::memcpy(s.bytes, m->midiData, 3);
                s.detune = m->detune;
                s.noteOffVelocity = m->noteOffVelocity;
            } else if (e->type == kVstTimedMidiType) {
                std::memcpy(s.bytes, reinterpret_cast<const VstTimedMidiEvent*>(e)->midiData, 3);
            } else if (e->type == kVstSysExType) {
                const auto* x = reinterpret_cast<const VstMidiSysexEvent*>(e);
                s.sysex.assign(x->sysexDump, x->sysexDump + x->dumpBytes);
            } else if (e->type == kVstTimedDataType) {
                const auto* x = reinterpret_cast<const VstTimedDataEvent*>(e);
                s.sysex.assign(x->data, x->data + x->dataBytes);
            } else if (e->type == kVstTunedNoteType) {
                const auto* t = reinterpret_cast<const VstTunedNoteEvent*>(e);
                s.tuning = t->tuning;
                s.velocity = t->velocity;
                s.noteId = t->noteId;
                s.channel = t->channel;
                s.pitch = t->pitch;
            }
            sent.push_back(std::move(s));
        }
        sentArrived.notify_all();
    }
};

class ClientFixture {
public:
    ClientFixture() { plug.setSampleRate(48000.0f); }

    void set(int index, float plain) { plug.setParameter(index, plug.toNormalised(index, plain)); }

    // One audio block (the settings applier and the per-block work run here).
    void block(int frames = 64)
    {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        plug.processFloat(nullptr, outputs, frames, 0.0);
        ClientHost::time.samplePos += frames;
    }

    // New settings take effect: a block runs the settings applier, an event
    // block takes the new channel mask over.
    void applySettings()
    {
        block();
        midi(0xFE, 0, 0);
        block();
        take();
    }
    // MIDI PB (or another bending method), Poly over all 16 channels, bend
    // ranges 2/2.
    void polyBend(int method = kMethodMidiPB)
    {
        set(kRetuningMethod, static_cast<float>(method));
        set(kVoiceMode, kVoiceModePoly);
        set(kInstPBUpRange, 2);
        set(kInstPBDownRange, 2);
        set(kChanLo, 0);
        set(kChanHi, 15);
        applySettings();
    }

    void midi(int status, int data1, int data2, int delta = 0)
    {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.deltaFrames = delta;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        processOne(&event);
    }
    // A block of one event of any record type.
    void processOne(void* event)
    {
        VstEvents events{};
        events.numEvents = 1;
        events.events[0] = static_cast<VstEvent*>(event);
        plug.processEvents(&events);
    }

    // One firing of the idle timer: the main thread's share of the work.
    void idle() { idleTimer.source.fire(); }

    std::vector<SentEvent> take()
    {
        std::lock_guard<std::mutex> lock(ClientHost::sentMutex);
        std::vector<SentEvent> out;
        out.swap(ClientHost::sent);
        return out;
    }
    // Waits until an event the effect sent (from any thread) meets the test,
    // then takes everything sent so far.
    template <class Test>
    std::vector<SentEvent> takeWhen(Test test)
    {
        std::unique_lock<std::mutex> lock(ClientHost::sentMutex);
        ClientHost::sentArrived.wait(lock, [&] {
            for (const SentEvent& e : ClientHost::sent)
                if (test(e)) return true;
            return false;
        });
        std::vector<SentEvent> out;
        out.swap(ClientHost::sent);
        return out;
    }

    // What an earlier test left in the host is gone before the effect is made
    // and asks it (an offline process level, say).
    struct FreshHost {
        FreshHost()
        {
            std::lock_guard<std::mutex> lock(ClientHost::sentMutex);
            ClientHost::sent.clear();
            ClientHost::time = VstTimeInfo{};
            ClientHost::time.sampleRate = 48000.0;
            ClientHost::processLevel = 2;
            ClientHost::timeAvailable = true;
        }
    } freshHost;
    ManualIdleTimer idleTimer;  // before the effect, which joins the timer when made
    Plug plug{&ClientHost::callback};
};
