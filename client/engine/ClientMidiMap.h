#pragma once
// Host-parameter MIDI learn for the client: controllers bound to parameters.
// Learning is armed on the UI thread and completed on the audio thread; the
// table is read there without a lock.

#include <atomic>

struct VstEvents;
class AudioEffect;

class MidiMap {
public:
    // The client's one table (shared by its instances in the process).
    static MidiMap& instance();

    MidiMap();

    void armLearn(int parameter) { learning.store(parameter); }
    int learningParameter() const { return learning.load(); }
    bool isLearning() const { return learningParameter() != -1; }
    // The controller bound to the parameter, -1 when none.
    int controllerOf(int parameter) const;
    void forgetParameter(int parameter);

    // Completes a pending learn with the block's first controller change and
    // applies every bound controller of the block to its parameter:
    // v / 128 up to 64, then 0.5 + (v - 64) * 0.5 / 63.
    void processEvents(const VstEvents* events, AudioEffect* effect);

private:
    std::atomic<int> map[128];
    std::atomic<int> learning{-1};
};
