// The grid controller's port menus of the open master editor, on ports in
// memory. The grid model comes from the setup's "Grid Controller Model" as
// the editor reads it; a port chosen in a menu, by the user or handed over
// by the engine's watchdog, is opened by the device, shown to the engine and
// kept in the preferences.
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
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

constexpr const char* kPreferences[] = {"Grid Controller Model", "Grid Controller In", "Grid Controller Out",
                                        "Grid Controller MIDI Out"};

// The setup's grid preferences for one test, put back after it: the other
// editor tests run without a grid.
struct GridPreferences {
    GridPreferences()
    {
        for (size_t i = 0; i < saved.size(); ++i) saved[i] = rareriPreferences().findValue(kPreferences[i]);
        rareriPreferences().setString("Grid Controller Model", kLaunchpadXName);
        rareriPreferences().setString("Grid Controller In", "Pad In");
        rareriPreferences().setString("Grid Controller Out", "Pad LEDs");
        rareriPreferences().setString("Grid Controller MIDI Out", "");
    }
    ~GridPreferences()
    {
        for (size_t i = 0; i < saved.size(); ++i)
            if (saved[i]) rareriPreferences().setJSON(kPreferences[i], cJSON_Duplicate(saved[i].get(), true));
    }
    std::array<JsonPtr, 4> saved;
};

struct GridPortMenus : ::testing::Test {
    GridPortMenus()
    {
        system.setPorts(Direction::input, {"Other In", "Pad In"});
        system.setPorts(Direction::output, {"Pad LEDs", "Synth"});
        // The system the engine's device and the editor's menus both see.
        plug->gridPortFactory = system.factory();
        editor().midiInLister = system.factory()(Direction::input, "RtMidi Input Client");
        editor().midiOutLister = system.factory()(Direction::output, "RtMidi Output Client");
        EXPECT_TRUE(editor().open(&window));
        // The first idle reads the preferences: the model's record makes the
        // device, which opens the named ports and hands their names to the
        // menus; the next idle shows them.
        settle();
        settle();
    }
    ~GridPortMenus() override { editor().close(); }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    // The worker's records, then the editor's idle with what they asked of
    // it, then the records that idle posted.
    void settle()
    {
        waitForWorker(*plug);
        editor().idle();
        waitForWorker(*plug);
    }
    int portIndex(int role) { return plug->gridController()->portIndex(LaunchpadControl::Role(role)); }
    // A grid record: the worker checks the ports before applying it.
    void gridRecord() { post(*plug, std::make_unique<ControllerEDLEntry>(kGridLayoutHome)); }
    // Picks the entry of that title from the menu's pop-up, as a click would.
    void choose(int menu, const std::string& title)
    {
        MidiPortSelectMenu* ports = editor().gridPortMenus[size_t(menu)];
        ports->openPopup();
        for (int32_t i = 0; i < ports->getNbEntries(); ++i)
            if (ports->getEntry(i)->title == title) {
                ASSERT_TRUE(ports->choose(i));
                waitForWorker(*plug);
                return;
            }
        FAIL() << "no entry " << title;
    }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    FakeMidiSystem system;  // outlives the plug and the editor's listers
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    GridPreferences preferences;  // after the plug, which loads the stored preferences
    int window = 0;
};

TEST_F(GridPortMenus, AChosenEntryIsOpenedShownToTheEngineAndKept)
{
    ASSERT_NE(plug->gridController(), nullptr);
    EXPECT_STREQ(plug->gridController()->modelName(), kLaunchpadXName);
    // The ports the preferences name are open, and the menus show them.
    EXPECT_EQ(portIndex(0), 1);
    EXPECT_EQ(portIndex(1), 0);
    EXPECT_EQ(plug->gridPortName(0), "Pad In");
    EXPECT_EQ(plug->gridPortName(1), "Pad LEDs");

    const struct {
        int menu;
        const char* title;
        int index;
        Direction direction;
    } cases[] = {{0, "Other In", 0, Direction::input},
                 {1, "Synth", 1, Direction::output},
                 {2, "Synth", 1, Direction::output},
                 {2, "HOST", -1, Direction::output}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "menu " << c.menu << ", " << c.title);
        choose(c.menu, c.title);
        EXPECT_EQ(plug->gridPortName(c.menu), c.title);
        EXPECT_EQ(portIndex(c.menu), c.index);
        if (c.index >= 0) {
            EXPECT_NE(system.openPort(c.direction, c.title), nullptr);
        }
        EXPECT_EQ(rareriPreferences().getString(kPreferences[c.menu + 1]), std::string(c.title));
    }
}

TEST_F(GridPortMenus, APortThatMovesIsOpenedAgainAtItsNewNumber)
{
    ASSERT_NE(plug->gridController(), nullptr);
    ASSERT_EQ(portIndex(0), 1);
    gridRecord();  // the first check counts the ports

    // Our port moves from number 1 to 2; number 1 is now another one's.
    system.setPorts(Direction::input, {"New In", "Other In", "Pad In"});
    gridRecord();
    EXPECT_EQ(portIndex(0), 1);  // handed to the menu
    gridRecord();                // a check before the editor's idle changes nothing
    EXPECT_EQ(portIndex(0), 1);
    settle();
    EXPECT_EQ(portIndex(0), 2);
    EXPECT_NE(system.openPort(Direction::input, "Pad In"), nullptr);
    EXPECT_EQ(plug->gridPortName(0), "Pad In");
    EXPECT_EQ(rareriPreferences().getString("Grid Controller In"), "Pad In");
}

}  // namespace
