// The grid controller's ports: opening by number and name, failures, the
// watchdog without an editor, the error path, and the input thread sending
// LED feedback while the edit worker sends and re-opens.
#include "tests/master/engine/grid/GridTestSupport.h"

#include "Platform/os/Alerts.h"

#include <atomic>
#include <thread>

using namespace rareri;

namespace {

using Direction = MidiPort::Direction;

std::vector<Alert> takeAlerts() { return Alerts::getInstance().takeAll(); }

TEST(LaunchpadPorts, ReopeningTheSamePortOnlyRedraws)
{
    GridDevice grid(kLaunchpadProName);
    ASSERT_TRUE(grid.openLeds());
    FakeMidiPort* port = grid.leds();
    const size_t firstDraw = grid.takeLeds().size();
    ASSERT_TRUE(grid.openLeds());
    EXPECT_EQ(grid.leds(), port);
    EXPECT_EQ(port->openCount(), 1);
    EXPECT_EQ(grid.takeLeds().size(), firstDraw);
}

TEST(LaunchpadPorts, AFailedOpenAlertsAndLeavesThePortClosed)
{
    GridDevice grid(kLaunchpadProName);
    takeAlerts();
    grid.system.failOpens = true;
    EXPECT_FALSE(grid.device->openOutPort(0, "Pad LEDs"));
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), -1);
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix Rareri");
    EXPECT_FALSE(grid.device->openInPort(5, "Nothing"));
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kInRole), -1);
    takeAlerts();
}

TEST(LaunchpadPorts, WithoutPortObjectsNothingOpens)
{
    FakeMidiSystem system;
    system.noPortObjects = true;
    FakeGridHost host;
    auto device = makeLaunchpad(kLaunchpadXName, host, system.factory());
    EXPECT_FALSE(device->openOutPort(0, "Pad LEDs"));
    EXPECT_TRUE(device->portNames(true).empty());
    device->checkPorts();
    device->handleInput({0xB0, 0x5E, 0x7F});
    device->handleInput({0xB0, 0x5E, 0x00});
    EXPECT_EQ(host.takePosted().size(), 1u);
}

TEST(LaunchpadPorts, SysexIsCheckedBeforeItIsSent)
{
    FakeMidiSystem system;
    system.setPorts(Direction::output, {"Out"});
    FakeMidiPort port(system, Direction::output, "RtMidi Output Client");
    std::vector<std::pair<bool, std::string>> reports;
    port.setErrorCallback([&](bool warning, const std::string& text) { reports.emplace_back(warning, text); });
    ASSERT_TRUE(port.open(0, "Orvix"));
    const unsigned char empty[] = {0xF0, 0xF7};
    EXPECT_TRUE(port.sendSysexAsynchronous(empty, 2));
    EXPECT_EQ(port.sent(), (std::vector<std::vector<unsigned char>>{{0xF0, 0xF7}}));
    EXPECT_FALSE(port.sendSysexAsynchronous(empty, 1));
    EXPECT_FALSE(port.sendSysexAsynchronous(empty, 0));
    EXPECT_EQ(port.sent().size(), 1u);
    EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{
                           {true, "MidiOutCore::sendSysexAsynchronous: message format problem ... not sysex"},
                           {true, "MidiOutCore::sendSysexAsynchronous: no data in message argument!"}}));
}

TEST(LaunchpadPorts, WithoutAnEditorPortsAreFollowedByTheirNames)
{
    GridDevice grid(kLaunchpadProName);
    ASSERT_TRUE(grid.device->openOutPort(1, "Synth"));
    grid.device->checkPorts();  // the first check only counts
    // Another port comes: ours keeps its number and stays open.
    grid.system.setPorts(Direction::output, {"Pad LEDs", "Synth", "Other"});
    grid.device->checkPorts();
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 1);
    // The name check once a second leaves a port alone that kept its name.
    grid.clock += 5000;
    grid.device->checkPorts();
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 1);
    EXPECT_NE(grid.system.openPort(Direction::output, "Synth"), nullptr);
    // Ours moves to number 0, then goes, and can be opened again.
    grid.system.setPorts(Direction::output, {"Synth"});
    grid.device->checkPorts();
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 0);
    grid.system.setPorts(Direction::output, {});
    grid.device->checkPorts();
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), -1);
    EXPECT_EQ(grid.system.openPort(Direction::output, "Synth"), nullptr);
    grid.system.setPorts(Direction::output, {"Pad LEDs", "Synth"});
    EXPECT_TRUE(grid.device->openOutPort(1, "Synth"));
}

TEST(LaunchpadPorts, AnOpenEditorIsAskedToFollowTheMovedPort)
{
    GridDevice grid(kLaunchpadProName);
    grid.host.editorOpen = true;
    grid.host.editorTakes = true;
    grid.host.editorNames[LaunchpadControl::kOutRole] = "Synth";
    ASSERT_TRUE(grid.device->openOutPort(1, "Synth"));
    grid.device->checkPorts();
    grid.system.setPorts(Direction::output, {"New", "Pad LEDs", "Synth"});
    grid.device->checkPorts();
    const std::vector<std::pair<int, std::string>> handed{{1, "Synth"}};
    EXPECT_EQ(grid.host.selections, handed);
    // The editor took it (and posts the re-open itself): the port is untouched.
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 1);
    // Until the editor's re-open arrives, number 1 is another device's port:
    // the name check leaves it alone.
    grid.clock += 5000;
    grid.device->checkPorts();
    EXPECT_EQ(grid.host.selections, handed);
    ASSERT_TRUE(grid.device->openOutPort(2, "Synth"));
    grid.clock += 5000;
    grid.device->checkPorts();
    EXPECT_EQ(grid.host.selections, handed);
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 2);
}

TEST(LaunchpadPorts, AFailedSendAlertsAndRechecksThePorts)
{
    GridDevice grid(kLaunchpadProName);
    ASSERT_TRUE(grid.openLeds());
    grid.device->checkPorts();
    takeAlerts();
    grid.system.setPorts(Direction::output, {});
    grid.system.failSends = true;
    grid.device->drawArrows();
    const auto alerts = takeAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts[0].title, "Orvix Rareri");
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), -1);
}

// LED feedback that fails on the input thread leaves the port and the
// editor's menus alone there; the worker's next check does the recheck.
TEST(LaunchpadPorts, AFailedFeedbackSendIsRecheckedByTheWorker)
{
    GridDevice grid(kLaunchpadProName);
    grid.host.editorOpen = true;
    grid.host.editorNames[LaunchpadControl::kOutRole] = "Pad LEDs";
    ASSERT_TRUE(grid.openLeds());
    grid.device->checkPorts();
    takeAlerts();
    grid.system.setPorts(Direction::output, {});
    grid.system.failSends = true;
    grid.device->handleInput({0xB0, 95, 0x00});  // a page button let go redraws the page buttons
    EXPECT_FALSE(takeAlerts().empty());
    EXPECT_TRUE(grid.host.selections.empty());
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 0);
    grid.device->checkPorts();
    EXPECT_EQ(grid.host.selections, (std::vector<std::pair<int, std::string>>{{1, "(none)"}}));
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), -1);
}

// LED feedback that fails on the input thread while the watchdog queries the
// same port: the failure is the send's, and the watchdog, which finds the
// port where it was, keeps it.
TEST(LaunchpadPorts, TheWatchdogTakesNoFailureOfASendForItsOwn)
{
    GridDevice grid(kLaunchpadMk1Name);
    ASSERT_TRUE(grid.device->openInPort(0, "Pad In"));
    ASSERT_TRUE(grid.openLeds());
    grid.device->checkPorts();
    grid.system.failSends = true;
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (int i = 0; i < 500; ++i) {
            grid.system.inject("Pad In", {0xB0, 107, 0x7F});
            grid.system.inject("Pad In", {0xB0, 107, 0x00});
        }
        done.store(true);
    });
    while (!done.load()) grid.device->checkPorts();
    input.join();
    takeAlerts();
    EXPECT_EQ(grid.device->portIndex(LaunchpadControl::kOutRole), 0);
}

// The input thread lights arrows and page buttons while the edit worker
// redraws, re-opens the LED port and moves the layout.
TEST(LaunchpadPorts, InputFeedbackAndWorkerSendsShareThePort)
{
    GridDevice grid(kLaunchpadMk1Name);
    ASSERT_TRUE(grid.device->openInPort(0, "Pad In"));
    ASSERT_TRUE(grid.openLeds());
    std::thread input([&] {
        for (int i = 0; i < 200; ++i) {
            grid.system.inject("Pad In", {0xB0, 107, 0x7F});
            grid.system.inject("Pad In", {0xB0, 107, 0x00});
            grid.system.inject("Pad In", {0xB0, 108, 0x00});
        }
    });
    for (int i = 0; i < 50; ++i) {
        grid.device->applyCode(kGridLayoutUpStep, {});
        grid.device->openOutPort(i % 2, i % 2 ? "Synth" : "Pad LEDs");
        grid.device->applyCode(kGridLayoutDownStep, {});
        grid.device->applyCode(kGridChordAreaOn, {});
        grid.device->applyCode(kGridChordAreaOff, {});
    }
    input.join();
    EXPECT_EQ(grid.host.takePosted().size(), 200u);
    for (const Bytes& message : grid.system.sentTo("Pad LEDs")) EXPECT_FALSE(message.empty());
}

}  // namespace
