#pragma once
// A small framework effect for driving the VST3 adapter: five parameters in
// three units, two programs, MIDI in and out. It records every event it
// receives and echoes it back to the host:
// - a note-on returns as a tuned note with tuning = detune + 25 cents; a
//   note-off as a tuned note-off;
// - controller 119 switches to program (value modulo the program count; the
//   base reports it);
// - controller 118 sends the fixed test pattern (see sendPattern);
// - every other MIDI message and every sysex returns unchanged.
// Audio: output c = input c (or the last input) times Gain / 100; it writes
// every declared output channel and records a null channel instead.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Libraries/PlugBase/PlugBaseJSON.h"

class TestEffect : public PlugBaseJSON {
public:
    static constexpr int32_t kUniqueId = 0x485A5674;  // 'HZVt'
    // Read at construction: 16-channel controllers ('mchc').
    static bool perChannelControllers;
    // Read at construction: the number of programs.
    static int32_t programCount;
    // Bus arrangements beyond mono and stereo this effect takes (0: none).
    uint64_t customArrangement = 0;
    // Gain reduction per channel (-1: none to report).
    float gainReduction[2] = {-1.0f, -1.0f};

    struct Received {
        int32_t type;
        uint8_t bytes[3];
        int32_t detune;
        int32_t deltaFrames;
        int32_t noteLength;
        intptr_t reserved;  // of the VstEvents block
        int32_t blockFrames;  // the coming block's length told before the event
        int32_t block;        // which processEvents call brought it (counted from 1)
        bool offline;         // the effect's offline mode as the event came
        int32_t sysexSize;
        uint8_t sysex[8];
    };

    explicit TestEffect(audioMasterCallback audioMaster);
    // Reports a parameter to the host while going, as editors and products do
    // when they close: the adapter must answer without touching the effect.
    ~TestEffect() override;

    int32_t processEvents(VstEvents* events) override;
    void setComingBlockFrames(int32_t frames) override { comingFrames = frames; }
    int32_t canDo(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    void processFloat(float** inputs, float** outputs, int32_t frames, double accumulate) override;
    void processDouble(double** inputs, double** outputs, int32_t frames, double accumulate) override;
    bool acceptsBusArrangement(uint64_t arrangement) override;
    float getGainReduction(int32_t channel) override;
    void setChannelNames(const std::vector<ChannelName>& names) override;
    void suspend() override;
    void resume() override;

    // The fixed pattern: 90 3C 00, E3 00 40, B0 07 64, a tuned note-on (flags
    // 0x80000000, tuning 25) and note-off (flags 0) of key 61, sysex F0 7D 01 F7.
    void sendPattern();

    std::vector<Received> received;  // capacity reserved: recording allocates nothing
    std::atomic<int> audioCalls{0};
    std::atomic<int> suspends{0}, resumes{0};
    std::atomic<bool> nullChannelSeen{false};
    int32_t lastFrames = 0;
    int32_t comingFrames = 0;
    int32_t eventBlocks = 0;  // processEvents calls
    std::vector<ChannelName> channelNamesGiven;
    float lastOutput[2] = {};

private:
    void send(VstEvent* event);
};
