// Choosing scales by MIDI as a musician sets it up, in orvix-host edit of
// the master under a private X server: the list's MIDI menu makes notes
// select the active scale (a key range at the far end of the key menus,
// which are taller than the window and scrolled by the wheel) and program
// changes select the morph scale; a MIDI file playing those keys and
// programs moves the list's selection and its morph mark, retunes the
// published tuning, and a client in another process plays the new scale.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <cmath>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Twelve-step scales, each step of scale n raised by 10 n cents: told
// apart by any key but the tonic's.
double firstStepOf(int n) { return std::pow(2.0, (100.0 + 10.0 * n) / 1200); }

std::string scaleJSON(int n)
{
    std::string steps;
    for (int k = 1; k <= 11; ++k)
        steps += "{\"num\": " + std::to_string(std::pow(2.0, (100.0 * k + 10.0 * n) / 1200)) + ", \"den\": 1}, ";
    return R"({"scaleDef": {"name": "Scale )" + std::to_string(n) +
           R"(", "tonickey": 60, "refkey": 60, "reffreq": 261.6, "octsize": 12, "octscale": 2, "octscalediv": 1,
           "mapsize": 12, "mapping": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "steps": [)" +
           steps + R"({"num": 2, "den": 1}]}})";
}

// Four scales, the first active and morphing towards the second by a
// scale morph macro (which offers the morph scale's MIDI selection).
std::string fourScaleState()
{
    std::string scales;
    for (int n = 0; n < 4; ++n) scales += (n ? ", " : "") + scaleJSON(n);
    return R"({"ab": [], "activeScale": 0, "morphScale": 1, "refScaleIndex": -1,
        "globalMacros": {"macros": [{"type": 4, "name": "Morph"}]}, "scales": [)" +
           scales + "]}";
}

// Key 127 (which the active scale's key range 125..127, mapped from its
// start, turns into scale 2) struck four times a second for ten minutes,
// and programs 126 and 127 in turn (both past the list's end: the last
// scale; a program repeated alone would not be passed on again): the file
// plays in real time from the editor's opening, so a selection set up at
// any moment meets its message soon.
MidiFile selectingKeys()
{
    MidiFile file;
    file.division = 480;  // 960 ticks a second at the default tempo
    file.tracks.emplace_back();
    uint8_t program = 126;
    for (uint32_t tick = 480; tick < 960u * 600u; tick += 240, program ^= 1) {
        file.tracks[0].events.push_back({tick, {0x90, 127, 100}});
        file.tracks[0].events.push_back({tick + 60, {0x80, 127, 0}});
        file.tracks[0].events.push_back({tick + 120, {0xC0, program}});
    }
    return file;
}

// The key-name menus (128 entries) are taller than the window: they fill
// its 750 pixels, entries between two arrow strips (18 pixels each, inside
// a border of 1), so 39 entries of 18 pixels are in sight; scrolled to the
// end the last of them is the last key. The menus open from the MIDI
// button near the window's right edge, so each sub-menu opens to the left
// of its parent: the key names lie between x 153 and 260.
constexpr int kKeyMenuX = 205, kKeyEntryHeight = 18;
constexpr int kLastKeyY = 1 + 18 + 38 * kKeyEntryHeight + kKeyEntryHeight / 2;
// The list's MIDI button.
constexpr int kMidiButtonX = 812, kButtonY = 63;
constexpr int kRowY = 116, kRowHeight = 24, kRowEdgeX = 516, kMorphX = 915;

const uint8_t* pixel(const windowdriving::Picture& p, int x, int row)
{
    return &p.rgba[size_t(((kRowY + kRowHeight * row) * p.width + x) * 4)];
}
bool selected(const windowdriving::Picture& p, int row)
{
    const uint8_t* c = pixel(p, kRowEdgeX, row);
    return c[1] > c[0] + 40 && c[1] > c[2] + 40;
}
bool morphMark(const windowdriving::Picture& p, int row)
{
    const uint8_t* c = pixel(p, kMorphX, row);
    return c[0] > 0x80 && c[1] > 0x80 && c[2] > 0x80;
}

// Whether a scrolling panel shows its last entry: its lower arrow strip is
// dim (the arrow drawn grey, none black).
bool scrolledToTheEnd(const windowdriving::Picture& p, const windowdriving::Area& panel)
{
    int dim = 0, live = 0;
    for (int y = panel.bottom - 1 - kKeyEntryHeight; y < panel.bottom - 1; ++y)
        for (int x = panel.left + 1; x < panel.right - 1; ++x) {
            if (!p.contains(x, y)) continue;
            const uint8_t* c = p.at(x, y);
            dim += c[0] == 140 && c[1] == 140 && c[2] == 140;
            live += c[0] == 0 && c[1] == 0 && c[2] == 0;
        }
    return dim > 0 && live == 0;
}

double firstStep() { return MasterEditorSession::frequency(61) / MasterEditorSession::frequency(60); }
bool near(double a, double b) { return std::abs(a - b) < 1e-5; }

}  // namespace

TEST(ScaleListMidi, NotesAndProgramChangesSelectTheActiveAndMorphScalesAndTheClientFollows)
{
    MasterEditorSession session("scale-list-midi");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path state = session.folder() / "four-scales.json", keys = session.folder() / "keys.mid";
    std::ofstream(state) << fourScaleState();
    std::string error;
    ASSERT_TRUE(writeMidiFile(keys.string(), selectingKeys(), error)) << error;
    const fs::path notes = fs::path(ORVIX_EXAMPLES) / "just-major.mid";

    ASSERT_EQ(session.open({"--state-in", state.string(), "--midi", keys.string()}), "");
    ASSERT_TRUE(near(firstStep(), firstStepOf(0)));
    session.waitUntil("the list showing the first scale selected and the second as the morph's", [&] {
        const windowdriving::Picture now = session.picture();
        return selected(now, 0) && morphMark(now, 1);
    });
    const fs::path played0 = session.folder() / "before.mid";
    ASSERT_EQ(MasterEditorSession::runClient(notes, played0), 0);

    // MIDI > Active (or Morph) scale select > Note on > its field (0 channel,
    // 1 key range start, 2 end, 3 map range start to scale 1), highlighted.
    auto noteOnField = [&](bool morph, int field) {
        const std::string what = "the MIDI menu's Note on field " + std::to_string(field);
        EXPECT_EQ(session.click(kMidiButtonX, kButtonY), 0);
        session.waitForMenu("the MIDI menu opening (" + what + ")");
        std::vector<std::string> path{"Down", "Right", "Down"};
        if (morph) path.push_back("Down");
        for (const char* k : {"Right", "Down", "Right"}) path.push_back(k);
        path.insert(path.end(), size_t(field + 1), "Down");
        EXPECT_EQ(session.keys(path), 0);
        // The MIDI menu, its scale selection, Note on and its fields.
        session.waitForMenu("the sub-menus opening to " + what, 4);
    };
    // The pointer picks a key from the end of a key-name menu, scrolled
    // there by the wheel.
    auto pickKeyFromTheEnd = [&](int fromEnd) {
        EXPECT_EQ(session.keys({"Right"}), 0);
        windowdriving::Area keyMenu;
        for (const windowdriving::Area& panel : session.waitForMenu("the key-name menu opening", 5))
            if (panel.left <= kKeyMenuX && kKeyMenuX < panel.right && panel.bottom > kLastKeyY) keyMenu = panel;
        // 32 turns down of 3 entries each pass the end (89 entries out of sight).
        EXPECT_EQ(session.click(kKeyMenuX, kLastKeyY / 2, 5), 0);
        EXPECT_EQ(windowdriving::xdotool({"click", "--repeat", "31", "--delay", "5", "5"}), 0);
        session.waitUntil("the key-name menu scrolled to its end",
                          [&] { return scrolledToTheEnd(session.picture(), keyMenu); });
        session.keepPicture("scale-list-long-menu");
        EXPECT_EQ(session.click(kKeyMenuX, kLastKeyY - kKeyEntryHeight * fromEnd), 0);
        session.waitForMenuClosed("the menus closing on the key chosen");
    };

    // The active scale follows keys 125..127, from the range's start.
    std::fprintf(stderr, "active key range by pointer\n");
    noteOnField(false, 1);
    pickKeyFromTheEnd(2);
    noteOnField(false, 2);
    pickKeyFromTheEnd(0);
    noteOnField(false, 3);
    EXPECT_EQ(session.keys({"Return"}), 0);
    session.waitForMenuClosed("the menus closing on the map range start");
    session.waitUntil("key 127 selecting the third scale", [&] { return near(firstStep(), firstStepOf(2)); });

    // MIDI > Morph scale select > Program change.
    std::fprintf(stderr, "morph scale by program change\n");
    EXPECT_EQ(session.click(kMidiButtonX, kButtonY), 0);
    session.waitForMenu("the MIDI menu opening (Program change)");
    EXPECT_EQ(session.keys({"Down", "Right", "Down", "Down", "Right", "Down", "Down", "Down", "Return"}), 0);
    session.waitForMenuClosed("the menus closing on Program change");
    // The list shows both: the third row selected, the morph mark on the fourth.
    session.waitUntil("the list showing the selections the notes and programs made", [&] {
        const windowdriving::Picture now = session.picture();
        return selected(now, 2) && !selected(now, 0) && morphMark(now, 3) && !morphMark(now, 1);
    });
    EXPECT_TRUE(near(firstStep(), firstStepOf(2)));

    // A client in its own process plays the scale the notes chose.
    const fs::path played2 = session.folder() / "after.mid";
    ASSERT_EQ(MasterEditorSession::runClient(notes, played2), 0);
    EXPECT_FALSE(bendsOf(played2).empty());
    EXPECT_NE(bendsOf(played2), bendsOf(played0));

    EXPECT_FALSE(session.keepPicture("scale-list-midi").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
