// The master's editor on the master effect, headless: what its construction
// sets up, many opens and closes of one editor, and the layout resource.
#include "master/editor/PlugEd.h"
#include "tests/master/editor/HeadlessMasterEditor.h"

#include "Libraries/GLDraw/GLTextureCache.h"
#include "Libraries/UI/Editor/iControlWrapper.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/os/Folders.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/TuningControlText.h"
#include "master/editor/MasterFiles.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriPreferences.h"
#include "master/editor/PopupMenus.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "master/creators/ScaleCreators.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/COptionMenu.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

using BundleResources = RareriBundleResources;

struct EditorFixture : ::testing::Test, HeadlessMasterEditor {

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
    for (int n : {1, 2, 3, 5, 7, 11, 13, 17, 19}) expected[size_t(99 - n)] = '1';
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
        {"steps", t.steps, 12, false},
        {"ratio", t.ratios[5], 18, true},
    };
    for (const Template& c : templates) {
        EXPECT_EQ(c.record.kind, c.kind) << c.name;
        EXPECT_EQ(c.record.newEdit, c.newEdit) << c.name;
        EXPECT_EQ(c.record.index, -1) << c.name;
    }
    EXPECT_EQ(t.refFreq.freq, 440.0);
    EXPECT_EQ(t.refKey.noteNum, 69);
    EXPECT_EQ(t.steps.numSteps, 12);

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
    // Spelled out: the dialogs' programs start without a shell to expand "~".
    const std::string documents = documentsFolder() + "/";
    ASSERT_EQ(documents.front(), '/');
    for (int i = 0; i < int(RememberedFolder::count); ++i) {
        const auto which = RememberedFolder(i);
        // Kept for the process: other tests' dialogs may have stored one.
        rememberFolder(which, "");
        EXPECT_EQ(rememberedFolder(which), documents);
        rememberFolder(which, "/tmp/scales/");
        EXPECT_EQ(rememberedFolder(which), "/tmp/scales/");
        rememberFolder(which, "");
        EXPECT_EQ(rememberedFolder(which), documents);
    }
}

TEST_F(EditorFixture, PresetSubFoldersFollowThePresetFolderPreference)
{
    rareriPreferences().setPreferenceString("PresetFolder", "/tmp/orvix-presets");
    EXPECT_EQ(editor().scalesFolderName(), "/tmp/orvix-presets/Scales");
    EXPECT_EQ(editor().mappingsFolderName(), "/tmp/orvix-presets/Mappings");
    EXPECT_EQ(editor().macroPresetsFolderName(), "/tmp/orvix-presets/Macro Presets");
    // No folder, or the machine's, which the master stores until the user
    // picks one: scales and maps start in the user's own folders.
    const std::string user = userProductPresetsFolder("Orvix Rareri");
    for (const std::string& unchosen : {std::string(), machineProductPresetsFolder("Orvix Rareri")}) {
        rareriPreferences().setPreferenceString("PresetFolder", unchosen.c_str());
        EXPECT_EQ(editor().scalesFolderName(), user + "Scales") << unchosen;
        EXPECT_EQ(editor().mappingsFolderName(), user + "Mappings") << unchosen;
    }
    rareriPreferences().setPreferenceString("PresetFolder", "");
}

// With no preset folder chosen (the machine's, stored by earlier versions at
// every start, counts as none), "Load Preset..." starts in the user's own
// presets, not in the machine's folder.
TEST_F(EditorFixture, LoadPresetStartsInTheUsersPresets)
{
    rareriPreferences().setPreferenceString("PresetFolder", machineProductPresetsFolder("Orvix Rareri").c_str());
    rareriPreferences().setPreferenceString("PresetFolderChosen", "");
    Plug::createUserFolders();
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    CControl load(CRect(), nullptr, editor().editorTags().load);
    load.setValue(1.0f);
    editor().valueChanged(&load);
    setFileDialogs(nullptr);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].style, FileDialogStyle::openFile);
    EXPECT_EQ(dialogs.requests[0].initialFolder, userProductPresetsFolder("Orvix Rareri") + "Presets/");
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

// The editor with a record of what the layout asked it to make and of the
// records it handed to the engine.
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
    void postToEngine(EDLEntryPtr entry) override { posted.push_back(entry->kind); }
    // Each call a tick later, so every idle step does its work.
    int64_t milliseconds() override { return clock += 40; }
    int64_t clock = 0;
    std::pair<int, int> clientCounts() override { return {0, midiClients}; }
    int midiClients = 0;
    int postedOf(int32_t kind) const { return int(std::count(posted.begin(), posted.end(), kind)); }

    std::vector<Element> elements;
    std::vector<int32_t> posted;
};

EditorLink* makeRecordingEditor(Plug& plug)
{
    auto* editor = new RecordingEd(&plug, &rareriPreferences());
    plug.setEditor(editor);
    return editor;
}

struct RecordingFixture : ::testing::Test {
    RecordingEd& editor() { return *static_cast<RecordingEd*>(plug.getEditor()); }
    // Whether the page or box of a tag that the layout made shows.
    bool shown(int tag)
    {
        for (int i = editor().findNextIndexWithTag(tag, -1); i >= 0; i = editor().findNextIndexWithTag(tag, i)) {
            auto* wrapper = dynamic_cast<iControlWrapper*>(editor().getControl(i));
            if (auto* box = wrapper ? dynamic_cast<CGViewContainer*>(wrapper->getWrapped()) : nullptr)
                return !box->isHidden();
        }
        return false;
    }

    // The editor open, with its setup page shown.
    RecordingEd& openOnSetupPage()
    {
        RecordingEd& ed = editor();
        EXPECT_TRUE(ed.open(&window));
        ed.setParameter(kGUISetup, 1.0f);
        ed.doIdleStuff();
        EXPECT_TRUE(ed.setupPageShown());
        return ed;
    }

    BundleResources bundle;
    ManualIdleTimer idleTimer;
    Plug plug{nullptr, &makeRecordingEditor};
    int window = 0;
};

}  // namespace

TEST_F(RecordingFixture, LayoutPlacesItsControlsOnceWithNothingReported)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    EXPECT_EQ(ed.layoutReports, std::vector<std::string>{});
    std::map<int, int> tagCount;
    std::map<std::string, int> typeCount;
    for (const auto& e : ed.elements) {
        if (e.tag >= 0) ++tagCount[e.tag];
        ++typeCount[e.name];
        EXPECT_GE(e.rect.left, 0) << e.name << " " << e.tag;
        EXPECT_GE(e.rect.top, 0) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.right, PlugEd::kWidth) << e.name << " " << e.tag;
        EXPECT_LE(e.rect.bottom, PlugEd::kHeight + PlugEd::kHelpHeight) << e.name << " " << e.tag;
        EXPECT_GT(e.rect.width(), 0) << e.name << " " << e.tag;
    }
    // The tags this layout places itself; the boxes' own controls are
    // checked by their areas' tests.
    const int once[] = {int(kParamBypass),
                        kGUIPresetMenu,
                        kGUIUndo,
                        kGUIRedo,
                        kGUIPage,
                        kGUIDisplayMenu,
                        kGUIGraphTypeMenu,
                        kGUICreatorDisplayMenu,
                        kGUIShowCreatorDisplayMenu,
                        kUIMode,
                        kGUIResize,
                        kPrimeLimit,
                        kMaxVariety,
                        kMeanVariety,
                        kPropriety,
                        kInterval,
                        kCalculatingStats,
                        kGUITuningLine,
                        kGUIScaleCreatorTuningLine,
                        kRefScale};
    for (int tag : once) EXPECT_EQ(tagCount[tag], 1) << "tag " << tag;
    // The frame, and the take-over row it shows while another master holds
    // the tuning in this program (1) or in another (2).
    EXPECT_EQ(tagCount[kGUIFrame], 3);
    EXPECT_EQ(tagCount[kReinitializeOrvix], 2);
    for (int tag = kGUIUndoRedoBox; tag <= kGUIProcessMIDIBox; ++tag) EXPECT_EQ(tagCount[tag], 1) << "box " << tag;
    // The setup switch, its page and the page's darkening.
    EXPECT_EQ(tagCount[kGUISetup], 3);
    for (const char* type : {"ToolTips", "nResizeBox", "Preferences", "nDarken", "ConnectionInfoText", "TextDisplay",
                             "GeneratorListContainer", "GeneratorList"})
        EXPECT_EQ(typeCount[type], 1) << type;
    EXPECT_NE(ed.views.connectionInfoText, nullptr);

    // Opening asks the engine for statistics.
    EXPECT_EQ(ed.postedOf(kEDLStatsRequest), 1);
    // The statistics are shown, never typed; the generator list sits in its
    // container with its columns.
    for (int tag : {kPrimeLimit, kMaxVariety, kMeanVariety, kPropriety, kInterval}) {
        auto* field = dynamic_cast<CTTText*>(ed.getControl(ed.findNextIndexWithTag(tag, -1)));
        ASSERT_NE(field, nullptr) << tag;
        EXPECT_TRUE(field->isDisabled()) << tag;
    }
    ASSERT_NE(ed.views.table(TableBox::generatorList), nullptr);

    // The first tick lays the page out: the page-0 boxes show, the others'
    // stay hidden.
    ed.doIdleStuff();
    EXPECT_EQ(ed.views.container(TableBox::generatorList)->getColumnCount(), 4);
    EXPECT_TRUE(shown(kGUIScaleInfoBox));
    EXPECT_TRUE(shown(kGUITuningTableBox));
    EXPECT_TRUE(shown(kGUIKeyboardBox));
    EXPECT_FALSE(shown(kGUIMacroListBox));
    EXPECT_FALSE(shown(kGUIScaleCreatorBox));
    EXPECT_FALSE(shown(kGUISetup));
    ed.close();
    EXPECT_EQ(ed.views.connectionInfoText, nullptr);
    EXPECT_EQ(ed.popupMenu(kDisplayMenu), nullptr);
}

TEST_F(RecordingFixture, TheMastersViewNamesMakeTheirViewsInAnyLetterCase)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    auto make = [&](const char* name) {
        return ed.createView(name, CRect(0, 0, 200, 100), &ed, -1, nullptr, CPoint{0, 0}, CPoint{0, 0}, nullptr);
    };
    // A table made before its container is still a view, kept nowhere (the
    // layout's own container is forgotten first).
    ed.views.container(TableBox::generatorList) = nullptr;
    CView* early = make("GeneratorList");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(ed.views.table(TableBox::generatorList), nullptr);
    early->forget();

    const std::pair<const char*, TableBox> containers[] = {
        {"tuningtablecontainer", TableBox::tuningTable},
        {"GeneratorListContainer", TableBox::generatorList},
        {"PrimeTableContainer", TableBox::macroPrimeTable},
    };
    std::vector<CView*> made;
    for (const auto& [name, box] : containers) {
        made.push_back(make(name));
        EXPECT_EQ(static_cast<CView*>(ed.views.container(box)), made.back()) << name;
    }
    CView* list = make("generatorlist");
    EXPECT_EQ(static_cast<CView*>(ed.views.table(TableBox::generatorList)), list);
    for (const char* name : {"nTTLabelledKickButton2", "connectioninfotext", "MacroInfoText", "TEXTDISPLAY",
                             "TuningControlText", "dualtuningcontroltext"}) {
        made.push_back(make(name));
        EXPECT_NE(made.back(), nullptr) << name;
    }
    EXPECT_NE(ed.views.macroInfoText, nullptr);
    // The macro line reads at the medium size.
    EXPECT_EQ(ed.views.macroInfoText->getFontSize(), mediumFontSize);
    EXPECT_EQ(static_cast<CView*>(ed.views.dualTuningControlText), made.back());
    EXPECT_EQ(make("NoSuchView"), nullptr);
    list->forget();
    for (CView* view : made) view->forget();
    ed.close();
    EXPECT_EQ(ed.views.macroInfoText, nullptr);
    EXPECT_EQ(ed.views.dualTuningControlText, nullptr);
}

TEST_F(RecordingFixture, TuningRowsHoldTuningCells)
{
    RecordingEd& ed = editor();
    auto make = [&](const char* name) {
        return ed.createView(name, CRect(0, 0, 300, 20), &ed, 100000, nullptr, CPoint{0, 0}, CPoint{0, 0}, nullptr);
    };
    CView* single = make("TuningControlText");
    CView* dual = make("DualTuningControlText");
    ASSERT_TRUE(single && dual);
    const CView* cell = static_cast<nVaneControlText*>(single)->getValueControl();
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isTypeOf("CTuningTTText"));
    auto* pair = dynamic_cast<nDualCTTText*>(static_cast<nVaneControlText*>(dual)->getValueControl());
    ASSERT_TRUE(pair);
    EXPECT_TRUE(pair->isTypeOf("nDualCTuningTTText"));
    EXPECT_TRUE(pair->getFirst()->isTypeOf("CTuningTTText"));
    EXPECT_TRUE(pair->getSecond()->isTypeOf("CTuningTTText"));
    EXPECT_EQ(pair->getFirst()->getTag(), 100000);
    single->forget();
    dual->forget();
}

TEST_F(RecordingFixture, ARelayoutGivesTablesTheirColumnsOnce)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    auto make = [&](const char* name) {
        return ed.createView(name, CRect(0, 0, 480, 200), &ed, -1, nullptr, CPoint{0, 0}, CPoint{0, 0}, nullptr);
    };
    CView* container = make("GeneratorListContainer");
    CView* list = make("GeneratorList");
    ed.relayout();
    ed.relayout();
    nTableContainer* generators = ed.views.container(TableBox::generatorList);
    ASSERT_NE(generators, nullptr);
    EXPECT_EQ(generators->getColumnCount(), 4);
    EXPECT_EQ(generators->getHeadings().size(), 4u);
    list->forget();
    container->forget();
    ed.close();
}

TEST_F(RecordingFixture, TheCreatorSectionHasAPagePerCreatorAndShowsTheFirst)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    std::vector<int> filled;
    ed.views.fillCreatorPage = [&](nPage&, int creator) { filled.push_back(creator); };
    CView* section = ed.createView("scalecreatorcontrolsection", CRect(0, 0, 960, 200), &ed, -1, nullptr, CPoint{0, 0},
                                   CPoint{0, 0}, nullptr);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(plug.scaleCreators().creatorCount(), 6);
    ASSERT_EQ(ed.views.creatorPages.size(), 6u);
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (size_t c = 0; c < ed.views.creatorPages.size(); ++c) {
        EXPECT_EQ(ed.views.creatorPages[c]->getTag(), 753);
        EXPECT_EQ(ed.views.creatorPages[c]->isHidden(), c != 0) << c;
    }
    for (nPage* page : ed.views.creatorPages) page->setValue(2);  // the value kGUIScaleCreator gives all
    EXPECT_TRUE(ed.views.creatorPages[0]->isHidden());
    EXPECT_FALSE(ed.views.creatorPages[2]->isHidden());
    section->forget();
    ed.close();
    EXPECT_TRUE(ed.views.creatorPages.empty());
}

TEST_F(RecordingFixture, GridPortRowsKeepTheirMenusAcrossOpens)
{
    RecordingEd& ed = editor();
    EXPECT_FALSE(ed.setGridControllerPortText(true, "In"));  // no menu yet
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ed.open(&window));
        for (MidiPortSelectMenu* menu : ed.gridPortMenus) EXPECT_NE(menu, nullptr);
        ed.close();
    }
    // The engine's worker asks; the menus follow on the editor's idle.
    ed.setGridPortName(0, "Launchpad In");
    EXPECT_TRUE(ed.setGridControllerPortText(true, nullptr));
    EXPECT_TRUE(ed.setGridControllerMidiOutText(nullptr));
    EXPECT_EQ(ed.gridInPortName(), "Launchpad In");
    ed.idle();
    EXPECT_EQ(ed.gridInPortName(), "NONE");
    EXPECT_EQ(ed.gridMidiOutPortName(), "HOST");

    // A preference naming a port that is not there shows the first entry.
    rareriPreferences().setString("Grid Controller Out", "Gone Launchpad");
    ed.setGridPortName(1, "Gone Launchpad");
    ed.selectGridControllerPorts();
    ed.idle();
    EXPECT_EQ(ed.gridOutPortName(), "NONE");
    EXPECT_FALSE(ed.portSelectionQuiet);
    rareriPreferences().setString("Grid Controller Out", "");
}

// The host resumes the effect, which reads the global preferences: the open
// editor reads its own settings again on its next idle step.
TEST_F(RecordingFixture, AResumeMakesTheOpenEditorReadItsSettingsAgain)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ed.idle();
    ASSERT_EQ(ed.noteNameOctaveOffset.load(), -2);
    rareriPreferences().setString("Octave Labelling Start", "0");
    plug.resume();
    ed.idle();
    EXPECT_EQ(ed.noteNameOctaveOffset.load(), 0);
    rareriPreferences().setString("Octave Labelling Start", "-2");
    ed.close();
}

TEST_F(RecordingFixture, EachPopupMenuIsMadeOnceAndHidden)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    for (int tag : {int(kDisplayMenu), int(kGraphMenu), int(kConvertMidiDestScaleSelectMenu)}) {
        COptionMenu* menu = ed.popupMenu(tag);
        ASSERT_NE(menu, nullptr) << tag;
        EXPECT_FALSE(menu->isVisible()) << tag;
    }
    // The macro page's menus are its own: no hidden copy stands for them.
    for (int tag : {int(kGUIPage), int(kMacroMenu), int(kMacroFileMenu), int(kMacroTransposeDriftScale),
                    int(kMacroPAdjPickup)})
        EXPECT_EQ(ed.popupMenu(tag), nullptr) << tag;
    ed.close();
}

TEST_F(RecordingFixture, TheHeldChordFollowsEachChangeOfTheDisplayModes)
{
    RecordingEd& ed = editor();
    ed.displayModesChanged();
    const int first = ed.postedOf(kEDLHeldNotesNotice);
    EXPECT_GE(first, 1);  // the modes of the state the effect started with
    EXPECT_EQ(ed.intervalDisplayMode.load(), ed.valueDisplay);
    EXPECT_EQ(ed.chordDisplayMode.load(), ed.intervalDisplay);
    ed.displayModesChanged();  // nothing changed
    EXPECT_EQ(ed.postedOf(kEDLHeldNotesNotice), first);
    for (int* mode : {&ed.valueDisplay, &ed.intervalDisplay, &ed.intervalMeasure}) {
        *mode = 1 - std::min(*mode, 1);
        const int before = ed.postedOf(kEDLHeldNotesNotice);
        ed.displayModesChanged();
        EXPECT_EQ(ed.postedOf(kEDLHeldNotesNotice), before + 1);
    }
    EXPECT_EQ(ed.intervalDisplayMode.load(), ed.valueDisplay);
    EXPECT_EQ(ed.chordDisplayMode.load(), ed.intervalDisplay);

    // A state read that changes a mode brings the held chord up to date.
    cJSON* state = cJSON_CreateObject();
    cJSON* settings = cJSON_AddObjectToObject(state, "settings");
    cJSON_AddNumberToObject(settings, "valueDisplay", 1 - ed.valueDisplay);
    cJSON_AddBoolToObject(settings, "macroAdjustmentDisplayDifference", true);
    const int before = ed.postedOf(kEDLHeldNotesNotice);
    ed.readSettings(state);
    EXPECT_EQ(ed.postedOf(kEDLHeldNotesNotice), before + 1);
    // The engine's macro-adjustment texts follow the state's choice.
    EXPECT_TRUE(ed.showsAdjustmentsAlone.load());
    cJSON_Delete(state);
}

TEST_F(RecordingFixture, TheCustomCommaShowsOnlyWhileItIsTyped)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ed.doIdleStuff();  // the layout finds the preference tags
    char text[256] = "stale";
    ed.getDisplayText(kCustomCommaRatio, text, 0, -1);
    EXPECT_STREQ(text, "");
    ed.customCommaActive = true;
    ed.getDisplayText(kCustomCommaRatio, text, 0, -1);
    EXPECT_STREQ(text, "81/80");
    ed.close();
}

namespace {

// Whether a view and every container above it are shown.
bool shownInFrame(const CView* view)
{
    for (; view; view = view->getParentView())
        if (!view->isVisible()) return false;
    return true;
}

}  // namespace

// An instance that found another master holding the tuning shows TAKE OVER
// at the left end of its status line (in either layout); the button's
// release registers it as the master and hides the button.
TEST(DisplacedMaster, TakeOverRegistersTheInstanceAndHidesTheButton)
{
    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared between programs" : "in this program");
        FakeOrvix::reset(true);
        OrvixFunctions functions = FakeOrvix::table();
        if (shared) functions.hasIPC = [] { return true; };
        ScopedOrvixTable table(functions);
        auto plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        waitForWorker(*plug);
        ASSERT_FALSE(plug->masterRegistered.load());
        PlugEd& ed = *static_cast<PlugEd*>(plug->getEditor());
        int window = 0;
        ASSERT_TRUE(ed.open(&window));
        ed.idle();
        std::vector<CControl*> buttons;
        for (int i = ed.findNextIndexWithTag(kReinitializeOrvix, -1); i >= 0;
             i = ed.findNextIndexWithTag(kReinitializeOrvix, i))
            buttons.push_back(ed.getControl(i));
        ASSERT_EQ(buttons.size(), 2u);
        const auto shownButton = [&]() -> CControl* {
            CControl* found = nullptr;
            for (CControl* b : buttons)
                if (shownInFrame(b)) {
                    EXPECT_EQ(found, nullptr) << "two take-over buttons shown";
                    found = b;
                }
            return found;
        };
        CControl* button = shownButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button, buttons[shared ? 1 : 0]);
        // At the status line's left end, in the full editor and keyboard only.
        for (const int mode : {1, 0}) {
            ed.uiLayoutMode = mode;
            ed.relayout();
            ed.idle();
            const CRect line = ed.views.connectionInfoText->getViewSize();
            const CRect row = button->getParentView()->getViewSize();
            EXPECT_EQ(row.left, line.left) << "mode " << mode;
            EXPECT_EQ(row.top, line.top) << "mode " << mode;
        }
        // The press reports 1 and does nothing; the release takes over.
        button->setValue(1.0f);
        ed.valueChanged(button);
        waitForWorker(*plug);
        EXPECT_FALSE(plug->masterRegistered.load());
        EXPECT_EQ(FakeOrvix::registerCalls, 0);
        button->setValue(0.0f);
        ed.valueChanged(button);
        waitForWorker(*plug);
        EXPECT_TRUE(plug->masterRegistered.load());
        EXPECT_EQ(FakeOrvix::registerCalls, 1);
        // The frame's new value, handed to the views as the editor's tick does.
        ed.applyPendingValues();
        EXPECT_EQ(shownButton(), nullptr) << "the take-over button still shown";
        ed.close();
        plug.reset();
    }
}

// The fake library with another master holding the tuning.
OrvixFunctions anotherMastersLibrary()
{
    FakeOrvix::reset(true);
    return FakeOrvix::table();
}

// The editor open on an instance that found another master holding the
// tuning.
struct DisplacedMasterEditor : ::testing::Test {
    DisplacedMasterEditor()
    {
        waitForWorker(*plug);
        EXPECT_FALSE(plug->masterRegistered.load());
        EXPECT_TRUE(editor().open(&window));
        editor().idle();
    }
    ~DisplacedMasterEditor() override { editor().close(); }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    ScopedOrvixTable table{anotherMastersLibrary()};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    int window = 0;
};

// A displaced master that takes the tuning over opens its views afresh on
// the frame it shows: the hidden pop-up menus the frame holds stay as many.
TEST_F(DisplacedMasterEditor, RegainingTheTuningAddsNoMenusToTheFrame)
{
    PlugEd& ed = editor();
    const auto menusInFrame = [&] {
        const std::vector<CView*>& children = ed.getFrame()->getChildren();
        return std::count_if(children.begin(), children.end(),
                             [](CView* view) { return dynamic_cast<COptionMenu*>(view) != nullptr; });
    };
    const auto before = menusInFrame();
    for (int round = 0; round < 2; ++round) {
        CControl* button = ed.getControl(ed.findNextIndexWithTag(kReinitializeOrvix, -1));
        ASSERT_NE(button, nullptr);
        button->setValue(0.0f);
        ed.valueChanged(button);
        waitForWorker(*plug);
        ASSERT_TRUE(plug->masterRegistered.load()) << "round " << round;
        ed.idle();
        EXPECT_EQ(menusInFrame(), before) << "round " << round;
        // Displaced again, as by another master taking the tuning.
        plug->masterRegistered.store(false);
        ed.idle();
    }
}

// The preferences are the process's: the editor of an instance that found
// another master holding the tuning reads them again too when its effect
// does.
TEST_F(DisplacedMasterEditor, ItsEditorReadsThePreferencesAgain)
{
    PlugEd& ed = editor();
    ASSERT_EQ(ed.noteNameOctaveOffset.load(), -2);
    rareriPreferences().setString("Octave Labelling Start", "0");
    plug->resume();
    ed.idle();
    EXPECT_EQ(ed.noteNameOctaveOffset.load(), 0);
    rareriPreferences().setString("Octave Labelling Start", "-2");
    ed.close();
}

TEST_F(EditorFixture, TheHelpLineSaysWhatTheControlUnderThePointerDoes)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    const int index = ed.findNextIndexWithTag(kGUISetup, -1);
    ASSERT_GE(index, 0);
    // The switch sits in the header's box: its middle in the frame.
    CControl* setup = ed.getControl(index);
    const CRect area = setup->getViewSize();
    auto* backend = static_cast<HeadlessFrameBackend*>(ed.getFrame()->getBackend());
    backend->pointer = setup->localToFrame(CPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
    ed.doIdleStuff();
    EXPECT_EQ(ed.helpText(), "Click to show/hide the setup options page.");
    ed.close();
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
    editor().setGridPortName(0, "Launchpad In");
    editor().getDisplayText(tagOf("Grid Controller In"), text, 0, -1);
    EXPECT_STREQ(text, "Launchpad In");
    EXPECT_NEAR(editor().getTagValue(tagOf("Snap Max Error")), snapMaxErrorValue(nullptr), 0.05);
}

TEST_F(EditorFixture, SettingsGoIntoTheStateAndBadValuesChangeNothing)
{
    PlugEd& ed = editor();
    ed.uiPage = 2;
    ed.tableMode = 1;
    ed.showSmallTuningLine = false;
    ed.showPrimeGenerators = false;
    ed.displayHarmonics.reset();
    ed.displayHarmonics.set(98);
    cJSON* state = cJSON_CreateObject();
    ed.writeSettings(state);
    cJSON* settings = cJSON_GetObjectItemCaseSensitive(state, "settings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(settings, "uiPage")->valueint, 2);
    EXPECT_EQ(std::string(cJSON_GetObjectItemCaseSensitive(settings, "displayHarmonics")->valuestring),
              "1" + std::string(98, '0'));

    Plug other(nullptr, &makeMasterEditor);
    auto& read = *static_cast<PlugEd*>(other.getEditor());
    read.readSettings(state);
    EXPECT_EQ(read.uiPage, 2);
    EXPECT_EQ(read.tableMode, 1);
    EXPECT_FALSE(read.showSmallTuningLine);
    // The prime-generator choice reaches the engine too.
    EXPECT_FALSE(read.showPrimeGenerators);
    EXPECT_FALSE(other.showPrimeGenerators.load());
    EXPECT_EQ(read.displayHarmonics, ed.displayHarmonics);

    // Out of range or a damaged harmonics text: ignored; a number of the
    // wrong kind reads as 0.
    read.uiPage = 0;
    cJSON_ReplaceItemInObject(settings, "uiPage", cJSON_CreateNumber(9));
    cJSON_ReplaceItemInObject(settings, "selectedMacro", cJSON_CreateNumber(-50));
    cJSON_ReplaceItemInObject(settings, "tableMode", cJSON_CreateString("tall"));
    cJSON_ReplaceItemInObject(settings, "displayHarmonics", cJSON_CreateString("10x1"));
    cJSON_ReplaceItemInObject(settings, "showSmallTuningLine", cJSON_CreateNumber(0));  // only false is false
    cJSON_ReplaceItemInObject(settings, "showPrimeGenerators", cJSON_CreateNumber(0));
    read.readSettings(state);
    EXPECT_TRUE(other.showPrimeGenerators.load());
    EXPECT_EQ(read.uiPage, 0);
    EXPECT_EQ(read.selectedMacro, -1);
    EXPECT_EQ(read.tableMode, 0);
    EXPECT_EQ(read.displayHarmonics, ed.displayHarmonics);
    EXPECT_TRUE(read.showSmallTuningLine);

    // A state without settings changes nothing.
    cJSON* empty = cJSON_CreateObject();
    read.uiPage = 1;
    read.readSettings(empty);
    EXPECT_EQ(read.uiPage, 1);
    cJSON_Delete(empty);
    cJSON_Delete(state);
}

TEST_F(EditorFixture, ViewStatesSurviveSavesAndLoadsOfTheSettings)
{
    // Saved, loaded and saved again (as a host does between sessions): every
    // view's saved state stays whole under "settings", whichever place the
    // first state kept them in, and the editor's own copy follows.
    const char* views = R"({"LineGraph": {"zoom": 2, "scroll": 0.5}, "CircleGraph": {"zoom": 1.5},
                           "ScaleList": {"scroll": 0.25}, "MacroList": {"scroll": 0.75},
                           "TuningTable": {"selection": [], "scroll": 0}})";
    const std::string forms[] = {std::string(R"({"settings": {"uiState": )") + views + "}}",
                                 std::string(R"({"settings": {}, "uiState": )") + views + "}"};
    for (const std::string& form : forms) {
        PlugEd& ed = editor();
        cJSON* state = cJSON_Parse(form.c_str());
        ed.readSettings(state);
        for (int save = 0; save < 3; ++save) {
            cJSON* written = cJSON_CreateObject();
            ed.writeSettings(written);
            EXPECT_EQ(cJSON_GetObjectItemCaseSensitive(written, "uiState"), nullptr) << form;
            const cJSON* kept =
                cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(written, "settings"), "uiState");
            for (const char* view : {"LineGraph", "CircleGraph", "ScaleList", "MacroList", "TuningTable"}) {
                EXPECT_NE(cJSON_GetObjectItemCaseSensitive(kept, view), nullptr) << form << " " << view << " " << save;
                EXPECT_NE(cJSON_GetObjectItemCaseSensitive(ed.uiState, view), nullptr) << form << " " << view;
            }
            const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(kept, "ScaleList"), "scroll");
            EXPECT_TRUE(cJSON_IsNumber(scroll) && scroll->valuedouble == 0.25) << form;
            ed.readSettings(written);
            cJSON_Delete(written);
        }
        cJSON_Delete(state);
    }
}

// With the window closed, a loaded view container replaces every kept view
// state, those of the views it leaves out included; settings without one
// leave them all as they were.
TEST_F(EditorFixture, OnlyALoadedViewContainerReplacesTheKeptViewStates)
{
    PlugEd& ed = editor();
    const auto load = [&](const char* json) {
        cJSON* state = cJSON_Parse(json);
        ASSERT_NE(state, nullptr) << json;
        ed.readSettings(state);
        cJSON_Delete(state);
    };
    // The views a save writes, with the keyboard's scroll.
    const auto save = [&] {
        cJSON* written = cJSON_CreateObject();
        ed.writeSettings(written);
        const cJSON* views =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(written, "settings"), "uiState");
        std::map<std::string, double> out;
        for (const char* view : {"TuningTable", "Keyboard", "LineGraph", "CircleGraph"})
            if (const cJSON* object = cJSON_GetObjectItemCaseSensitive(views, view)) {
                const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(object, "scroll");
                out[view] = cJSON_IsNumber(scroll) ? scroll->valuedouble : -1;
            }
        cJSON_Delete(written);
        return out;
    };
    load(R"({"settings": {"uiState": {"TuningTable": {"selection": [1], "scroll": 0.5},
            "Keyboard": {"scroll": 0.25, "zoom": 0.5}, "LineGraph": {"scroll": 0.75}, "CircleGraph": {}}}})");
    const std::map<std::string, double> all{
        {"TuningTable", 0.5}, {"Keyboard", 0.25}, {"LineGraph", 0.75}, {"CircleGraph", -1}};
    EXPECT_EQ(save(), all);
    load(R"({"settings": {"uiPage": 0}})");
    EXPECT_EQ(save(), all);
    load(R"({"settings": {"uiState": {"ScaleList": {"scroll": 0.25}}}})");
    EXPECT_EQ(save(), (std::map<std::string, double>{}));

    // The lists' scrolls likewise: a loaded container without them leaves
    // none of the state before it (the window is closed).
    const auto listScrolls = [&] {
        cJSON* written = cJSON_CreateObject();
        ed.writeSettings(written);
        const cJSON* views =
            cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(written, "settings"), "uiState");
        std::vector<double> out;
        for (const char* view : {"ScaleList", "MacroList", "MacroPrimeTable"}) {
            const cJSON* scroll =
                cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(views, view), "scroll");
            out.push_back(cJSON_IsNumber(scroll) ? scroll->valuedouble : -1);
        }
        cJSON_Delete(written);
        return out;
    };
    load(R"({"settings": {"uiState": {"ScaleList": {"scroll": 0.25}, "MacroList": {"scroll": 0.5},
            "MacroPrimeTable": {"scroll": 0.75}}}})");
    EXPECT_EQ(listScrolls(), (std::vector<double>{0.25, 0.5, 0.75}));
    load(R"({"settings": {"uiState": {"Keyboard": {}}}})");
    EXPECT_EQ(listScrolls(), (std::vector<double>{0, 0, 0}));
}

TEST_F(EditorFixture, TheOpenEditorTakesDroppedFilesOfTheMastersTypes)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    CFrame* frame = ed.getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isDropActive());
    const std::vector<std::string>& accepted = frame->getDropFileExtensions();
    for (const char* extension : {"VaveviDudir", "tun", "scl", "kbm", "mid"})
        EXPECT_EQ(std::count(accepted.begin(), accepted.end(), extension), 1) << extension;
    EXPECT_EQ(std::count(accepted.begin(), accepted.end(), "syx"), 0);
    ed.close();
    // Opened again, no extension is listed twice.
    ASSERT_TRUE(ed.open(&window));
    EXPECT_EQ(std::count(ed.getFrame()->getDropFileExtensions().begin(), ed.getFrame()->getDropFileExtensions().end(),
                         std::string("scl")),
              1);
    ed.close();
}

TEST_F(RecordingFixture, ConnectedMidiClientsGetTheDumpButtonBesideTheHeadersSwitches)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ed.doIdleStuff();
    const auto clutterBox = [&] { return ed.getControl(ed.findNextIndexWithTag(kGUIClutterBox, -1))->getViewSize(); };
    EXPECT_FALSE(shown(kHasMidiClients));
    EXPECT_TRUE(shown(kGUIClutterBox));
    EXPECT_EQ(clutterBox(), CRect(524, 0, 958, 33));
    // The library counts MIDI clients connecting and leaving.
    for (const int clients : {1, 2, 0}) {
        ed.midiClients = clients;
        ed.idle();
        ed.idle();  // the editor's values reach their controls
        EXPECT_EQ(shown(kHasMidiClients), clients > 0) << clients;
        EXPECT_TRUE(shown(kGUIClutterBox)) << clients;
        EXPECT_EQ(clutterBox(), clients > 0 ? CRect(490, 0, 924, 33) : CRect(524, 0, 958, 33)) << clients;
    }
    ed.close();
}

TEST_F(RecordingFixture, CustomOfTheCommaMenuOpensTheCustomCommaFieldForTyping)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ed.doIdleStuff();  // the layout finds the preference tags
    ASSERT_NE(ed.commaRatioText, nullptr);
    ASSERT_GE(ed.snapPreferenceTags[4], 0);
    EXPECT_TRUE(ed.commaRatioText->isDisabled());
    CTagUpdate custom(CRect(), &ed, kCommaRatioMenu);
    custom.setValue(4.0f);  // "Custom..."
    ed.valueChanged(&custom);
    EXPECT_TRUE(ed.customCommaActive);
    EXPECT_FALSE(ed.commaRatioText->isDisabled());
    EXPECT_TRUE(ed.commaRatioText->isTextEntryOpen());
    // The "Comma Ratio" row pressed again offers the menu anew.
    CTagUpdate row(CRect(), &ed, ed.snapPreferenceTags[4]);
    ed.preferenceControlChanged(&row);
    EXPECT_FALSE(ed.customCommaActive);
    EXPECT_TRUE(ed.commaRatioText->isDisabled());
    ed.close();
}

TEST_F(RecordingFixture, TheValueDisplayRetitlesTheValueColumnsAndNotifiesTheViewsAndTheEngine)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    ed.doIdleStuff();
    const auto heading = [&](TableBox box) {
        nTableContainer* container = ed.views.container(box);
        EXPECT_NE(container, nullptr);
        return container && container->getHeadings().size() > 1 ? container->getHeadings()[1]->shownText()
                                                                   : std::string();
    };
    const auto choose = [&](int tag, float value) {
        CTagUpdate update(CRect(), &ed, tag);
        update.setValue(value);
        ed.valueChanged(&update);
        ed.doIdleStuff();
    };
    ASSERT_EQ(ed.valueDisplay, 1);
    EXPECT_EQ(heading(TableBox::macroStepList), "RANGE (CENTS)");
    EXPECT_EQ(heading(TableBox::macroDiscreteList), "VALUE (CENTS)");
    EXPECT_EQ(ed.views.container(TableBox::macroStepList)->getHeadings()[1]->getTag(), 782);
    const int notices = ed.postedOf(kEDLHeldNotesNotice);
    // The heading's own tag toggles the display.
    choose(782, 1.0f);
    EXPECT_EQ(ed.valueDisplay, 0);
    EXPECT_EQ(heading(TableBox::macroStepList), "RANGE (RATIO)");
    EXPECT_EQ(heading(TableBox::macroDiscreteList), "VALUE (RATIO)");
    EXPECT_EQ(heading(TableBox::generatorList), "VALUE (RATIO)");
    EXPECT_EQ(ed.postedOf(kEDLHeldNotesNotice), notices + 1);
    choose(783, 1.0f);
    EXPECT_EQ(heading(TableBox::generatorList), "VALUE (CENTS)");
    ed.close();
}

// SETUP follows the page's state however it was last closed: a page chosen
// while it shows closes it, and the next SETUP press opens it again.
TEST_F(RecordingFixture, SetupOpensAgainAfterAPageClosedIt)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    const auto press = [&](int tag, float value) {
        CTagUpdate update(CRect(), &ed, tag);
        update.setValue(value);
        ed.valueChanged(&update);
        ed.doIdleStuff();
    };
    // From the keyboard-only layout, which cannot show the page.
    press(kDisplayMenu, 5.0f);
    ASSERT_EQ(ed.uiLayoutMode, 1);
    press(kGUISetup, 1.0f);
    EXPECT_TRUE(ed.setupPageShown());
    EXPECT_EQ(ed.uiLayoutMode, 0);
    EXPECT_EQ(ed.lastUILayoutMode, 1);
    press(kGUIPage, 1.0f);  // MACROS
    EXPECT_FALSE(ed.setupPageShown());
    press(kGUISetup, 1.0f);
    EXPECT_TRUE(ed.setupPageShown()) << "SETUP opens the page again";
    EXPECT_EQ(ed.uiLayoutMode, 0);
    press(kGUISetup, 0.0f);
    EXPECT_FALSE(ed.setupPageShown());
    EXPECT_EQ(ed.uiLayoutMode, 0) << "the page was opened from the full layout";
    ed.close();
}

// The engine leaves the statistics stale while the graphs' page is not
// shown; the editor asks for them when that page shows, and only then.
TEST_F(RecordingFixture, TheGraphsPageAsksForTheStatisticsTheEngineLeft)
{
    RecordingEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    EditorLink& link = ed;
    const auto press = [&](int tag, float value) {
        CTagUpdate update(CRect(), &ed, tag);
        update.setValue(value);
        ed.valueChanged(&update);
        // The next ticks lay the page out.
        ed.doIdleStuff();
        ed.doIdleStuff();
    };
    ed.doIdleStuff();
    ed.doIdleStuff();
    ASSERT_EQ(link.page.load(), 0);
    const int asked = ed.postedOf(kEDLStatsRequest);
    link.statsStale.store(1);
    ed.doIdleStuff();
    EXPECT_EQ(ed.postedOf(kEDLStatsRequest), asked) << "asked on the scales' page";
    press(kGUIPage, 2.0f);  // GRAPHS
    EXPECT_EQ(link.page.load(), 2);
    EXPECT_EQ(ed.postedOf(kEDLStatsRequest), asked + 1);
    EXPECT_EQ(link.statsStale.load(), 0);
    ed.doIdleStuff();
    EXPECT_EQ(ed.postedOf(kEDLStatsRequest), asked + 1) << "asked again with nothing stale";
    press(kGUISetup, 1.0f);
    EXPECT_EQ(link.page.load(), -1) << "the setup page covers the graphs";
    link.statsStale.store(1);
    press(kGUISetup, 0.0f);
    EXPECT_EQ(ed.postedOf(kEDLStatsRequest), asked + 2);
    ed.close();
}

TEST_F(RecordingFixture, KeyboardOnlyClosesTheSetupPage)
{
    RecordingEd& ed = openOnSetupPage();
    CTagUpdate keyboardOnly(CRect(), &ed, kDisplayMenu);
    keyboardOnly.setValue(5.0f);
    ed.valueChanged(&keyboardOnly);
    ed.doIdleStuff();
    EXPECT_EQ(ed.uiLayoutMode, 1);
    EXPECT_FALSE(ed.setupPageShown());
    EXPECT_FALSE(shown(kUIMode));  // the title shows in the full editor only
    keyboardOnly.setValue(5.0f);
    ed.valueChanged(&keyboardOnly);
    ed.doIdleStuff();
    EXPECT_EQ(ed.uiLayoutMode, 0);
    ed.close();
}

// The setup page's darkener covers everything below the header, in the
// editor's own coordinates, and a press on it (the band above the page
// included) closes the page.
TEST_F(RecordingFixture, TheSetupDarkenerCoversAllBelowTheHeaderAndClosesThePage)
{
    RecordingEd& ed = openOnSetupPage();
    nDarken* darkener = nullptr;
    for (int i = ed.findNextIndexWithTag(kGUISetup, -1); i >= 0 && !darkener; i = ed.findNextIndexWithTag(kGUISetup, i))
        darkener = dynamic_cast<nDarken*>(ed.getControl(i));
    ASSERT_NE(darkener, nullptr);
    EXPECT_TRUE(darkener->isVisible());
    EXPECT_EQ(darkener->frameRect(), CRect(0, 32, 992, 702));
    CPoint band{500, 40};
    ed.getFrame()->onMouseDown(band, kLButton);
    ed.getFrame()->onMouseUp(band, kLButton);
    ed.doIdleStuff();
    EXPECT_FALSE(ed.setupPageShown());
    EXPECT_FALSE(darkener->isVisible());
    ed.close();
}

// The setup page stays open under clicks that miss its controls (a row's
// label, a heading, empty space); SETUP closes it.
TEST_F(EditorFixture, TheSetupPageStaysUntilSetupIsChosen)
{
    PlugEd& ed = editor();
    ASSERT_TRUE(ed.open(&window));
    CFrame* frame = ed.getFrame();
    auto click = [&](CPoint at) {
        frame->onMouseDown(at, kLButton);
        frame->onMouseUp(at, kLButton);
        ed.doIdleStuff();
    };
    auto middleOf = [](CView* view) {
        const CRect area = view->getViewSize();
        return view->localToFrame(CPoint{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
    };
    CControl* setup = ed.getControl(ed.findNextIndexWithTag(kGUISetup, -1));
    click(middleOf(setup));
    ASSERT_TRUE(ed.setupPageShown());
    // Points on the page where no control takes the press: a label of a row
    // (a control that takes no press) and the page's empty space.
    std::vector<std::pair<std::string, CPoint>> misses;
    std::function<void(CView*)> findLabel = [&](CView* view) {
        if (auto* label = dynamic_cast<CStaticTextLabel*>(view); label && label->isVisible() && misses.empty())
            misses.emplace_back("label " + label->getText(), middleOf(label));
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) findLabel(child);
    };
    CView* page = nullptr;
    std::function<void(CView*)> findPage = [&](CView* view) {
        if (view->isTypeOf("VanePreferences")) page = view;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) findPage(child);
    };
    findPage(frame);
    ASSERT_NE(page, nullptr);
    findLabel(page);
    ASSERT_EQ(misses.size(), 1u) << "no row label on the page";
    const CRect pageArea = page->getViewSize();
    misses.emplace_back("empty space", page->localToFrame(CPoint{pageArea.right - 20, pageArea.bottom - 4}));
    for (const auto& [what, at] : misses) {
        CPoint p = at;
        click(p);
        EXPECT_TRUE(ed.setupPageShown()) << what;
    }
    click(middleOf(setup));
    EXPECT_FALSE(ed.setupPageShown());
    ed.close();
}
