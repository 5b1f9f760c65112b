// The macro area in an open editor: selection and pages, the step and
// discrete lists, the Randomise drop page, the settings controls by type,
// the macro menu, presets through the dialog fake and MIDI learn.
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/MenuOverlay.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/FileDialogs.h"
#include "Platform/os/Folders.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "master/editor/EditorArea.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "Libraries/PlugBase/Utilities.h"
#include "master/editor/Macros/MacroListRow.h"
#include "master/editor/Macros/MacroSettings.h"
#include "master/editor/Macros/MacroStepDragPage.h"
#include "master/editor/PrimeTables/PrimeTable.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/model/Scale.h"
#include "master/model/Macros.h"
#include "master/engine/MasterEDLEntries.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "tests/master/editor/ListedDrag.h"

#include <cJSON.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <optional>

using namespace rareri;
using namespace rareri::test;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// One private item of JSON text.
class PrivateDrag : public CDragContainer {
public:
    explicit PrivateDrag(std::string text) : text(std::move(text)) {}
    void* first(int32_t& size, int32_t& kind) override
    {
        taken = true;
        size = int32_t(text.size());
        kind = kPrivate;
        return text.data();
    }
    void* next(int32_t& size, int32_t& kind) override
    {
        size = 0;
        kind = kError;
        return nullptr;
    }
    int32_t getType(int32_t index) const override { return index == 0 ? kPrivate : kError; }
    int32_t getCount() const override { return 1; }

private:
    std::string text;
    bool taken = false;
};

// The fake dialog service, installed for its scope: a test that stops at a
// failure leaves none behind.
struct ScopedFakeDialogs : FakeFileDialogs {
    ScopedFakeDialogs() { setFileDialogs(this); }
    ~ScopedFakeDialogs() { setFileDialogs(nullptr); }
};

struct OpenEditor : MacroFixture {
    void SetUp() override { ASSERT_TRUE(editor().open(&window)); }
    void TearDown() override { editor().close(); }
    void undo() { post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false)); }
    // The value the first control of the tag shows.
    float shown(int tag)
    {
        const int index = editor().findNextIndexWithTag(tag, -1);
        EXPECT_GE(index, 0) << tag;
        return index >= 0 ? editor().getControl(index)->getValue() : -99.0f;
    }
    // Lets the editor take the records the engine handed back.
    void idle() { editor().idle(); }
    // A press in the middle of the control, three moves up of 10 pixels
    // (each applied and handed back to the views, then checked by
    // afterMove(move)) and the release.
    void dragUp(CView* control, const std::function<void(int move)>& afterMove)
    {
        CFrame* frame = editor().getFrame();
        const CRect box = control->getViewSize();  // in its container's coordinates
        CPoint at = control->localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
        ASSERT_EQ(frame->onMouseDown(at, kLButton), kMouseEventHandled);
        for (int move = 1; move <= 3; ++move) {
            CPoint to = at;
            to.y -= 10 * move;
            frame->onMouseMoved(to, kLButton);
            waitForWorker(*plug);
            idle();
            afterMove(move);
        }
        at.y -= 30;
        frame->onMouseUp(at, kLButton);
        waitForWorker(*plug);
    }
    // One message on the host's MIDI input, applied.
    void hostMessage(uint8_t status, uint8_t d1, uint8_t d2)
    {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = char(status);
        e.midiData[1] = char(d1);
        e.midiData[2] = char(d2);
        VstEvents block{};
        block.numEvents = 1;
        block.events[0] = reinterpret_cast<VstEvent*>(&e);
        plug->processEvents(&block);
        waitForWorker(*plug);
    }
    std::string tableDrag(const std::vector<int>& rows)
    {
        cJSON* tree = plug->createHeaderJSON();
        cJSON* array = cJSON_AddArrayToObject(tree, "tuningtable");
        for (int r : rows) cJSON_AddItemToArray(array, cJSON_CreateNumber(r));
        std::string text = printJSON(tree, false);
        cJSON_Delete(tree);
        return text;
    }
};

}  // namespace

TEST_F(OpenEditor, TheListShowsThePageAndAPressSelectsTheMacro)
{
    for (int type : {kMacroTypeBend, kMacroTypeTranspose}) addMacro(type);
    addMacro(kMacroTypeSwitch, true);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRowCount(), 2);
    ASSERT_EQ(list->getColumns().size(), 5u);
    EXPECT_EQ(list->getColumns()[kValueColumn].tag, 8);

    // A macro moved by the host (or a learned controller) moves its value cell.
    plug->setParameterAutomated(9, 0.75f);
    waitForWorker(*plug);
    idle();
    const auto valueCell = [&](int row) {
        for (nTableRow* view : list->getRowViews())
            if (view && view->getRowNumber() == row) return dynamic_cast<CControl*>(view->getCell(kValueColumn));
        return static_cast<CControl*>(nullptr);
    };
    ASSERT_NE(valueCell(1), nullptr);
    EXPECT_EQ(valueCell(1)->getTag(), 9);
    EXPECT_EQ(valueCell(1)->getValue(), plug->getParameter(9));
    EXPECT_NE(valueCell(1)->getValue(), 0.0f);

    control(kGUIMacroList, 1);
    EXPECT_EQ(editor().selectedMacro, 1);
    EXPECT_EQ(static_cast<EditorLink&>(editor()).selectedMacro.load(), 1);
    EXPECT_EQ(shown(kGUIMacroType), float(kMacroTypeTranspose));

    // The scale page: its value cells are the scale parameters, its first
    // macro is selected on the first visit; back, the global selection returns.
    control(kMacroListPage, 1);
    EXPECT_TRUE(list->showsScalePage());
    EXPECT_EQ(list->getRowCount(), 1);
    EXPECT_EQ(list->getColumns()[kValueColumn].tag, 154);
    EXPECT_EQ(editor().selectedMacro, 146);
    EXPECT_EQ(shown(kGUIMacroType), float(kMacroTypeSwitch));
    control(kMacroListPage, 0);
    EXPECT_EQ(editor().selectedMacro, 1);

    // The page selector shows the macro boxes in place of the scale boxes.
    EXPECT_EQ(shown(kGUIMacroListBox), 0.0f);
    control(kGUIPage, 1);
    EXPECT_EQ(editor().uiPage, 1);
    EXPECT_EQ(shown(kGUIMacroListBox), 1.0f);
    EXPECT_EQ(shown(kGUIMacroSettingsBox), 1.0f);
    EXPECT_EQ(shown(kGUIScaleListBox), 0.0f);
}

TEST_F(OpenEditor, TypeMenuOfTheListChangesTheTypeAsOneUndoStep)
{
    addMacro(kMacroTypeBend);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    list->openCellMenu(0, kTypeColumn, CPoint(0, 0));
    ASSERT_TRUE(chooseByTitles(list->typeMenu().root(), {"Transpose"}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).type, kMacroTypeTranspose);
    EXPECT_NEAR(plug->getParameter(8), plug->toNormalised(8, 64.0f), 1e-6);
    undo();
    EXPECT_EQ(globalMacro(0).type, kMacroTypeBend);
    EXPECT_EQ(plug->getParameter(8), 0.0f);
}

TEST_F(OpenEditor, StepListsShowEntriesWithinTheScaleAndTheirMenus)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    apply(bendGroupRecord(-1, 0, 7, 1));
    idle();
    control(kGUIMacroList, 0);
    MacroStepList* steps = find<MacroStepList>();
    ASSERT_NE(steps, nullptr);
    ASSERT_FALSE(steps->isDiscrete());
    EXPECT_EQ(steps->entries(), (std::vector<int>{0, 1}));

    // The insert menu lists the steps of the 12-step scale and the period.
    steps->prepareAddRowMenu();
    COptionMenu* insert = steps->insertMenu().root();
    ASSERT_EQ(insert->getNbEntries(), 12);
    EXPECT_EQ(insert->getEntry(0)->title, "Step 1");
    EXPECT_EQ(insert->getEntry(11)->title, "Period");
    ASSERT_TRUE(chooseByTitles(insert, {"Step 5"}));
    waitForWorker(*plug);
    ASSERT_EQ(globalMacro(0).stepMods.size(), 3u);
    EXPECT_EQ(globalMacro(0).stepMods[2].steps, std::vector<int32_t>{4});

    // The steps menu toggles a step of the group.
    steps->openStepsMenu(0, CPoint(0, 0));
    ASSERT_TRUE(chooseByTitles(steps->stepsMenu().root(), {"Step 4"}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).stepMods[0].steps, (std::vector<int32_t>{2, 3}));
}

namespace {

// The titles of a menu's entries.
std::vector<std::string> titlesOf(COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) titles.push_back(menu->getEntry(i)->title);
    return titles;
}

// A record that adds Switch destinations on the steps at position entry.
EDLEntryPtr switchStepsRecord(const std::vector<int32_t>& steps, int entry)
{
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    insert->stepModIndex = entry;
    for (const int32_t s : steps) {
        insert->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
        insert->discreteRatioMods.back()->step = s;
    }
    return insert;
}

}  // namespace

// A Switch macro keeps one destination per step: its insert menu and a
// row's steps menu offer only the steps no other destination is on.
TEST_F(OpenEditor, ASwitchMacroIsOfferedOnlyItsFreeSteps)
{
    addMacro(kMacroTypeSwitch);
    apply(switchStepsRecord({2, 7}, 0));
    idle();
    control(kGUIMacroList, 0);
    MacroStepList* list = find<MacroStepList>([](MacroStepList& l) { return l.isDiscrete(); });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries(), (std::vector<int>{0, 1}));
    const std::vector<std::string> free{"Step 1", "Step 2", "Step 4",  "Step 5",  "Step 6",
                                        "Step 7", "Step 9", "Step 10", "Step 11", "Period"};

    list->prepareAddRowMenu();
    EXPECT_EQ(titlesOf(list->insertMenu().root()), free);
    ASSERT_TRUE(chooseByTitles(list->insertMenu().root(), {"Step 5"}));
    waitForWorker(*plug);
    ASSERT_EQ(globalMacro(0).discreteStepMods.size(), 3u);
    EXPECT_EQ(globalMacro(0).discreteStepMods[2].step, 4);

    // The first row keeps its own step, checked, among the free ones.
    list->openStepsMenu(0, CPoint(0, 0));
    COptionMenu* steps = list->stepsMenu().root();
    std::vector<std::string> offered = free;
    offered.erase(std::find(offered.begin(), offered.end(), "Step 5"));
    offered.insert(offered.begin() + 2, "Step 3");
    EXPECT_EQ(titlesOf(steps), offered);
    EXPECT_TRUE(steps->getEntry(2)->flags & COptionMenu::kMenuChecked);
}

// A macro holds at most kMaxMacroDestinations Bend groups or Switch
// destinations: once full, its insert menu's items stay, disabled.
TEST_F(OpenEditor, AFullMacroDisablesItsInsertItems)
{
    for (const bool discrete : {false, true}) {
        SCOPED_TRACE(discrete);
        addMacro(discrete ? kMacroTypeSwitch : kMacroTypeBend);
        const int m = MacroPageAccess(*plug, false).count() - 1;
        // Switch destinations beyond the 12-step scale, each on a step of its own.
        const auto fill = [&](size_t from, size_t to) {
            auto insert = std::make_unique<MacroEDLEntry>(
                discrete ? MacroEDLEntry::kInsertDiscreteRatioMod : MacroEDLEntry::kInsertRatioMod, -1, m);
            insert->stepModIndex = int(from);
            for (size_t k = from; k < to; ++k) {
                if (discrete) {
                    insert->discreteRatioMods.push_back(std::make_unique<DiscreteStepMod>());
                    insert->discreteRatioMods.back()->step = int32_t(12 + k);
                } else {
                    insert->ratioMods.push_back(std::make_unique<StepMod>(StepMod{Ratio{81, 80}, {1}}));
                }
            }
            apply(std::move(insert));
        };
        const auto disabled = [&] {
            idle();
            control(kGUIMacroList, float(m));
            MacroStepList* list = find<MacroStepList>([&](MacroStepList& l) { return l.isDiscrete() == discrete; });
            EXPECT_NE(list, nullptr);
            if (!list) return std::vector<bool>{};
            list->prepareAddRowMenu();
            std::vector<bool> out;
            COptionMenu* menu = list->insertMenu().root();
            for (int32_t i = 0; i < menu->getNbEntries(); ++i)
                out.push_back(menu->getEntry(i)->flags & COptionMenu::kMenuDisabled);
            return out;
        };
        fill(0, kMaxMacroDestinations - 1);
        EXPECT_EQ(disabled(), std::vector<bool>(12, false));
        fill(kMaxMacroDestinations - 1, kMaxMacroDestinations);
        EXPECT_EQ(disabled(), std::vector<bool>(12, true));
    }
}

TEST_F(OpenEditor, CmdClickOnASwitchValueUnsetsItThroughAnUndoableRecord)
{
    addMacro(kMacroTypeSwitch);
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    auto discrete = std::make_unique<DiscreteStepMod>();
    discrete->step = 3;
    discrete->values.fill(Ratio{6, 5});
    insert->discreteRatioMods.push_back(std::move(discrete));
    apply(std::move(insert));
    plug->setParameterAutomated(8, plug->toNormalised(8, 64.0f));
    waitForWorker(*plug);
    idle();
    control(kGUIMacroList, 0);
    MacroStepList* list = find<MacroStepList>([](MacroStepList& l) { return l.isDiscrete(); });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries(), std::vector<int>{0});

    list->clearValue(0);
    waitForWorker(*plug);
    const DiscreteStepMod& mod = globalMacro(0).discreteStepMods[0];
    EXPECT_EQ(mod.values[64].num, -1.0);  // position 64 only
    EXPECT_EQ(mod.values[63].num, 6.0);
    undo();
    EXPECT_EQ(globalMacro(0).discreteStepMods[0].values[64].num, 6.0);
}

// A Switch value left unset reads "default (...)" with the step's own value
// in every row, and its typing form is that value alone.
TEST_F(OpenEditor, AnUnsetSwitchValueReadsAsTheDefaultAndIsTypedBare)
{
    addMacro(kMacroTypeSwitch);
    for (const int step : {3, 5}) {
        auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
        auto discrete = std::make_unique<DiscreteStepMod>();
        discrete->step = step;
        insert->discreteRatioMods.push_back(std::move(discrete));
        apply(std::move(insert));
    }
    idle();
    control(kGUIMacroList, 0);
    MacroStepList* list = find<MacroStepList>([](MacroStepList& l) { return l.isDiscrete(); });
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries().size(), 2u);
    list->rebuild(true, true);
    std::vector<CTTText*> values;
    for (nTableRow* row : list->getRowViews())
        for (size_t k = 0; row && !row->isHidden() && k < row->getCellCount(); ++k)
            if (auto* cell = dynamic_cast<CTTText*>(row->getCell(k)); cell && cell->getTag() == kMacroDiscreteListVal)
                values.push_back(cell);
    ASSERT_EQ(values.size(), 2u);
    std::set<std::string> shown;
    for (size_t r = 0; r < values.size(); ++r) {
        const std::string text = values[r]->getText();
        ASSERT_EQ(text.rfind("default (", 0), 0u) << text;
        shown.insert(text);
        // The row being edited types the value alone.
        static_cast<EditorLink&>(editor()).discreteListCurrentRow.store(int(r));
        ASSERT_TRUE(values[r]->openTextEntry());
        EXPECT_EQ("default (" + values[r]->getText() + ")", text);
        VstKeyCode escape{};
        escape.virt = VKEY_ESCAPE;
        values[r]->onKeyDown(escape);
    }
    EXPECT_EQ(shown.size(), 2u);  // each row its own step's value
}

TEST_F(OpenEditor, DroppedTableRowsBecomeTheRandomStepsInOneUndoStepAndLightTheSettingsBoxWhileOver)
{
    addMacro(kMacroTypeRandomise);
    idle();
    control(kGUIMacroList, 0);
    auto* page = find<MacroStepDragPage>();
    ASSERT_NE(page, nullptr);
    BoxHighlight* settingsBox = boxHighlight(editor().getFrame(), boxOfHighlightTag(kGUIMacroSettingsHighlight));
    ASSERT_NE(settingsBox, nullptr);

    PrivateDrag tonicOnly(tableDrag({0}));
    EXPECT_EQ(page->onDragEnter(&tonicOnly, CPoint()), kDropRefused);
    EXPECT_FALSE(settingsBox->isLit());

    PrivateDrag rows(tableDrag({0, 3, 5, 40}));
    EXPECT_NE(page->onDragEnter(&rows, CPoint()), kDropRefused);
    EXPECT_TRUE(settingsBox->isLit());
    page->onDragLeave(&rows, CPoint());
    EXPECT_FALSE(settingsBox->isLit());
    EXPECT_NE(page->onDragEnter(&rows, CPoint()), kDropRefused);
    EXPECT_TRUE(page->onDrop(&rows, CPoint()));
    EXPECT_FALSE(settingsBox->isLit());
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).randomModSteps, (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(globalMacro(0).randomMode, 2);
    undo();
    EXPECT_EQ(globalMacro(0).randomMode, 0);
    EXPECT_TRUE(globalMacro(0).randomModSteps.empty());
}

// A drag is taken when any of its items holds table rows beyond the tonic
// alone, and the drop takes the rows of that item.
TEST_F(OpenEditor, ADragIsTakenWhenAnyItemHoldsMoreThanTheTonic)
{
    addMacro(kMacroTypeRandomise);
    idle();
    control(kGUIMacroList, 0);
    ListedDrag drag;
    drag.add(CDragContainer::kFile, "/tmp/a.kbm");
    drag.add(CDragContainer::kPrivate, tableDrag({0}));
    drag.add(CDragContainer::kPrivate, tableDrag({0, 3, 5}));
    MacroList* list = find<MacroList>();
    auto* page = find<MacroStepDragPage>();
    ASSERT_TRUE(list && page);
    EXPECT_EQ(list->onDragEnter(&drag, CPoint()), kDropCopy);
    list->onDragLeave(&drag, CPoint());
    EXPECT_EQ(page->onDragEnter(&drag, CPoint()), kDropCopy);
    EXPECT_TRUE(page->onDrop(&drag, CPoint()));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).randomModSteps, (std::vector<int32_t>{2, 4}));
}

TEST(MacroSettings, RangesAndDragStepsOfTheSettingsByType)
{
    struct Case {
        int tag;
        double atZero, atOne, coarse;
    };
    const Case cases[] = {
        {kMacroRefFreqRange, 1.0 / 1048576.0, 1048576.0, 0.05},  // Reference frequency bend
        {kMacroRefFreqStep, 1.0 / 1048576.0, 1048576.0, 0.05},   // Reference frequency step
        {kMacroRandomRange, 1.0 / 1048576.0, 1048576.0, 0.05},   // Randomise
        {kMacroRandomMode, 0, 3, 1.0 / 3},
        {kMacroScaleMorphType, 0, 1, 1.0},                       // Scale morph
        {kMacroScaleMorphMode, 0, 1, 1.0},
        {kMacroScaleMorphScale, 0, 1, 1.0},  // the menu entry chosen is the scale
        {kMacroExpandRange, 1.0 / 1048576.0, 1048576.0, 0.05},   // Expand/contract
        {kMacroSnapPrimeLimit, 2, 1230, 1.0 / 1228},             // Snap to ratio
        {kMacroSnapError, 1.000005776243187, 2.0, 0.1},
        {kMacroSnapTenneyHeight, 0, 100, 0.01},
        {kMacroTransposeType, 0, 4, 0.25},                       // Transpose
        {kMacroTransposeDriftScale, -3, 127, 1.0 / 130},
        {kMacroPAdjPriority, 0, 4, 0.25},                        // Priority adjuster
        {kMacroPAdjPickup, 0, 2, 0.5},
        {kMacroPAdjMode, 0, 1, 1.0},
    };
    for (const Case& c : cases) {
        const auto s = macroSettingOf(c.tag);
        ASSERT_TRUE(s) << c.tag;
        EXPECT_NEAR(s->plainOf(0.0), c.atZero, std::fabs(c.atZero) * 1e-6) << c.tag;
        EXPECT_NEAR(s->plainOf(1.0), c.atOne, std::fabs(c.atOne) * 1e-6) << c.tag;
        EXPECT_NEAR(s->coarse(false), c.coarse, 1e-9) << c.tag;
        EXPECT_NEAR(s->controlOf(s->plainOf(0.5)), 0.5, s->coarse(false) / 2 + 1e-9) << c.tag;
    }
    EXPECT_FALSE(macroSettingOf(kGUIMacroList));
}

TEST(MacroSettings, RatioAndSnapErrorStepsFollowTheDefaultTuningAdjustAndNeutralValues)
{
    struct Case {
        int tag;
        double coarse, fine, neutral;
    };
    const Case cases[] = {
        {kMacroRefFreqRange, 0.05, 0.0005, 0.5},
        {kMacroCollapseRange, 0.05, 0.0005, 0.5},
        {kMacroSnapError, 0.1, 0.001, 0.0416586808860302},
        {kMacroSnapPrimeLimit, 1.0 / 1228, 1.0 / 1228, 3.0 / 1228},
        {kMacroSnapCompoundLimit, 0.1, 0.1, 0.0},
        {kMacroTransposeType, 0.25, 0.25, 0.0},
    };
    for (const Case& c : cases) {
        const auto s = macroSettingOf(c.tag);
        ASSERT_TRUE(s) << c.tag;
        EXPECT_NEAR(s->coarse(false), c.coarse, 1e-12) << c.tag;
        EXPECT_NEAR(s->fine(false), c.fine, 1e-12) << c.tag;
        // "Fine" swaps the two.
        EXPECT_NEAR(s->coarse(true), c.fine, 1e-12) << c.tag;
        EXPECT_NEAR(s->fine(true), c.coarse, 1e-12) << c.tag;
        EXPECT_NEAR(s->neutral(), c.neutral, 1e-12) << c.tag;
    }
}

TEST_F(OpenEditor, SettingsControlsPostRecordsAndEchoTheStoredValue)
{
    for (int type : {kMacroTypeRefFreqBend, kMacroTypePriorityAdjuster, kMacroTypeSnapToRatio}) addMacro(type);
    idle();
    control(kGUIMacroList, 0);
    control(kMacroRefFreqRange, 1.0f);
    EXPECT_EQ(globalMacro(0).refFreqRange.num, 1048576.0);
    EXPECT_EQ(shown(kMacroRefFreqRange), 1.0f);
    undo();
    EXPECT_NE(globalMacro(0).refFreqRange.num, 1048576.0);

    // The settings box shows the page of the macro's type; the controls
    // drag by the setting's steps.
    control(kGUIMacroList, 1);
    EXPECT_EQ(shown(kGUIMacroType), float(kMacroTypePriorityAdjuster));
    const int index = editor().findNextIndexWithTag(kMacroPAdjPriority, -1);
    ASSERT_GE(index, 0);
    ASSERT_NE(dynamic_cast<CTTText*>(editor().getControl(index)), nullptr);

    // "OFF" pickup needs the adjuster's mode; switching the mode off takes
    // "OFF" back to "AT ZERO" in the same undo step.
    control(kMacroPAdjPickup, 1.0f);
    EXPECT_EQ(globalMacro(1).pickup, 0);
    control(kMacroPAdjMode, 1.0f);
    control(kMacroPAdjPickup, 1.0f);
    EXPECT_EQ(globalMacro(1).pickup, 2);
    control(kMacroPAdjMode, 0.0f);
    EXPECT_EQ(globalMacro(1).pickup, 0);
    undo();
    EXPECT_EQ(globalMacro(1).pickup, 2);

    // An unchanged priority posts nothing.
    const size_t steps = plug->undoHistory.size();
    control(kMacroPAdjPriority, 0.0f);
    EXPECT_EQ(plug->undoHistory.size(), steps);

    control(kGUIMacroList, 2);
    control(kMacroSnapCompoundLimit, 0.5f);
    EXPECT_EQ(globalMacro(2).compoundLimit, 5);
}

// An Expand/contract macro's settings show the EXPAND field, the CONTRACT
// field or both, as its operator expands, contracts or does both; a click on
// its OP cell and the undo of that show the other fields at once. Every field
// of a range shows the macro's value and the unit while the measure shows.
TEST_F(OpenEditor, ExpandContractSettingsShowTheFieldsOfTheOperator)
{
    addMacro(kMacroTypeExpandContract);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 0);
    const auto fields = [&](int tag) {
        std::vector<CControl*> all;
        for (int i = editor().findNextIndexWithTag(tag, -1); i >= 0; i = editor().findNextIndexWithTag(tag, i))
            all.push_back(editor().getControl(i));
        return all;
    };
    const auto shownFields = [&](int tag) {
        int count = 0;
        for (CControl* field : fields(tag)) {
            bool visible = field->isVisible();
            for (CView* v = field->getParentView(); v && visible; v = v->getParentView())
                if (auto* page = dynamic_cast<CGViewContainer*>(v)) visible = !page->isHidden();
            count += visible ? 1 : 0;
        }
        return count;
    };
    struct Shown {
        int expand, contract;
    };
    const auto expectShown = [&](Shown want, const char* when) {
        EXPECT_EQ(shownFields(kMacroExpandRange), want.expand) << when;
        EXPECT_EQ(shownFields(kMacroCollapseRange), want.contract) << when;
    };
    ASSERT_EQ(globalMacro(0).macroOperator, 0);
    expectShown({1, 0}, "expand");
    control(kMacroListOperator, 1);
    ASSERT_EQ(globalMacro(0).macroOperator, 1);
    expectShown({0, 1}, "contract");
    control(kMacroListOperator, 1);
    ASSERT_EQ(globalMacro(0).macroOperator, 2);
    expectShown({1, 1}, "both");
    undo();
    idle();
    ASSERT_EQ(globalMacro(0).macroOperator, 1);
    expectShown({0, 1}, "undone");

    // Each field of a range, shown or not, holds the macro's ratio and
    // splits off the unit while the measure shows.
    control(kMacroExpandRange, 0.75f);
    control(kDisplayMenuTag, 2);  // sizes in the measure's unit
    ASSERT_EQ(editor().valueDisplay, 1);
    for (int tag : {int(kMacroExpandRange), int(kMacroCollapseRange)}) {
        ASSERT_GE(fields(tag).size(), 2u) << tag;
        for (CControl* field : fields(tag)) {
            EXPECT_EQ(field->getValue(), shown(tag)) << tag;
            auto* text = dynamic_cast<CTTText*>(field);
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->getSplitUnit()) << tag;
        }
    }
    EXPECT_NEAR(shown(kMacroExpandRange), 0.75f, 1e-6);
}

TEST_F(OpenEditor, ADragOfARangeSliderIsOneUndoStep)
{
    addMacro(kMacroTypeRefFreqBend);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 0);
    const int index = editor().findNextIndexWithTag(kMacroRefFreqRange, -1);
    ASSERT_GE(index, 0);
    CControl* slider = editor().getControl(index);
    ASSERT_TRUE(slider->isVisible());
    const double start = globalMacro(0).refFreqRange.value();
    const size_t undoSteps = plug->undoHistory.size();
    dragUp(slider, [](int) {});
    EXPECT_GT(globalMacro(0).refFreqRange.value(), start);

    // One undo takes the whole drag back.
    undo();
    EXPECT_EQ(globalMacro(0).refFreqRange.value(), start);
    EXPECT_EQ(plug->undoHistory.size(), undoSteps);
}

TEST_F(OpenEditor, PresetsRoundTripThroughTheDialogAndBadFilesChangeNothing)
{
    for (int type : {kMacroTypeBend, kMacroTypeSwitch, kMacroTypeTranspose}) addMacro(type);
    plug->setParameterAutomated(8, 0.25f);
    waitForWorker(*plug);
    idle();
    MacroArea area(editor());
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    const std::string folder = std::filesystem::temp_directory_path() / ("macro-presets-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    dialogs.answer = {folder + "/Three.DorireZariri"};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Save macros..."}));
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].style, FileDialogStyle::saveFile);

    std::ifstream saved(dialogs.answer[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\0');
    EXPECT_NE(text.find("0.2500000000"), std::string::npos);  // our own number printer

    // Loaded onto the scale page, the active scale gets the same macros.
    control(kMacroListPage, 1);
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
    waitForWorker(*plug);
    ScaleHandle& active = plug->activeScale();
    ASSERT_EQ(active->macros.count(), 3);
    EXPECT_EQ(active->macros.macroAt(2)->type, kMacroTypeTranspose);
    EXPECT_NEAR(plug->getParameter(154), 0.25f, 1e-6);

    // A file written elsewhere without the NUL loads too.
    std::ofstream(folder + "/NoNul.DorireZariri") << text.substr(0, text.size() - 1);
    dialogs.answer = {folder + "/NoNul.DorireZariri"};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
    waitForWorker(*plug);
    EXPECT_EQ(active->macros.count(), 3);

    // Damaged and huge files: an alert, and nothing changes.
    std::ofstream(folder + "/Damaged.DorireZariri") << "{\"macros\": [{\"type\": ";
    {
        std::ofstream huge(folder + "/Huge.DorireZariri", std::ios::binary);
        huge << "{\"macros\": []";
        huge.seekp(17 * 1024 * 1024);
        huge << "}";
    }
    Alerts::getInstance().takeAll();
    for (const char* name : {"/Damaged.DorireZariri", "/Huge.DorireZariri"}) {
        const size_t steps = plug->undoHistory.size();
        dialogs.answer = {folder + name};
        ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
        waitForWorker(*plug);
        EXPECT_EQ(active->macros.count(), 3) << name;
        EXPECT_EQ(plug->undoHistory.size(), steps) << name;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << name;
        EXPECT_EQ(alerts[0].title, "Orvix Rareri") << name << ": the content is refused";
    }
    // A file that cannot be opened or written: the framework's file-access
    // alert, and nothing changes.
    const struct {
        const char* item;
        std::string path;
        bool writing;
    } unreachable[] = {{"Load macros...", folder + "/Missing.DorireZariri", false},
                       {"Save macros...", folder + "/no/such/folder/Saved.DorireZariri", true}};
    for (const auto& [item, path, writing] : unreachable) {
        dialogs.answer = {path};
        ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {item}));
        waitForWorker(*plug);
        EXPECT_EQ(active->macros.count(), 3) << item;
        const auto alerts = Alerts::getInstance().takeAll();
        ASSERT_EQ(alerts.size(), 1u) << item;
        EXPECT_EQ(alerts[0].title, "KyrrAudio : File Access Error") << item;
        EXPECT_EQ(alerts[0].message, fileAccessErrorText(path.c_str(), writing)) << item;
    }
    setFileDialogs(nullptr);
    std::filesystem::remove_all(folder);
}

// A saved preset stores the random amounts the Randomise macro plays, not
// new ones.
TEST_F(OpenEditor, ASavedPresetStoresTheRandomAmountsHeard)
{
    addMacro(kMacroTypeRandomise);
    MacroArea area(editor());
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    const std::string path =
        std::filesystem::temp_directory_path() / ("random-preset-" + std::to_string(getpid()) + ".DorireZariri");
    dialogs.answer = {path};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Save macros..."}));
    setFileDialogs(nullptr);
    std::ifstream saved(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    std::filesystem::remove(path);
    JsonPtr tree(cJSON_Parse(text.c_str()));
    ASSERT_TRUE(tree);
    Macro stored(cJSON_GetArrayItem(cJSON_GetObjectItem(tree.get(), "macros"), 0), -1, -1, 109);
    Macro& heard = globalMacro(0);
    for (size_t k = 0; k < kMacroTableSize; ++k)
        ASSERT_EQ(stored.randomAmounts()[k].load(), heard.randomAmounts()[k].load()) << k;
}

// With no preset folder chosen, the macro preset dialogs start in the
// user's own "Macro Presets" folder, and the folder of a file loaded or saved
// through them is kept for the process: a macro area made afterwards (as a
// later editor's) starts there too.
TEST_F(OpenEditor, MacroPresetDialogsStartInTheUsersFolderAndKeepTheLastOne)
{
    rareriPreferences().setPreferenceString("PresetFolder", "");
    editor().macroPresetsDialogFolder().clear();
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    const std::string folder = std::filesystem::temp_directory_path() / ("macro-kept-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        MacroArea area(editor());
        dialogs.answer = {folder + "/None.DorireZariri"};
        ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].initialFolder, userProductPresetsFolder("Orvix Rareri") + "Macro Presets");
        EXPECT_TRUE(std::filesystem::is_directory(dialogs.requests[0].initialFolder));
        waitForWorker(*plug);
        Alerts::getInstance().takeAll();  // the file does not exist
    }
    addMacro(kMacroTypeBend);
    idle();
    MacroArea later(editor());
    dialogs.answer = {};
    ASSERT_TRUE(chooseByTitles(later.buildFileMenu().root(), {"Save macros..."}));
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[1].initialFolder, folder);
    EXPECT_EQ(dialogs.requests[1].defaultName, "Global Macros.DorireZariri");
    setFileDialogs(nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(OpenEditor, PresetMenuListsAFolderTreeWithALinkLoopToItsDepthCap)
{
    namespace fs = std::filesystem;
    MacroArea area(editor());
    const fs::path presets = editor().macroPresetsFolderName();
    fs::create_directories(presets / "sub");
    for (const char* name : {"A.DorireZariri", "sub/Inner.DorireZariri", "sub/note.txt"}) std::ofstream(presets / name) << "x";
    fs::create_directory_symlink(presets, presets / "sub" / "loop");
    fs::path deep = presets / "deep";
    for (int level = 0; level < kPresetMenuDepth + 4; ++level) deep /= "d";
    fs::create_directories(deep);

    COptionMenu* root = area.buildFileMenu().root();
    ASSERT_EQ(root->getNbEntries(), 6);  // load, save, separator, A, deep, sub
    EXPECT_EQ(root->getEntry(3)->title, "A");
    COptionMenu* sub = root->getSubMenu(5);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->getNbEntries(), 1);  // the link is not followed
    EXPECT_EQ(sub->getEntry(0)->title, "Inner");
    int levels = 0;
    for (COptionMenu* d = root->getSubMenu(4); d; d = d->getNbEntries() ? d->getSubMenu(0) : nullptr) ++levels;
    EXPECT_EQ(levels, kPresetMenuDepth - 1);
    fs::remove_all(presets);
}

// The presets are listed as the editors' preset menus list theirs: files by
// the number their names begin with, then the sub-folders, and no hidden
// names. A preset of the folder or of a sub-folder loads when chosen.
TEST_F(OpenEditor, PresetMenuOrdersPresetsBeforeFoldersAndLoadsTheChosenOne)
{
    namespace fs = std::filesystem;
    Alerts::getInstance().takeAll();  // only this test's alerts count
    const fs::path presets = editor().macroPresetsFolderName();
    fs::create_directories(presets / "Aaa");
    fs::create_directories(presets / ".hidden");
    std::ofstream(presets / ".hidden" / "Secret.DorireZariri") << "x";
    for (int type : {kMacroTypeBend, kMacroTypeSwitch}) addMacro(type);
    waitForWorker(*plug);
    idle();
    MacroArea area(editor());
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    dialogs.answer = {(presets / "2 A.DorireZariri").string()};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Save macros..."}));
    setFileDialogs(nullptr);
    fs::copy_file(presets / "2 A.DorireZariri", presets / "10 B.DorireZariri");
    fs::copy_file(presets / "2 A.DorireZariri", presets / "Aaa" / "Inner.DorireZariri");

    COptionMenu* root = area.buildFileMenu().root();
    std::vector<std::string> titles;
    for (int i = 0; i < root->getNbEntries(); ++i) titles.push_back(root->getEntry(i)->title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Load macros...", "Save macros...", "-", "2 A", "10 B", "Aaa"}));
    ASSERT_NE(root->getSubMenu(5), nullptr);

    const std::vector<std::vector<const char*>> choices = {{"10 B"}, {"Aaa", "Inner"}};
    for (const auto& choice : choices) {
        addMacro(kMacroTypeTranspose);
        waitForWorker(*plug);
        idle();
        ASSERT_EQ(plug->macros.count(), 3);
        ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), choice)) << choice.back();
        waitForWorker(*plug);
        idle();
        EXPECT_EQ(plug->macros.count(), 2) << choice.back();
    }
    for (const Alert& alert : Alerts::getInstance().takeAll()) ADD_FAILURE() << alert.title << ": " << alert.message;
    fs::remove_all(presets);
}

// The macro preset dialogs start in the folder the macro file menu lists,
// the machine's too when the user chose it as the preset folder.
TEST_F(OpenEditor, MacroPresetDialogsStartInTheFolderTheMenuLists)
{
    FakeFileDialogs dialogs;
    setFileDialogs(&dialogs);
    for (const std::string& chosen : {machineProductPresetsFolder("Orvix Rareri"), std::string("/tmp/orvix-presets/")}) {
        rareriPreferences().setPreferenceString("PresetFolder", chosen.c_str());
        editor().macroPresetsDialogFolder().clear();
        dialogs.requests.clear();
        dialogs.answer = {};
        MacroArea area(editor());
        ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].initialFolder, chosen + "Macro Presets");
    }
    setFileDialogs(nullptr);
    rareriPreferences().setPreferenceString("PresetFolder", "");
    editor().macroPresetsDialogFolder().clear();
}

// A preset dialog of the scale page answers for the scale shown when it
// opened, whichever scale is active by the answer: a save writes that
// scale's macros and values, a load replaces that scale's macros, and a load
// whose scale was removed meanwhile gives one alert and changes nothing.
TEST_F(OpenEditor, AScalePagePresetDialogAnswersForTheScaleShownWhenItOpened)
{
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    apply(std::move(insert));
    const auto activate = [&](int scale) {
        plug->setParameterAutomated(kParamScale, plug->toNormalised(kParamScale, float(scale)));
        waitForWorker(*plug);
        idle();
        ASSERT_EQ(plug->activeIndex.load(), scale);
    };
    const auto count = [&](int scale) {
        ScaleHandle& handle = plug->scaleAt(scale);
        std::lock_guard<Scale> lock(*handle);
        return handle->macros.count();
    };
    activate(1);
    addMacro(kMacroTypeSwitch, true);
    addMacro(kMacroTypeTranspose, true);
    activate(0);
    addMacro(kMacroTypeBend, true);
    plug->setParameterAutomated(154, 0.25f);
    waitForWorker(*plug);
    control(kMacroListPage, 1);
    MacroArea area(editor());
    ScopedFakeDialogs dialogs;
    dialogs.holdAnswers = true;
    const std::string folder = std::filesystem::temp_directory_path() / ("macro-held-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    Alerts::getInstance().takeAll();

    dialogs.answer = {folder + "/Saved.DorireZariri"};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Save macros..."}));
    activate(1);
    dialogs.finish();
    std::ifstream saved(dialogs.answer[0], std::ios::binary);
    JsonPtr tree(cJSON_Parse(std::string((std::istreambuf_iterator<char>(saved)), {}).c_str()));
    ASSERT_TRUE(tree);
    const cJSON* macros = cJSON_GetObjectItem(tree.get(), "macros");
    EXPECT_EQ(cJSON_GetArraySize(macros), 1) << "the macros of the scale shown as the dialog opened";
    EXPECT_EQ(Macro(cJSON_GetArrayItem(macros, 0), -1, -1, 109).type, kMacroTypeBend);
    const cJSON* values = cJSON_GetObjectItem(tree.get(), "macroVals");
    EXPECT_EQ(cJSON_GetArraySize(values), 1);
    EXPECT_NEAR(cJSON_GetArrayItem(values, 0)->valuedouble, 0.25, 1e-6);

    const std::string three = folder + "/Three.DorireZariri";
    std::ofstream(three) << "{\"macros\": [{}, {}, {}], \"versionNumber\": 109}";
    dialogs.answer = {three};
    activate(0);
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
    activate(1);
    dialogs.finish();
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(count(0), 3) << "loaded into the scale shown as the dialog opened";
    EXPECT_EQ(count(1), 2);

    activate(0);
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {0};
    apply(std::move(remove));
    idle();
    ASSERT_EQ(plug->scaleCount(), 1);
    const size_t steps = plug->undoHistory.size();
    dialogs.finish();
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(count(0), 2);
    EXPECT_EQ(plug->undoHistory.size(), steps);
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "The macros were not loaded: their scale was removed while the dialog was open.");
    std::filesystem::remove_all(folder);
}

// A preset loaded into a scale's list leaves out its Priority adjusters and
// their values with them: each macro kept gets its own value, and undo and
// redo of the load bring the values back.
TEST_F(OpenEditor, AScaleLoadLeavesOutTheAdjustersValuesWithThem)
{
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend, true);
    plug->setParameterAutomated(154, 0.2f);
    plug->setParameterAutomated(155, 0.4f);
    waitForWorker(*plug);
    control(kMacroListPage, 1);
    const std::string path =
        std::filesystem::temp_directory_path() / ("adjuster-preset-" + std::to_string(getpid()) + ".DorireZariri");
    std::ofstream(path) << "{\"macros\": [{\"type\": " << kMacroTypePriorityAdjuster << "}, {\"type\": "
                        << kMacroTypeBend << "}, {\"type\": " << kMacroTypeTranspose
                        << "}], \"macroVals\": [0.1, 0.3, 0.6], \"versionNumber\": 109}";
    MacroArea area(editor());
    ScopedFakeDialogs dialogs;
    dialogs.answer = {path};
    ASSERT_TRUE(chooseByTitles(area.buildFileMenu().root(), {"Load macros..."}));
    std::filesystem::remove(path);
    waitForWorker(*plug);
    ScaleHandle& active = plug->activeScale();
    ASSERT_EQ(active->macros.count(), 2);
    EXPECT_EQ(active->macros.macroAt(1)->type, kMacroTypeTranspose);
    const struct {
        const char* step;
        EDLKind kind;
        float bend, second;
    } steps[] = {{"load", kEDLNone, 0.3f, 0.6f}, {"undo", kEDLUndo, 0.2f, 0.4f}, {"redo", kEDLRedo, 0.3f, 0.6f}};
    for (const auto& [step, kind, bend, second] : steps) {
        if (kind != kEDLNone) post(*plug, std::make_unique<EDLEntry>(kind, false));
        EXPECT_NEAR(plug->getParameter(154), bend, 1e-6) << step;
        EXPECT_NEAR(plug->getParameter(155), second, 1e-6) << step;
    }
}

// The TYPE and MIDI texts only show: they draw in their column's colour,
// lit (with the OP selector) only on the selected macro's row (other
// selected rows keep the column colour), and in the MIDI-learn look while
// their macro learns, through every refresh of the rows. The selected
// Switch macro's VALUE text, which the user sets, keeps its column's colour.
// A press goes through them to the list, which opens their menus; no typing
// reaches them.
TEST_F(OpenEditor, TheTypeAndMidiTextsShowTheirColumnColourAndTheLearnLook)
{
    for (int type : {kMacroTypeBend, kMacroTypeSwitch, kMacroTypeBend}) addMacro(type);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    control(kGUIMacroList, 1);
    const auto draw = [&] {
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
    };
    const auto texts = [&](int macro) {
        nTableRow* row = list->getRowViews()[size_t(macro)];
        return std::array<CTTText*, 2>{dynamic_cast<CTTText*>(row->getCell(kTypeColumn)),
                                       dynamic_cast<CTTText*>(row->getCell(kMidiColumn))};
    };
    constexpr uint32_t column = 0xff8bafc6, lit = 0xffcccccc;
    const auto expectColours = [&](uint32_t first, uint32_t second, uint32_t third, const char* when) {
        const uint32_t wanted[] = {first, second, third};
        for (int macro = 0; macro < 3; ++macro)
            for (CTTText* text : texts(macro)) {
                ASSERT_NE(text, nullptr);
                EXPECT_EQ(text->shownValueColour(), wanted[macro]) << when << ", macro " << macro;
            }
        auto* value = dynamic_cast<CTTText*>(list->getRowViews()[1]->getCell(kValueColumn));
        ASSERT_NE(value, nullptr) << "the Switch macro's value is a text";
        EXPECT_EQ(value->shownValueColour(), column) << when << ", the Switch macro's value";
    };
    // The OP selector is lit with its row's texts (it has no learn look).
    const auto expectOperatorsLitOnMacro2 = [&](const char* when) {
        for (int macro = 0; macro < 3; ++macro) {
            auto* op = dynamic_cast<nSelector*>(list->getRowViews()[size_t(macro)]->getCell(kOperatorColumn));
            ASSERT_NE(op, nullptr);
            EXPECT_EQ(op->getColour(), macro == 1 ? lit : column) << when << ", macro " << macro;
        }
    };
    draw();
    expectColours(column, lit, column, "macro 2 selected");
    expectOperatorsLitOnMacro2("macro 2 selected");
    list->setRowSelected(2, true);
    draw();
    expectColours(column, lit, column, "macros 2 and 3 selected");
    expectOperatorsLitOnMacro2("macros 2 and 3 selected");
    // The rows' refresh (the selected macro shown again) keeps the colours.
    control(kGUIMacroList, 1);
    draw();
    expectColours(column, lit, column, "after a refresh");
    list->markLearnRow(0);
    expectColours(midiLearnColour, lit, column, "macro 1 learning");
    // A row whose cells are made anew (its macro changed type) while it
    // blinks takes the mark again.
    nTableRow* learning = list->getRowViews()[0];
    learning->buildCells(learning->getTag());
    list->markLearnRow(0);
    expectColours(midiLearnColour, lit, column, "macro 1 learning, its cells made anew");
    list->markLearnRow(-1);
    expectColours(column, lit, column, "the blink off");
    for (CTTText* text : texts(0)) {
        EXPECT_FALSE(text->getMouseEnabled());
        EXPECT_FALSE(text->acceptsTextEntry());
    }

    // On the MACROS page, a press on macro 3's TYPE text opens the type menu
    // on macro 3.
    control(kGUIPage, 1);
    CTTText* type = texts(2)[0];
    const CRect box = type->getViewSize();
    CPoint at = type->localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
    editor().getFrame()->onMouseDown(at, kLButton);
    editor().getFrame()->onMouseUp(at, kLButton);
    EXPECT_EQ(editor().selectedMacro, 2);
    EXPECT_GT(list->typeMenu().root()->getNbEntries(), 0);
}

namespace {

// The table's busy flag, which a refresh of its rows raises.
struct TableBusyFlag : nTable {
    static AtomicFlag& of(nTable& table) { return table.*(&TableBusyFlag::refreshing); }
};

}  // namespace

// While the rows are made anew the list swallows every press on them: none
// selects a row, tells the editor, opens a menu or toggles a bypass.
TEST_F(OpenEditor, PressesWhileTheRowsAreRefreshedDoNothing)
{
    for (int i = 0; i < 2; ++i) addMacro(kMacroTypeBend);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 0);
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    const struct {
        int column;
        int32_t buttons;
        const char* what;
    } cases[] = {
        {kTypeColumn, kLButton, "TYPE"},
        {kMidiColumn, kLButton, "MIDI"},
        {kTypeColumn, kLButton | kAlt, "TYPE with Alt"},
        {kNumberColumn, kRButton, "row menu"},
        {kValueColumn, kLButton, "VALUE"},
    };
    AtomicFlag& busy = TableBusyFlag::of(*list);
    for (const auto& c : cases) {
        CView* cell = list->getRowViews()[1]->getCell(size_t(c.column));
        ASSERT_NE(cell, nullptr) << c.what;
        const CRect box = cell->getViewSize();
        CPoint at = cell->localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
        busy.set();
        editor().getFrame()->onMouseDown(at, c.buttons);
        editor().getFrame()->onMouseUp(at, c.buttons);
        busy.clear();
        waitForWorker(*plug);
        idle();
        EXPECT_EQ(editor().selectedMacro, 0) << c.what;
        EXPECT_FALSE(list->isRowSelected(1)) << c.what;
        EXPECT_FALSE(globalMacro(1).bypass) << c.what;
        EXPECT_EQ(list->typeMenu().root()->getNbEntries(), 0) << c.what;
        EXPECT_EQ(list->midiMenu().root()->getNbEntries(), 0) << c.what;
    }
}

TEST_F(OpenEditor, LearnMenuArmsTheMacroAndAControllerThroughTheEngineBindsIt)
{
    addMacro(kMacroTypeBend);
    addMacro(kMacroTypeScaleMorph);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    list->openCellMenu(1, kMidiColumn, CPoint(0, 0));
    ASSERT_TRUE(chooseByTitles(list->midiMenu().root(), {"Learn..."}));
    EXPECT_EQ(plug->macroLearn(), 1);

    // The learning row blinks: the learn look every other half second.
    struct Blink {
        int target;
        int64_t now;
        int row;
    } blinks[] = {{-1, 600, -1}, {1, 499, -1}, {1, 500, 1}, {1, 1000, -1}, {2 * 292 + 147, 1700, 147}};
    for (const Blink& b : blinks) EXPECT_EQ(macroLearnBlinkRow(b.target, b.now), b.row) << b.target << " " << b.now;
    const auto learnLook = [list](int macro) {
        nTableRow* row = list->getRowViews()[size_t(macro)];
        auto* type = dynamic_cast<CTTText*>(row->getCell(kTypeColumn));
        auto* value = dynamic_cast<nCanMIDILearn*>(row->getCell(kValueColumn));
        EXPECT_EQ(type->isMIDILearn(), value->isMIDILearn()) << macro;
        return type->isMIDILearn();
    };
    list->markLearnRow(macroLearnBlinkRow(plug->macroLearn(), 500));
    EXPECT_TRUE(learnLook(1));
    EXPECT_FALSE(learnLook(0));
    list->markLearnRow(macroLearnBlinkRow(plug->macroLearn(), 1000));
    EXPECT_FALSE(learnLook(1));

    // The modulation wheel (CC1) on the host's MIDI input.
    hostMessage(0xB0, 1, 100);
    EXPECT_EQ(globalMacro(1).midiControl, 3);
    EXPECT_EQ(globalMacro(1).midiCC, 1);
    EXPECT_EQ(plug->macroLearn(), -1);

    // The menu now offers relearning and unlearning.
    list->openCellMenu(1, kMidiColumn, CPoint(0, 0));
    ASSERT_TRUE(chooseByTitles(list->midiMenu().root(), {"Unlearn"}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(1).midiControl, 0);
}

TEST_F(OpenEditor, TheMenuButtonsOpenTheirMenusOverTheFrame)
{
    addMacro(kMacroTypeRandomise);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 0);
    CFrame* frame = editor().getFrame();
    // The overlay a window shows its menus in.
    setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    for (int tag : {int(kGUIMacroMenu), int(kGUIMacroFileMenu), int(kGUIBuildMacroRandomStepMenu),
                    int(kGUIBuildMacroRandomRegenTrigMenu)}) {
        control(tag, 1.0f);
        CView* overlay = frame->getModalView();
        ASSERT_NE(overlay, nullptr) << tag;
        VstKeyCode escape{};
        escape.virt = VKEY_ESCAPE;
        frame->onKeyDown(escape);
        EXPECT_EQ(frame->getModalView(), nullptr) << tag;
        control(tag, 0.0f);
    }
    setOptionMenuPresenter(nullptr);
}

TEST_F(OpenEditor, MacroMenuResetsAndBypassesByPage)
{
    addMacro(kMacroTypeBend);
    addMacro(kMacroTypeBend, true);
    plug->setParameterAutomated(8, 0.5f);
    waitForWorker(*plug);
    idle();
    MacroArea area(editor());
    // Only the global macro moved: "All macros" needs both.
    COptionMenu* menu = area.buildMacroMenu().root();
    COptionMenu* reset = menu->getSubMenu(0);
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->getEntry(0)->flags & COptionMenu::kMenuDisabled);
    EXPECT_TRUE(reset->getEntry(2)->flags & COptionMenu::kMenuDisabled);
    ASSERT_TRUE(chooseByTitles(menu, {"Reset macro values", "All global macros"}));
    EXPECT_EQ(plug->getParameter(8), 0.0f);

    ASSERT_TRUE(chooseByTitles(area.buildMacroMenu().root(), {"Bypass macros", "All scale macros"}));
    waitForWorker(*plug);
    EXPECT_FALSE(globalMacro(0).bypass);
    EXPECT_TRUE(plug->activeScale()->macros.macroAt(0)->bypass);
}

TEST_F(OpenEditor, SettingsMenusAndTriggersOfRandomiseTransposeAndAdjusterMacros)
{
    for (int type : {kMacroTypeRandomise, kMacroTypeTranspose, kMacroTypePriorityAdjuster}) addMacro(type);
    idle();
    MacroArea area(editor());
    control(kGUIMacroList, 0);
    COptionMenu* steps = area.buildSettingsMenu(kGUIBuildMacroRandomStepMenu).root();
    ASSERT_EQ(steps->getNbEntries(), 12);
    ASSERT_TRUE(chooseByTitles(steps, {"Step 3"}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).randomModSteps, std::vector<int32_t>{2});
    // The STEPS row names the chosen steps beside its CHOOSE button.
    const int stepsField = editor().findNextIndexWithTag(kMacroRandomSteps, -1);
    ASSERT_GE(stepsField, 0);
    auto* stepsShown = dynamic_cast<CTTText*>(editor().getControl(stepsField));
    ASSERT_NE(stepsShown, nullptr);
    idle();
    EXPECT_EQ(std::string(stepsShown->getText()), "3");

    // The MODE field names the steps the macro moves.
    const char* const modes[] = {"ALL BUT PERIOD", "ALL STEPS", "CHOSEN STEPS", "NONE"};
    for (int mode = 3; mode >= 0; --mode) {
        control(kMacroRandomMode, float(mode) / 3.0f);
        EXPECT_EQ(globalMacro(0).randomMode, mode);
        char text[256] = {};
        plug->getDisplayText(kMacroRandomMode, text, false, 6);
        EXPECT_STREQ(text, modes[mode]);
    }

    struct Trigger {
        int tag;
        float item;
        int type;
        int word;
    };
    for (const Trigger& t : {Trigger{kMacroRandomRegenTriggerMenu, 1, 1, 0}, Trigger{kMacroRandomRegenMidiMenuCC, 64, 3, 64},
                             Trigger{kMacroRandomRegenMidiMenuChannel, 5, 3, 5 << 16 | 64}}) {
        control(t.tag, t.item);
        EXPECT_EQ(globalMacro(0).regenTrigger, t.type) << t.tag;
        EXPECT_EQ(globalMacro(0).regenMidi, t.word) << t.tag;
    }

    // The drift follows a chosen scale; without a morph macro there is no
    // "Morph scale" item. The choice is an undo step of its own: the first
    // undo takes it back and leaves ALLOW DRIFT on, the second turns that off.
    control(kGUIMacroList, 1);
    control(kMacroTransposeAllowDrift, 1.0f);
    ASSERT_TRUE(globalMacro(1).allowDrift);
    COptionMenu* drift = area.buildSettingsMenu(kGUIBuildMacroTransposeDriftScaleMenu).root();
    ASSERT_GE(drift->getNbEntries(), 4);
    EXPECT_EQ(drift->getEntry(1)->title, "Graph ref scale");
    const size_t undoSteps = plug->undoHistory.size();
    ASSERT_TRUE(chooseByTitles(drift, {drift->getEntry(3)->title.c_str()}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(1).driftScale, 0);
    EXPECT_EQ(plug->undoHistory.size(), undoSteps + 1);
    undo();
    EXPECT_EQ(globalMacro(1).driftScale, -3);
    EXPECT_TRUE(globalMacro(1).allowDrift);
    undo();
    EXPECT_FALSE(globalMacro(1).allowDrift);
    EXPECT_EQ(globalMacro(1).driftScale, -3);
    // The typed or dragged value is one undo step too.
    control(kMacroTransposeDriftScale, 4.0f / 130);
    EXPECT_EQ(globalMacro(1).driftScale, 1);
    undo();
    EXPECT_EQ(globalMacro(1).driftScale, -3);

    // "OFF" pickup is offered only while the adjuster's mode is on.
    control(kGUIMacroList, 2);
    EXPECT_EQ(area.buildSettingsMenu(kMacroPAdjPickupBuildMenu).root()->getNbEntries(), 2);
    control(kMacroPAdjMode, 1.0f);
    EXPECT_EQ(area.buildSettingsMenu(kMacroPAdjPickupBuildMenu).root()->getNbEntries(), 3);
}

TEST_F(OpenEditor, ListRowsOverTheTenTypesShowTypeMidiAndOperator)
{
    for (int type = 0; type < kNumMacroTypes; ++type) addMacro(type);
    auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
    midi->midiControl = 3;
    midi->value = 7;
    midi->value2 = -1;
    apply(std::move(midi));
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    const char* const names[kNumMacroTypes] = {"BEND",    "SWITCH",  "RANDOM", "REF BEND", "MORPH",
                                               "EXP/CON", "SNAP",    "TRANS",  "PRIORITY", "REF STEP"};
    ASSERT_EQ(int(list->getRowViews().size()), kNumMacroTypes);
    for (nTableRow* row : list->getRowViews()) {
        const int type = row->getRowNumber();
        auto* typeCell = dynamic_cast<CTTText*>(row->getCell(kTypeColumn));
        auto* midiCell = dynamic_cast<CTTText*>(row->getCell(kMidiColumn));
        auto* value = dynamic_cast<CControl*>(row->getCell(kValueColumn));
        auto* op = dynamic_cast<nCanDisable*>(row->getCell(kOperatorColumn));
        ASSERT_TRUE(typeCell && midiCell && value && op) << type;
        EXPECT_EQ(typeCell->getText(), names[type]) << type;
        EXPECT_EQ(midiCell->getText(), type == 0 ? "CC7" : "-") << type;
        EXPECT_EQ(value->getTag(), 8 + type) << type;
        EXPECT_EQ(op->isDisabled(), !macroTypeHasOperator(type)) << type;
        // Stepped types show a number, continuous ones a fader.
        const bool stepped = type == kMacroTypeSwitch || type == kMacroTypeTranspose || type == kMacroTypeRefFreqStep;
        auto* fader = dynamic_cast<SLineFader*>(value);
        EXPECT_EQ(fader == nullptr, stepped) << type;
        if (fader) {
            EXPECT_FALSE(fader->isBipolar()) << type;
        }
        auto* macroRow = dynamic_cast<MacroListRow*>(row);
        ASSERT_NE(macroRow, nullptr);
        EXPECT_FALSE(macroRow->isVeiled()) << type;
    }
    const auto rowOf = [list](int macro) {
        for (nTableRow* row : list->getRowViews())
            if (row->getRowNumber() == macro) return dynamic_cast<MacroListRow*>(row);
        return static_cast<MacroListRow*>(nullptr);
    };
    // The operator steps on for a type that has one, and not otherwise;
    // "+/-" draws the fader from its neutral middle.
    control(kGUIMacroList, 0);
    control(kMacroListOperator, 1);
    EXPECT_EQ(globalMacro(0).macroOperator, 1);
    control(kMacroListOperator, 1);
    EXPECT_EQ(globalMacro(0).macroOperator, 2);
    idle();
    auto* bend = dynamic_cast<SLineFader*>(rowOf(0)->getCell(kValueColumn));
    ASSERT_NE(bend, nullptr);
    EXPECT_TRUE(bend->isBipolar());
    EXPECT_EQ(bend->getDefaultValue(), 0.5f);
    control(kGUIMacroList, 1);
    control(kMacroListOperator, 1);
    EXPECT_EQ(globalMacro(1).macroOperator, 0);

    // A bypassed macro lies under the veil; a Bend made Transpose shows a number.
    list->openCellMenu(2, kTypeColumn, CPoint());
    ASSERT_TRUE(chooseByTitles(list->typeMenu().root(), {"Bypassed"}));
    list->openCellMenu(0, kTypeColumn, CPoint());
    ASSERT_TRUE(chooseByTitles(list->typeMenu().root(), {"Transpose"}));
    waitForWorker(*plug);
    idle();
    EXPECT_TRUE(rowOf(2)->isVeiled());
    EXPECT_EQ(dynamic_cast<CTTText*>(rowOf(2)->getCell(kTypeColumn))->getText(), "-");
    EXPECT_FALSE(rowOf(0)->isVeiled());
    EXPECT_EQ(dynamic_cast<SLineFader*>(rowOf(0)->getCell(kValueColumn)), nullptr);
    auto* transpose = dynamic_cast<CTTText*>(rowOf(0)->getCell(kValueColumn));
    ASSERT_NE(transpose, nullptr);
    EXPECT_EQ(transpose->getDefaultValue(), plug->toNormalised(8, 64.0f));
    // A drag moves it by whole transposition steps.
    const float unit = plug->toNormalised(8, 1.0f) - plug->toNormalised(8, 0.0f);
    transpose->setValue(transpose->getDefaultValue());
    CPoint at{transpose->getViewSize().left + 4, transpose->getViewSize().top + 4};
    transpose->onMouseDown(at, kLButton);
    for (int i = 0; i < 7; ++i) {
        at.y -= 3;
        transpose->onMouseMoved(at, kLButton);
    }
    transpose->onMouseUp(at, kLButton);
    const float moved = (transpose->getValue() - transpose->getDefaultValue()) / unit;
    EXPECT_GE(moved, 1.0f);
    EXPECT_NEAR(moved, std::round(moved), 1e-3) << "whole steps only";
    EXPECT_EQ(dynamic_cast<CControl*>(rowOf(1)->getCell(kValueColumn))->getDefaultValue(), 0.0f);  // Switch
}

// A macro without a type reads as a bypassed one does.
// A press on OP while the worker is busy keeps the operator shown until
// the engine has applied the new one: the cell never goes blank.
TEST_F(OpenEditor, AnOperatorPressedWhileTheWorkerIsBusyKeepsItsTextUntilApplied)
{
    for (int i = 0; i < 2; ++i) addMacro(kMacroTypeBend);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 1);
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    const auto op = [list] { return dynamic_cast<nSelector*>(list->getRowViews()[1]->getCell(kOperatorColumn)); };
    ASSERT_NE(op(), nullptr);
    ASSERT_EQ(op()->getText(), "+");
    const CRect box = op()->getViewSize();
    CPoint at = op()->localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
    plug->setHold(true, nullptr);
    editor().getFrame()->onMouseDown(at, kLButton);
    EXPECT_EQ(op()->getText(), "+") << "pressed";
    editor().getFrame()->onMouseUp(at, kLButton);
    idle();
    EXPECT_EQ(op()->getText(), "+") << "released, the record waiting";
    EXPECT_EQ(globalMacro(1).macroOperator, 0);
    plug->setHold(false, nullptr);
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(globalMacro(1).macroOperator, 1);
    EXPECT_EQ(op()->getText(), "-") << "applied";
}

TEST_F(OpenEditor, ListRowsWithoutATypeShowADash)
{
    addMacro(-1);
    addMacro(kMacroTypeBend);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    for (nTableRow* row : list->getRowViews()) {
        auto* typeCell = dynamic_cast<CTTText*>(row->getCell(kTypeColumn));
        ASSERT_NE(typeCell, nullptr);
        EXPECT_EQ(typeCell->getText(), row->getRowNumber() == 0 ? "-" : "BEND") << row->getRowNumber();
    }
}

TEST_F(OpenEditor, TuningTableRowsDroppedOnTheListMakeABendMacroOrWithAltASwitchMacro)
{
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    PrivateDrag tonicOnly(tableDrag({0}));
    EXPECT_EQ(list->onDragEnter(&tonicOnly, CPoint()), kDropRefused);
    EXPECT_FALSE(list->onDrop(&tonicOnly, CPoint()));
    PrivateDrag rows(tableDrag({2, 4}));
    EXPECT_NE(list->onDragEnter(&rows, CPoint()), kDropRefused);
    EXPECT_NE(list->onDragMove(&rows, CPoint()), kDropRefused);
    EXPECT_TRUE(list->onDrop(&rows, CPoint()));
    // The macro itself is the tuning table's to make, from its selection
    // (none here): nothing else changed.
    waitForWorker(*plug);
    EXPECT_EQ(plug->macros.count(), 0);

    // With a step selected the table makes a bend macro, or with Alt held at
    // the drop a switch macro.
    TuningTable* table = find<TuningTable>();
    ASSERT_NE(table, nullptr);
    table->rebuild(false, true);
    table->selectOnlyStep(3);
    ASSERT_EQ(table->selectedStepsBeyondTonic(), std::vector<int>{3});
    for (const int32_t held : {0, int32_t(kAlt)}) {
        rows.setModifiers(held);
        EXPECT_NE(list->onDragEnter(&rows, CPoint()), kDropRefused);
        EXPECT_TRUE(list->onDrop(&rows, CPoint()));
    }
    waitForWorker(*plug);
    ASSERT_EQ(plug->macros.count(), 2);
    std::multiset<int32_t> types{plug->macros.macroAt(0)->type, plug->macros.macroAt(1)->type};
    EXPECT_EQ(types, (std::multiset<int32_t>{kMacroTypeBend, kMacroTypeSwitch}));
}

namespace {

// The step list (or the discrete list) of the open editor.
MacroStepList* stepList(CFrame* frame, bool discrete)
{
    MacroStepList* found = nullptr;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* l = dynamic_cast<MacroStepList*>(view); l && l->isDiscrete() == discrete) found = l;
        if (auto* c = dynamic_cast<CViewContainer*>(view))
            for (CView* child : c->getChildren()) walk(child);
    };
    walk(frame);
    return found;
}

// The first text cell of the tag inside view.
CTTText* cellOf(CView* view, int tag)
{
    if (auto* text = dynamic_cast<CTTText*>(view); text && text->getTag() == tag) return text;
    if (auto* c = dynamic_cast<CViewContainer*>(view))
        for (CView* child : c->getChildren())
            if (CTTText* found = cellOf(child, tag)) return found;
    return nullptr;
}

}  // namespace

TEST_F(OpenEditor, RowMenusSnapAndApproximateAmountsAndValuesWhileRatiosShow)
{
    addMacro(kMacroTypeBend);
    addMacro(kMacroTypeSwitch);
    // Group 0 holds a decimal amount near 5/4, group 1 a whole-number one.
    apply(bendGroupRecord(-1, 0, 2, 0));
    apply(bendGroupRecord(-1, 0, 5, 1));
    auto amount = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModAmt, -1, 0);
    amount->value = 1.2502;
    amount->value2 = 1;
    amount->stepModIndex = 0;
    apply(std::move(amount));
    // The Switch step 4 (12-tone: 2^(4/12)) is unset at every position.
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 1);
    auto discreteStep = std::make_unique<DiscreteStepMod>();
    discreteStep->step = 3;
    insert->discreteRatioMods.push_back(std::move(discreteStep));
    apply(std::move(insert));
    idle();

    struct Case {
        int macro;
        bool discrete;
        int entry;
        bool snaps;  // "Snap to ratio" changes the entry
    };
    for (const Case& c : {Case{0, false, 0, true}, Case{0, false, 1, false}, Case{1, true, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << "macro " << c.macro << " entry " << c.entry);
        control(kGUIMacroList, float(c.macro));
        MacroStepList* list = stepList(editor().getFrame(), c.discrete);
        ASSERT_NE(list, nullptr);
        // Values in the interval measure: no snapping items.
        editor().valueDisplay = 1;
        COptionMenu* menu = list->entryMenu(c.entry).root();
        for (int i = 0; i < menu->getNbEntries(); ++i) EXPECT_NE(menu->getEntry(i)->title, "Snap to ratio");

        editor().valueDisplay = 0;
        const size_t undoSteps = plug->undoHistory.size();
        ASSERT_TRUE(chooseByTitles(list->entryMenu(c.entry).root(), {"Snap to ratio"}));
        waitForWorker(*plug);
        const Ratio now = c.discrete ? globalMacro(1).discreteStepMods[0].values[0] : globalMacro(0).stepMods[size_t(c.entry)].amount;
        if (c.snaps) {
            EXPECT_EQ(now.num, 5.0);
            EXPECT_EQ(now.den, 4.0);
            EXPECT_EQ(plug->undoHistory.size(), undoSteps + 1);
            // Only the current switch position takes the value.
            if (c.discrete) {
                EXPECT_EQ(globalMacro(1).discreteStepMods[0].values[1].num, -1.0);
            }
        } else {
            EXPECT_EQ(now.num, 81.0);
            EXPECT_EQ(plug->undoHistory.size(), undoSteps);
        }
    }

    // A best approximation replaces the amount with its ratio.
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList(editor().getFrame(), false);
    ASSERT_NE(list, nullptr);
    COptionMenu* best = nullptr;
    COptionMenu* menu = list->entryMenu(1).root();
    for (int i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->title == "Best approximations") best = menu->getSubMenu(i);
    ASSERT_NE(best, nullptr);
    ASSERT_GT(best->getNbEntries(), 0);
    const std::string first = best->getEntry(0)->title;
    const Ratio expected = parseRatioText(first.c_str());
    ASSERT_TRUE(chooseByTitles(menu, {"Best approximations", first.c_str()}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).stepMods[1].amount.num, expected.num);
    EXPECT_EQ(globalMacro(0).stepMods[1].amount.den, expected.den);
}

TEST_F(OpenEditor, ADragOfAnAmountIsOneUndoStep)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    idle();
    // The macro page shows the lists.
    editor().uiPage = 1;
    editor().layout();
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList(editor().getFrame(), false);
    ASSERT_NE(list, nullptr);
    CTTText* cell = cellOf(list, kMacroStepListAmt);
    ASSERT_NE(cell, nullptr);
    const size_t undoSteps = plug->undoHistory.size();
    // Every move moves the amount on.
    double amount = globalMacro(0).stepMods[0].amount.value();
    dragUp(cell, [&](int move) {
        EXPECT_GT(globalMacro(0).stepMods[0].amount.value(), amount) << move;
        amount = globalMacro(0).stepMods[0].amount.value();
    });
    EXPECT_GT(globalMacro(0).stepMods[0].amount.value(), 81.0 / 80.0);

    undo();
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.num, 81.0);
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.den, 80.0);
    EXPECT_EQ(plug->undoHistory.size(), undoSteps);
}

TEST_F(OpenEditor, TriggerMenusChooseMidiAndTheirLearnTakesTheNextNote)
{
    addMacro(kMacroTypeRandomise);
    addMacro(kMacroTypeTranspose);
    idle();
    MacroArea area(editor());
    control(kGUIMacroList, 0);
    COptionMenu* menu = area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root();
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(0)->title, "OFF");
    EXPECT_TRUE(menu->getEntry(0)->flags & COptionMenu::kMenuChecked);
    ASSERT_TRUE(chooseByTitles(menu, {"MIDI", "CC", "CC64"}));
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).regenTrigger, 3);
    EXPECT_EQ(globalMacro(0).regenMidi, 64);

    // The learn item arms the map for the trigger in place of a parameter
    // learned before; a second choice cancels.
    MidiMap& map = MidiMap::instance();
    editor().learnMidiFor(8);  // the first global macro
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"MIDI", "Relearn..."}));
    EXPECT_EQ(map.learningParameter(), kMacroRandomRegenTrigger);
    ASSERT_TRUE(
        chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"MIDI", "Cancel learn"}));
    EXPECT_FALSE(map.isLearning());

    // Armed again, a choice of the trigger ends the learn.
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"MIDI", "Relearn..."}));
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"AT ZERO"}));
    waitForWorker(*plug);
    EXPECT_FALSE(map.isLearning());
    EXPECT_EQ(globalMacro(0).regenTrigger, 1);

    // The Transpose macro's drift reset learns the next note through the engine.
    control(kGUIMacroList, 1);
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroTransposeResetDriftTrigMenu).root(),
                               {"MIDI", "Learn..."}));
    EXPECT_EQ(map.learningParameter(), kMacroTransposeResetDriftTrig);
    hostMessage(0x90, 61, 100);
    EXPECT_FALSE(map.isLearning());
    EXPECT_EQ(globalMacro(1).resetDriftTrigger, 2);
    EXPECT_EQ(globalMacro(1).resetDriftMidi, 61);
    COptionMenu* drift = area.buildTriggerMenu(kGUIBuildMacroTransposeResetDriftTrigMenu).root();
    COptionMenu* notes = drift->getSubMenu(2)->getSubMenu(0);
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->getEntry(61)->flags & COptionMenu::kMenuChecked);
    // While a note triggers, its channel is marked; a line stands before the learn entry.
    const auto anyChannelMarked = [](COptionMenu* midi) {
        COptionMenu* channels = midi->getSubMenu(2);
        for (int32_t i = 0; i < channels->getNbEntries(); ++i)
            if (channels->getEntry(i)->flags & COptionMenu::kMenuChecked) return true;
        return false;
    };
    EXPECT_TRUE(anyChannelMarked(drift->getSubMenu(2)));
    EXPECT_TRUE(drift->getSubMenu(2)->getEntry(3)->flags & COptionMenu::kMenuSeparator);
    ASSERT_TRUE(chooseByTitles(drift, {"OFF"}));
    waitForWorker(*plug);
    drift = area.buildTriggerMenu(kGUIBuildMacroTransposeResetDriftTrigMenu).root();
    EXPECT_FALSE(anyChannelMarked(drift->getSubMenu(2)));
}

// Without a macro the trigger menus still offer their entries, none
// marked, and the MIDI sub-menu has no learn entry.
TEST_F(OpenEditor, TriggerMenusWithoutAMacroMarkNothingAndLearnNothing)
{
    idle();
    MacroArea area(editor());
    for (const int tag : {kGUIBuildMacroRandomRegenTrigMenu, kGUIBuildMacroTransposeResetDriftTrigMenu}) {
        COptionMenu* menu = area.buildTriggerMenu(tag).root();
        ASSERT_EQ(menu->getNbEntries(), 3) << tag;
        const char* const titles[] = {"OFF", "AT ZERO", "MIDI"};
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(menu->getEntry(i)->title, titles[i]) << tag;
            EXPECT_FALSE(menu->getEntry(i)->flags & COptionMenu::kMenuChecked) << tag << " " << i;
        }
        COptionMenu* midi = menu->getSubMenu(2);
        ASSERT_NE(midi, nullptr) << tag;
        ASSERT_EQ(midi->getNbEntries(), 4) << tag;  // Note on, CC, Channel and the line
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(midi->getEntry(i)->flags & COptionMenu::kMenuChecked) << tag << " " << i;
            COptionMenu* items = midi->getSubMenu(i);
            ASSERT_NE(items, nullptr) << tag << " " << i;
            for (int32_t k = 0; k < items->getNbEntries(); ++k)
                EXPECT_FALSE(items->getEntry(k)->flags & COptionMenu::kMenuChecked) << tag << " " << i << " " << k;
        }
    }
}

// A trigger's learn marks the trigger's read-out as the one learning (it
// blinks) and ends the blink of a parameter's learn armed before it.
TEST_F(OpenEditor, ATriggerLearnBlinksItsReadOutInPlaceOfAnEarlierLearn)
{
    addMacro(kMacroTypeRandomise);
    idle();
    MacroArea area(editor());
    control(kGUIMacroList, 0);
    const auto learnMarks = [this](int tag) {
        std::vector<bool> marks;
        for (int i = editor().findNextIndexWithTag(tag, -1); i >= 0; i = editor().findNextIndexWithTag(tag, i))
            if (auto* learnable = dynamic_cast<nCanMIDILearn*>(editor().getControl(i)))
                marks.push_back(learnable->isMIDILearn());
        return marks;
    };
    editor().learnMidiFor(8);  // the first global macro
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"MIDI", "Learn..."}));
    editor().setLearnBlink(true);  // the blink's lit half
    EXPECT_EQ(learnMarks(kMacroRandomRegenTrigger), std::vector<bool>{true});
    for (bool marked : learnMarks(8)) EXPECT_FALSE(marked) << "the parameter's learn ended";
    MidiMap::instance().armLearn(-1);
}

TEST_F(OpenEditor, TableRowsDroppedOnAStepListJoinTheMacroShown)
{
    addMacro(kMacroTypeBend);
    addMacro(kMacroTypeSwitch);
    addMacro(kMacroTypeBend);
    idle();
    TuningTable* table = find<TuningTable>();
    ASSERT_NE(table, nullptr);
    table->rebuild(false, true);
    table->selectOnlyStep(3);
    PrivateDrag tonicOnly(tableDrag({0}));
    PrivateDrag rows(tableDrag({3}));
    const struct {
        int macro;
        bool discrete;
    } cases[] = {{2, false}, {1, true}};
    for (const auto& c : cases) {
        control(kGUIMacroList, float(c.macro));
        MacroStepList* list = stepList(editor().getFrame(), c.discrete);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->onDragEnter(&tonicOnly, CPoint()), kDropRefused);
        EXPECT_EQ(list->onDragEnter(&rows, CPoint()), kDropCopy);
        EXPECT_EQ(list->onDragMove(&rows, CPoint()), kDropCopy);
        EXPECT_TRUE(list->onDrop(&rows, CPoint()));
        waitForWorker(*plug);
        idle();
    }
    EXPECT_TRUE(globalMacro(0).stepMods.empty()) << "only the macro shown takes the steps";
    ASSERT_EQ(globalMacro(2).stepMods.size(), 1u);
    EXPECT_EQ(globalMacro(2).stepMods[0].steps, std::vector<int32_t>{2});
    ASSERT_EQ(globalMacro(1).discreteStepMods.size(), 1u);
    EXPECT_EQ(globalMacro(1).discreteStepMods[0].step, 2);
}

TEST(StepListViewState, ScrollPositionsAreReadThroughBounds)
{
    const struct {
        const char* json;
        std::optional<float> scroll;
    } cases[] = {
        {R"({"MacroStepList": {"scroll": 0.25}})", 0.25f},
        {R"({"MacroStepList": {"scroll": 3}})", 1.0f},
        {R"({"MacroStepList": {"scroll": "x"}})", std::nullopt},
        {R"({"MacroDiscreteList": {"scroll": 0.5}})", std::nullopt},
    };
    for (const auto& c : cases) {
        cJSON* state = cJSON_Parse(c.json);
        EXPECT_EQ(readScrollState(state, "MacroStepList"), c.scroll) << c.json;
        cJSON_Delete(state);
    }
    cJSON* written = cJSON_CreateObject();
    writeScrollState(written, "MacroDiscreteList", 0.5f);
    EXPECT_EQ(readScrollState(written, "MacroDiscreteList"), 0.5f);
    cJSON_Delete(written);
}

namespace {

double centsOf(const Ratio& r) { return 1200.0 * std::log2(r.num / r.den); }

}  // namespace

// A RANGE cell reads what the tuning table reads: ratios and cents, and a
// plain number in cents while sizes show; a frequency is refused. Its drag
// moves by the tuning cells' steps.
TEST_F(OpenEditor, TypedRangesReadRatiosAndCentsAndDragByTuningSteps)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    idle();
    editor().uiPage = 1;
    editor().layout();
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList(editor().getFrame(), false);
    ASSERT_NE(list, nullptr);
    CTTText* cell = cellOf(list, kMacroStepListAmt);
    ASSERT_TRUE(dynamic_cast<CTuningTTText*>(cell)) << "a tuning value cell";
    const CRect box = cell->getViewSize();
    CPoint at = cell->localToFrame(CPoint(box.left + 4, box.top + box.height() / 2));
    editor().getFrame()->onMouseDown(at, kLButton);
    editor().getFrame()->onMouseUp(at, kLButton);
    ASSERT_EQ(list->editedEntry(), 0);

    const struct {
        const char* text;
        int valueDisplay;
        double cents;
    } cases[] = {
        {"81/80", 0, 21.5063},      {"4:5", 0, 386.3137},    {"1.03", 0, 51.1741},   {"0.5", 0, -1200.0},
        {"50c", 0, 50.0},           {"50 cents", 0, 50.0},    {"440 Hz", 0, 50.0},    {"50", 1, 50.0},
        {"81/80", 1, 21.5063},      {"-7.5", 1, -7.5},        {"100c", 1, 100.0},     {"2/0", 1, 100.0},
    };
    Alerts::getInstance().takeAll();
    for (const auto& c : cases) {
        editor().valueDisplay = c.valueDisplay;
        editor().displayModesChanged();
        editor().setParameterFromText(kMacroStepListAmt, c.text, false);
        waitForWorker(*plug);
        idle();
        EXPECT_NEAR(centsOf(globalMacro(0).stepMods[0].amount), c.cents, 1e-3) << c.text;
    }
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 2u) << "the frequency and the zero denominator";
    // A size in units is kept as its ratio rounded to single precision, over 1.
    editor().valueDisplay = 1;
    editor().setParameterFromText(kMacroStepListAmt, "50", false);
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.num, double(float(std::pow(2.0, 50.0 / 1200.0))));
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.den, 1.0);

    editor().valueDisplay = 0;
    editor().setParameterFromText(kMacroStepListAmt, "3/2", false);
    waitForWorker(*plug);
    editor().valueDisplay = 1;
    editor().displayModesChanged();
    editor().setParameterFromText(kMacroStepListAmt, "81/80", false);
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.num, 81.0);
    EXPECT_NE(std::string(cell->getText()).find("21.51"), std::string::npos) << cell->getText();

    // Ten pixels up: 10/400 of the coarse step 0.05 of the 40-octave axis.
    double before = centsOf(globalMacro(0).stepMods[0].amount);
    dragUp(cell, [&](int move) {
        const double now = centsOf(globalMacro(0).stepMods[0].amount);
        EXPECT_NEAR(now - before, 60.0, 1.0) << move;
        before = now;
    });
    editor().valueDisplay = 0;
    editor().displayModesChanged();

    // With the macro at its top, the published tuning (what every client
    // plays) moves the step by the typed amount: 81/80 is 21.51 cents.
    plug->setParameterAutomated(8, 1.0f);
    const auto publishedStep = [&](const char* amount) {
        editor().setParameterFromText(kMacroStepListAmt, amount, false);
        waitForWorker(*plug);
        std::array<double, 128> table{};
        plug->copyPublishedTuning(table.data());
        return table[63] / table[60];  // step index 2 of the 12-step scale on middle C
    };
    const double plain = publishedStep("1/1");
    EXPECT_NEAR(1200.0 * std::log2(publishedStep("81/80") / plain), 21.5063, 1e-4);
}

// Tab and Shift-Tab move the edit from row to row: the row the focus lands
// in becomes the edited one, and a typed amount changes that row's group.
TEST_F(OpenEditor, TabMakesTheFocusedRowTheEditedOne)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    apply(bendGroupRecord(-1, 0, 4, 1));
    idle();
    editor().uiPage = 1;
    editor().layout();
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList(editor().getFrame(), false);
    CTTText* cell = list ? cellOf(list, kMacroStepListAmt) : nullptr;
    ASSERT_NE(cell, nullptr);
    // A click on the first row's amount makes it the edited row.
    const CPoint at = cell->localToFrame(CPoint(cell->getViewSize().left + 4, cell->getViewSize().top + 4));
    CPoint press = at;
    editor().getFrame()->onMouseDown(press, kLButton);
    editor().getFrame()->onMouseUp(press, kLButton);
    ASSERT_EQ(list->editedEntry(), 0);
    editor().getFrame()->setFocusView(cell);

    // Tab through the row's cells until the focus reaches the next row.
    const auto tabUntilEdited = [&](int entry, bool reverse) {
        VstKeyCode tab{0, VKEY_TAB, static_cast<unsigned char>(reverse ? MODIFIER_SHIFT : 0)};
        for (int presses = 0; presses < 16 && list->editedEntry() != entry; ++presses)
            ASSERT_EQ(editor().getFrame()->onKeyDown(tab), 1);
        ASSERT_EQ(list->editedEntry(), entry);
    };
    tabUntilEdited(1, false);
    editor().setParameterFromText(kMacroStepListAmt, "3/2", false);
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).stepMods[1].amount.num, 3.0);
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.num, 81.0);

    tabUntilEdited(0, true);
    editor().setParameterFromText(kMacroStepListAmt, "5/4", false);
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).stepMods[0].amount.num, 5.0);
    EXPECT_EQ(globalMacro(0).stepMods[1].amount.num, 3.0);
}

// A VALUE cell of an unset position shows, drags from and is typed against
// the step's own ratio: typing that ratio keeps the value unset.
TEST_F(OpenEditor, UnsetSwitchValuesStartFromTheStepsOwnRatio)
{
    addMacro(kMacroTypeSwitch);
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    auto discrete = std::make_unique<DiscreteStepMod>();
    discrete->step = 11;  // the period, 2/1
    discrete->values.fill(Ratio{-1, 1});
    insert->discreteRatioMods.push_back(std::move(discrete));
    apply(std::move(insert));
    idle();
    editor().uiPage = 1;
    editor().layout();
    control(kGUIMacroList, 0);
    MacroStepList* list = stepList(editor().getFrame(), true);
    ASSERT_NE(list, nullptr);
    CTTText* cell = cellOf(list, kMacroDiscreteListVal);
    ASSERT_NE(cell, nullptr);
    Ratio own;
    {
        std::lock_guard<Scale> lock(*plug->activeScale());
        own = plug->activeScale()->stepIndexRatio(11);
    }
    EXPECT_FLOAT_EQ(cell->getValue(), float(ratioToSliderValue(own)));
    const int position = MacroPageAccess(*plug, false).switchPosition(0);
    dragUp(cell, [&](int move) {
        const Ratio now = globalMacro(0).discreteStepMods[0].values[size_t(position)];
        EXPECT_NEAR(centsOf(now) - centsOf(own), 60.0 * move, 2.0) << move;
    });
    ASSERT_EQ(own.value(), 2.0);
    editor().setParameterFromText(kMacroDiscreteListVal, "3/2", false);
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).discreteStepMods[0].values[size_t(position)].num, 3.0);
    editor().setParameterFromText(kMacroDiscreteListVal, "2/1", false);
    waitForWorker(*plug);
    EXPECT_EQ(globalMacro(0).discreteStepMods[0].values[size_t(position)].num, -1.0) << "follows the scale again";
}

// Two masters share the MIDI map's learning slot: a trigger learn the other
// master's editor armed is neither shown nor ended by this one.
TEST_F(OpenEditor, AnotherMastersTriggerLearnIsNeitherShownNorEndedHere)
{
    addMacro(kMacroTypeRandomise);
    addMacro(kMacroTypeRandomise);
    idle();
    MacroArea area(editor());
    control(kGUIMacroList, 0);
    Plug other(nullptr, &makeMasterEditor);
    MidiMap& map = MidiMap::instance();
    map.armLearn(kMacroRandomRegenTrigger, &other);  // as the other master's editor arms it

    COptionMenu* midi = area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root()->getSubMenu(2);
    ASSERT_NE(midi, nullptr);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < midi->getNbEntries(); ++i) titles.push_back(midi->getEntry(i)->title);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Learn..."), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Cancel learn"), 0);

    control(kGUIMacroList, 1);
    EXPECT_EQ(map.learningParameter(), kMacroRandomRegenTrigger) << "after showing another macro";
    ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(), {"AT ZERO"}));
    EXPECT_EQ(map.learningParameter(), kMacroRandomRegenTrigger) << "after choosing a trigger";
    plug->setMacroLearnTarget(0);
    plug->setMacroLearnTarget(-1);
    EXPECT_EQ(map.learningParameter(), kMacroRandomRegenTrigger) << "after a macro learn armed here";
    editor().close();
    EXPECT_EQ(map.learningParameter(), kMacroRandomRegenTrigger) << "after this editor closed";
    map.armLearn(-1);
    ASSERT_TRUE(editor().open(&window));
}

TEST_F(OpenEditor, ShowingAnotherMacroOrPageEndsATriggerLearn)
{
    addMacro(kMacroTypeRandomise);
    addMacro(kMacroTypeRandomise);
    addMacro(kMacroTypeBend, true);
    idle();
    MacroArea area(editor());
    MidiMap& map = MidiMap::instance();
    const auto armRegenLearn = [&] {
        ASSERT_TRUE(chooseByTitles(area.buildTriggerMenu(kGUIBuildMacroRandomRegenTrigMenu).root(),
                                   {"MIDI", "Learn..."}));
        ASSERT_EQ(map.learningParameter(), kMacroRandomRegenTrigger);
    };
    control(kGUIMacroList, 0);
    armRegenLearn();
    control(kGUIMacroList, 1);
    EXPECT_FALSE(map.isLearning());
    // The next note is no trigger of the macro now shown.
    hostMessage(0x90, 61, 100);
    EXPECT_EQ(globalMacro(1).regenTrigger, 0);

    armRegenLearn();
    control(kMacroListPage, 1);
    EXPECT_FALSE(map.isLearning());
    control(kMacroListPage, 0);
}

TEST_F(OpenEditor, APageSwitchRestoresTheOtherPagesSelectedRows)
{
    for (int i = 0; i < 12; ++i) addMacro(kMacroTypeBend);
    addMacro(kMacroTypeBend, true);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    control(kGUIMacroList, 9);
    list->setRowSelected(10, true);
    list->setRowSelected(11, true);
    control(kMacroListPage, 1);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{0});
    control(kMacroListPage, 0);
    EXPECT_EQ(editor().selectedMacro, 9);
    EXPECT_EQ(list->selectedMacros(), (std::vector<int>{9, 10, 11}));
}

// A file loaded into the active scale while its macros show brings other
// macros: the selection starts over on the first one (none without any).
TEST_F(OpenEditor, AScaleFileLoadedIntoTheActiveScaleStartsItsMacroSelectionOver)
{
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend, true);
    idle();
    control(kMacroListPage, 1);
    control(kGUIMacroList, kNumMacros + 1);
    ASSERT_EQ(editor().selectedMacro, kNumMacros + 1);
    const std::string path =
        std::filesystem::temp_directory_path() / ("macro-load-" + std::to_string(getpid()) + ".scl");
    std::ofstream(path) << "! fifth.scl\nFifth\n 2\n!\n 3/2\n 2/1\n";
    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    load->scale = plug->activeIndex.load();
    load->files = {path};
    apply(std::move(load));
    idle();
    std::filesystem::remove(path);
    EXPECT_EQ(editor().selectedMacro, MacroPageAccess(*plug, true).count() > 0 ? kNumMacros : -1);
}

// Removing the active scale keeps the active index on the scale after it:
// another scale, so its macro selection starts over on its first one.
TEST_F(OpenEditor, ARemovedActiveScaleStartsTheMacroSelectionOverAtTheSameIndex)
{
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend, true);
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    apply(std::move(insert));
    apply(std::make_unique<ScaleEDLEntry>(1, 0));
    addMacro(kMacroTypeBend, true);
    apply(std::make_unique<ScaleEDLEntry>(0, 0));
    idle();
    control(kMacroListPage, 1);
    control(kGUIMacroList, kNumMacros + 1);
    ASSERT_EQ(editor().selectedMacro, kNumMacros + 1);
    auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
    remove->indices = {0};
    apply(std::move(remove));
    idle();
    ASSERT_EQ(plug->activeIndex.load(), 0);
    EXPECT_EQ(editor().selectedMacro, kNumMacros);
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{0});
}

// While the global macros show, another scale at the active index (the
// active one removed, or that removal undone) leaves its macro selection on
// its first macro, as the engine and a later page switch read it.
TEST_F(OpenEditor, AScaleReplacedAtTheActiveIndexKeepsItsFirstMacroSelectedWhileTheGlobalOnesShow)
{
    addMacro(kMacroTypeBend);
    for (int i = 0; i < 2; ++i) addMacro(kMacroTypeBend, true);
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
    insert->scale = 1;
    apply(std::move(insert));
    apply(std::make_unique<ScaleEDLEntry>(1, 0));
    for (int i = 0; i < 3; ++i) addMacro(kMacroTypeBend, true);
    apply(std::make_unique<ScaleEDLEntry>(0, 0));
    idle();
    const auto& link = static_cast<EditorLink&>(editor());
    const struct {
        const char* how;
        std::function<void()> replace;
    } cases[] = {
        {"the active scale removed",
         [&] {
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {0};
             apply(std::move(remove));
         }},
        {"that removal undone", [&] { undo(); }},
    };
    for (const auto& c : cases) {
        control(kMacroListPage, 1);
        control(kGUIMacroList, kNumMacros + 1);
        control(kMacroListPage, 0);
        ASSERT_EQ(link.otherPageMacro.load(), 1) << c.how;
        c.replace();
        idle();
        ASSERT_EQ(plug->activeIndex.load(), 0) << c.how;
        ASSERT_GT(MacroPageAccess(*plug, true).count(), 1) << c.how;
        EXPECT_EQ(link.otherPageMacro.load(), 0) << c.how;
        control(kMacroListPage, 1);
        EXPECT_EQ(editor().selectedMacro, kNumMacros) << c.how;
        MacroList* list = find<MacroList>();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->selectedMacros(), std::vector<int>{0}) << c.how;
        control(kMacroListPage, 0);
    }
}

// A state read leaves the list not shown on its first row, as if never
// visited.
TEST_F(OpenEditor, AStateReadStartsTheListNotShownOver)
{
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend);
    idle();
    control(kMacroListPage, 1);
    control(kGUIMacroList, kNumMacros + 1);
    control(kMacroListPage, 0);
    plug->editorQueue.enqueue(makePlainEntry(kEDLEditorStateNotice));
    idle();
    control(kMacroListPage, 1);
    EXPECT_EQ(editor().selectedMacro, kNumMacros);
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{0});
}

// A state read keeps the scale macro it names selected, in an effect whose
// editor was never open while it was read: idle steps of the closed editor,
// then the opened one, show the macro read.
TEST_F(OpenEditor, AStateReadInAnEditorNeverOpenedKeepsItsScaleMacroSelected)
{
    for (int n = 1; n < 3; ++n) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = n;
        post(*plug, std::move(insert));
    }
    post(*plug, std::make_unique<ScaleEDLEntry>(2, 0));
    for (int n = 0; n < 3; ++n) addMacro(kMacroTypeBend, true);
    idle();
    ASSERT_EQ(plug->activeIndex.load(), 2);
    control(kMacroListPage, 1);
    control(kGUIMacroList, kNumMacros + 2);
    ASSERT_EQ(editor().selectedMacro, kNumMacros + 2);
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::string state(static_cast<char*>(data), size_t(size));
    editor().close();

    plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
    plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    waitForWorker(*plug);
    for (int step = 0; step < 3; ++step) idle();
    ASSERT_TRUE(editor().open(&window));
    idle();
    EXPECT_EQ(plug->activeIndex.load(), 2);
    EXPECT_EQ(editor().selectedMacro, kNumMacros + 2);
    ASSERT_NE(editor().views.macroInfoText, nullptr);
    EXPECT_EQ(editor().views.macroInfoText->getText(), std::string("SCALE 3 : BEND"));
}

TEST_F(OpenEditor, TheSnapMacrosPrimeTableFollowsItsPrimeLimit)
{
    addMacro(kMacroTypeSnapToRatio);
    idle();
    control(kGUIMacroList, 0);
    PrimeTable* table = find<PrimeTable>([](PrimeTable& t) { return t.getTag() == kGUIMacroPrimeTable; });
    ASSERT_NE(table, nullptr);
    // The control steps through prime-table indexes 2 .. 1230.
    for (const int limit : {5, 8, 3}) {
        control(kMacroSnapPrimeLimit, float(limit - 2) / 1228.0f);
        waitForWorker(*plug);
        idle();
        EXPECT_EQ(globalMacro(0).primeLimit, limit);
        EXPECT_EQ(table->getRowCount(), limit - 1) << limit;
    }
}

// The prime limit's 1228 steps pass at a tenth of a plain setting's pace:
// 40 pixels of drag are about 12 steps, not 122.
TEST_F(OpenEditor, ThePrimeLimitDragsAtATenthOfThePace)
{
    addMacro(kMacroTypeSnapToRatio);
    idle();
    control(kGUIMacroList, 0);
    auto* field = dynamic_cast<CTTText*>(editor().getControl(editor().findNextIndexWithTag(kMacroSnapPrimeLimit, -1)));
    ASSERT_NE(field, nullptr);
    const float start = field->getValue();
    CPoint at{field->getViewSize().left + 4, field->getViewSize().top + 4};
    field->onMouseDown(at, kLButton);
    at.y -= 40;
    field->onMouseMoved(at, kLButton);
    field->onMouseUp(at, kLButton);
    const double moved = double(field->getValue() - start) * 1228.0;
    EXPECT_GE(moved, 8.0);
    EXPECT_LE(moved, 16.0);
}

TEST_F(OpenEditor, WithoutAMacroTheSettingsShowNeutralValuesAndTheirStepsFollowTheTuningAdjust)
{
    idle();
    EXPECT_EQ(editor().selectedMacro, -1);
    EXPECT_EQ(shown(kMacroRefFreqRange), 0.5f);
    EXPECT_NEAR(shown(kMacroSnapError), 0.0416586808860302, 1e-7);
    EXPECT_NEAR(shown(kMacroSnapPrimeLimit), 3.0 / 1228, 1e-7);
    EXPECT_EQ(shown(kMacroTransposeType), 0.0f);

    const auto steps = [&](int tag) {
        auto* field = dynamic_cast<CTTText*>(editor().getControl(editor().findNextIndexWithTag(tag, -1)));
        EXPECT_NE(field, nullptr) << tag;
        return field ? field->getDragSteps() : std::pair<double, double>{};
    };
    EXPECT_EQ(steps(kMacroRandomRange), (std::pair<double, double>{0.05, 0.0005}));
    EXPECT_EQ(steps(kMacroSnapError), (std::pair<double, double>{0.1, 0.001}));
    rareriPreferences().setString("Default Tuning Adjust", "Fine");
    editor().applyPreferences();
    idle();
    EXPECT_EQ(steps(kMacroRandomRange), (std::pair<double, double>{0.0005, 0.05}));
    EXPECT_EQ(steps(kMacroSnapError), (std::pair<double, double>{0.001, 0.1}));
    rareriPreferences().setString("Default Tuning Adjust", "Coarse");
    editor().applyPreferences();
    idle();
    EXPECT_EQ(steps(kMacroRandomRange), (std::pair<double, double>{0.05, 0.0005}));
}

TEST_F(OpenEditor, TheSwitchValuesFollowTheMacrosPositionAndTheirStepsRatios)
{
    addMacro(kMacroTypeSwitch);
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    auto entry = std::make_unique<DiscreteStepMod>();
    entry->step = 3;
    entry->values.fill(Ratio{-1, 1});
    entry->values.set(64, Ratio{6, 5});
    insert->discreteRatioMods.push_back(std::move(entry));
    apply(std::move(insert));
    control(kGUIMacroList, 0);
    MacroStepList* list = find<MacroStepList>([](MacroStepList& l) { return l.isDiscrete(); });
    ASSERT_NE(list, nullptr);
    const auto valueCell = [&]() -> CControl* {
        for (nTableRow* row : list->getRowViews())
            if (row && row->getRowNumber() == 0) return dynamic_cast<CControl*>(row->getCell(1));
        return nullptr;
    };
    const auto stepValue = [&] {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return float(scale->stepSliderValue(3));
    };
    // Moved by the host: the value at the new position, or the step's own
    // ratio where that position has none.
    const struct {
        float position;
        float shown;
    } cases[] = {{64, float(ratioToSliderValue(Ratio{6, 5}))}, {65, -1}, {64, float(ratioToSliderValue(Ratio{6, 5}))}};
    for (const auto& c : cases) {
        plug->setParameterAutomated(8, plug->toNormalised(8, c.position));
        waitForWorker(*plug);
        idle();
        ASSERT_NE(valueCell(), nullptr);
        EXPECT_FLOAT_EQ(valueCell()->getValue(), c.shown < 0 ? stepValue() : c.shown) << c.position;
        EXPECT_FLOAT_EQ(valueCell()->getDefaultValue(), stepValue()) << c.position;
    }
    // The step's ratio moves: the default and the unset value follow.
    plug->setParameterAutomated(8, plug->toNormalised(8, 65.0f));
    apply(std::make_unique<RatioEDLEntry>(0, 5, 4, true, 3));
    idle();
    EXPECT_FLOAT_EQ(stepValue(), float(ratioToSliderValue(Ratio{5, 4})));
    EXPECT_FLOAT_EQ(valueCell()->getValue(), stepValue());
    EXPECT_FLOAT_EQ(valueCell()->getDefaultValue(), stepValue());
}

// A step's ratio written straight into the scale (as the editor's cells do
// under the engine hold) is told to the editor as the step cell's value: the
// unset Switch value on that step and its default follow at once, without
// waiting for a record.
TEST_F(OpenEditor, AnUnsetSwitchValueFollowsItsStepsRatioAsItIsShown)
{
    addMacro(kMacroTypeSwitch);
    auto insert = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertDiscreteRatioMod, -1, 0);
    auto entry = std::make_unique<DiscreteStepMod>();
    entry->step = 3;
    entry->values.fill(Ratio{-1, 1});
    insert->discreteRatioMods.push_back(std::move(entry));
    apply(std::move(insert));
    control(kGUIMacroList, 0);
    idle();
    MacroStepList* list = find<MacroStepList>([](MacroStepList& l) { return l.isDiscrete(); });
    ASSERT_NE(list, nullptr);
    CTTText* cell = cellOf(list, kMacroDiscreteListVal);
    ASSERT_NE(cell, nullptr);
    float step = 0.0f;
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->setStepRatio(3, 0, 7, 5);
        scale->update();
        step = float(scale->stepSliderValue(3));
    }
    ASSERT_NE(cell->getValue(), step);
    editor().parameterChanged(kRatioTagBase + 4, step);  // step index 3's ratio cell
    EXPECT_FLOAT_EQ(cell->getValue(), step);
    EXPECT_FLOAT_EQ(cell->getDefaultValue(), step);
}

TEST_F(OpenEditor, TheTooltipsHarmonicFollowsItsStepsMacroAdjustmentWhileHarmonicsFollowThem)
{
    addMacro(kMacroTypeBend);
    apply(bendGroupRecord(-1, 0, 2, 0));
    plug->setParameterAutomated(8, 1.0f);
    waitForWorker(*plug);
    idle();
    int step = -1;
    for (int n = 1; n <= 12 && step < 0; ++n)
        if (plug->stepMacroAdjustment(n) != 1.0) step = n;
    ASSERT_GE(step, 1);
    const double factor = plug->stepMacroAdjustment(step);
    editor().setGraphTooltipHarmonic({2, step, 3, 2, false});
    ASSERT_TRUE(editor().harmonicsFollowMacroAdjustments);
    EditorLink::GraphHarmonic shown = editor().graphTooltipHarmonic();
    EXPECT_DOUBLE_EQ(shown.num, factor * 1.5);
    EXPECT_EQ(shown.den, 1.0);
    // "Harmonics follow macro adjustments" off: the plain harmonic.
    control(kHarmonicsMenuTag, 1.0f);
    ASSERT_FALSE(editor().harmonicsFollowMacroAdjustments);
    shown = editor().graphTooltipHarmonic();
    EXPECT_EQ(shown.num, 3.0);
    EXPECT_EQ(shown.den, 2.0);
    // Without a harmonic: the empty record.
    control(kHarmonicsMenuTag, 1.0f);
    editor().setGraphTooltipHarmonic({});
    EXPECT_EQ(editor().graphTooltipHarmonic().index, -1);
    EXPECT_EQ(editor().graphTooltipHarmonic().num, 1.0);
}

TEST_F(OpenEditor, TheIdleStepFreesTheMacrosParkedInEveryList)
{
    // Three scales, the first active; each list parks the macro it drops.
    for (int n = 1; n < 3; ++n) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = n;
        post(*plug, std::move(insert));
    }
    post(*plug, std::make_unique<ScaleEDLEntry>(0, 0));
    idle();
    ASSERT_EQ(plug->scaleCount(), 3);
    ASSERT_EQ(plug->activeIndex.load(), 0);
    std::vector<Macros*> lists{&plug->macros};
    for (int n = 0; n < 3; ++n) lists.push_back(&plug->scaleAt(n)->macros);
    for (Macros* list : lists) {
        std::lock_guard<std::mutex> lock(list->mutex);
        ASSERT_TRUE(list->insertNew(0, kMacroTypeBend));
        list->removeAt(0);
        ASSERT_EQ(list->parkedMacros.size_approx(), 1u);
    }
    idle();
    for (size_t n = 0; n < lists.size(); ++n) EXPECT_EQ(lists[n]->parkedMacros.size_approx(), 0u) << n;
}

TEST_F(OpenEditor, AnUndoneRemovalSelectsTheMacrosItPutsBack)
{
    for (int i = 0; i < 5; ++i) addMacro(kMacroTypeBend);
    idle();
    MacroList* list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, -1);
    remove->indices = {1, 3};
    post(*plug, std::move(remove));
    idle();
    ASSERT_EQ(list->getRowCount(), 3);
    undo();
    idle();
    ASSERT_EQ(list->getRowCount(), 5);
    EXPECT_EQ(list->selectedMacros(), (std::vector<int>{1, 3}));
}

// The editor's Delete names no macro: the engine keeps the selection on
// the macro it was on (or the one before, when that went), in the list
// shown and in the other page's, and a list left empty selects none.
TEST_F(OpenEditor, ADeleteKeepsTheSelectionOfEachPageInPlace)
{
    for (int i = 0; i < 5; ++i) addMacro(kMacroTypeBend);
    addMacro(kMacroTypeBend, true);
    addMacro(kMacroTypeBend, true);
    idle();
    const auto deleteMacros = [&](int scale, std::vector<int32_t> indices) {
        auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, scale, -1);
        remove->indices = std::move(indices);
        post(*plug, std::move(remove));
        idle();
    };
    const auto& link = static_cast<EditorLink&>(editor());
    control(kGUIMacroList, 3);
    deleteMacros(-1, {1});
    EXPECT_EQ(editor().selectedMacro, 2) << "a macro before it went";
    deleteMacros(-1, {2});
    EXPECT_EQ(editor().selectedMacro, 1) << "the selected macro went";

    control(kMacroListPage, 1);
    // The macro inserted last while the page was not shown is its selection.
    ASSERT_EQ(editor().selectedMacro, kNumMacros + 1);
    EXPECT_EQ(link.otherPageMacro.load(), 1);
    deleteMacros(-1, {0});  // on the page not shown
    EXPECT_EQ(editor().selectedMacro, kNumMacros + 1);
    EXPECT_EQ(link.otherPageMacro.load(), 0);
    deleteMacros(0, {0});
    EXPECT_EQ(editor().selectedMacro, kNumMacros) << "a macro before it went";
    control(kMacroListPage, 0);
    EXPECT_EQ(editor().selectedMacro, 0);

    deleteMacros(-1, {0, 1});
    EXPECT_EQ(editor().selectedMacro, -1);
    EXPECT_EQ(link.selectedMacro.load(), -1);
}

namespace {

// The value cell of a row of the list (null when the row has no view).
CControl* valueCellOf(MacroList& list, int row)
{
    for (nTableRow* view : list.getRowViews())
        if (view && view->getRowNumber() == row) return dynamic_cast<CControl*>(view->getCell(kValueColumn));
    return nullptr;
}

CPoint centreInFrame(CView& view)
{
    const CRect box = view.getViewSize();
    return view.localToFrame(CPoint(box.left + box.width() / 2, box.top + box.height() / 2));
}

// The list of the MACROS page with count global Bend macros, the first selected.
MacroList* listOfBends(OpenEditor& test, int count)
{
    for (int i = 0; i < count; ++i) test.addMacro(kMacroTypeBend);
    test.control(kGUIPage, 1);
    test.control(kGUIMacroList, 0);
    return test.find<MacroList>();
}

}  // namespace

// A state loaded with the editor open: the list's scroll it holds stands
// after the refresh the load brings, though that refresh rebuilds the rows
// for another number of macros.
TEST_F(OpenEditor, AScrollLoadedWithTheEditorOpenOutlastsTheRefreshItBrings)
{
    MacroList* list = listOfBends(*this, 100);
    ASSERT_NE(list, nullptr);
    const auto draw = [&] {
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
    };
    draw();  // the rows laid out
    list->setScrollY(1.0f);
    draw();
    ASSERT_GT(list->getScrollY(), 0.5f);
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::string state(static_cast<char*>(data), size_t(size));
    addMacro(kMacroTypeBend);
    idle();
    list->setScrollY(0.0f);
    draw();
    ASSERT_EQ(list->getScrollY(), 0.0f);
    plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    waitForWorker(*plug);
    idle();
    draw();
    EXPECT_GT(list->getScrollY(), 0.5f);
}

// Switching DISPLAY lays the list's rows out again: wherever the thumb's
// drag left them, they stand at the same pixel and the same fraction.
TEST_F(OpenEditor, SwitchingTheValueDisplayKeepsTheListsScrollToThePixel)
{
    MacroList* list = listOfBends(*this, 100);
    ASSERT_NE(list, nullptr);
    const auto draw = [&] {
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
    };
    const auto rowsTop = [&] { return list->getRowViews().front()->getViewSize().top; };
    draw();  // the rows laid out
    std::vector<int> moved;
    for (int step = 1; step <= 100; ++step) {
        // The thumb dragged on by one step.
        list->setScrollY(float(step) / 100.0f);
        draw();
        const CCoord top = rowsTop();
        const float fraction = list->getScrollY();
        control(kValueDisplayTag, float(1 - editor().valueDisplay));
        ASSERT_EQ(find<MacroList>(), list);
        draw();
        if (rowsTop() != top || list->getScrollY() != fraction) moved.push_back(step);
    }
    EXPECT_EQ(moved, std::vector<int>{});
}

// A state loaded with the editor closed: the reopened list shows its scroll,
// and the user's own scroll after that is the one saved.
TEST_F(OpenEditor, AScrollLoadedWithTheEditorClosedGivesWayToTheUsersScroll)
{
    MacroList* list = listOfBends(*this, 100);
    ASSERT_NE(list, nullptr);
    const auto draw = [&] {
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
    };
    draw();  // the rows laid out
    list->setScrollY(1.0f);
    draw();
    ASSERT_GT(list->getScrollY(), 0.5f);
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, false);
    const std::string state(static_cast<char*>(data), size_t(size));
    editor().close();
    plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    waitForWorker(*plug);
    idle();
    ASSERT_TRUE(editor().open(&window));
    list = find<MacroList>();
    ASSERT_NE(list, nullptr);
    draw();
    idle();
    draw();
    ASSERT_GT(list->getScrollY(), 0.5f);
    list->setScrollY(0.0f);
    draw();
    cJSON* saved = cJSON_CreateObject();
    editor().writeSettings(saved);
    const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(savedViewState(saved, "MacroList"), "scroll");
    ASSERT_TRUE(cJSON_IsNumber(scroll));
    EXPECT_EQ(scroll->valuedouble, 0.0);
    cJSON_Delete(saved);
}

// The first press on another macro's fader selects that macro and drags its
// fader in one gesture that ends with the release: the next drag is an
// undo step of its own.
TEST_F(OpenEditor, APressAndDragOnAnotherMacrosFaderIsOneGestureOfItsOwn)
{
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    CControl* fader = valueCellOf(*list, 1);
    ASSERT_NE(fader, nullptr);
    dragUp(fader, [](int) {});
    idle();
    EXPECT_EQ(editor().selectedMacro, 1);
    EXPECT_FALSE(editor().isGestureActive());
    const float first = plug->getParameter(9);
    EXPECT_GT(first, 0.0f) << "the fader moved";
    ASSERT_EQ(valueCellOf(*list, 1), fader) << "the fader stayed through the press";

    dragUp(fader, [](int) {});
    idle();
    EXPECT_GT(plug->getParameter(9), first);
    undo();
    EXPECT_EQ(plug->getParameter(9), first) << "each drag is one undo step";
}

// A record that leaves the list's rows as they are (a scale renamed) comes
// in while a macro's VALUE fader is dragged: the drag goes on, its gesture
// still open, and each move still moves the macro.
TEST_F(OpenEditor, ARecordKeepingTheRowsLeavesAValueDragGoing)
{
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    CControl* fader = valueCellOf(*list, 0);
    ASSERT_NE(fader, nullptr);
    float value = plug->getParameter(8);
    dragUp(fader, [&](int move) {
        EXPECT_GT(plug->getParameter(8), value) << move;
        value = plug->getParameter(8);
        if (move != 1) return;
        apply(std::make_unique<ScaleNameEDLEntry>(0, "Renamed"));
        idle();
        EXPECT_TRUE(editor().isGestureActive());
        EXPECT_EQ(valueCellOf(*list, 0), fader);
    });
}

// A plain press on a macro selected among others, where no cell keeps the
// press (the row's number), selects that macro alone and makes it the one
// the settings show at once: no release comes to do it later.
TEST_F(OpenEditor, APlainPressOnASelectedMacroThatNoCellKeepsSelectsItAlone)
{
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    list->selectOnly(0);
    list->setRowSelected(1, true);
    CView* number = nullptr;
    for (nTableRow* view : list->getRowViews())
        if (view && view->getRowNumber() == 1) number = view->getCell(kNumberColumn);
    ASSERT_NE(number, nullptr);
    CPoint at = centreInFrame(*number);
    editor().getFrame()->onMouseDown(at, kLButton);
    idle();
    EXPECT_EQ(editor().selectedMacro, 1);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{1});
}

// A press on the fader of a macro selected among others leaves the
// selection and the macro the settings show as they are while the fader
// holds it: a release that moved nothing selects that macro alone and shows
// it, a drag moves both selected macros and keeps both selected. A reset
// click, which the fader does not hold, is settled at the press: a value it
// moves keeps the selection as a drag does, one already at its default
// selects the macro alone.
TEST_F(OpenEditor, APressOnASelectedMacrosFaderSelectsItAtTheReleaseUnlessTheValueMoves)
{
    struct Case {
        const char* what;
        int32_t buttons;
        int moves;
        float pressedValue;
        std::vector<int> rowsAtPress;
        int macroAtPress;
        std::vector<int> rows;
        int macro;
    };
    const Case cases[] = {
        {"a click", kLButton, 0, 0.0f, {0, 1}, 0, {1}, 1},
        {"a drag", kLButton, 3, 0.0f, {0, 1}, 0, {0, 1}, 0},
        {"a reset that moves the value", kLButton | kControl, 0, 0.75f, {0, 1}, 0, {0, 1}, 0},
        {"a reset of a value at its default", kLButton | kControl, 0, 0.0f, {1}, 1, {1}, 1},
    };
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    CFrame* frame = editor().getFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control(kGUIMacroList, 0);
        list->setRowSelected(1, true);
        plug->setParameterAutomated(8, 0.0f);
        plug->setParameterAutomated(9, c.pressedValue);
        waitForWorker(*plug);
        idle();
        // Drawn, as a window draws between the user's presses.
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
        CControl* fader = valueCellOf(*list, 1);
        ASSERT_NE(fader, nullptr);
        CPoint at = centreInFrame(*fader);
        frame->onMouseDown(at, c.buttons);
        waitForWorker(*plug);
        idle();
        EXPECT_EQ(list->selectedMacros(), c.rowsAtPress) << "at the press";
        EXPECT_EQ(editor().selectedMacro, c.macroAtPress) << "at the press";
        for (int move = 1; move <= c.moves; ++move) {
            at.y -= 10;
            frame->onMouseMoved(at, c.buttons);
            waitForWorker(*plug);
            idle();
        }
        frame->onMouseUp(at, c.buttons);
        waitForWorker(*plug);
        idle();
        EXPECT_EQ(list->selectedMacros(), c.rows);
        EXPECT_EQ(editor().selectedMacro, c.macro);
        EXPECT_FALSE(editor().isGestureActive());
        if (c.moves > 0) {
            EXPECT_GT(plug->getParameter(9), 0.0f) << "the fader moved";
            EXPECT_EQ(plug->getParameter(8), plug->getParameter(9)) << "the other selected macro moved along";
        }
    }
}

// A macro's fader draws the value the engine applied at every move of its
// drag, and a new macro's fader shows its value at once.
TEST_F(OpenEditor, AMacroFaderFollowsEveryMoveOfItsDragAndANewOneShowsItsValue)
{
    MacroList* list = listOfBends(*this, 1);
    ASSERT_NE(list, nullptr);
    auto* fader = dynamic_cast<SLineFader*>(valueCellOf(*list, 0));
    ASSERT_NE(fader, nullptr);
    float before = fader->getShownValue();
    dragUp(fader, [&](int move) {
        EXPECT_GT(fader->getShownValue(), before) << "move " << move;
        EXPECT_EQ(fader->getShownValue(), plug->getParameter(8)) << "move " << move;
        before = fader->getShownValue();
    });

    addMacro(kMacroTypeBend);
    waitForWorker(*plug);
    idle();
    auto* made = dynamic_cast<SLineFader*>(valueCellOf(*list, 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getShownValue(), plug->getParameter(9));
}

// Shift and Control reach a value cell: a Control-click on an unselected
// macro's fader puts its value back to the default and selects the macro.
TEST_F(OpenEditor, AResetClickReachesTheValueCellOfAnUnselectedMacro)
{
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    plug->setParameterAutomated(9, 0.75f);
    waitForWorker(*plug);
    idle();
    CControl* fader = valueCellOf(*list, 1);
    ASSERT_NE(fader, nullptr);
    CPoint at = centreInFrame(*fader);
    editor().getFrame()->onMouseDown(at, kLButton | kControl);
    editor().getFrame()->onMouseUp(at, kLButton | kControl);
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(plug->getParameter(9), 0.0f);
    EXPECT_EQ(editor().selectedMacro, 1);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{1}) << "the modifier left the selection alone";
}

// On the TYPE and MIDI cells the table's toggle (Cmd) and range (Shift)
// modifiers only select, and open no menu; an Alt-click on the TYPE of an
// unselected macro bypasses it and makes it the macro the settings show.
TEST_F(OpenEditor, ModifiersOnTheTypeAndMidiCellsSelectAndAnAltBypassSelectsTheMacro)
{
    MacroList* list = listOfBends(*this, 4);
    ASSERT_NE(list, nullptr);
    const auto press = [&](int row, int column, int32_t buttons) {
        CView* cell = nullptr;
        for (nTableRow* view : list->getRowViews())
            if (view && view->getRowNumber() == row) cell = view->getCell(size_t(column));
        ASSERT_NE(cell, nullptr);
        CPoint at = centreInFrame(*cell);
        editor().getFrame()->onMouseDown(at, buttons);
        editor().getFrame()->onMouseUp(at, buttons);
        waitForWorker(*plug);
        idle();
    };
    const struct {
        const char* what;
        int row, column;
        int32_t modifier;
        std::vector<int> selected;
    } presses[] = {
        {"Cmd on TYPE", 2, kTypeColumn, kControl, {0, 2}},
        {"Shift on MIDI", 3, kMidiColumn, kShift, {0, 2, 3}},
        {"Cmd on MIDI", 2, kMidiColumn, kControl, {0, 3}},
    };
    for (const auto& p : presses) {
        press(p.row, p.column, kLButton | p.modifier);
        EXPECT_EQ(list->selectedMacros(), p.selected) << p.what;
        EXPECT_EQ(editor().selectedMacro, 0) << p.what << ": the settings keep their macro";
        EXPECT_FALSE(list->typeMenu().root()->isOpen()) << p.what;
        EXPECT_FALSE(list->midiMenu().root()->isOpen()) << p.what;
    }
    press(1, kTypeColumn, kLButton | kAlt);
    EXPECT_TRUE(globalMacro(1).bypass);
    EXPECT_EQ(editor().selectedMacro, 1);
    EXPECT_EQ(list->selectedMacros(), std::vector<int>{1});
    // With nothing selected Shift starts no range: the press is plain.
    press(1, kTypeColumn, kLButton | kControl);
    ASSERT_TRUE(list->selectedMacros().empty());
    press(2, kMidiColumn, kLButton | kShift);
    EXPECT_EQ(editor().selectedMacro, 2);
    EXPECT_TRUE(list->midiMenu().root()->isOpen());
}

// A double-click that no cell takes toggles the macro's bypass: on its
// number, on the band around its fader, right of its operator. The first
// click of it makes the macro the one the settings show, wherever on the row.
TEST_F(OpenEditor, ADoubleClickBetweenTheCellsTogglesTheBypassOfItsMacro)
{
    MacroList* list = listOfBends(*this, 4);
    ASSERT_NE(list, nullptr);
    const auto cellOf = [&](int row, MacroListColumn column) {
        CView* cell = nullptr;
        for (nTableRow* view : list->getRowViews())
            if (view && view->getRowNumber() == row) cell = view->getCell(size_t(column));
        return cell;
    };
    const struct {
        const char* where;
        int row;
        MacroListColumn column;
        CPoint offset;  // from the cell's centre
    } clicks[] = {
        {"the number", 1, kNumberColumn, {0, 0}},
        {"the band above the fader", 2, kValueColumn, {0, -9}},
        {"right of the operator", 3, kOperatorColumn, {30, 0}},
    };
    CFrame* frame = editor().getFrame();
    for (const auto& c : clicks) {
        CView* cell = cellOf(c.row, c.column);
        ASSERT_NE(cell, nullptr) << c.where;
        CPoint at = centreInFrame(*cell);
        at.offset(c.offset.x, c.offset.y);
        for (const int32_t buttons : {int32_t(kLButton), int32_t(kLButton | kDoubleClick)}) {
            CPoint press = at;
            frame->onMouseDown(press, buttons);
            frame->onMouseUp(press, buttons);
            waitForWorker(*plug);
            idle();
        }
        EXPECT_TRUE(globalMacro(c.row).bypass) << c.where;
        EXPECT_EQ(editor().selectedMacro, c.row) << c.where;
        EXPECT_EQ(list->selectedMacros(), std::vector<int>{c.row}) << c.where;
    }
    EXPECT_FALSE(globalMacro(0).bypass);
}

// A bypassed macro keeps its operator: a bypassed Bend's OP cell shows its
// "+/-" and a click on it steps the operator on.
TEST_F(OpenEditor, ABypassedBendShowsItsOperatorAndAClickStepsIt)
{
    MacroList* list = listOfBends(*this, 2);
    ASSERT_NE(list, nullptr);
    control(kGUIMacroList, 1);
    control(kMacroListOperator, 1);
    control(kMacroListOperator, 1);
    ASSERT_EQ(globalMacro(1).macroOperator, 2);
    list->openCellMenu(1, kTypeColumn, CPoint());
    ASSERT_TRUE(chooseByTitles(list->typeMenu().root(), {"Bypassed"}));
    waitForWorker(*plug);
    idle();
    ASSERT_TRUE(globalMacro(1).bypass);
    nSelector* op = nullptr;
    for (nTableRow* row : list->getRowViews())
        if (row && row->getRowNumber() == 1) op = dynamic_cast<nSelector*>(row->getCell(kOperatorColumn));
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDisabled());
    EXPECT_EQ(op->getText(), "+/-");
    CPoint at = centreInFrame(*op);
    editor().getFrame()->onMouseDown(at, kLButton);
    editor().getFrame()->onMouseUp(at, kLButton);
    waitForWorker(*plug);
    idle();
    EXPECT_EQ(globalMacro(1).macroOperator, 0);
    EXPECT_TRUE(globalMacro(1).bypass);
}

// A right click on a macro's row makes it the macro the settings show. A
// selection keeps the list where it was scrolled while its row shows, and
// scrolls it into sight when it does not; a record that leaves the
// selection as it was (here the interval measure's notice) keeps the scroll,
// with the selected row out of sight above or below.
TEST_F(OpenEditor, ARightClickSelectsTheMacroAndASelectionKeepsTheScroll)
{
    MacroList* list = listOfBends(*this, 12);
    ASSERT_NE(list, nullptr);
    // Each step ends with the drawing pass that applies a scroll.
    const auto draw = [&] {
        CRecordingContext context;
        list->drawRect(&context, list->getViewSize());
    };
    const auto select = [&](int row) {
        control(kGUIMacroList, float(row));
        draw();
    };
    const auto scrollTo = [&](float scroll) {
        list->setScrollY(scroll);
        draw();
        return list->getScrollY();
    };
    const auto notice = [&] {
        plug->editorQueue.enqueue(makePlainEntry(kEDLEditorNotice32));
        idle();
        draw();
    };
    draw();  // the rows laid out
    for (const int selected : {0, 11}) {
        select(selected);
        const float scrolled = scrollTo(selected == 0 ? 1.0f : 0.0f);
        ASSERT_FALSE(list->isRowVisible(selected)) << selected;
        notice();
        EXPECT_EQ(list->getScrollY(), scrolled) << "a record keeping the selection of " << selected;
        EXPECT_FALSE(list->isRowVisible(selected)) << selected;
    }
    const float scrolled = scrollTo(0.5f);
    int shownRow = -1;
    for (int r = 11; r >= 0 && shownRow < 0; --r)
        if (list->isRowVisible(r)) shownRow = r;
    ASSERT_GT(shownRow, 0);
    select(shownRow);
    EXPECT_EQ(list->getScrollY(), scrolled) << "a row in sight does not move";
    for (const int outOfSight : {0, 11}) {
        ASSERT_FALSE(list->isRowVisible(outOfSight)) << outOfSight;
        select(outOfSight);
        EXPECT_TRUE(list->isRowVisible(outOfSight)) << "a row out of sight is scrolled in: " << outOfSight;
        scrollTo(0.5f);
    }
    scrollTo(0.0f);

    // The row's number: a right click on the value is the MIDI-learn menu's.
    CView* number = nullptr;
    for (nTableRow* view : list->getRowViews())
        if (view && view->getRowNumber() == 1) number = view->getCell(kNumberColumn);
    ASSERT_NE(number, nullptr);
    CPoint at = centreInFrame(*number);
    editor().getFrame()->onMouseDown(at, kRButton);
    EXPECT_EQ(editor().selectedMacro, 1);
}

// The drift is a grey read-out whose triangle is the drift scale's menu: a
// click on it opens the scale chooser.
TEST_F(OpenEditor, TheTranspositionDriftIsAGreyReadOutWithItsTriangle)
{
    addMacro(kMacroTypeTranspose);
    idle();
    control(kGUIPage, 1);
    control(kGUIMacroList, 0);
    auto* drift = find<DynamicMenu>([](DynamicMenu& m) { return m.getTag() == kMacroTransposeDrift; });
    ASSERT_NE(drift, nullptr);
    EXPECT_TRUE(drift->isDisabled());
    EXPECT_TRUE(drift->getShowTriangle());
    EXPECT_EQ(drift->getValueColour(), 0xff808080u);
    CFrame* frame = editor().getFrame();
    setOptionMenuPresenter(&MenuOverlayPresenter::shared());
    const CRect box = drift->getViewSize();
    CPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    drift->onMouseDown(at, kLButton);
    EXPECT_NE(frame->getModalView(), nullptr) << "the drift-scale menu";
    VstKeyCode escape{};
    escape.virt = VKEY_ESCAPE;
    frame->onKeyDown(escape);
    setOptionMenuPresenter(nullptr);
}
