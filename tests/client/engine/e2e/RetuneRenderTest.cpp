// End to end: in orvix-host a test master publishes a tuning through the
// shared library, the client retunes a MIDI file by pitch bend in Poly mode,
// FluidSynth renders the client's output, and the pitch of every rendered
// note is measured against the published frequency.
#include "Platform/midifile/MidiFile.h"
#include "tests/client/engine/e2e/TestTuning.h"
#include "tests/support/PitchMeasure.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kProgram = 16;          // drawbar organ: a steady pitch
constexpr double kNoteSeconds = 0.5;  // one note every half second (120 BPM, a beat each)
const int kKeys[] = {48, 50, 53, 55, 57, 59, 60, 61, 62, 63, 64, 65, 66, 67, 69, 70, 71, 72, 74, 76, 77, 79};
constexpr int kNotes = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
// Then chords, a beat each: their notes sound together on different channels.
const int kChords[][4] = {{48, 52, 55, 60}, {50, 53, 57, 62}, {55, 59, 62, 65}, {57, 60, 64, 69}, {53, 57, 60, 65}};
constexpr int kChordCount = static_cast<int>(sizeof kChords / sizeof kChords[0]);
constexpr double kSeconds = (kNotes + kChordCount + 2) * kNoteSeconds;

std::string quote(const std::string& s) { return "'" + s + "'"; }

// A host value inside step n of a stepped parameter (away from the step's edges).
std::string step(int n, int steps) { return std::to_string((n + 0.25) / steps); }

// Notes that start half a beat into each beat and end 400 ticks later.
MidiFile fileOf(const std::vector<std::vector<int>>& beats)
{
    MidiFile file;
    file.division = 480;
    MidiFileTrack track;
    for (size_t i = 0; i < beats.size(); ++i) {
        const auto start = static_cast<uint32_t>(i * 480 + 240);
        for (int key : beats[i]) track.events.push_back({start, {0x90, static_cast<uint8_t>(key), 100}});
        for (int key : beats[i]) track.events.push_back({start + 400, {0x80, static_cast<uint8_t>(key), 0}});
    }
    track.events.push_back({static_cast<uint32_t>(beats.size() * 480 + 480), {0xFF, 0x2F, 0x00}});
    file.tracks.push_back(track);
    return file;
}

MidiFile inputFile()
{
    std::vector<std::vector<int>> beats;
    for (int key : kKeys) beats.push_back({key});
    for (const auto& chord : kChords) beats.emplace_back(std::begin(chord), std::end(chord));
    return fileOf(beats);
}

struct Timed {
    double seconds;
    std::vector<uint8_t> bytes;
};

// Renders the messages with FluidSynth (bend range 2 semitones, as the client's).
std::vector<float> render(const std::vector<Timed>& messages, double seconds)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<float> audio;
    if (fluid_synth_sfload(synth, ORVIX_SOUNDFONT, 1) != FLUID_FAILED) {
        // The synthesizer's own setup (VST3 event buses carry no program changes).
        for (int c = 0; c < 16; ++c) {
            fluid_synth_pitch_wheel_sens(synth, c, 2);
            fluid_synth_program_change(synth, c, kProgram);
        }
        const auto total = static_cast<size_t>(seconds * kRate);
        audio.assign(total, 0.0f);
        std::vector<float> right(total);
        size_t done = 0;
        auto renderTo = [&](size_t frame) {
            frame = std::min(frame, total);
            if (frame > done)
                fluid_synth_write_float(synth, static_cast<int>(frame - done), audio.data() + done, 0, 1,
                                        right.data() + done, 0, 1);
            done = std::max(done, frame);
        };
        for (const Timed& m : messages) {
            renderTo(static_cast<size_t>(m.seconds * kRate));
            const int status = m.bytes[0], channel = status & 0x0F;
            const int a = m.bytes.size() > 1 ? m.bytes[1] : 0, b = m.bytes.size() > 2 ? m.bytes[2] : 0;
            switch (status & 0xF0) {
                case 0x90: b ? fluid_synth_noteon(synth, channel, a, b) : fluid_synth_noteoff(synth, channel, a); break;
                case 0x80: fluid_synth_noteoff(synth, channel, a); break;
                case 0xB0: fluid_synth_cc(synth, channel, a, b); break;
                case 0xC0: fluid_synth_program_change(synth, channel, a); break;
                case 0xE0: fluid_synth_pitch_bend(synth, channel, a | (b << 7)); break;
                default: break;
            }
        }
        renderTo(total);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return audio;
}

std::vector<Timed> timedMessages(const MidiFile& file)
{
    std::vector<Timed> out;
    for (const MidiFileTrack& track : file.tracks)
        for (const MidiFileEvent& e : track.events)
            if (!e.isMeta() && !e.isSysex() && !e.bytes.empty()) out.push_back({file.secondsAt(e.tick), {e.bytes.begin(), e.bytes.end()}});
    std::stable_sort(out.begin(), out.end(), [](const Timed& a, const Timed& b) { return a.seconds < b.seconds; });
    return out;
}

}  // namespace

TEST(RetuneRender, EveryRenderedNoteSoundsAtItsPublishedPitch)
{
    const std::string dir = ORVIX_E2E_DIR;
    const std::string in = dir + "/input.mid", out = dir + "/client-output.mid";
    std::string error;
    ASSERT_TRUE(writeMidiFile(in, inputFile(), error)) << error;
    std::remove(out.c_str());

    // Poly over channels 1-8 (10 is the drum channel), instrument bend range 2/2.
    const std::string command = std::string("ORVIX_LIBRARY=") + quote(ORVIX_LIBRARY_PATH) + " " + quote(ORVIX_HOST) +
                                " run --rate 44100 --block 64 --seconds " + std::to_string(kSeconds) + " --midi " +
                                quote(in) + " --midi-out " + quote(out) + " --plugin " + quote(ORVIX_PUBLISHER_BUNDLE) +
                                " --plugin " + quote(ORVIX_CLIENT_BUNDLE) + " --set 2=" + step(1, 2) +
                                " --set 12=" + step(2, 96) + " --set 13=" + step(2, 96) + " --set 15=" + step(7, 15);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    MidiFile output;
    ASSERT_TRUE(readMidiFile(out, output, error)) << error;
    const std::vector<Timed> messages = timedMessages(output);
    struct Note {
        double seconds;
        int channel, key;
    };
    std::vector<Note> notes;
    int bends = 0;
    for (const Timed& m : messages) {
        if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) notes.push_back({m.seconds, m.bytes[0] & 0x0F, m.bytes[1]});
        bends += (m.bytes[0] & 0xF0) == 0xE0;
    }
    ASSERT_EQ(notes.size(), static_cast<size_t>(kNotes + 4 * kChordCount));
    EXPECT_GE(bends, static_cast<int>(notes.size()));
    std::set<int> channels;
    for (const Note& n : notes) {
        EXPECT_LT(n.channel, 8);
        channels.insert(n.channel);
    }
    EXPECT_GT(channels.size(), 4u);  // notes spread over channels

    // Each channel alone, so that the notes of a chord are measured one by one.
    std::vector<std::vector<float>> audio(16);
    for (int c : channels) {
        std::vector<Timed> own;
        for (const Timed& m : messages)
            if ((m.bytes[0] & 0x0F) == c) own.push_back(m);
        audio[static_cast<size_t>(c)] = render(own, kSeconds);
        ASSERT_FALSE(audio[static_cast<size_t>(c)].empty()) << "sound font " << ORVIX_SOUNDFONT;
    }
    // The sound font's own samples are a few cents off here and there: each
    // key played alone without bends tells how the instrument itself is tuned.
    std::vector<std::vector<int>> unbent;
    for (const Note& n : notes) unbent.push_back({n.key});
    const std::vector<float> reference = render(timedMessages(fileOf(unbent)), (unbent.size() + 1) * kNoteSeconds);

    const auto length = static_cast<size_t>(0.12 * kRate);
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        const double twelveTet = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
        const auto referenceFrom = static_cast<size_t>(((i + 0.5) * kNoteSeconds + 0.12) * kRate);
        const double instrumentCents =
            1200.0 * std::log2(measurePitch(reference, kRate, referenceFrom, length, twelveTet) / twelveTet);
        ASSERT_LT(std::fabs(instrumentCents), 20.0) << "the instrument's own key " << n.key;
        const double expected = publishedFrequency(n.key);
        const auto from = static_cast<size_t>((n.seconds + 0.12) * kRate);
        const double measured = measurePitch(audio[static_cast<size_t>(n.channel)], kRate, from, length, expected);
        const double cents = 1200.0 * std::log2(measured / expected) - instrumentCents;
        EXPECT_LT(std::fabs(cents), 2.0) << "key " << n.key << " on channel " << n.channel + 1 << " at " << n.seconds
                                         << " s: published " << expected << " Hz (" << publishedCents(n.key)
                                         << " cents), measured " << measured << " Hz, the instrument's own key "
                                         << instrumentCents << " cents";
    }
}
