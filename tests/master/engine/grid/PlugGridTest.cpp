// The master's grid records: kind 43 chooses the model and opens the ports
// the preferences name, kind 42 drives the device, and neither is an undo
// step; the grid's notes go to its note port or to the host.
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/master/engine/grid/GridTestSupport.h"

#include "master/engine/RareriPreferences.h"
#include "Platform/os/Alerts.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

using Direction = MidiPort::Direction;

class PlugGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        system.setPorts(Direction::input, {"Other In", "Pad In"});
        system.setPorts(Direction::output, {"Pad LEDs", "Synth"});
        plug->gridPortFactory = system.factory();
        // The ports a user chose in the setup, kept in the global preferences.
        rareriPreferences().setString("Grid Controller In", "Pad In");
        rareriPreferences().setString("Grid Controller Out", "Pad LEDs");
        rareriPreferences().setString("Grid Controller MIDI Out", "");
        waitForWorker(*plug);
    }
    void TearDown() override { plug.reset(); }
    void setup(int32_t action, int32_t index, std::string name)
    {
        post(*plug, std::make_unique<ControllerSetupEDLEntry>(action, index, std::move(name)));
    }
    void code(int32_t c, Bytes message = {})
    {
        auto entry = std::make_unique<ControllerEDLEntry>(c);
        entry->message = std::move(message);
        post(*plug, std::move(entry));
    }
    std::vector<Bytes> hostMessages()
    {
        std::vector<Bytes> out;
        ResizingRingBuffer<InternalMidiEvent>::ReaderProxy reader(plug->hostMidiRing);
        InternalMidiEvent event;
        while (reader.pop(event)) out.emplace_back(event.data(), event.data() + event.size());
        return out;
    }

    FakeMidiSystem system;  // outlives the plug and its device
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

TEST_F(PlugGrid, AModelOpensThePortsThePreferencesName)
{
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->definition.tonickey = 62;
    }
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadXName);
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->modelName(), kLaunchpadXName);
    EXPECT_EQ(device->portIndex(LaunchpadControl::kInRole), 1);
    EXPECT_EQ(device->portIndex(LaunchpadControl::kOutRole), 0);
    EXPECT_EQ(device->portIndex(LaunchpadControl::kMidiOutRole), -1);
    EXPECT_EQ(device->layoutOffset, 62);  // the posted code 9

    // The same model again keeps the device and posts nothing.
    const size_t leds = system.sentTo("Pad LEDs").size();
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadXName);
    EXPECT_EQ(plug->gridController(), device);
    EXPECT_EQ(system.sentTo("Pad LEDs").size(), leds);

    // Another model replaces it: the X's exit sequence goes out first.
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    ASSERT_NE(plug->gridController(), nullptr);
    EXPECT_STREQ(plug->gridController()->modelName(), kLaunchpadProName);
    const auto sent = system.sentTo("Pad LEDs");
    EXPECT_NE(std::find(sent.begin(), sent.end(), Bytes{0xF0, 0x00, 0x20, 0x29, 0x02, 0x0C, 0x10, 0x00, 0xF7}),
              sent.end());
}

TEST_F(PlugGrid, AnUnknownModelRemovesTheDevice)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    ASSERT_NE(plug->gridController(), nullptr);
    setup(ControllerSetupEDLEntry::kSetModel, 0, "Launchpad Mk9");
    EXPECT_EQ(plug->gridController(), nullptr);
    code(kGridPadOn, {0x90, 11, 100});
    setup(ControllerSetupEDLEntry::kOpenOutPort, 0, "Pad LEDs");
    EXPECT_TRUE(hostMessages().empty());
    EXPECT_FALSE(plug->canUndo());
}

TEST_F(PlugGrid, PadsPlayToTheNotePortOrToTheHost)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    // The drained notes reach the master's own MIDI handling, which holds the key.
    code(kGridPadOn, {0x90, 11, 100});
    EXPECT_NE(plug->heldKeys[60].load(), 0);
    code(kGridPadOff, {0x90, 11, 0});
    EXPECT_EQ(plug->heldKeys[60].load(), 0);
    EXPECT_EQ(hostMessages(), (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 0}}));

    setup(ControllerSetupEDLEntry::kOpenMidiOutPort, 1, "Synth");
    code(kGridPadOn, {0x90, 12, 90});
    EXPECT_TRUE(hostMessages().empty());
    EXPECT_EQ(system.sentTo("Synth"), (std::vector<std::vector<unsigned char>>{{0x90, 61, 90}}));
    setup(ControllerSetupEDLEntry::kOpenMidiOutPort, -1, "");
    EXPECT_EQ(plug->gridController()->portIndex(LaunchpadControl::kMidiOutRole), -1);
    EXPECT_FALSE(plug->canUndo());
}

TEST_F(PlugGrid, AKeyHeldByIncomingMidiIsRetriggered)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    plug->heldKeys[60] = 1;  // held on channel 1
    code(kGridPadOn, {0x90, 11, 100});
    // The retrigger note-off stays inside the master; the key is held again.
    EXPECT_EQ(hostMessages(), (std::vector<Bytes>{{0x90, 60, 100}}));
    EXPECT_EQ(plug->heldKeys[60].load(), 1);
}

TEST_F(PlugGrid, TheGridFollowsBypassAndTheActiveScale)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    code(kGridLayoutSteps, {2, 5});
    plug->setParameter(kParamBypass, 1.0f);
    post(*plug, makePlainEntry(kEDLBypassRequest));
    EXPECT_TRUE(device->bypassMode());
    EXPECT_EQ(device->rowStep, 8);
    plug->setParameter(kParamBypass, 0.0f);
    post(*plug, makePlainEntry(kEDLBypassRequest));
    EXPECT_FALSE(device->bypassMode());
    EXPECT_EQ(device->columnStep, 2);
    EXPECT_EQ(device->rowStep, 5);

    // Another active scale brings its own steps; the first brings back its own.
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    post(*plug, std::move(insert));
    post(*plug, std::make_unique<ScaleEDLEntry>(1, 0));
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(device->columnStep, 1);
    EXPECT_EQ(device->rowStep, 8);
    // A new map size of the active scale moves the periods' first keys:
    // with 7 keys, pad 7 (note 67) starts a period.
    ASSERT_EQ(device->pad(7).kind, 0);
    post(*plug, std::make_unique<MapEDLEntry>(1, 7, -1));
    EXPECT_EQ(device->pad(7).kind, 1);
    post(*plug, std::make_unique<ScaleEDLEntry>(0, 0));
    EXPECT_EQ(device->columnStep, 2);
    EXPECT_EQ(device->rowStep, 5);
}

// A re-link brings the grid up to date before the new library gets the dump.
TEST_F(PlugGrid, ARelinkRefreshesTheGridBeforeTheDump)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    static LaunchpadControl* device = nullptr;
    static std::vector<int> columnStepsAtDump;
    device = plug->gridController();
    ASSERT_NE(device, nullptr);
    code(kGridLayoutSteps, {2, 5});
    device->columnStep = 3;  // out of step with the active scale
    OrvixFunctions table;
    table.sendDump = [] { columnStepsAtDump.push_back(device->columnStep); };
    ScopedOrvixTable dumps(table);
    post(*plug, makePlainEntry(kEDLReinitialiseRequest));
    EXPECT_EQ(columnStepsAtDump, std::vector<int>{2});
    device = nullptr;
}

TEST_F(PlugGrid, OnlyABypassChangeOfAPublishingMasterReachesTheGrid)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    // The same bypass value again leaves the grid's steps as they are.
    device->columnStep = 3;
    post(*plug, makePlainEntry(kEDLBypassRequest));
    EXPECT_EQ(device->columnStep, 3);
    // An instance that publishes nothing keeps its grid when bypassed.
    plug->masterRegistered.store(false);
    plug->setParameter(kParamBypass, 1.0f);
    post(*plug, makePlainEntry(kEDLBypassRequest));
    EXPECT_FALSE(device->bypassMode());
    EXPECT_EQ(device->columnStep, 3);
}

TEST_F(PlugGrid, AStateLoadTakesTheLayoutHome)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    code(kGridLayoutUpStep);
    ASSERT_EQ(plug->gridController()->layoutOffset, 61);
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::string state(static_cast<const char*>(data), static_cast<size_t>(size));
    ASSERT_NE(plug->setChunk(const_cast<char*>(state.data()), size, false), 0);
    waitForWorker(*plug);
    EXPECT_EQ(plug->gridController()->layoutOffset, 60);

    // Loaded at once while the editor holds the worker: the same.
    code(kGridLayoutUpStep);
    ASSERT_EQ(plug->gridController()->layoutOffset, 61);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        ASSERT_NE(plug->setChunk(const_cast<char*>(state.data()), size, false), 0);
    }
    waitForWorker(*plug);
    EXPECT_EQ(plug->gridController()->layoutOffset, 60);
}

// A scale change redraws the grid under the active scale's lock. When an LED
// send fails there while the input thread waits for that lock (an arrow let
// go redraws the arrows), the port recheck closes the vanished input port
// only after the lock is released: closing waits for the input thread.
TEST_F(PlugGrid, APortRecheckDuringAScaleRefreshWaitsForTheScaleLock)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    LaunchpadControl* device = plug->gridController();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->portIndex(LaunchpadControl::kInRole), 1);
    system.inject("Pad In", {0xB0, 94, 127});  // the right arrow held
    waitForWorker(*plug);
    std::thread input;
    std::atomic<bool> started{false};
    system.onFailedSend = [&] {
        if (started.exchange(true)) return;
        input = std::thread([&] { system.inject("Pad In", {0xB0, 94, 0}); });
        system.waitUntilDelivering();
    };
    system.setPorts(Direction::input, {"Other In"});
    system.failSends = true;
    plug->postEntry(std::make_unique<MapEDLEntry>(0, 7, -1));
    if (!plug->waitForIdle(std::chrono::seconds(20))) {
        ADD_FAILURE() << "the edit worker and the input thread wait for each other";
        std::abort();  // neither can be joined
    }
    input.join();
    system.onFailedSend = nullptr;
    system.failSends = false;
    EXPECT_TRUE(started.load());
    EXPECT_EQ(device->portIndex(LaunchpadControl::kInRole), -1);
    Alerts::getInstance().takeAll();
}

TEST_F(PlugGrid, InputFromTheDeviceReachesTheWorker)
{
    setup(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadProName);
    system.inject("Pad In", {0x90, 11, 100});
    waitForWorker(*plug);
    EXPECT_EQ(hostMessages(), (std::vector<Bytes>{{0x90, 60, 100}}));
}

}  // namespace
