// Macros as a musician makes them, in the master's editor open in its own
// process: a reference-frequency bend and a scale morph added from the macro
// list, both bound to the modulation wheel by the list's learn menu while a
// MIDI file moves the wheel; the published tuning and a client's bends in
// another process follow the two macros.
#include <gtest/gtest.h>

#include "support/SkipOutsideCI.h"

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>

// After gtest: Xlib's macros would break gtest.
#include "support/MasterEditorSession.h"

using namespace mastersession;

namespace {

// Two scales on the white keys from middle C with A at 440 Hz: just major
// (active) and Pythagorean major (the morph scale). D differs between them
// (9/8 over a 5/3 or a 27/16 A), A does not move. The editor opens on its
// SCALES page.
std::string twoScaleState()
{
    const auto scale = [](const char* name, const char* steps) {
        return std::string(R"({"scaleDef": {"name": ")") + name +
               R"(", "tonickey": 60, "refkey": 69, "reffreq": 440, "octsize": 7, "octscale": 2,
                "octscalediv": 1, "mapsize": 12, "mapping": [0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6],
                "steps": [)" + steps + "]}}";
    };
    return R"({"presets": [{"name": "Morph", "parameters": {"kSynthMode": 0.25, "kSynthRelease": 0.1}}],
        "ab": [], "activeScale": 0, "morphScale": 1, "refScaleIndex": -1, "scales": [)" +
           scale("Just major", R"({"num": 9, "den": 8}, {"num": 5, "den": 4}, {"num": 4, "den": 3},
                 {"num": 3, "den": 2}, {"num": 5, "den": 3}, {"num": 15, "den": 8}, {"num": 2, "den": 1})") +
           ", " +
           scale("Pythagorean major", R"({"num": 9, "den": 8}, {"num": 81, "den": 64}, {"num": 4, "den": 3},
                 {"num": 3, "den": 2}, {"num": 27, "den": 16}, {"num": 243, "den": 128}, {"num": 2, "den": 1})") +
           "]}";
}

// The modulation wheel rocking between 126 and 127 four times a second for
// ten minutes (the editor plays it in real time from its opening on; a host
// passes a controller on only when it changes), so that a learn armed at
// any moment meets the wheel within a quarter second.
MidiFile rockingWheel()
{
    MidiFile file;
    file.division = 480;  // 960 ticks a second at the default tempo
    file.tracks.emplace_back();
    uint8_t value = 127;
    for (uint32_t tick = 480; tick < 960u * 600u; tick += 240, value ^= 1)
        file.tracks[0].events.push_back({tick, {0xB0, 1, value}});
    return file;
}

// Editor pixels of the page selector and of the macro views (the MACROS page).
constexpr int kPageSelectorX = 676, kPageSelectorY = 16;
constexpr int kListRowY = 112, kRowHeight = 24;
constexpr int kInsertX = 251, kNumberX = 35, kMidiX = 350;
constexpr int kRangeX = 730, kRangeY = 88;  // a Reference frequency bend's RANGE
constexpr int kFileMenuX = 442, kFileMenuY = 62;

// A macro preset's macros: the file without the values the macros stood at
// (the wheel keeps moving them); empty until the file is whole (its text
// and the NUL byte that ends it).
std::string presetMacros(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string whole = text.str();
    if (whole.empty() || whole.back() != '\0') return {};
    whole.pop_back();
    return std::regex_replace(whole, std::regex(R"("macroVals"\s*:\s*\[[^\]]*\])"), "");
}

// The example's just major scale with its global macro a Bend of step 2
// (F, 4/3) by 1/1, at its top, shown on the MACROS page.
std::string bendState()
{
    std::ifstream in(std::string(ORVIX_EXAMPLES) + "/just-major-state.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string state = text.str();
    state = std::regex_replace(state, std::regex(R"("midiCC": 1 \})"),
                               R"("midiCC": 1, "stepMods": [{"steps": [2], "amountNum": 1, "amountDen": 1}] })");
    state = std::regex_replace(state, std::regex(R"("kSynthRelease": 0.1)"), R"("kSynthRelease": 0.1, "kMacro0": 1)");
    return std::regex_replace(state, std::regex(R"(\}\s*$)"), R"(, "settings": {"uiPage": 1, "selectedMacro": 0}})");
}

// F held for a beat.
MidiFile heldF()
{
    MidiFile file;
    file.division = 480;
    file.tracks.emplace_back();
    file.tracks[0].events.push_back({0, {0x90, 65, 100}});
    file.tracks[0].events.push_back({480, {0x80, 65, 0}});
    return file;
}

// The RANGE cell of the step list's first row (the macro settings box).
constexpr int kStepRangeX = 888, kStepRangeY = 112;
// Whether a row of the macro list is the selected one (filled green); the
// macro settings box around RANGE.
bool rowSelected(const windowdriving::Picture& p, int row)
{
    const int y = kListRowY + kRowHeight * row;
    if (!p.contains(kNumberX - 10, y)) return false;
    const uint8_t* c = p.at(kNumberX - 10, y);
    return c[1] > c[0] + 40 && c[1] > c[2] + 40;
}
constexpr windowdriving::Area kRangeArea{kRangeX - 60, kRangeY - 12, kRangeX + 60, kRangeY + 12};
// The pages below the header.
constexpr windowdriving::Area kPageArea{0, 40, 992, 700};

}  // namespace

// A macro step's range typed as "81/80" in the editor of a master in its own
// process moves the published step by 21.51 cents, and a client in another
// process bends the note by as much (its instrument bends 12 semitones).
TEST(MacroSession, ATypedStepRangeMovesTheClientsPitchByItsCents)
{
    MasterEditorSession session("typed-range");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path state = session.folder() / "bend.json", note = session.folder() / "f.mid";
    std::ofstream(state) << bendState();
    std::string error;
    ASSERT_TRUE(writeMidiFile(note.string(), heldF(), error)) << error;
    ASSERT_EQ(session.open({"--state-in", state.string()}), "");
    const double before = MasterEditorSession::frequency(65);
    ASSERT_NEAR(before, 264.0 * 4 / 3, 1e-9);
    const fs::path playedBefore = session.folder() / "before.mid";
    ASSERT_EQ(MasterEditorSession::runClient(note, playedBefore, {"--set", "1=MIDI PB", "--set", "2=Poly"}), 0);

    const int notice = Orvix_GetNotifyKeyForRetuning();
    // Double-clicked again when a loaded machine took the two clicks apart.
    session.doubleClickToOpenField(kStepRangeX, kStepRangeY, "the step's RANGE: its field opening");
    session.typeIntoOpenField("the step's RANGE", "81/80");
    session.waitForRetuning("the typed range published", notice);
    session.waitUntil("F moved by the typed range", [&] { return MasterEditorSession::frequency(65) != before; });
    EXPECT_NEAR(1200.0 * std::log2(MasterEditorSession::frequency(65) / before), 21.5063, 1e-4);
    EXPECT_FALSE(session.keepPicture("typed-range").empty());

    const fs::path playedAfter = session.folder() / "after.mid";
    ASSERT_EQ(MasterEditorSession::runClient(note, playedAfter, {"--set", "1=MIDI PB", "--set", "2=Poly"}), 0);
    const auto bendBefore = bendsOf(playedBefore), bendAfter = bendsOf(playedAfter);
    ASSERT_FALSE(bendBefore.empty());
    ASSERT_FALSE(bendAfter.empty());
    const double cents = (bendAfter.back().second - bendBefore.back().second) * 1200.0 / 8192.0;
    EXPECT_NEAR(cents, 21.51, 0.3);
    EXPECT_EQ(session.close().exitCode, 0);
}

TEST(MacroSession, WheelLearnedByTwoMacrosRetunesThePublishedTuningAndTheClient)
{
    MasterEditorSession session("macros");
    if (!session.serverRunning()) SKIP_OUTSIDE_CI("Xvfb cannot start here");
    const fs::path state = session.folder() / "two-scales.json", wheel = session.folder() / "wheel.mid";
    std::ofstream(state) << twoScaleState();
    std::string error;
    ASSERT_TRUE(writeMidiFile(wheel.string(), rockingWheel(), error)) << error;
    const fs::path notes = fs::path(ORVIX_EXAMPLES) / "just-major.mid";
    const auto ratioDA = [] { return MasterEditorSession::frequency(62) / MasterEditorSession::frequency(69); };

    ASSERT_EQ(session.open({"--state-in", state.string(), "--midi", wheel.string()}),
              "");
    const double a0 = MasterEditorSession::frequency(69);
    ASSERT_NEAR(a0, 440.0, 1e-9);
    ASSERT_NEAR(ratioDA(), 27.0 / 40.0, 1e-9);  // 9/8 over 5/3
    const fs::path before = session.folder() / "before.mid";
    ASSERT_EQ(MasterEditorSession::runClient(notes, before), 0);

    // A menu opened by a click (button 3 for a row's menu) and worked by
    // keys: each waits for the menu to show, then for it to close.
    const auto menu = [&](int x, int y, int button, std::vector<std::string> keys, const std::string& what) {
        ASSERT_EQ(session.click(x, y, button), 0);
        session.waitForMenu(what + " opening");
        ASSERT_EQ(session.keys(std::move(keys)), 0);
        session.waitForMenuClosed(what + " closing on its choice");
    };

    // The page selector opens on its page (SCALES); the next is MACROS.
    const windowdriving::Picture scalesPage = session.picture();
    menu(kPageSelectorX, kPageSelectorY, 1, {"Down", "Return"}, "the page menu");
    session.waitUntil("the MACROS page showing", [&] {
        return windowdriving::pixelsIn(session.picture(), kPageArea) != windowdriving::pixelsIn(scalesPage, kPageArea);
    });
    EXPECT_FALSE(session.keepPicture("macro-page-chosen").empty());

    // A Reference frequency bend (the add menu's fourth type), selected,
    // its RANGE dragged up.
    menu(kInsertX, kListRowY, 1, {"Down", "Down", "Down", "Down", "Return"}, "the add menu");
    ASSERT_EQ(session.click(kNumberX, kListRowY), 0);
    session.waitUntil("the bend added and selected", [&] { return rowSelected(session.picture(), 0); });
    ASSERT_EQ(session.drag(kRangeX, kRangeY, kRangeX, kRangeY - 40), 0);
    session.waitForChangeIn("the bend's RANGE dragged up", kRangeArea);
    EXPECT_NEAR(MasterEditorSession::frequency(69), a0, 1e-9);  // the macro is still at 0

    // Its MIDI menu's last item, "Learn...": the wheel binds it and moves
    // it up, and the whole tuning with it.
    menu(kMidiX, kListRowY, 1, {"Up", "Return"}, "the bend's MIDI menu (Learn...)");
    session.waitUntil("the wheel moving the reference frequency",
                      [&] { return MasterEditorSession::frequency(69) > a0 * 1.001; });
    EXPECT_NEAR(ratioDA(), 27.0 / 40.0, 1e-9);

    // A Scale morph (the add menu's sixth type) learned the same way: at
    // the top the wheel turns the just scale into the Pythagorean one.
    menu(kInsertX, kListRowY + kRowHeight, 1, {"Down", "Down", "Down", "Down", "Down", "Down", "Return"},
         "the add menu of the second row");
    session.waitUntil("the morph added and selected", [&] { return rowSelected(session.picture(), 1); });
    menu(kMidiX, kListRowY + kRowHeight, 1, {"Up", "Return"}, "the morph's MIDI menu (Learn...)");
    session.waitUntil("the wheel morphing the scale", [&] { return std::fabs(ratioDA() - 2.0 / 3.0) < 1e-9; });

    // The FILE menu's "Save macros..." writes both macros to a preset; the
    // morph deleted by its row menu lets go of the scale; "Load macros..."
    // of the preset brings it back, still on the wheel, and saved again it
    // is the same preset.
    const fs::path saved = session.folder() / "two.DorireZariri", again = session.folder() / "again.DorireZariri";
    // An item of the FILE menu by the keys, its dialog answered with path.
    const auto fileMenu = [&](std::vector<std::string> keys, const fs::path& path, const std::string& what) {
        session.throughDialog(
            what, path, [&] { menu(kFileMenuX, kFileMenuY, 1, std::move(keys), "the FILE menu (" + what + ")"); });
    };
    fileMenu({"Down", "Down", "Return"}, saved, "Save macros...");
    session.waitUntil("the preset saved", [&] { return !presetMacros(saved).empty(); });
    menu(kNumberX, kListRowY + kRowHeight, 3, {"Down", "Return"}, "the morph's row menu (Delete)");
    session.waitUntil("the deleted morph letting go of the scale",
                      [&] { return std::fabs(ratioDA() - 27.0 / 40.0) < 1e-9; });
    fileMenu({"Down", "Return"}, saved, "Load macros...");
    session.waitUntil("the loaded morph following the wheel", [&] { return std::fabs(ratioDA() - 2.0 / 3.0) < 1e-9; });
    fileMenu({"Down", "Down", "Return"}, again, "Save macros... again");
    session.waitUntil("the preset saved again", [&] { return !presetMacros(again).empty(); });
    EXPECT_EQ(presetMacros(again), presetMacros(saved));
    EXPECT_EQ(session.dialogsAsked(), 3u);

    // A client in its own process plays the moved tuning (the wheel rocks
    // between two values that both differ from the start).
    const fs::path after = session.folder() / "after.mid";
    ASSERT_EQ(MasterEditorSession::runClient(notes, after), 0);
    EXPECT_FALSE(bendsOf(after).empty());
    EXPECT_NE(bendsOf(after), bendsOf(before));

    EXPECT_FALSE(session.keepPicture("macro-session").empty());
    EXPECT_EQ(session.close().exitCode, 0);
}
