// The grid controller's port menus of the open master editor, on ports in
// memory: the engine's watchdog hands a moved port to the menu, and the
// menu's choice, the engine's or the user's, opens the port and is kept in
// the preferences.
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Platform/midiport/FakeMidiPorts.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriPreferences.h"
#include "master/engine/grid/LaunchpadModels.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/support/ManualIdleTimer.h"

#include <gtest/gtest.h>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

using Direction = MidiPort::Direction;

struct GridPortMenus : ::testing::Test {
    GridPortMenus()
    {
        system.setPorts(Direction::input, {"Other In", "Pad In"});
        system.setPorts(Direction::output, {"Pad LEDs", "Synth"});
        plug->gridPortFactory = system.factory();
        editor().midiInLister = system.factory()(Direction::input, "RtMidi Input Client");
        editor().midiOutLister = system.factory()(Direction::output, "RtMidi Output Client");
        rareriPreferences().setString("Grid Controller In", "Pad In");
        rareriPreferences().setString("Grid Controller Out", "Pad LEDs");
        EXPECT_TRUE(editor().open(&window));
    }
    ~GridPortMenus() override { editor().close(); }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    int inIndex() { return plug->gridController()->portIndex(LaunchpadControl::kInRole); }
    // A grid message: the worker checks the ports before applying it.
    void gridMessage() { post(*plug, std::make_unique<ControllerEDLEntry>(kGridLayoutHome)); }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    FakeMidiSystem system;  // outlives the plug and the editor's listers
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

TEST_F(GridPortMenus, MovedAndChosenPortsAreOpenedAndKept)
{
    post(*plug, std::make_unique<ControllerSetupEDLEntry>(ControllerSetupEDLEntry::kSetModel, 0, kLaunchpadXName));
    ASSERT_NE(plug->gridController(), nullptr);
    editor().selectGridControllerPorts();
    editor().idle();
    waitForWorker(*plug);
    ASSERT_EQ(inIndex(), 1);
    EXPECT_EQ(editor().gridInPortName(), "Pad In");
    gridMessage();  // the first check counts the ports

    // Our port moves from number 1 to 2; number 1 is now another one's.
    system.setPorts(Direction::input, {"New In", "Other In", "Pad In"});
    gridMessage();
    EXPECT_EQ(inIndex(), 1);  // handed to the menu
    gridMessage();            // a check before the editor's idle changes nothing
    EXPECT_EQ(inIndex(), 1);
    editor().idle();
    waitForWorker(*plug);
    EXPECT_EQ(inIndex(), 2);
    EXPECT_NE(system.openPort(Direction::input, "Pad In"), nullptr);
    EXPECT_EQ(rareriPreferences().getString("Grid Controller In"), "Pad In");

    // The user turns the menu one entry up, onto "Other In".
    MidiPortSelectMenu* menu = editor().gridPortMenus[0];
    menu->onWheel(CPoint(), -1, 0);
    waitForWorker(*plug);
    EXPECT_EQ(inIndex(), 1);
    EXPECT_NE(system.openPort(Direction::input, "Other In"), nullptr);
    EXPECT_EQ(rareriPreferences().getString("Grid Controller In"), "Other In");
    EXPECT_EQ(editor().gridInPortName(), "Other In");
}

}  // namespace
