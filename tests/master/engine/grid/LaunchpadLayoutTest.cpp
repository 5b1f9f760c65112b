// The layout of the scale over the pads, its moves and steps, bypass mode,
// and the chord memories and chord shape.
#include "tests/master/engine/grid/GridTestSupport.h"

#include <algorithm>

using namespace rareri;

namespace {

struct Layout : ::testing::Test {
    Layout() { device.setLayoutOffset(60); }
    void code(int32_t c, Bytes message = {}) { device.applyCode(c, message); }
    void side(int row, bool press)
    {
        code(press ? kGridPadOn : kGridPadOff,
             {0x90, static_cast<uint8_t>(proSide(row)), static_cast<uint8_t>(press ? 100 : 0)});
    }
    std::vector<uint8_t>& chord(int slot)
    {
        return scaleOf(grid.host).chordMem[static_cast<size_t>(slot / 8)][static_cast<size_t>(slot % 8)];
    }

    GridDevice grid{kLaunchpadProName};
    LaunchpadControl& device = *grid.device;
};

TEST_F(Layout, DefaultPadsRunFromSixtyInRowsOfEight)
{
    EXPECT_EQ(device.pad(0).note, 60);
    EXPECT_EQ(device.pad(63).note, 123);
    for (int i = 0; i < 64; ++i) {
        const int note = device.pad(i).note;
        EXPECT_EQ(note, 60 + i % 8 + 8 * (i / 8)) << i;
        EXPECT_EQ(device.pad(i).kind, note % 12 == 0 ? 1 : 0) << i;
    }
}

TEST_F(Layout, OffsetsOutsideTheBoundsAreIgnored)
{
    device.setLayoutOffset(-63);
    for (int i = 0; i < 63; ++i) EXPECT_EQ(device.pad(i).note, 255) << i;
    EXPECT_EQ(device.pad(63).note, 0);
    code(kGridLayoutDownStep);
    EXPECT_EQ(device.layoutOffset, -63);
    device.setLayoutOffset(120);
    code(kGridLayoutUpPeriod);
    EXPECT_EQ(device.layoutOffset, 120);
}

TEST_F(Layout, UnmappedKeysAreSilentPads)
{
    {
        Scale& scale = scaleOf(grid.host);
        std::lock_guard<Scale> lock(scale);
        scale.definition.mapping[1] = -1;  // key 61
    }
    device.updateLayout();
    EXPECT_EQ(device.pad(1).kind, -1);
    grid.press(proPad(1, 0));
    grid.release(proPad(1, 0));
    EXPECT_TRUE(grid.host.takeHostNotes().empty());
    EXPECT_FALSE(device.isPadHeld(1));
}

TEST_F(Layout, StepsAreClampedAndStoredWithTheScale)
{
    code(kGridLayoutSteps, {0, 9});
    EXPECT_EQ(scaleOf(grid.host).overlapX, 1);
    EXPECT_EQ(scaleOf(grid.host).overlapY, 8);
    code(kGridLayoutSteps, {3, 5});
    EXPECT_EQ(device.columnStep, 3);
    EXPECT_EQ(device.rowStep, 5);
    code(kGridLayoutSteps, {7});  // too short
    EXPECT_EQ(device.columnStep, 3);
}

TEST_F(Layout, BypassModeMovesByTwelveWhateverTheMapSize)
{
    scaleOf(grid.host).definition.mapsize = 7;
    code(kGridLayoutUpPeriod);
    EXPECT_EQ(device.layoutOffset, 67);
    device.setBypassMode(true);
    code(kGridLayoutUpPeriod);
    EXPECT_EQ(device.layoutOffset, 79);
    code(kGridLayoutDownPeriod);
    EXPECT_EQ(device.layoutOffset, 67);
    device.setBypassMode(false);
    code(kGridLayoutDownPeriod);
    EXPECT_EQ(device.layoutOffset, 60);
}

TEST_F(Layout, LeavingBypassReleasesChordAreaPadsWithoutTheShape)
{
    device.chordShape = {4, 7};
    code(kGridChordAreaOn);
    device.setBypassMode(true);
    grid.press(proPad(0, 0));  // 60 in the chromatic layout, without the shape
    grid.host.takeNotes();
    device.setBypassMode(false);
    EXPECT_EQ(grid.host.takeHostNotes(), (std::vector<Bytes>{{0x80, 60, 0}}));
    EXPECT_EQ(device.chordShape, (std::vector<uint8_t>{4, 7}));
}

TEST_F(Layout, AHeldPadFollowsTheLayoutWithItsVelocity)
{
    grid.press(proPad(0, 0), 90);
    grid.host.takeNotes();
    code(kGridLayoutUpStep);
    code(kGridLayoutUpStep);
    EXPECT_EQ(grid.host.takeHostNotes(),
              (std::vector<Bytes>{{0x80, 60, 0}, {0x90, 61, 90}, {0x80, 61, 0}, {0x90, 62, 90}}));
}

// A pad pressed on an unmapped key sounds nothing; moved onto a mapped key
// while held, it sounds at the velocity it was pressed with.
TEST_F(Layout, AnUnmappedPadMovedOntoAMappedKeySoundsAtItsVelocity)
{
    {
        Scale& scale = scaleOf(grid.host);
        std::lock_guard<Scale> lock(scale);
        scale.definition.mapping[1] = -1;  // key 61
    }
    device.updateLayout();
    grid.press(proPad(1, 0), 77);
    EXPECT_TRUE(grid.host.takeHostNotes().empty());
    code(kGridLayoutDownStep);  // the pad now plays 60
    EXPECT_EQ(grid.host.takeHostNotes(), (std::vector<Bytes>{{0x80, 61, 0}, {0x90, 60, 77}}));
}

// A scale change while the setup page shows takes the new steps and leaves
// the page's lights as they are.
TEST_F(Layout, AScaleRefreshLeavesTheSetupPageShown)
{
    ASSERT_TRUE(grid.openLeds());
    code(kGridSetupPageOpen);
    grid.takeLeds();
    device.refreshForScale(2, 3);
    EXPECT_EQ(device.columnStep, 2);
    EXPECT_EQ(device.rowStep, 3);
    const std::vector<Bytes> refreshed = grid.takeLeds();
    device.drawSetupPage();
    EXPECT_EQ(refreshed, grid.takeLeds());
}

// ---- Chords ----

// Held side buttons and chord-area pads press and stop the notes they
// sounded when the active scale changed underneath them, not the new
// scale's chord.
TEST_F(Layout, HeldChordSlotsReleaseWhatTheySoundedAfterAScaleChange)
{
    struct Case {
        bool chordArea;
        std::vector<Bytes> afterChange;  // then pressure 50 on the slot, then its release
    } cases[] = {
        // A side button is sounded again with the new scale's chord.
        {false, {{0x80, 60, 0}, {0x80, 64, 0}, {0x90, 62, 100}, {0xA0, 62, 50}, {0x80, 62, 0}}},
        {true, {{0xA0, 60, 50}, {0xA0, 64, 50}, {0x80, 60, 0}, {0x80, 64, 0}}},
    };
    for (const Case& c : cases) {
        GridDevice fresh(kLaunchpadProName);
        LaunchpadControl& d = *fresh.device;
        scaleOf(fresh.host).chordMem[0][0] = {60, 64};
        if (c.chordArea) {
            d.applyCode(kGridChordAreaOn, {});
            fresh.press(proPad(0, 0));
        } else {
            d.applyCode(kGridPadOn, {0x90, static_cast<uint8_t>(proSide(0)), 100});
        }
        fresh.host.takeNotes();
        fresh.host.engine.active.reset(
            new Scale([] { return LIMConvert(); }, &fresh.host.engine, kScaleMacroParamOffset, nullptr));
        scaleOf(fresh.host).chordMem[0][0] = {62};
        d.refreshForScale(1, 8);
        d.applyCode(kGridPressure, {0xA0, static_cast<uint8_t>(c.chordArea ? proPad(0, 0) : proSide(0)), 50});
        if (c.chordArea)
            fresh.release(proPad(0, 0));
        else
            d.applyCode(kGridPadOff, {0x90, static_cast<uint8_t>(proSide(0)), 0});
        EXPECT_EQ(fresh.host.takeHostNotes(), c.afterChange) << (c.chordArea ? "chord area" : "side button");
    }
}

TEST_F(Layout, ACapturedShapeIsPlayedAboveEveryPad)
{
    chord(0) = {60, 64, 67};
    side(0, true);
    code(kGridChordShapeCapture);
    EXPECT_EQ(device.chordShape, (std::vector<uint8_t>{4, 7}));
    side(0, false);
    grid.host.takeNotes();
    grid.press(proPad(2, 0), 80);  // note 62
    // The shape notes count as sounding from the pad just pressed, so each is
    // released first.
    EXPECT_EQ(grid.host.takeHostNotes(),
              (std::vector<Bytes>{{0x90, 62, 80}, {0x80, 66, 0}, {0x90, 66, 80}, {0x80, 69, 0}, {0x90, 69, 80}}));
}

TEST_F(Layout, TransposingDropsNotesOutsideTheKeyRange)
{
    for (auto [notes, up] : {std::pair{std::vector<uint8_t>{120, 124}, true}, {std::vector<uint8_t>{5, 10}, false}}) {
        chord(0) = notes;
        side(0, true);
        code(up ? kGridLayoutUpPeriod : kGridLayoutDownPeriod);
        EXPECT_TRUE(chord(0).empty());
        side(0, false);
        EXPECT_EQ(device.layoutOffset, 60);
    }
}

TEST_F(Layout, HeldPadsBecomeTheChordOfASideButton)
{
    grid.press(proPad(0, 0));  // 60
    grid.press(proPad(4, 0));  // 64
    grid.host.takeNotes();
    side(0, true);
    EXPECT_EQ(chord(0), (std::vector<uint8_t>{60, 64}));
    // Released, then sounded again from the slot, each after a note-off.
    EXPECT_EQ(grid.host.takeHostNotes(),
              (std::vector<Bytes>{
                  {0x80, 60, 0}, {0x80, 64, 0}, {0x80, 60, 0}, {0x90, 60, 100}, {0x80, 64, 0}, {0x90, 64, 100}}));
}

TEST_F(Layout, PadsPressedWhileASideButtonIsHeldToggleItsChord)
{
    side(0, true);
    grid.press(proPad(4, 0));
    grid.release(proPad(4, 0));
    EXPECT_EQ(chord(0), (std::vector<uint8_t>{64}));
    grid.press(proPad(4, 0));
    EXPECT_TRUE(chord(0).empty());
}

TEST_F(Layout, CopyAndPasteGoThroughTheClipboard)
{
    chord(0) = {67, 60};
    side(0, true);
    code(kGridChordPageButton, {1});
    EXPECT_EQ(device.chordClipboard, (std::vector<uint8_t>{60, 67}));
    side(0, false);
    side(3, true);
    code(kGridChordPageButton, {2});
    EXPECT_EQ(chord(3), (std::vector<uint8_t>{60, 67}));
    code(kGridChordPageButton, {0});  // cut
    EXPECT_TRUE(chord(3).empty());
    side(3, false);
    code(kGridChordPageButton, {1});  // no side button: page 1
    EXPECT_EQ(device.chordPage, 1);
    code(kGridChordPageButton, {7});  // no such page
    EXPECT_EQ(device.chordPage, 1);
}

TEST_F(Layout, TheChordAreaKeepsTheUpperRowsNotes)
{
    const int upper = device.pad(24).note;
    code(kGridChordAreaOn);
    EXPECT_TRUE(device.chordAreaShown());
    EXPECT_EQ(device.pad(24).note, upper);
    EXPECT_EQ(device.pad(0).note, 255);
    EXPECT_EQ(device.chordSlotOf(proPad(3, 2)), 19);
    code(kGridChordAreaOff);
    EXPECT_EQ(device.pad(0).note, 60);
}

}  // namespace
