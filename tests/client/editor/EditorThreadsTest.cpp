// The client editor between the host's thread and the idle step, which runs
// on a timer thread of our own while no window is open.
#include "client/editor/PlugEd.h"

#include "Platform/midiport/FakeMidiPorts.h"
#include "Platform/os/BundleResources.h"
#include "client/engine/ClientHost.h"
#include <cJSON.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

// The host saves and loads states while the idle step moves the closed
// editor's port menu between two ports: the port name both touch is never
// read while it is written.
TEST(ClientEditorThreads, HostStateCallsAndTheIdleStepsPortChoicesShareThePortName)
{
    FakeMidiSystem system;
    system.setPorts(MidiPort::Direction::output, {"Synth A", "Synth B"});
    ManualIdleTimer idleTimer;  // only the test's threads run idle steps
    Plug plug(&ClientHost::callback, &makeClientEditor);
    plug.setOutputPort(system.factory()(MidiPort::Direction::output, "RtMidi Output Client"));
    plug.offerPortName("Synth B");
    plug.idle();
    ASSERT_EQ(plug.outputPortIndex(), 1);
    void* data = nullptr;
    const int32_t size = plug.getChunk(&data, false);
    const std::vector<char> withB(static_cast<char*>(data), static_cast<char*>(data) + size);

    constexpr int kRounds = 200;
    std::latch start(2);
    std::thread timer([&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            plug.offerPortName(round % 2 ? "Synth B" : "Synth A");
            plug.idle();
        }
    });
    start.arrive_and_wait();
    for (int round = 0; round < kRounds; ++round) {
        void* saved = nullptr;
        EXPECT_GT(plug.getChunk(&saved, false), 0);
        ASSERT_EQ(plug.setChunk(const_cast<char*>(withB.data()), size, false), size);
    }
    timer.join();
    // The last name offered wins, and the menu and the port agree.
    plug.offerPortName("Synth A");
    plug.idle();
    EXPECT_EQ(plug.outputPortIndex(), 0);
    EXPECT_EQ(static_cast<PlugEd*>(plug.getEditor())->selectedPortName(), "Synth A");
    plug.setOutputPort(nullptr);  // the fake system goes first
}

// The host saves while the UI thread opens the editor, flips the device
// id's display and closes it again: a save on the host's thread never reads
// the views or the UI thread's fields, and the last flip reaches the state.
TEST(ClientEditorThreads, TheHostSavesWhileTheUiThreadOpensAndClosesTheEditor)
{
    setBundleContentsFolder(std::string(ORVIX_CLIENT_BUNDLE) + "/Contents");
    {
        ManualIdleTimer idleTimer;
        Plug plug(&ClientHost::callback, &makeClientEditor);
        auto* editor = static_cast<PlugEd*>(plug.getEditor());
        constexpr int kRounds = 12;
        std::latch start(2);
        std::thread ui([&] {
            start.arrive_and_wait();
            int window = 0;
            for (int round = 0; round < kRounds; ++round) {
                editor->open(&window);
                editor->setDeviceIdHex(round % 2 == 0);
                plug.idle();
                editor->close();
            }
        });
        start.arrive_and_wait();
        for (int round = 0; round < 200; ++round) {
            void* saved = nullptr;
            EXPECT_GT(plug.getChunk(&saved, false), 0);
        }
        ui.join();
        cJSON* state = plug.createStateJSON(false);
        const cJSON* settings = cJSON_GetObjectItemCaseSensitive(state, "settings");
        EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItemCaseSensitive(settings, "deviceIDAltText")));
        cJSON_Delete(state);
    }
    setBundleContentsFolder({});
}

}  // namespace
