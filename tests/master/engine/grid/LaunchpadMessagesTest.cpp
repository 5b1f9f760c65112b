// The exact bytes each model receives when it is set up, lit, cleared, played
// and let go.
#include "tests/master/engine/grid/GridTestSupport.h"

using namespace rareri;

namespace {

Bytes sysex(std::initializer_list<uint8_t> body)
{
    Bytes message{0xF0, 0x00, 0x20, 0x29, 0x02};
    message.insert(message.end(), body);
    message.push_back(0xF7);
    return message;
}

struct ModelCase {
    const char* model;
    std::vector<Bytes> init;  // the mode messages before the LEDs are cleared
    Bytes clear;              // the first message of a clear
    size_t clearSize;
    std::vector<Bytes> exit;  // after the clear
    int firstPadNote;         // device note of the bottom-left pad
    uint8_t kind1Colour;
    size_t drawPadsMessages;
    size_t shapeMessages;
};

class ModelBytes : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelBytes, SetUpLitClearedPlayedAndLetGo)
{
    const ModelCase& c = GetParam();
    const bool mk1 = std::string(c.model) == kLaunchpadMk1Name;
    auto grid = std::make_unique<GridDevice>(c.model);
    ASSERT_TRUE(grid->openLeds());
    std::vector<Bytes> leds = grid->takeLeds();

    // Set up: mode messages, a clear, then the arrows, the pads, the chord-area
    // button, the page buttons, the side buttons (and the Pro Mk3's shape buttons).
    ASSERT_GT(leds.size(), c.init.size() + 1);
    for (size_t i = 0; i < c.init.size(); ++i) EXPECT_EQ(leds[mk1 ? i + 1 : i], c.init[i]) << i;
    const Bytes& clear = leds[mk1 ? 0 : c.init.size()];
    EXPECT_EQ(Bytes(clear.begin(), clear.begin() + static_cast<long>(c.clear.size())), c.clear);
    EXPECT_EQ(clear.size(), c.clearSize);
    EXPECT_EQ(leds.size(), c.init.size() + 1 + 4 + c.drawPadsMessages + 1 + 3 + 8 + c.shapeMessages);
    EXPECT_EQ(grid->pauses, mk1 ? std::vector<int>{} : std::vector<int>{100});

    // Lit: the bottom-left pad plays the map start key (kind 1).
    grid->device->drawPad(0, false);
    EXPECT_EQ(grid->takeLeds(), (std::vector<Bytes>{{0x90, static_cast<uint8_t>(c.firstPadNote), c.kind1Colour}}));

    // Cleared.
    grid->device->clearLeds();
    leds = grid->takeLeds();
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].size(), c.clearSize);

    // Played: the pad's note goes to the host, then into the grid's ring, drained.
    grid->press(c.firstPadNote, 0x64);
    grid->release(c.firstPadNote);
    EXPECT_EQ(grid->host.takeNotes(), (std::vector<FakeGridHost::Note>{{"host", {0x90, 60, 0x64}},
                                                                       {"ring", {0x90, 60, 0x64}},
                                                                       {"drain", {}},
                                                                       {"host", {0x80, 60, 0}},
                                                                       {"ring", {0x80, 60, 0}},
                                                                       {"drain", {}}}));

    // Let go: the exit sequence after a last clear.
    grid->system.clearSent();
    grid->device.reset();
    leds = grid->system.sentTo("Pad LEDs");
    ASSERT_EQ(leds.size(), 1 + c.exit.size());
    EXPECT_EQ(leds[0].size(), c.clearSize);
    EXPECT_EQ(std::vector<Bytes>(leds.begin() + 1, leds.end()), c.exit);
}

INSTANTIATE_TEST_SUITE_P(
    Models, ModelBytes,
    ::testing::Values(
        ModelCase{
            kLaunchpadMk1Name, {{0xB0, 0x00, 0x01}, {0xB0, 0x00, 0x43}}, {0xB0, 0x00, 0x00}, 3, {}, 0x70, 0x3C, 33, 0},
        ModelCase{kLaunchpadProName,
                  {sysex({0x10, 0x2D, 0x01}), sysex({0x10, 0x2C, 0x03})},
                  sysex({0x10, 0x0E, 0x00}),
                  9,
                  {sysex({0x10, 0x2D, 0x01})},
                  11,
                  0x19,
                  64,
                  0},
        ModelCase{kLaunchpadProMk3Name,
                  {sysex({0x0E, 0x00, 0x11, 0x00, 0x00})},
                  {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x03},
                  326,
                  {sysex({0x0E, 0x10, 0x00})},
                  11,
                  0x19,
                  64,
                  2},
        ModelCase{kLaunchpadXName,
                  {sysex({0x0C, 0x0E, 0x01})},
                  {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x03},
                  251,
                  {sysex({0x0C, 0x0E, 0x00}), sysex({0x0C, 0x10, 0x00})},
                  11,
                  0x19,
                  64,
                  0},
        ModelCase{kLaunchpadMiniMk3Name,
                  {sysex({0x0D, 0x0E, 0x01})},
                  {0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x03},
                  251,
                  {sysex({0x0D, 0x0E, 0x00}), sysex({0x0D, 0x10, 0x00})},
                  11,
                  0x19,
                  64,
                  0}),
    [](const auto& info) {
        std::string name = info.param.model;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

TEST(LaunchpadMessages, ArrowsAtTheTopOfTheRange)
{
    GridDevice grid(kLaunchpadProName);
    ASSERT_TRUE(grid.openLeds());
    grid.takeLeds();
    grid.device->setLayoutOffset(127);
    const std::vector<Bytes> leds = grid.takeLeds();
    ASSERT_GE(leds.size(), 4u);
    EXPECT_EQ(std::vector<Bytes>(leds.begin(), leds.begin() + 4),
              (std::vector<Bytes>{{0xB0, 0x5B, 0x00}, {0xB0, 0x5C, 0x19}, {0xB0, 0x5D, 0x19}, {0xB0, 0x5E, 0x00}}));
}

TEST(LaunchpadMessages, SetupPageMarksThePadOfTheCurrentSteps)
{
    GridDevice grid(kLaunchpadProName);
    ASSERT_TRUE(grid.openLeds());
    grid.takeLeds();
    grid.device->enterSetupPage();
    const std::vector<Bytes> leds = grid.takeLeds();
    // A clear, four arrows, then 64 pads of which only the top-left one
    // (column 0, row 7: note 81) has the colour of the current steps.
    ASSERT_EQ(leds.size(), 1u + 4u + 64u);
    EXPECT_EQ(leds[1], (Bytes{0xB0, 0x5B, 0x00}));
    EXPECT_EQ(leds[3], (Bytes{0xB0, 0x5D, 0x02}));
    for (size_t i = 5; i < leds.size(); ++i) EXPECT_EQ(leds[i][2], leds[i][1] == 81 ? 0x05 : 0x02) << int(leds[i][1]);
}

// The setup page opened while only the grid's input port is open: when its
// LED port opens, the device is set up and shows the setup page (arrows and
// pads), not the play layout's side buttons.
TEST(LaunchpadMessages, TheSetupPageIsDrawnWhenTheLedPortOpens)
{
    GridDevice grid(kLaunchpadProName);
    LaunchpadControl& device = *grid.device;
    ASSERT_TRUE(device.openInPort(0, "Pad In"));
    device.handleInput({0xB0, 0x5D, 0x7F});  // left held, then right
    device.handleInput({0xB0, 0x5E, 0x7F});
    const auto posted = grid.host.takePosted();
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted[0].code, kGridSetupPageOpen);
    device.applyCode(posted[0].code, posted[0].message);
    ASSERT_TRUE(device.setupPageShown());

    ASSERT_TRUE(grid.openLeds());
    const std::vector<Bytes> opened = grid.takeLeds();
    device.drawSetupPage();
    const std::vector<Bytes> page = grid.takeLeds();
    ASSERT_EQ(page.size(), 4u + 64u);
    ASSERT_GE(opened.size(), page.size());
    EXPECT_EQ(std::vector<Bytes>(opened.end() - static_cast<std::ptrdiff_t>(page.size()), opened.end()), page);
    for (const Bytes& message : opened) {
        if (message.size() == 3 && message[0] == 0x90) {
            EXPECT_NE(message[1] % 10, 9) << "side button " << int(message[1]);
        }
    }
}

}  // namespace
