// The master's editor on the master effect, headless: what its construction
// sets up, many opens and closes of one editor, and the layout resource.
#include "master/editor/PlugEd.h"

#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Platform/kit/CControl.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/MasterFiles.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The bundle's resources (layout, UI settings, preference schema) for the
// editors made while it lives.
struct BundleResources {
    BundleResources() { setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents"); }
    ~BundleResources() { setBundleContentsFolder({}); }
};

// The idle timer fires only when a test says so, on the test's own thread.
struct ManualIdleTimer {
    ManualIdleTimer() { IdleRunLoop::offerHostTimer(&source); }
    ~ManualIdleTimer() { IdleRunLoop::withdrawHostTimer(&source); }
    ManualIdleTimer(const ManualIdleTimer&) = delete;
    ManualIdleTimer& operator=(const ManualIdleTimer&) = delete;
    ManualTimerSource source;
};

struct EditorFixture : ::testing::Test {
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }

    BundleResources bundle;  // before the effect, which builds its editor
    ManualIdleTimer idleTimer;
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

bool ascending(const std::vector<int>& v) { return std::is_sorted(v.begin(), v.end()); }

}  // namespace

TEST_F(EditorFixture, ConstructionSetsUpKeysHarmonicsTemplatesAndFileTypes)
{
    PlugEd& ed = editor();
    EXPECT_EQ(plug->editorObject(), static_cast<EditorLink*>(&ed));
    EXPECT_FALSE(ed.viewsOpen());

    EXPECT_EQ(ed.whiteKeys.size(), 75u);
    EXPECT_EQ(ed.blackKeys.size(), 53u);
    EXPECT_TRUE(ascending(ed.whiteKeys));
    EXPECT_TRUE(ascending(ed.blackKeys));
    EXPECT_EQ(ed.whiteKeys.front(), 0);
    EXPECT_EQ(ed.blackKeys.front(), 1);
    EXPECT_EQ(ed.whiteKeys.back(), 127);

    std::string expected(99, '0');
    for (int n : {1, 2, 3, 5, 7, 11, 13, 17, 19}) expected[size_t(n - 1)] = '1';
    EXPECT_EQ(displayHarmonicsText(ed.displayHarmonics), expected);

    const auto& ratios = ed.templates.ratios;
    ASSERT_EQ(ratios.size(), 2048u);
    EXPECT_EQ(ratios.front().step, 0);
    EXPECT_EQ(ratios.back().step, 2047);
    for (size_t i = 0; i < ratios.size(); ++i) {
        EXPECT_EQ(ratios[i].step, int(i));
        EXPECT_EQ(ratios[i].ratioIndex, -1);
        EXPECT_EQ(ratios[i].num, 1.0);
        EXPECT_EQ(ratios[i].den, 1.0);
        EXPECT_FALSE(ratios[i].update);
    }

    // Each record template: its kind and whether it starts a new edit.
    struct Template {
        const char* name;
        const EDLEntry& record;
        int32_t kind;
        bool newEdit;
    };
    const RecordTemplates& t = ed.templates;
    const Template templates[] = {
        {"ref freq", t.refFreq, 15, true},
        {"ref key", t.refKey, 16, true},
        {"map", t.map, 13, false},
        {"period", t.period, 17, true},
        {"steps", t.steps, 12, false},
        {"ratio", t.ratios[5], 18, true},
        {"keyboard menu", t.keyboardMenu, 22, true},
        {"macro", t.macro, 25, true},
        {"macro param", t.macroParam, 55, true},
        {"prime table", t.primeTableParam, 57, true},
        {"interval param", t.macroIntervalParam, 56, true},
        {"scale creator", t.scaleCreator, 44, true},
    };
    for (const Template& c : templates) {
        EXPECT_EQ(c.record.kind, c.kind) << c.name;
        EXPECT_EQ(c.record.newEdit, c.newEdit) << c.name;
        EXPECT_EQ(c.record.index, -1) << c.name;
    }
    EXPECT_EQ(t.refFreq.freq, 440.0);
    EXPECT_EQ(t.refKey.noteNum, 69);
    EXPECT_EQ(t.steps.numSteps, 12);
    EXPECT_EQ(t.keyboardMenu.mapStart, -1);
    EXPECT_EQ(t.keyboardMenu.octaves, -1);
    EXPECT_EQ(t.keyboardMenu.refFreq, -1.0);
    EXPECT_EQ(t.macro.stepModIndex, -1);
    EXPECT_FALSE(t.scaleCreator.update);
    EXPECT_EQ(t.scaleCreator.savedDefinition, nullptr);

    // A second editor writes the same file types and raises the flag again.
    const MasterFileTypes first = masterFileTypes();
    EXPECT_TRUE(resourcesUpdating());
    setResourcesUpdating(false);
    Plug second(nullptr, &makeMasterEditor);
    EXPECT_TRUE(resourcesUpdating());
    const char* names[] = {"Orvix Rareri scale", "TUN tuning", "Scala scale",
                           "Scala keyboard map", "MIDI",       "MIDI SysEx"};
    const char* extensions[] = {"VaveviDudir", "tun", "scl", "kbm", "mid", "syx"};
    for (size_t i = 0; i < kMasterFileTypeCount; ++i) {
        const MasterFileType& type = masterFileTypes()[i];
        EXPECT_EQ(type.name, names[i]);
        EXPECT_EQ(type.name, first[i].name);
        for (const std::string* field : {&type.macType, &type.dosType, &type.mimeType1, &type.mimeType2})
            EXPECT_EQ(*field, extensions[i]) << names[i];
        EXPECT_EQ(type.unixType, "");
    }
}

TEST(MasterFiles, AFolderSetEmptyReadsTheDocumentsFolderAgain)
{
    for (int i = 0; i < int(RememberedFolder::count); ++i) {
        const auto which = RememberedFolder(i);
        EXPECT_EQ(rememberedFolder(which), "~/Documents/");
        rememberFolder(which, "/tmp/scales/");
        EXPECT_EQ(rememberedFolder(which), "/tmp/scales/");
        rememberFolder(which, "");
        EXPECT_EQ(rememberedFolder(which), "~/Documents/");
    }
}

TEST_F(EditorFixture, PresetSubFoldersFollowThePresetFolderPreference)
{
    rareriPreferences().setPreferenceString("PresetFolder", "/tmp/orvix-presets");
    EXPECT_EQ(editor().scalesFolderName(), "/tmp/orvix-presets/Scales");
    EXPECT_EQ(editor().mappingsFolderName(), "/tmp/orvix-presets/Mappings");
    EXPECT_EQ(editor().macroPresetsFolderName(), "/tmp/orvix-presets/Macro Presets");
    rareriPreferences().setPreferenceString("PresetFolder", "");
}

TEST_F(EditorFixture, OpensAndClosesManyTimesKeepingItsSettings)
{
    PlugEd& ed = editor();
    ed.uiPage = 2;
    ed.selectedMacro = 7;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ed.open(&window));
        EXPECT_TRUE(ed.viewsOpen());
        EXPECT_TRUE(plug->editorObject()->viewsOpen());
        EXPECT_FALSE(resourcesUpdating());
        ed.idle();
        ed.close();
        EXPECT_FALSE(ed.viewsOpen());
    }
    EXPECT_EQ(ed.uiPage, 2);
    EXPECT_EQ(ed.selectedMacro, 7);
    // Still open when the effect goes: its teardown closes it.
    ed.open(&window);
}

TEST_F(EditorFixture, StepLabelsAreMeasuredWithTheEditorsFont)
{
    const PlugEd& ed = editor();
    EXPECT_GT(ed.labelWidths[0], 0.0f);  // "T"
    EXPECT_GT(ed.labelWidths[2047], ed.labelWidths[1]);
    EXPECT_GT(ed.labelWidths[2048], 0.0f);  // "P"
    EXPECT_GT(ed.labelHeight, 0.0f);
}

namespace {

// The editor with a record of what the layout asked it to make.
class RecordingEd : public PlugEd {
public:
    using PlugEd::PlugEd;
    struct Element {
        std::string name;
        int tag;  // -1 for an element without a tag
        CRect rect;
    };
    CView* createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                      CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                      char** attributes) override
    {
        elements.push_back({name, getAttribute(attributes, "tag") ? tag : -1, rect});
        return PlugEd::createView(name, rect, listener, tag, container, offset, handleOffset, attributes);
    }
    std::vector<Element> elements;
};

}  // namespace

TEST(RareriLayout, BuildsEveryBoxAndTheHeaderWithNothingReported)
{
    BundleResources bundle;
    ManualIdleTimer idleTimer;
    // Made by the effect, so that the effect's editor link is this editor.
    Plug plug(nullptr, [](Plug& effect) -> EditorLink* {
        auto* made = new RecordingEd(&effect, &rareriPreferences());
        effect.setEditor(made);
        return made;
    });
    auto* editor = static_cast<RecordingEd*>(plug.getEditor());
    int window = 0;
    ASSERT_TRUE(editor->open(&window));

    EXPECT_EQ(editor->layoutReports, std::vector<std::string>{});
    std::map<int, int> tagCount;
    std::map<std::string, int> typeCount;
    for (const auto& e : editor->elements) {
        if (e.tag >= 0) ++tagCount[e.tag];
        ++typeCount[e.name];
        EXPECT_GE(e.rect.left, 0) << e.name << " " << e.tag;
        EXPECT_GE(e.rect.top, 0) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.right, PlugEd::kWidth) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.bottom, PlugEd::kHeight + PlugEd::kHelpHeight) << e.name << " " << e.tag;
        EXPECT_GT(e.rect.width(), 0) << e.name << " " << e.tag;
    }
    for (int tag = kGUIUndoRedoBox; tag <= kGUIProcessMIDIBox; ++tag) EXPECT_EQ(tagCount[tag], 1) << "box " << tag;
    for (int tag :
         {int(kParamBypass), int(kGUIPresetMenu), int(kGUIUndo), int(kGUIRedo), int(kGUISetup), int(kGUIFrame)})
        EXPECT_EQ(tagCount[tag], 1) << "tag " << tag;
    EXPECT_EQ(typeCount["ToolTips"], 1);
    EXPECT_EQ(typeCount["nResizeBox"], 1);

    // The first tick lays the page out: the page-0 boxes show, the others'
    // stay hidden.
    editor->doIdleStuff();
    auto shown = [&](int tag) {
        auto* wrapper = dynamic_cast<iControlWrapper*>(editor->getControl(editor->findNextIndexWithTag(tag, -1)));
        auto* box = wrapper ? dynamic_cast<CGViewContainer*>(wrapper->getWrapped()) : nullptr;
        return box && !box->isHidden();
    };
    EXPECT_TRUE(shown(kGUIScaleInfoBox));
    EXPECT_TRUE(shown(kGUITuningTableBox));
    EXPECT_TRUE(shown(kGUIKeyboardBox));
    EXPECT_FALSE(shown(kGUIMacroListBox));
    EXPECT_FALSE(shown(kGUIScaleCreatorBox));
    editor->close();
}

TEST_F(EditorFixture, PreferenceTagsShowTheMastersTexts)
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    auto tagOf = [&](const char* name) {
        for (int i = 0; i < preferences.getNumItems(); ++i)
            if (preferences.getItemName(i) == std::string(name)) return int(preferences.firstTag) + i;
        return -1;
    };
    char text[256] = {};
    ASSERT_GE(tagOf("Comma Ratio"), 0);
    editor().getDisplayText(tagOf("Comma Ratio"), text, 0, -1);
    EXPECT_STREQ(text, "81/80");
    editor().gridPorts.in = "Launchpad In";
    editor().getDisplayText(tagOf("Grid Controller In"), text, 0, -1);
    EXPECT_STREQ(text, "Launchpad In");
    EXPECT_NEAR(editor().getTagValue(tagOf("Snap Max Error")), snapMaxErrorValue(nullptr), 0.05);
}
