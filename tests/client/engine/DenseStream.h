/*
 * Drives a Plug with a steady synthetic MIDI load, one block() call per 64-sample block. Each call
 * accrues events at 1,000 per second and writes them into its own event storage. It builds a
 * VstEvents record over that storage, passes it to processEvents, then renders into two output
 * buffers. CountingHost's callback shares one static VstTimeInfo, whose samplePos block()
 * advances. The constructor must run first, since it sets the sample rate on both sides and sizes
 * every buffer.
 */
#pragma once
// A dense MIDI stream for the client: 16 input channels, notes held about
// 100 ms, 1,000 note events per second at 48 kHz in 64-sample blocks; and a
// host that only counts what the effect sends (it allocates nothing).

#include "client/engine/Plug.h"

#include <cstdint>
#include <vector>

using namespace midiclient;

struct CountingHost {
    // Static, so it is one running total across every effect that calls back here, and nothing in
    // this file resets it.
    static inline long events = 0;
    static inline VstTimeInfo time{};
    static intptr_t callback(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
    {
        if (opcode == audioMasterProcessEvents && ptr) events += static_cast<VstEvents*>(ptr)->numEvents;
        // The pointer stays valid for the whole program because time is static.
        if (opcode == audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
        if (opcode == audioMasterGetCurrentProcessLevel) return 2;
        return 0;
    }
};

class DenseStream {
public:
    static constexpr int kBlock = 64;
    static constexpr double kRate = 48000.0;

    explicit DenseStream(Plug& plug) : plug(plug)
    {
        // Keeps the host's time info at the same rate the plug is given on the next line.
        CountingHost::time.sampleRate = kRate;
        plug.setSampleRate(static_cast<float>(kRate));
        left.assign(kBlock, 0.0f);
        right.assign(kBlock, 0.0f);
        // At most two events accrue per block (1.33 plus a carried fraction below 1), so this
        // reserve never reallocates and the pointers written in block() stay valid.
        events.reserve(64);
        // The VstEvents header measured in pointer-sized slots, followed by room for 64 event
        // pointers that eventSlots(block) indexes.
        pointers.resize(sizeof(VstEvents) / sizeof(VstEvent*) + 64);
    }

    // One 64-sample block: about 1.33 note events (1,000 per second).
    void block()
    {
        events.clear();
        // Adds 64 × 1000 / 48000 = 1.333 per block, and the fraction carries over. From zero the
        // blocks yield 1, 1, 2 events, so there are 4 events every 3 blocks.
        eventBudget += 1000.0 * kBlock / kRate;
        while (eventBudget >= 1.0) {
            eventBudget -= 1.0;
            const int channel = static_cast<int>(counter % 16);
            // The channel cycles 0 to 15 and the key runs over 36 to 83.
            const int key = 36 + static_cast<int>((counter * 7) % 48);
            VstMidiEvent e{};
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.deltaFrames = static_cast<int32_t>(counter % kBlock);
            // Alternate: a note-on, and the note-off of the note 10 events back.
            if ((counter & 1) == 0) {
                e.midiData[0] = static_cast<char>(0x90 | channel);
                e.midiData[1] = static_cast<char>(key);
                e.midiData[2] = 100;
                // Packs the channel above the key. The note-on at counter 2n goes to slot n % 5.
                pendingKeys[(counter / 2) % kHeld] = (channel << 8) | key;
            } else {
                // Slot (n + 1) % 5 was last written by the note-on at counter 2n − 8, so the note
                // started 9 events earlier is released. Until that slot is first written it holds
                // 0, which gives a note-off for key 0 on channel 0.
                const int held = pendingKeys[((counter / 2) + 1) % kHeld];
                e.midiData[0] = static_cast<char>(0x80 | ((held >> 8) & 15));
                e.midiData[1] = static_cast<char>(held & 127);
                e.midiData[2] = 0;
            }
            ++counter;
            events.push_back(e);
        }
        auto* block = reinterpret_cast<VstEvents*>(pointers.data());
        block->numEvents = static_cast<int32_t>(events.size());
        block->reserved = 0;
        // These point into events, so they are valid only until the next block() clears it.
        for (size_t i = 0; i < events.size(); ++i) eventSlots(block)[i] = reinterpret_cast<VstEvent*>(&events[i]);
        plug.processEvents(block);
        float* outputs[2] = {left.data(), right.data()};
        plug.processFloat(nullptr, outputs, kBlock, 0.0);
        // Moves the host clock one block forward so the next time query sees the later position.
        CountingHost::time.samplePos += kBlock;
    }

private:
    static constexpr int kHeld = 5;
    Plug& plug;
    std::vector<VstMidiEvent> events;
    std::vector<VstEvent*> pointers;
    std::vector<float> left, right;
    double eventBudget = 0.0;
    std::uint64_t counter = 0;
    int pendingKeys[kHeld] = {};
};
