// The keyboard and the graphs of the master's editor as a musician meets
// them, in orvix-host edit under a private X server (a just major scale,
// the graphs' page): keys played with the pointer light up and sound the
// preview synth at the frequencies the master publishes (measured in the
// session's audio) and reach the host's MIDI output, and a key's menu
// cancelled puts it out; a click pins the tonic's harmonics on the line graph,
// the reference scale shows in its band, and a step dragged on the graph is
// retuned and drawn at its new place in the next picture.
#include <gtest/gtest.h>

#include "master/editor/Keyboard/KeyGeometry.h"
#include "master/editor/Keyboard/KeyStates.h"
#include "tests/master/editor/GraphsPageState.h"
#include "support/PitchMeasure.h"
#include "support/SkipOutsideCI.h"
#include "tools/orvix-host/Wav.h"

#include <cJSON.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// The keyboard box at (16, 495), its keys 8 and 28 + 4 points into it,
// scrolled to C3 (note 48) at zoom 0.25 when no view state is saved.
struct Point {
    int x, y;
};
Point whiteKey(int whiteKeysAboveC3)
{
    const rareri::KeyWidths widths = rareri::keyWidths(rareri::keyMetrics(944), 0.25f);
    return {16 + 8 + int(widths.white * (float(whiteKeysAboveC3) + 0.5f)), 495 + 28 + 4 + 70};
}

// The line graph on the graphs' page: its box at (16, 49), the graph 8 and
// 28 points into it, 944 wide; bands from its top.
constexpr int kGraphLeft = 24, kGraphTop = 77, kGraphWidth = 944;
int graphX(double cents) { return kGraphLeft + int(std::lround(cents * kGraphWidth / 1200)); }

// Pixels of one colour in a rectangle of the picture.
int countColour(const windowdriving::Picture& p, int left, int top, int right, int bottom, uint8_t r, uint8_t g,
                uint8_t b)
{
    int n = 0;
    for (int y = std::max(0, top); y < std::min(bottom, p.height); ++y)
        for (int x = std::max(0, left); x < std::min(right, p.width); ++x) {
            const uint8_t* px = &p.rgba[size_t(4 * (y * p.width + x))];
            if (std::abs(px[0] - r) < 24 && std::abs(px[1] - g) < 24 && std::abs(px[2] - b) < 24) ++n;
        }
    return n;
}

// Where each note starts: an RMS (in 10 ms blocks) that jumps above the
// quiet before it.
std::vector<size_t> onsets(const std::vector<float>& audio, double rate)
{
    const size_t block = size_t(rate / 100);
    std::vector<double> rms;
    for (size_t at = 0; at + block <= audio.size(); at += block) {
        double sum = 0;
        for (size_t n = at; n < at + block; ++n) sum += double(audio[n]) * audio[n];
        rms.push_back(std::sqrt(sum / double(block)));
    }
    std::vector<size_t> found;
    for (size_t i = 3; i < rms.size(); ++i) {
        const double before = std::min({rms[i - 1], rms[i - 2], rms[i - 3]});
        if (rms[i] > 0.01 && rms[i] > 4 * before && (found.empty() || i * block > found.back() + size_t(0.25 * rate)))
            found.push_back(i * block);
    }
    return found;
}

}  // namespace

TEST(KeyboardGraphsWindow, KeysSoundAtThePublishedFrequenciesAndTheGraphsFollowEdits)
{
    MasterEditorSession session("keyboard-graphs");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path wav = session.folder() / "played.wav", events = session.folder() / "events.txt";
    ASSERT_EQ(session.open({"--state-in", graphsPageState(session.folder()).string(), "--wav-out", wav.string(),
                            "--events-out", events.string()}),
              "");

    // C4, E4 and G4 (7, 9 and 11 white keys above C3), each held for a
    // while: the key lights, the synth sounds it.
    const int notes[] = {60, 64, 67};
    const int whites[] = {7, 9, 11};
    std::vector<double> published;
    for (int i = 0; i < 3; ++i) {
        const Point key = whiteKey(whites[i]);
        // A key is lit when its body has the lit colour: a colour taken before
        // the press could still be one the first frames had not finished.
        const auto litAt = [&](int x) {
            const windowdriving::Picture now = session.picture();
            const uint8_t* px = &now.rgba[size_t(4 * (key.y * now.width + x))];
            const uint32_t lit = rareri::kLitKeyColour;
            return std::abs(px[0] - int((lit >> 16) & 0xff)) < 8 && std::abs(px[1] - int((lit >> 8) & 0xff)) < 8 &&
                   std::abs(px[2] - int(lit & 0xff)) < 8;
        };
        const std::string note = "key " + std::to_string(notes[i]);
        ASSERT_EQ(session.press(key.x, key.y), 0) << "is xdotool installed?";
        // The key lights while it sounds.
        session.waitUntil(note + " lighting as it is pressed", [&] { return litAt(key.x); });
        if (i == 0) {
            EXPECT_FALSE(session.keepPicture("keyboard-graphs-key-lit").empty());
        }
        // The note's length: long enough to measure its pitch (the sound's
        // length, not a wait for an effect).
        ASSERT_EQ(windowdriving::xdotool({"sleep", "0.4", "mouseup", "1", "sleep", "0.3"}), 0);
        published.push_back(MasterEditorSession::frequency(notes[i]));
        session.waitUntil(note + " going out as it is released", [&] { return !litAt(key.x); });
        if (i == 0) {
            // A right click lights the key while its menu is open (the menu
            // opens right of the pointer); the menu cancelled with Escape
            // puts the key out again.
            ASSERT_EQ(session.click(key.x, key.y, 3), 0);
            session.waitForMenu("the key's menu opening");
            session.waitUntil("the key lit while its menu is open", [&] { return litAt(key.x - 4); });
            ASSERT_EQ(session.keys({"Escape"}), 0);
            session.waitForMenuClosed("the key's menu closing on Escape");
            session.waitUntil("the key going out with its menu", [&] { return !litAt(key.x) && !litAt(key.x - 4); });
        }
    }
    EXPECT_NEAR(published[1], 330.0, 1e-6);  // E, 5/4 above C at 264 Hz

    // The graphs' page: no harmonics until a step's are pinned; a click at
    // the top of the harmonics band under the tonic pins the tonic's.
    const int bandC = kGraphTop + 66, bandD = kGraphTop + 91;
    const windowdriving::Picture start = session.picture();
    EXPECT_EQ(countColour(start, kGraphLeft, bandC + 8, kGraphLeft + kGraphWidth, bandD - 1, 76, 160, 223), 0);
    // The reference scale's labels, grey in their own band.
    EXPECT_GT(countColour(start, kGraphLeft + 2, bandD + 1, kGraphLeft + kGraphWidth - 2, bandD + 24, 128, 128, 128), 20)
        << "no reference scale markers";
    ASSERT_EQ(session.click(kGraphLeft + 1, bandC + 2), 0);
    session.waitUntil("the tonic's harmonics pinned on the line graph", [&] {
        return countColour(session.picture(), kGraphLeft, bandC + 8, kGraphLeft + kGraphWidth, bandD - 1, 76, 160,
                           223) > 0;
    });

    // Step 3 (4/3, 498 cents) dragged 40 points right: about 51 cents higher
    // on key 65, and the graph draws it there.
    const double fourth = MasterEditorSession::frequency(65);
    EXPECT_NEAR(fourth, 352.0, 1e-6);
    const int from = graphX(1200 * std::log2(4.0 / 3)), bandB = kGraphTop + 53;
    ASSERT_EQ(session.drag(from, bandB, from + 40, bandB), 0);
    // Each move of the drag retunes; the last one lands 40 points on.
    const auto moved = [&] { return 1200 * std::log2(MasterEditorSession::frequency(65) / fourth); };
    session.waitUntil("the dragged step published 40 points on",
                      [&] { return std::fabs(moved() - 40.0 * 1200 / kGraphWidth) < 3; });
    session.waitUntil("the dragged step drawn at its new place", [&] {
        const windowdriving::Picture now = session.picture();
        // Its label: light blue, or light grey while selected.
        return countColour(now, from + 30, kGraphTop + 41, from + 50, kGraphTop + 66, 204, 204, 204) +
                   countColour(now, from + 30, kGraphTop + 41, from + 50, kGraphTop + 66, 139, 175, 198) >
               0;
    });
    EXPECT_FALSE(session.keepPicture("keyboard-graphs-edited").empty());
    EXPECT_EQ(session.close().exitCode, 0);

    // The played keys also went to the host's MIDI output, each on and off.
    std::ifstream eventsFile(events);
    std::vector<std::string> played;
    for (std::string line; std::getline(eventsFile, line);) {
        const size_t at = line.find(" note");
        if (at != std::string::npos) played.push_back(line.substr(at + 1, line.find(" vel=") - at - 1));
    }
    EXPECT_EQ(played, (std::vector<std::string>{"noteon ch=0 pitch=60", "noteoff ch=0 pitch=60", "noteon ch=0 pitch=64",
                                                "noteoff ch=0 pitch=64", "noteon ch=0 pitch=67",
                                                "noteoff ch=0 pitch=67"}));

    host::Audio audio;
    std::string error;
    ASSERT_TRUE(host::readWav(wav.string(), audio, error)) << error;
    ASSERT_FALSE(audio.channels.empty());
    const std::vector<float>& left = audio.channels[0];
    const std::vector<size_t> starts = onsets(left, audio.sampleRate);
    ASSERT_GE(starts.size(), 3u) << "the keys did not all sound";
    for (int i = 0; i < 3; ++i) {
        const size_t from = starts[size_t(i)] + size_t(0.1 * audio.sampleRate);
        const size_t length = size_t(0.15 * audio.sampleRate);
        ASSERT_LT(from + length + size_t(0.2 * audio.sampleRate), left.size());
        const double measured = measurePitch(left, audio.sampleRate, from, length, published[size_t(i)]);
        EXPECT_NEAR(1200 * std::log2(measured / published[size_t(i)]), 0, 1)
            << "note " << notes[i] << ": " << measured << " Hz";
    }
}
