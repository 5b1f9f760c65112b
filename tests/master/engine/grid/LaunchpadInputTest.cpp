// What the device's input becomes: the records posted for each message, the
// geometry of the models, and input outside the grid.
#include "tests/master/engine/grid/GridTestSupport.h"

using namespace rareri;

namespace {

// One table row: messages fed to handleInput in order, optionally after entering the setup page,
// and the exact records expected.
struct InputCase {
    const char* name;
    bool setupPage;
    std::vector<Bytes> input;
    // Compared as a whole vector, so order and count matter; empty means nothing may be posted.
    std::vector<FakeGridHost::Posted> posted;
};

class ProInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(ProInput, PostsTheRecordsOfItsCodes)
{
    const InputCase& c = GetParam();
    GridDevice grid(kLaunchpadProName);
    // The setup page is entered before any input, so the SetupPage cases see the page's own codes.
    if (c.setupPage) grid.device->enterSetupPage();
    for (const Bytes& message : c.input) grid.device->handleInput(message);
    EXPECT_EQ(grid.host.takePosted(), c.posted);
}

// E.g. "SideButtonReleased" turns controller 0x13 value 0 into code 2 with {0x90, 0x13, 0x00}, and
// "RightArrow" posts a single empty code 7 for press plus release while a 0x40 press posts
// nothing. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, ProInput,
    ::testing::Values(InputCase{"Ignored", false, {{}, {0xF0, 0x00, 0xF7}, {0xC0, 0x01}, {0xE0, 0x00, 0x40}}, {}},
                      InputCase{"ChannelPressure", false, {{0xD0, 0x20}}, {{16, {0xD0, 0x20}}}},
                      InputCase{"PadOn", false, {{0x90, 0x0B, 0x40}}, {{1, {0x90, 0x0B, 0x40}}}},
                      InputCase{"PadOff", false, {{0x90, 0x0B, 0x00}}, {{2, {0x90, 0x0B, 0x00}}}},
                      InputCase{"SideButtonReleased", false, {{0xB0, 0x13, 0x00}}, {{2, {0x90, 0x13, 0x00}}}},
                      InputCase{"RightArrow", false, {{0xB0, 0x5E, 0x7F}, {0xB0, 0x5E, 0x00}}, {{7, {}}}},
                      InputCase{"SoftRightArrow", false, {{0xB0, 0x5E, 0x40}, {0xB0, 0x5E, 0x00}}, {}},
                      InputCase{"LeftThenRight", false, {{0xB0, 0x5D, 0x7F}, {0xB0, 0x5E, 0x7F}}, {{10, {}}}},
                      InputCase{"UpArrow", false, {{0xB0, 0x5B, 0x7F}, {0xB0, 0x5B, 0x00}}, {{5, {}}}},
                      InputCase{"PageButton", false, {{0xB0, 0x5F, 0x7F}}, {{15, {0}}}},
                      InputCase{"ChordAreaButton", false, {{0xB0, 0x62, 0x7F}}, {{13, {}}}},
                      InputCase{"SetupPagePad", true, {{0x90, 0x0B, 0x7F}}, {{12, {1, 1}}}},
                      InputCase{"SetupPageArrowsReleased", true, {{0xB0, 0x5D, 0x00}, {0xB0, 0x5E, 0x00}}, {{11, {}}}},
                      // Data bytes with their top bit set are no MIDI.
                      InputCase{"BadDataBytes", false, {{0x90, 0x8B, 0x40}, {0xB0, 0x5F, 0xFF}, {0xD0, 0x90}}, {}},
                      InputCase{"TruncatedNote", false, {{0x90, 0x0B}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchpadGeometry, PadsAndSideButtonsOfBothFamilies)
{
    GridDevice mk1(kLaunchpadMk1Name);
    // Mk1 note 120 is the side column of the top row, while note 0 is column 0 of row 7.
    EXPECT_EQ(mk1.device->padColumn(120), 8);
    EXPECT_EQ(mk1.device->padRow(120), 0);
    EXPECT_EQ(mk1.device->padColumn(0), 0);
    EXPECT_EQ(mk1.device->padRow(0), 7);
    EXPECT_EQ(mk1.device->padX(8), -1);

    GridDevice pro(kLaunchpadProName);
    EXPECT_EQ(pro.device->padColumn(19), 8);
    EXPECT_EQ(pro.device->padRow(19), 0);
    // On the Pro, controller 9 is a side-button controller while 1..8 and 101..108 are not.
    EXPECT_TRUE(pro.device->isSideButtonController(9));
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 101, 102, 103, 104, 105, 106, 107, 108})
        EXPECT_FALSE(pro.device->isSideButtonController(c)) << c;
    // Side-column and off-grid notes give no pad coordinate.
    EXPECT_EQ(pro.device->padX(19), -1);
    EXPECT_EQ(pro.device->padY(95), -1);
}

// Notes and controllers whose column or row lies off the 8 x 8 pads and the
// side column press no button, record no chord and play nothing.
TEST(LaunchpadGeometry, InputOffTheGridHoldsNothing)
{
    GridDevice grid(kLaunchpadProName);
    // With the input port open, injected bytes pass through the device's parser and become posted
    // records.
    grid.device->openInPort(0, "Pad In");
    grid.system.inject("Pad In", {0xB0, 19, 0x7F});    // a side button, to record with
    grid.system.inject("Pad In", {0x90, 0x5B, 0x7F});  // note 91: row 8
    grid.system.inject("Pad In", {0xB0, 0x63, 0x7F});  // controller 99: side row 8
    grid.system.inject("Pad In", {0x90, 0x09, 0x7F});  // note 9: column -2
    // The posted records are replayed through applyCode, which turns them into held pads and side
    // buttons.
    for (const auto& p : grid.host.takePosted()) grid.device->applyCode(p.code, p.message);
    for (int i = 0; i < 64; ++i) EXPECT_FALSE(grid.device->isPadHeld(i)) << i;
    for (int row = 1; row < 8; ++row) EXPECT_FALSE(grid.device->isSideButtonHeld(row)) << row;
    // Controller 19 still holds side row 0, so any pad that landed would have been recorded into
    // its chord.
    EXPECT_TRUE(grid.device->isSideButtonHeld(0));
    EXPECT_TRUE(scaleOf(grid.host).chordMem[0][0].empty());
    for (int note : {91, 99, 9}) {
        EXPECT_EQ(grid.device->chordSlotOf(note), -1) << note;
        // padNote gets a copy, so it can alter n without touching the loop variable.
        int n = note;
        EXPECT_FALSE(grid.device->padNote(n)) << note;
    }
    EXPECT_TRUE(grid.host.takeHostNotes().empty());
}

}  // namespace
