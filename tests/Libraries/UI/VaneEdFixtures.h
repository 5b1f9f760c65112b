/*
 * Supplies a fake effect, an editor built on VaneEd and a gtest fixture that ties them together
 * for editor tests on the headless frame. FakeEffect has five parameters and records automation.
 * It can also be made to hand back an empty chunk. TestVaneEd reads its layout from a string and
 * takes the clock, screen rect, OpenGL flag and preset folders from plain fields, so a test steers
 * each one directly. VaneEdFixture makes a fresh temporary folder for each test, builds
 * preferences from a fixed schema, then the editor, and attaches the editor to the effect. Tests
 * open the editor with a layout and advance it with tickAt.
 */
#pragma once
// A fake effect, an editor on VaneEd with an injected clock, screen and
// preset folders, and a fixture that owns both with a MIDI map and global
// preferences in a temporary folder. Everything runs on the headless frame.

#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// kFakeParams comes last, so its value, 5, is the parameter count handed to PlugBaseJSON.
enum FakeParameter : int32_t { kBypass, kLevel, kSix, kTwelve, kSteps, kFakeParams };

// One entry per FakeParameter in enum order: Bypass is on/off over 0..1, Level is linear with
// default 0.5, Six and Twelve step over 0..36, and Steps takes integers 0..4.
inline PlugParameter fakeParameterTable[] = {
    {"Bypass", "", 0, 0, 1, kCurveOnOff, 0, 0},       {"Level", "", 0.5f, 0, 1, kCurveLinear, 0, 0},
    {"Six", "", 0, 0, 36, kCurveStepsOfSix, 0, 0},    {"Twelve", "", 0, 0, 36, kCurveStepsOfTwelve, 0, 0},
    {"Steps", "", 0, 0, 4, kCurveIntegerSteps, 0, 0},
};

// Lists the parameter enum and then the GUI tags from 500 to 802; registerParameterNames reads it
// so layout attributes such as tag=kLevel or tag=kGUIPresetMenu resolve to numbers.
inline constexpr const char* kFakeEnumText =
    "kBypass=0, kLevel, kSix, kTwelve, kSteps, kFakeParams, kGUIMode=500, kGUISetup, kGUIAbout, kGUISetupPage, "
    "kGUIPrefsChange, kGUIUIPrefsChange, kGUIUndo, kGUIRedo, kGUIResize, kGUIResizeY, kGUIPresetPage, "
    "kGUIABMenu, kGUIABMenuAlt, kGUICopyTo, kGUIPresetBox, kGUIPresetPrev, kGUIPresetMenu, "
    "kDefaultPresetFolderMenu, kGUIPresetNext, kGUIPresetName, kGUISave, kGUILoad, kGUIFrame=802";

// Host callback that answers 0 to every opcode, so the effect runs without a host.
inline intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

class FakeEffect : public PlugBaseJSON {
public:
    FakeEffect() : PlugBaseJSON(silentHost, 1, kFakeParams, 0x46616b65, fakeParameterTable, 2)
    {
        registerParameterNames(kFakeEnumText);
        setCompressionLevel(0);
    }
    void processFloat(float**, float**, int32_t, double) override {}
    void processDouble(double**, double**, int32_t, double) override {}
    bool getProductString(char* text) override
    {
        std::strcpy(text, "Orvix Rareri");
        return true;
    }
    // The fixture points this at "Default" in the test's temporary folder, so saving or resetting
    // the default state stays inside that folder.
    const char* getDefaultStatePath() override { return defaultStatePath.c_str(); }
    int32_t getChunk(void** data, bool isPreset) override
    {
        // With chunkLost set, the base getChunk is never called and the caller sees a size of 0
        // with no data.
        return chunkLost ? 0 : PlugBaseJSON::getChunk(data, isPreset);
    }
    void setParameterAutomated(int32_t index, float value) override
    {
        // Every automation call is logged before it goes to the base class, so a test can check
        // which indices the editor touched.
        automated.emplace_back(index, value);
        PlugBaseJSON::setParameterAutomated(index, value);
    }
    std::string defaultStatePath;
    std::vector<std::pair<int32_t, float>> automated;
    // getChunk gives nothing, as when the state cannot be copied.
    bool chunkLost = false;
};

// A control that takes part in MIDI learn, as product widgets do.
class LearnControl : public CControl, public nCanMIDILearn {
public:
    using CControl::CControl;
};

// A view that wants a tooltip.
class TooltipControl : public CControl, public nCanMouseoverTooltip {
public:
    using CControl::CControl;
    bool wantsMouseoverTooltip() override { return true; }
    long getMouseoverTooltipTag() override { return getTag(); }
};

class TestVaneEd : public VaneEd {
public:
    TestVaneEd(AudioEffect* effect, VaneGlobalPreferences* preferences, MidiMap* map)
        : VaneEd(effect, 992, 702, 600, 48, preferences)
    {
        // The fixture owns the map; the editor only keeps the pointer.
        midiMap = map;
        // The test's own views, registered as a product editor does.
        widgets.add("LearnControl",
                    [](const LayoutElement& e) -> CView* { return new LearnControl(e.rect, e.listener, e.tag); });
        widgets.add("TooltipControl",
                    [](const LayoutElement& e) -> CView* { return new TooltipControl(e.rect, e.listener, e.tag); });
        // A layout element of this name becomes the editor's hidden mouseover tooltip view, stored
        // in tooltips.mouseoverTooltip as it is built.
        widgets.add("TestTooltip", [this](const LayoutElement& e) -> CView* {
            tooltips.mouseoverTooltip = new CControl(e.rect, e.listener, -1);
            tooltips.mouseoverTooltip->setVisible(false);
            return tooltips.mouseoverTooltip;
        });
    }

    // The layout comes from the test, not from a bundle.
    void loadLayoutResource(const char*) override
    {
        // loadLayoutText is given a writable buffer, so it works on a copy and layoutText stays
        // unchanged for the next open.
        std::string copy = layoutText;
        loadLayoutText(copy.data(), copy.size());
    }
    int64_t milliseconds() override { return now; }
    CRect screenRect() override { return screen; }
    bool frameIsOpenGL() override { return openGL; }
    std::string machinePresetFolder() override { return machineFolder; }
    std::string userPresetFolder() override { return userFolder; }
    void applyGlobalPreferences() override
    {
        // Counts calls before running the real apply, so tests can tell how often preferences were
        // pushed to the editor.
        ++preferenceApplications;
        VaneEd::applyGlobalPreferences();
    }

    // The static_cast holds only while the frame uses the headless backend.
    HeadlessFrameBackend* backend() { return static_cast<HeadlessFrameBackend*>(frame->getBackend()); }
    // Runs one tick at the given clock.
    void tickAt(int64_t ms)
    {
        // The clock is set before the idle step runs, so any timed work in doIdleStuff sees ms as
        // the current time.
        now = ms;
        doIdleStuff();
    }

    using VaneEd::baseWidth;
    using VaneEd::currentChunk;
    using VaneEd::freeHeight;
    using VaneEd::handlePresetMenuChoice;
    using VaneEd::helpHeight;
    using VaneEd::loadingState;
    using VaneEd::midiLearn;
    using VaneEd::mouseoverHelp;
    using VaneEd::sliderTooltips;
    using VaneEd::tooltips;
    using VaneEd::presetFolderPreference;
    using VaneEd::presets;
    using VaneEd::rect;
    using VaneEd::relayoutPending;
    using VaneEd::requestedUiMode;
    using VaneEd::resizePending;
    using VaneEd::setupShown;
    using VaneEd::wheelSensitivity;
    using VaneEd::zoomPart;
    using VaneEd::zoomState;

    std::string layoutText;
    // The clock starts at 1000 ms, and openAndTick-style helpers tick at that same time first.
    int64_t now = 1000;
    CRect screen;
    bool openGL = false;
    std::string machineFolder;
    std::string userFolder;
    int preferenceApplications = 0;
    // Its address is the parent handle that open() passes in headless runs.
    int window = 0;
};

// The test reads datatype 2 entries with getString, "Meter Steps" (0) with getInt and "Fade" (1)
// with getDouble. Page 0 and page 1 split the rows into sections, and the one-value "Odd" slider
// gets no row.
inline constexpr const char* kPreferenceSchema = R"({
 "Mouseover Help": {"datatype": 2, "controltype": "onofftextbutton", "values": ["Off", "On"], "value": "Off", "page": 0},
 "MouseWheel Sensitivity": {"datatype": 2, "controltype": "selector", "values": ["Fine", "Med", "Broad"], "value": "Med", "page": 0},
 "Meter Steps": {"datatype": 0, "controltype": "textvalue", "values": [0, 10], "value": 3, "page": 1},
 "Fade": {"datatype": 1, "controltype": "textvalue", "values": [0, 100], "value": 25, "unit": "ms", "page": 0},
 "Theme": {"datatype": 2, "controltype": "menu", "values": ["Dark", "Light", "A theme whose name is far too long for its row"], "value": "Dark", "page": 0},
 "Odd": {"datatype": 2, "controltype": "slider", "values": ["A"], "value": "A", "page": 0}
})";

struct VaneEdFixture : ::testing::Test {
    std::filesystem::path folder;
    MidiMap map;
    std::unique_ptr<VaneGlobalPreferences> preferences;
    FakeEffect effect;
    // Created with new in the constructor and handed to the effect with setEditor.
    TestVaneEd* editor;

    VaneEdFixture()
    {
        // The process id and the test name keep concurrent test processes, and each test, in
        // separate folders.
        folder =
            std::filesystem::temp_directory_path() / ("vaneed-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything a crashed earlier run of the same test left behind.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "config");
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        preferences = std::make_unique<VaneGlobalPreferences>("OrvixVaneEdTest", VaneEd::kFirstPreferenceTag);
        preferences->loadSchema(kPreferenceSchema);
        // The editor is built only after the schema is loaded, so the preference rows it builds
        // see every entry.
        editor = new TestVaneEd(&effect, preferences.get(), &map);
        effect.setEditor(editor);
        effect.defaultStatePath = (folder / "Default").string();
    }
    ~VaneEdFixture() override
    {
        // Detaches the editor before the members are destroyed; effect is declared after map and
        // preferences, so it is destroyed before them.
        effect.setEditor(nullptr);
        std::filesystem::remove_all(folder);
    }

    void open(const std::string& layout)
    {
        editor->layoutText = layout;
        // Each call replaces the layout text before opening, so one fixture can open several
        // layouts in turn.
        editor->open(&editor->window);
    }
    CControl* firstWithTag(int tag)
    {
        // A start index of -1 searches from the first control; a missing tag gives -1 and so
        // nullptr.
        const int index = editor->findNextIndexWithTag(tag, -1);
        return index >= 0 ? editor->getControl(index) : nullptr;
    }
};
