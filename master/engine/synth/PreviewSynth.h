#pragma once
// The master's built-in instrument: 64 voices of one band-limited waveform
// with an exponential envelope, played by host MIDI and by the notes of the
// editor's keyboard and the grid controller, tuned live from the master's
// frequency tables.
//
// Threads: render and the host-event feed run on the audio thread. Tables
// arrive from the edit worker through lock-free exchanges, notes through a
// single-producer queue, settings as atomic values with a changed flag.
// Nothing on the audio path locks or allocates.

#include "master/engine/synth/Envelope.h"
#include "master/engine/synth/Oscillator.h"
#include "master/engine/synth/TableExchange.h"

#include "Platform/vst2/VstRecords.h"

#include <readerwriterqueue.h>

#include <array>
#include <bitset>
#include <atomic>
#include <cstdint>
#include <memory>

namespace rareri {

class PreviewSynth {
public:
    static constexpr int kVoices = 64;
    static constexpr int kChannels = 16;
    static constexpr int kHostQueueSize = 192;
    static constexpr int kNoteQueueSize = 15;
    // Voices are rendered in runs of at most this many samples between events.
    static constexpr int kRun = 64;

    PreviewSynth();
    PreviewSynth(const PreviewSynth&) = delete;
    PreviewSynth& operator=(const PreviewSynth&) = delete;

    // 128 frequencies in Hz for MIDI channel 0..15, or for every channel
    // without a table of its own (any other channel). Any one thread at a time.
    void setTuningTable(const double* table, int channel);
    void setSampleRate(double rate);

    // Settings from the host parameters: mode -1 off, 0 sine, 1 saw,
    // 2 square, 3 triangle; release in seconds; level; sensitivity 0..1.
    void setMode(int mode);
    void setReleaseTime(double seconds);
    void setLevel(double level) { levelSetting.store(level); }
    void setVelocitySensitivity(double amount) { velocitySensitivity.store(amount); }

    // Audio thread: a host MIDI event (sysex is ignored); false when the
    // queue is full and the event was dropped. A note-off, a sustain lift or
    // an all-notes-off the queue cannot take is applied after the block's
    // queued events instead, so no voice is left sounding.
    bool enqueueHostEvent(const VstMidiEvent& event);
    // Edit worker: a note of the editor's keyboard, the grid controller or a
    // release; the queue grows rather than dropping one.
    bool enqueueNote(const VstMidiEvent& event);

    // Mono: the same value on the first two outputs that exist.
    void render(float** outputs, int32_t numOutputs, int32_t frames) { renderBlock(outputs, numOutputs, frames); }
    void render(double** outputs, int32_t numOutputs, int32_t frames) { renderBlock(outputs, numOutputs, frames); }

    // Audio thread (also used directly by tests).
    void noteOn(int key, int channel, int velocity);
    void noteOff(int key);

    // For tests and the editor's display, audio thread only.
    struct VoiceView {
        bool active;
        int key;
        int channel;
        double gain;
        double frequency;
        int stage;
    };
    VoiceView voice(int index) const;
    // Takes the oldest queued host event without playing it; false when none.
    bool takeQueuedHostEvent(VstMidiEvent& event) { return hostQueue.try_dequeue(event); }
    int soundingCount() const { return soundingLength; }
    double currentLevel() const { return level; }

private:
    struct Voice {
        PolyBLEPOscillator oscillator;
        Envelope envelope;
        int key = -1;
        int channel = 0;
        double gain = 0.0;
        bool active = false;
        bool heldBySustain = false;
    };

    template <typename Sample>
    void renderBlock(Sample** outputs, int32_t numOutputs, int32_t frames);
    // Settings, release time and tables, between samples.
    void applyPending();
    void adoptTables();
    void drainNotes();
    // Host events due by sample j (all of them when j is negative).
    void takeHostEvents(int32_t j);
    // Keeps a release the full host queue refused; applies the kept ones.
    bool keepLateRelease(const VstMidiEvent& event);
    void applyLateReleases();
    void handleNote(const VstMidiEvent& event);
    void handleHostEvent(const VstMidiEvent& event);
    // Adds n samples of the voice to mix; the voice may end within them.
    void renderVoice(Voice& v, double* mix, int32_t n);
    // The table value of key for channel, made playable.
    double frequencyFor(int key, int channel) const;
    int takeVoice();
    void dropSounding(int voice);

    std::array<Voice, kVoices> voices;
    // Voices in the order of their note-on, oldest first; one entry a voice.
    std::array<int, kVoices> sounding{};
    int soundingLength = 0;
    bool sustain = false;
    bool on = false;

    std::atomic<int> modeSetting{1};
    std::atomic<double> releaseSetting{0.01};
    std::atomic<double> levelSetting{1.0};
    std::atomic<double> velocitySensitivity{0.0};
    std::atomic<bool> settingsChanged{true};
    std::atomic<bool> releaseChanged{false};
    double level = 0.0;
    std::array<double, kRun> mix{};

    std::atomic<double> pendingRate{44100.0};
    std::atomic<bool> rateChanged{false};
    double sampleRate = 44100.0;
    double nyquist = 22050.0;

    std::unique_ptr<TableExchange> globalTable;
    std::array<std::unique_ptr<TableExchange>, kChannels> channelTables;
    std::atomic<uint32_t> pendingChannelMask{0};
    uint32_t channelMask = 0;
    std::atomic<bool> tablesPending{false};

    moodycamel::ReaderWriterQueue<VstMidiEvent> hostQueue{kHostQueueSize};
    // Releases the full host queue refused, audio thread only: the keys to
    // let go per channel, and the controller releases.
    std::array<std::bitset<128>, kChannels> lateNoteOffs{};
    bool lateSustainLift = false;
    bool lateAllNotesOff = false;
    bool lateAllSoundOff = false;
    moodycamel::ReaderWriterQueue<VstMidiEvent> noteQueue{kNoteQueueSize};
};

}  // namespace rareri
