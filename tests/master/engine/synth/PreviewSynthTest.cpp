// The preview synth: voice stealing, frequency limits, velocity, sustain,
// the output level and host-event timing.
#include "tests/master/engine/synth/SynthTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace rareri;

namespace {

// The table is installed with -1, the form the tests use for notes on channel 0, so every key
// there sounds at hz.
void fillTable(PreviewSynth& synth, double hz)
{
    std::array<double, 128> table{};
    table.fill(hz);
    synth.setTuningTable(table.data(), -1);
}

// The voice that plays key, or -1.
int voiceOfKey(const PreviewSynth& synth, int key)
{
    // Scans every voice in order and skips inactive ones, so a voice whose note has finished no
    // longer counts. When two active voices hold key, the lower index is returned.
    for (int i = 0; i < PreviewSynth::kVoices; ++i)
        if (synth.voice(i).active && synth.voice(i).key == key) return i;
    return -1;
}

}  // namespace

TEST(PreviewSynth, A65thNoteStealsTheOldestNotesVoice)
{
    PreviewSynth synth;
    renderFrames(synth, 1);
    // Fills every voice with one note each, starting at key 10, so key 10's voice is the oldest
    // and key 11's the next.
    for (int key = 10; key < 10 + PreviewSynth::kVoices; ++key) synth.noteOn(key, 0, 100);
    const int oldest = voiceOfKey(synth, 10);
    const int second = voiceOfKey(synth, 11);
    // The extra note must take the oldest note's voice without raising the sounding count. The
    // following one must take key 11's voice, so stealing follows the order in which the notes
    // started.
    synth.noteOn(100, 0, 100);
    EXPECT_EQ(voiceOfKey(synth, 100), oldest);
    EXPECT_EQ(voiceOfKey(synth, 10), -1);
    EXPECT_EQ(synth.soundingCount(), PreviewSynth::kVoices);
    synth.noteOn(101, 0, 100);
    EXPECT_EQ(voiceOfKey(synth, 101), second);
}

TEST(PreviewSynth, SoundingListKeepsOneEntryPerVoice)
{
    PreviewSynth synth;
    synth.setSampleRate(48000);
    renderFrames(synth, 1);
    synth.noteOn(60, 0, 100);  // held throughout: the head of the list stays active
    // 500 rounds of a short note on keys 61 to 63, each with 2000 frames for its release to end.
    // The sounding count must stay within kVoices and key 60 must still sound, so finished voices
    // leave the list instead of piling up.
    for (int i = 0; i < 500; ++i) {
        synth.noteOn(61 + i % 3, 0, 100);
        synth.noteOff(61 + i % 3);
        renderFrames(synth, 2000);  // the release ends
    }
    EXPECT_LE(synth.soundingCount(), PreviewSynth::kVoices);
    EXPECT_NE(voiceOfKey(synth, 60), -1);
}

TEST(PreviewSynth, FrequenciesAreLimitedToOneHertzAndHalfTheRate)
{
    struct Case {
        double table;
        double expected;
    };
    // With a 44100 Hz rate, 0.2 Hz is raised to 1 Hz, 30000 Hz is lowered to 22050 Hz (half the
    // rate), NaN falls to 1 Hz, and 440 Hz inside the limits is kept exactly.
    for (const Case c : {Case{0.2, 1.0}, Case{30000, 22050}, Case{NAN, 1.0}, Case{440, 440}}) {
        PreviewSynth synth;
        synth.setSampleRate(44100);
        fillTable(synth, c.table);
        synth.enqueueHostEvent(midiEvent(0x90, 69, 100));
        renderFrames(synth, 1);
        const int v = voiceOfKey(synth, 69);
        ASSERT_NE(v, -1);
        EXPECT_DOUBLE_EQ(synth.voice(v).frequency, c.expected) << c.table;
    }
}

TEST(PreviewSynth, PerChannelTableServesItsChannelOnly)
{
    PreviewSynth synth;
    std::array<double, 128> table{};
    table.fill(1000);
    // The table is set for channel 3 only. Status 0x93 is a note-on on channel 3, so key 60 sounds
    // at 1000 Hz, while key 69 on channel 0 (0x90) must keep 440 Hz.
    synth.setTuningTable(table.data(), 3);
    synth.enqueueHostEvent(midiEvent(0x93, 60, 100));
    synth.enqueueHostEvent(midiEvent(0x90, 69, 100));
    renderFrames(synth, 1);
    EXPECT_DOUBLE_EQ(synth.voice(voiceOfKey(synth, 60)).frequency, 1000);
    EXPECT_DOUBLE_EQ(synth.voice(voiceOfKey(synth, 69)).frequency, 440);
}

TEST(PreviewSynth, VelocitySensitivitySetsTheGain)
{
    struct Case {
        double sensitivity;
        int velocity;
        double gain;
    };
    // Sensitivity 0 gives gain 1 at any velocity, sensitivity 1 gives velocity / 127 (64 gives
    // 0.503937), and at velocity 127 the gain is 1 whatever the sensitivity.
    for (const Case c : {Case{0, 64, 1.0}, Case{0, 1, 1.0}, Case{1, 64, 64 / 127.0}, Case{0.5, 127, 1.0}}) {
        PreviewSynth synth;
        synth.setVelocitySensitivity(c.sensitivity);
        renderFrames(synth, 1);
        synth.noteOn(60, 0, c.velocity);
        EXPECT_NEAR(synth.voice(voiceOfKey(synth, 60)).gain, c.gain, 1e-6) << c.sensitivity << " " << c.velocity;
    }
    // Pins the 64 / 127 used in the cases to its decimal value.
    EXPECT_NEAR(64 / 127.0, 0.503937, 1e-6);
}

TEST(PreviewSynth, SustainHoldsANoteUntilThePedalLifts)
{
    PreviewSynth synth;
    renderFrames(synth, 1);
    // The pedal goes down (controller 64 at 127) before the note-on, so the note-off four frames
    // later must leave the voice out of its release. Lifting the pedal (value 0) must start the
    // release within one frame.
    synth.enqueueHostEvent(midiEvent(0xB0, 64, 127));
    synth.enqueueHostEvent(midiEvent(0x90, 60, 100));
    renderFrames(synth, 4);
    synth.enqueueHostEvent(midiEvent(0x80, 60, 0));
    renderFrames(synth, 4);
    const int v = voiceOfKey(synth, 60);
    ASSERT_NE(v, -1);
    EXPECT_NE(synth.voice(v).stage, Envelope::kRelease);
    synth.enqueueHostEvent(midiEvent(0xB0, 64, 0));
    renderFrames(synth, 1);
    EXPECT_EQ(synth.voice(v).stage, Envelope::kRelease);
}

TEST(PreviewSynth, AllNotesOffAndAllSoundOff)
{
    PreviewSynth synth;
    renderFrames(synth, 1);
    synth.noteOn(60, 0, 100);
    // Controller 123 only moves key 60's voice into its release, while controller 120 one frame
    // later removes both the releasing voice and the newly held key 62.
    synth.enqueueHostEvent(midiEvent(0xB0, 123, 0));
    renderFrames(synth, 1);
    EXPECT_EQ(synth.voice(voiceOfKey(synth, 60)).stage, Envelope::kRelease);
    synth.noteOn(62, 0, 100);
    synth.enqueueHostEvent(midiEvent(0xB0, 120, 0));
    renderFrames(synth, 1);
    EXPECT_EQ(voiceOfKey(synth, 60), -1);
    EXPECT_EQ(voiceOfKey(synth, 62), -1);
}

TEST(PreviewSynth, ModeOffFadesTheLevelToExactSilence)
{
    PreviewSynth synth;
    synth.setLevel(1.0);
    // After 20000 frames the smoothed level must equal 1.0 exactly, so the steps below start from
    // a known value.
    renderFrames(synth, 20000);  // the level has snapped to its target
    ASSERT_EQ(synth.currentLevel(), 1.0);
    synth.noteOn(60, 0, 127);
    // Turning the synth off shrinks the level by 0.999 per frame: 0.999 after one frame, 0.998001
    // after two. Since 0.999 to the 20002nd power is still about 2e-9, the exact 0 asserted after
    // 20000 more frames means the level must end at zero, not merely near it.
    synth.setMode(-1);
    renderFrames(synth, 1);
    EXPECT_DOUBLE_EQ(synth.currentLevel(), 0.999);
    renderFrames(synth, 1);
    EXPECT_DOUBLE_EQ(synth.currentLevel(), 0.999 * 0.999);
    renderFrames(synth, 20000);
    ASSERT_EQ(synth.currentLevel(), 0.0);
    synth.noteOn(64, 0, 127);
    // A note started while the level is 0 must render nothing but zero samples.
    for (float sample : renderFrames(synth, 256)) ASSERT_EQ(sample, 0.0f);
}

// Notes of the keyboard and the grid that arrive while the synth is off are
// let go, not kept for when it comes on; the queue takes new notes then.
TEST(PreviewSynth, NotesArrivingWhileOffAreLetGo)
{
    PreviewSynth synth;
    synth.setMode(-1);
    renderFrames(synth, 1);
    // Twice the queue's size of note-ons arrive while off. One frame after the synth comes back on
    // nothing sounds, so none were kept, and the queue must accept a new note at once.
    for (int key = 40; key < 40 + 2 * PreviewSynth::kNoteQueueSize; ++key)
        synth.enqueueNote(midiEvent(0x90, uint8_t(key), 100));
    renderFrames(synth, 1);
    synth.setMode(0);
    renderFrames(synth, 1);
    EXPECT_EQ(synth.soundingCount(), 0);
    ASSERT_TRUE(synth.enqueueNote(midiEvent(0x90, 60, 100)));
    renderFrames(synth, 1);
    EXPECT_NE(voiceOfKey(synth, 60), -1);
}

// More notes than the queue holds between two blocks are all played: no
// note-off is lost, so no voice is left sounding.
TEST(PreviewSynth, ABurstOfNotesBetweenTwoBlocksLeavesNoVoiceHanging)
{
    PreviewSynth synth;
    renderFrames(synth, 1);
    // A note-on and its note-off for each of kNoteQueueSize keys make twice the queue's size in
    // events before one block. Every key must end either gone or in its release.
    for (int key = 40; key < 40 + PreviewSynth::kNoteQueueSize; ++key) {
        synth.enqueueNote(midiEvent(0x90, uint8_t(key), 100));
        synth.enqueueNote(midiEvent(0x80, uint8_t(key), 0));
    }
    renderFrames(synth, 1);
    for (int key = 40; key < 40 + PreviewSynth::kNoteQueueSize; ++key) {
        const int voice = voiceOfKey(synth, key);
        EXPECT_TRUE(voice == -1 || synth.voice(voice).stage == Envelope::kRelease) << key;
    }
}

// A host block with more events than the queue holds: the note-offs it
// cannot queue still end their notes, after the queued events.
TEST(PreviewSynth, HostNoteOffsBeyondTheQueueStillEndTheirNotes)
{
    PreviewSynth synth;
    renderFrames(synth, 1);
    // Fills the host queue with note-ons spread over all 16 channels: event i uses channel i % 16
    // and key 40 + i / 16, so event 17 is channel 1, key 41.
    for (int i = 0; i < PreviewSynth::kHostQueueSize; ++i)
        ASSERT_TRUE(synth.enqueueHostEvent(midiEvent(uint8_t(0x90 | i % 16), uint8_t(40 + i / 16), 100)));
    // The same number of note-offs again must each be accepted even though the queue is already
    // full; only the note-on after them is refused.
    for (int i = 0; i < PreviewSynth::kHostQueueSize; ++i)
        EXPECT_TRUE(synth.enqueueHostEvent(midiEvent(uint8_t(0x80 | i % 16), uint8_t(40 + i / 16), 0))) << i;
    EXPECT_FALSE(synth.enqueueHostEvent(midiEvent(0x90, 100, 100)));  // a note-on beyond it is dropped
    // After 64 frames each voice still active must be in its release, so no note-off was lost.
    renderFrames(synth, 64);
    for (int v = 0; v < PreviewSynth::kVoices; ++v) {
        if (synth.voice(v).active) {
            EXPECT_EQ(synth.voice(v).stage, Envelope::kRelease) << "voice " << v;
        }
    }
}

// Setting the mode it already has leaves the waveform running.
TEST(PreviewSynth, TheSameModeAgainKeepsTheWaveform)
{
    PreviewSynth synth;
    synth.setMode(0);
    synth.setLevel(1.0);
    renderFrames(synth, 1);
    synth.noteOn(69, 0, 127);
    renderFrames(synth, 40);
    PreviewSynth twin;
    twin.setMode(0);
    twin.setLevel(1.0);
    renderFrames(twin, 1);
    twin.noteOn(69, 0, 127);
    renderFrames(twin, 40);
    // Both synths played the same note for the same frames. Setting the same mode again and a new
    // release time on one while its note is held must leave the next 40 frames identical to the
    // twin's, sample for sample.
    synth.setMode(0);
    synth.setReleaseTime(0.01);
    EXPECT_EQ(renderFrames(synth, 40), renderFrames(twin, 40));
}

TEST(PreviewSynth, HostEventsTakeEffectAtTheirFrame)
{
    PreviewSynth synth;
    // The note-on carries a delta of 10 frames. The output must stay zero through frame 10 and be
    // non-zero at frame 11, so the note does not start at the head of the block.
    synth.enqueueHostEvent(midiEvent(0x90, 69, 127, 10));
    const std::vector<float> out = renderFrames(synth, 32);
    for (int j = 0; j <= 10; ++j) EXPECT_EQ(out[static_cast<size_t>(j)], 0.0f) << j;
    EXPECT_NE(out[11], 0.0f);
}

TEST(PreviewSynth, SixtyFourLoudVoicesStayWithinFullScale)
{
    PreviewSynth synth;
    synth.setMode(2);  // square: every voice at full swing together
    synth.setLevel(1.0);
    renderFrames(synth, 1);
    fillTable(synth, 100);
    // Every voice is given its own key, and all of them sound at the same 100 Hz from the table.
    // Over 400 blocks (25600 frames) the lowest sample must be exactly -1.0, so the summed output
    // reaches full scale and goes no lower.
    for (int key = 0; key < PreviewSynth::kVoices; ++key) synth.enqueueHostEvent(midiEvent(0x90, key, 127));
    double low = 0;
    for (int block = 0; block < 400; ++block)
        for (float sample : renderFrames(synth, 64)) low = std::min(low, static_cast<double>(sample));
    EXPECT_EQ(low, -1.0);
}
