// What the master's editor shows after a record, where a new editor on the
// same state cannot be the measure: marks of unsaved changes, views hidden
// by the layout, the setup page, the MIDI conversion pickers, the creator
// display and the line graph's view.
#include "tests/master/editor/Control/OpenEditor.h"
#include "tests/master/editor/FindView.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "master/editor/BoxLayout.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/TuningControlText.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"

#include <cJSON.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <vector>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// The texts of the step labels of the tuning table's rows.
std::vector<std::string> stepLabels(OpenEditor& e)
{
    std::vector<std::string> out;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* label = dynamic_cast<StepLabel*>(view)) out.push_back(label->shownText());
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(e.viewWithTag<TuningTable>(-1));
    return out;
}

// A new scale of the creator at the list's end, as the list's "New" menu
// makes it: inserted, given the creator and run by it.
void insertCreatorScale(OpenEditor& e, int creator = 0)
{
    auto insert = insertAtEnd(e, ScaleListEDLEntry::kInsertDefaultCreator);
    const int scale = e.plug->scaleCount();
    auto group = std::make_unique<EDLGroupEntry>();
    group->children.push_back(std::move(insert));
    for (const int32_t action : {ScaleCreatorEDLEntry::kCreatorSelect, ScaleCreatorEDLEntry::kEnterScaleCreator}) {
        auto step = std::make_unique<ScaleCreatorEDLEntry>(action, scale, action == ScaleCreatorEDLEntry::kCreatorSelect ? creator : -1);
        step->update = true;
        group->children.push_back(std::move(step));
    }
    e.post(std::move(group));
    e.step();
}

// Opens the setup page; the tag of its "Snap Max Error" row, -1 when the
// editor or the page did not open.
int showSnapMaxErrorRow(OpenEditor& e)
{
    EXPECT_TRUE(e.opened);
    const int tag = e.editor().snapPreferenceTags[1];
    if (!e.opened || tag < 0) return -1;
    choose(e, kGUISetup, 1.0f);
    e.step();
    EXPECT_TRUE(e.editor().setupPageShown());
    return e.editor().setupPageShown() ? tag : -1;
}

std::string textOf(OpenEditor& e, int tag)
{
    auto* field = e.viewWithTag<CTTText>(tag);
    return field ? field->getText() : "(none)";
}

// The texts a view draws as cached text bitmaps, in drawing order.
std::vector<std::string> bitmapTexts(CView& view)
{
    CRecordingContext context;
    view.draw(&context);
    std::vector<std::string> out;
    StaticTextLabelCache& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    for (const CRecordingContext::Operation& op : context.ofKind(CRecordingContext::kBitmap))
        for (const StaticTextLabelCache::Entry& entry : cache.entries)
            if (op.bitmap && entry.bitmap == op.bitmap) out.push_back(entry.key.text);
    return out;
}

}  // namespace

// A creator makes its scale's steps: they are never an unsaved change, so
// no row of the table carries the "*" mark, when made or when a creator
// setting changes.
TEST(EditorFollowsRecords, CreatorScalesShowNoChangedMarks)
{
    constexpr int kRank1ET = 0, kHarmonicSeries = 5;
    // The creator, and the ratio its default settings give step 1.
    const std::pair<int, const char*> cases[] = {{kRank1ET, "1.059"}, {kHarmonicSeries, "17/16"}};
    for (const auto& [creator, firstRatio] : cases) {
        OpenEditor e;
        ASSERT_TRUE(e.opened);
        insertCreatorScale(e, creator);
        {
            ScaleHandle& active = e.plug->activeScale();
            std::lock_guard<Scale> lock(*active);
            ASSERT_NE(active->scaleCache, nullptr) << creator;
        }
        e.step();  // the rows of the creator's steps
        e.texts();
        ASSERT_EQ(textOf(e, kRatioTagBase + 1), firstRatio) << creator;  // the rows show the creator's steps
        const std::vector<std::string> labels = stepLabels(e);
        ASSERT_GT(labels.size(), 2u) << creator;
        for (const std::string& label : labels) EXPECT_EQ(label.find('*'), std::string::npos) << creator << " " << label;
    }
}

// Whether a view and every view it lies in are shown.
bool shown(CView* view)
{
    for (CView* v = view; v; v = v->getParentView())
        if (!v->isVisible() || (dynamic_cast<CGViewContainer*>(v) && static_cast<CGViewContainer*>(v)->isHidden()))
            return false;
    return true;
}

// The tags of the shown views of the editor's frame that the view's
// rectangle meets, other than the view itself (the editor's frame and its
// setup page's parts are hidden while that is closed).
std::vector<std::string> covering(OpenEditor& e, CView* view)
{
    std::vector<std::string> found;
    const CRect place = view->getViewSize();
    for (CView* child : e.editor().getFrame()->getChildren()) {
        if (child == view || !shown(child)) continue;
        CRect r = child->getViewSize();
        if (r.bound(place).isEmpty()) continue;
        found.push_back(std::to_string(dynamic_cast<CControl*>(child) ? dynamic_cast<CControl*>(child)->getTag() : -1));
    }
    return found;
}

// The status line sits under the keyboard: "Expand table", whose table
// covers the keyboard, leaves it shown, with the client counts whole, and
// no view of the layout shown over it.
TEST(EditorFollowsRecords, TheStatusLineStaysShownWithTheExpandedTable)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    auto* line = e.editor().views.connectionInfoText;
    ASSERT_NE(line, nullptr);
    for (const bool expanded : {true, false}) {
        choose(e, kDisplayMenuTag, 6.0f);  // "Expand table"
        e.step();
        ASSERT_EQ(e.editor().tableMode, expanded ? 1 : 0);
        EXPECT_TRUE(shown(line)) << expanded;
        EXPECT_EQ(line->getViewSize(), statusLineRect(0, PlugEd::kWidth)) << expanded;
        EXPECT_NE(std::string(line->getText()), "");
        float width = 0;
        measureTTString(getTTFont("Montserrat-Bold"), line->getText(), &width, nullptr, float(line->getFontSize()));
        EXPECT_LE(width, float(line->getViewSize().width() - 8)) << expanded;
        EXPECT_EQ(covering(e, line), std::vector<std::string>{}) << expanded;
    }
}

// The strip that takes dropped MIDI files, with its EXPORT MIDI FILES
// button, stays shown inside the editor in every layout mode, page and table
// size, and no other shown view meets it: the status line and the boxes
// neither.
TEST(EditorFollowsRecords, TheMidiDropStripOverlapsNothingInAnyLayout)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    MiddleBoxDragFrame* strip = e.viewWithTag<MiddleBoxDragFrame>(kGUIMidiDropFrame);
    ASSERT_NE(strip, nullptr);
    CView* exportButton = nullptr;
    for (CView* child : strip->getChildren())
        if (auto* control = dynamic_cast<CControl*>(child); control && control->getTag() == kGUIExportMidi)
            exportButton = control;
    ASSERT_NE(exportButton, nullptr);
    struct Case {
        const char* name;
        int layoutMode, page, graphDisplay, tableMode;
    };
    const Case cases[] = {
        {"scales", 0, 0, 0, 0},       {"macros", 0, 1, 0, 0},         {"line graph", 0, 2, 0, 0},
        {"circle graph", 0, 2, 1, 0}, {"expanded table", 0, 0, 0, 1}, {"keyboard only", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SteppedEd& editor = e.editor();
        editor.uiLayoutMode = c.layoutMode;
        editor.uiPage = c.page;
        editor.uiGraphDisplay = c.graphDisplay;
        editor.tableMode = c.tableMode;
        editor.relayout();
        e.step();
        EXPECT_TRUE(shown(strip)) << c.name;
        EXPECT_TRUE(shown(exportButton)) << c.name;
        CRect inside = strip->getViewSize();
        EXPECT_EQ(inside.bound(editor.getFrame()->getViewSize()), strip->getViewSize()) << c.name;
        EXPECT_EQ(covering(e, strip), std::vector<std::string>{}) << c.name;
    }
}

// The setup page's "Snap Max Error" row shows the error in the interval
// measure chosen from DISPLAY.
TEST(EditorFollowsRecords, SnapMaxErrorShowsTheChosenMeasure)
{
    OpenEditor e;
    const int tag = showSnapMaxErrorRow(e);
    ASSERT_GE(tag, 0);
    const std::string cents = textOf(e, tag);
    ASSERT_NE(cents.find("cents"), std::string::npos) << cents;
    choose(e, kIntervalMeasureTag, 1.0f);  // "Commas"
    e.step();
    const std::string unit = e.plug->getLIMConvert().unitName;
    ASSERT_NE(unit, "cents");
    const std::string commas = textOf(e, tag);
    EXPECT_NE(commas.find(unit), std::string::npos) << commas;
}

// A state loaded into the open editor with the other interval measure and
// the other side of the line graph's HARMONICS / measure switch: the setup
// page's "Snap Max Error" row shows the error in the loaded measure, and the
// switch takes the loaded side and names the loaded unit.
TEST(EditorFollowsRecords, AStateWithAnotherMeasureLoadedIntoTheOpenEditorShowsIt)
{
    OpenEditor e;
    const int tag = showSnapMaxErrorRow(e);
    ASSERT_GE(tag, 0);
    auto* toggle = e.viewWithTag<CDashSeparatedTextValueButton>(kLineGraphShowMeasureTag);
    ASSERT_NE(toggle, nullptr);
    const bool centsScale = e.editor().showCentsScale;
    choose(e, kIntervalMeasureTag, 1.0f);  // "Commas"
    choose(e, kLineGraphShowMeasureTag, centsScale ? 0.0f : 1.0f);
    e.step();
    const std::string unit = e.plug->getLIMConvert().unitName;
    ASSERT_NE(unit, "cents");
    const std::string commas = e.state();
    choose(e, kLineGraphShowMeasureTag, centsScale ? 1.0f : 0.0f);
    choose(e, kIntervalMeasureTag, 0.0f);  // "Cents"
    e.step();
    ASSERT_NE(textOf(e, tag).find("cents"), std::string::npos) << textOf(e, tag);
    ASSERT_EQ(toggle->getValue(), centsScale ? 1.0f : 0.0f);

    e.plug->setChunk(const_cast<char*>(commas.data()), int32_t(commas.size()), false);
    e.step();
    e.step();  // the relayout the settings ask for
    ASSERT_EQ(e.editor().intervalMeasure, 1);
    ASSERT_TRUE(e.editor().setupPageShown());
    EXPECT_NE(textOf(e, tag).find(unit), std::string::npos) << textOf(e, tag);
    EXPECT_EQ(toggle->getValue(), centsScale ? 0.0f : 1.0f);
    std::string upper = unit;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::vector<std::string> drawn = bitmapTexts(*toggle);
    EXPECT_NE(std::ranges::find(drawn, upper), drawn.end()) << "the switch names the loaded unit";
}

// The setup page's "Snap Max Error" row is a tuning value row: its cell
// takes a ratio as one number, and drags by its preference's increments,
// swapped when Default Tuning Adjust turns fine and back.
TEST(EditorFollowsRecords, SnapMaxErrorDragStepsFollowTheDefaultAdjustment)
{
    OpenEditor e;
    const int tag = showSnapMaxErrorRow(e);
    ASSERT_GE(tag, 0);
    auto* row = e.viewWithTag<CTTText>(tag);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(dynamic_cast<CTuningTTText*>(row), nullptr);
    EXPECT_NE(dynamic_cast<nVaneTuningControlText*>(row->getParentView()), nullptr);
    EXPECT_TRUE(row->isValueChar('/'));
    VaneGlobalPreferences& preferences = rareriPreferences();
    const int entry = e.editor().preferenceEntryOf(tag);
    const std::pair<double, double> coarse{preferences.getItemIncrement(entry), preferences.getItemFineIncrement(entry)};
    const std::pair<double, double> fine{coarse.second, coarse.first};
    ASSERT_NE(coarse, fine);
    const std::optional<std::string> adjust = preferences.getString("Default Tuning Adjust");
    EXPECT_EQ(row->getDragSteps(), coarse);
    for (const auto& [setting, steps] : {std::pair{"Fine", fine}, std::pair{"Coarse", coarse}}) {
        preferences.setString("Default Tuning Adjust", setting);
        e.editor().applyPreferences();
        e.step();
        EXPECT_EQ(row->getDragSteps(), steps) << setting;
    }
    if (adjust) preferences.setString("Default Tuning Adjust", adjust->c_str());
}

// A renamed scale: the MIDI conversion pickers that chose it show its new
// name.
TEST(EditorFollowsRecords, TheConversionPickersShowARenamedScale)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    const int other = 1 - e.active();
    choose(e, kConvertMidiDestScaleSelectMenu, float(other));
    choose(e, kConvertMidiSrcScaleSelectMenu, float(other));
    e.step();
    e.post(std::make_unique<ScaleNameEDLEntry>(other, "Renamed"));
    e.step();
    for (int tag : {int(kGUIConvertMidiDestScaleSelectMenu), int(kGUIConvertMidiSrcScaleSelectMenu)})
        EXPECT_EQ(textOf(e, tag), std::to_string(other + 1) + " : Renamed") << tag;
}

// A state's MIDI files picks reach the pickers and the conversion alike.
TEST(EditorFollowsRecords, TheConversionPickersShowAStatesPicks)
{
    OpenEditor other;
    ASSERT_TRUE(other.opened);
    for (int k = 0; k < 2; ++k) other.post(insertAtEnd(other, ScaleListEDLEntry::kInsertDefault));
    other.step();
    other.plug->setParameterAutomated(kParamScale, 0.0f);
    other.step();
    other.post(std::make_unique<ScaleNameEDLEntry>(1, "Second"));
    other.post(std::make_unique<ScaleNameEDLEntry>(2, "Third"));
    choose(other, kConvertMidiSrcScaleSelectMenu, 2.0f);
    choose(other, kConvertMidiDestScaleSelectMenu, 1.0f);
    other.step();
    const std::string state = other.state();
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    e.step();
    EXPECT_EQ(e.editor().midiConvertSrcScale, 2);
    EXPECT_EQ(e.editor().convertMidiSrcScale.load(), 2);
    EXPECT_EQ(textOf(e, kGUIConvertMidiSrcScaleSelectMenu), "3 : Third");
    EXPECT_EQ(e.editor().midiConvertDestScale, 1);
    EXPECT_EQ(textOf(e, kGUIConvertMidiDestScaleSelectMenu), "2 : Second");
}

// Another creator-made scale made active: the creator box shows its
// settings again, whatever display it showed for the last one.
TEST(EditorFollowsRecords, AnotherCreatorScaleShowsItsSettings)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    insertCreatorScale(e);
    insertCreatorScale(e);
    ASSERT_EQ(e.plug->scaleCount(), 3);
    choose(e, kCreatorDisplayMenu, 1.0f);
    e.step();
    ASSERT_EQ(e.editor().uiCreatorDisplay, 1);
    choose(e, kGUIScaleList, 1.0f);  // a click on the other one
    e.step();
    ASSERT_EQ(e.active(), 1);
    EXPECT_EQ(e.editor().uiCreatorDisplay, 0);
}

// Whether the creator box shows the active scale's settings (else the
// tuning table shows).
bool creatorBoxShown(OpenEditor& e)
{
    const int index = e.editor().findNextIndexWithTag(kGUIScaleCreatorBox, -1);
    return index >= 0 && e.editor().getControl(index)->getValue() > 0.5f;
}

// The active creator scale written as a scale file.
std::string writeActiveScale(OpenEditor& e, const std::string& name)
{
    const std::string path = std::string(std::getenv("HOME")) + "/" + name + ".VaveviDudir";
    ScaleHandle& active = e.plug->activeScale();
    std::lock_guard<Scale> lock(*active);
    cJSON* node = active->toJSON();
    char* text = cJSON_Print(node);
    std::ofstream(path) << text;
    cJSON_free(text);
    cJSON_Delete(node);
    return path;
}

// Another creator-made scale in the active one's place, at the same index:
// the creator box shows the new scale's settings, as for another scale made
// active, whatever display it showed for the old one. A state read shows
// the display the state kept.
TEST(EditorFollowsRecords, ACreatorScaleReplacedInItsPlaceShowsItsSettings)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int k = 0; k < 3; ++k) insertCreatorScale(e);
    choose(e, kGUIScaleList, 1.0f);
    e.step();
    ASSERT_EQ(e.active(), 1);
    const std::string file = writeActiveScale(e, "Made");
    const std::string settingsShown = e.state();
    choose(e, kCreatorDisplayMenu, 1.0f);
    e.step();
    const std::string tableShown = e.state();
    const auto readState = [&](const std::string& state) {
        e.plug->setChunk(const_cast<char*>(state.data()), int32_t(state.size()), false);
    };
    const struct {
        const char* how;
        std::function<void()> replace;
        int display;
    } cases[] = {
        {"a file loaded into its place",
         [&] {
             auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
             load->scale = 1;
             load->files = {file};
             e.post(std::move(load));
         },
         0},
        {"that load undone", [&] { e.post(makePlainEntry(kEDLUndo)); }, 0},
        {"a state read", [&] { readState(settingsShown); }, 0},
        {"a state read that showed the table", [&] { readState(tableShown); }, 1},
        {"the active scale removed",
         [&] {
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {1};
             remove->scale = 1;  // the scale after it becomes the active one
             e.post(std::move(remove));
         },
         0},
    };
    for (const auto& c : cases) {
        choose(e, kCreatorDisplayMenu, 1.0f);
        e.step();
        ASSERT_FALSE(creatorBoxShown(e)) << c.how;
        c.replace();
        e.step();
        ASSERT_EQ(e.active(), 1) << c.how;
        EXPECT_EQ(e.editor().uiCreatorDisplay, c.display) << c.how;
        EXPECT_EQ(creatorBoxShown(e), c.display == 0) << c.how;
    }
}

// The active creator scale moved to another place in the list is chosen
// again there: its creator's settings show first, as for any scale chosen.
TEST(EditorFollowsRecords, ACreatorScaleMovedInTheListShowsItsSettings)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int k = 0; k < 2; ++k) insertCreatorScale(e);
    choose(e, kGUIScaleList, 1.0f);
    e.step();
    ASSERT_EQ(e.active(), 1);
    choose(e, kCreatorDisplayMenu, 1.0f);
    e.step();
    ASSERT_FALSE(creatorBoxShown(e));
    auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    move->indices = {0, 2, 1};
    e.post(std::move(move));
    e.step();
    ASSERT_EQ(e.active(), 2);
    EXPECT_EQ(e.editor().uiCreatorDisplay, 0);
    EXPECT_TRUE(creatorBoxShown(e));
}

// Another scale in the table: the line graph shows it whole again.
TEST(EditorFollowsRecords, AnotherScaleShowsTheLineGraphWhole)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    choose(e, kGUIPage, 2.0f);
    e.step();
    auto* graph = findView<LineGraph>(e.editor().getFrame());
    ASSERT_NE(graph, nullptr);
    graph->requestZoom(4.0);
    graph->requestScroll(0.5);
    e.step();
    ASSERT_GT(graph->zoom(), 1.0);
    ASSERT_GT(graph->scroll(), 0.0);
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    EXPECT_EQ(graph->zoom(), 1.0);
    EXPECT_EQ(graph->scroll(), 0.0);
}

// A MIDI selection naming the scale already active changes nothing: the
// table keeps its selected rows and scroll, the line graph its view and the
// scale list the rows the user selected. Another scale chosen the same way
// shows afresh.
TEST(EditorFollowsRecords, TheActiveScaleNamedAgainKeepsItsViews)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int k = 0; k < 2; ++k) e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    e.step();
    e.post(std::make_unique<StepsEDLEntry>(0, 60));
    choose(e, kGUIPage, 2.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    auto* graph = findView<LineGraph>(e.editor().getFrame());
    auto* table = e.viewWithTag<TuningTable>(-1);
    auto* list = e.viewWithTag<ScaleList>(kGUIScaleList);
    ASSERT_TRUE(graph && table && list);
    CRecordingContext context;
    const std::vector<int> steps{3, 4};
    const std::vector<int32_t> rows{0, 2};
    for (const bool another : {false, true}) {
        const std::string what = another ? "another scale" : "the active scale";
        table->selectOnlyStep(3);
        table->selectStepRows(4, true);
        table->setScrollY(0.5f);
        graph->requestZoom(4.0);
        graph->requestScroll(0.5);
        list->setRowSelected(2, true);
        e.step();
        table->drawRect(&context, table->getViewSize());  // where the scroll applies
        const float tableScroll = table->getScrollY();
        const double zoom = graph->zoom(), graphScroll = graph->scroll();
        ASSERT_GT(tableScroll, 0.0f) << what;
        ASSERT_GT(zoom, 1.0) << what;
        ASSERT_EQ(table->selectedSteps(), steps) << what;
        ASSERT_EQ(list->selectedRows(), rows) << what;
        // As a MIDI note, controller or step selection posts it.
        e.post(std::make_unique<ScaleEDLEntry>(another ? 1 : 0, 0, false));
        e.step();
        // Where the scroll and the lists' selections apply.
        table->drawRect(&context, table->getViewSize());
        list->drawRect(&context, list->getViewSize());
        if (another) {
            ASSERT_EQ(e.active(), 1);
            EXPECT_TRUE(table->selectedSteps().empty());
            EXPECT_EQ(table->getScrollY(), 0.0f);
            EXPECT_EQ(graph->zoom(), 1.0);
            EXPECT_EQ(list->selectedRows(), std::vector<int32_t>{1});
        } else {
            ASSERT_EQ(e.active(), 0);
            EXPECT_EQ(table->selectedSteps(), steps);
            EXPECT_EQ(table->getScrollY(), tableScroll);
            EXPECT_EQ(graph->zoom(), zoom);
            EXPECT_EQ(graph->scroll(), graphScroll);
            EXPECT_EQ(list->selectedRows(), rows);
        }
    }
}

// A scale that is not the active one turned into a creator's: the active
// scale's table keeps its selection and the line graph its view.
TEST(EditorFollowsRecords, AnotherScalesRecordKeepsTheTableSelectionAndTheGraphsView)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
    e.step();
    e.plug->setParameterAutomated(kParamScale, 0.0f);
    choose(e, kGUIPage, 2.0f);
    e.step();
    ASSERT_EQ(e.active(), 0);
    auto* graph = findView<LineGraph>(e.editor().getFrame());
    auto* table = e.viewWithTag<TuningTable>(-1);
    ASSERT_TRUE(graph && table);
    table->selectOnlyStep(3);
    graph->requestZoom(4.0);
    e.step();
    ASSERT_GT(graph->zoom(), 1.0);
    ASSERT_EQ(table->selectedSteps(), std::vector<int>{3});
    for (const int32_t action : {ScaleCreatorEDLEntry::kCreatorSelect, ScaleCreatorEDLEntry::kEnterScaleCreator}) {
        auto step = std::make_unique<ScaleCreatorEDLEntry>(action, 1, action == ScaleCreatorEDLEntry::kCreatorSelect ? 0 : -1);
        step->update = true;
        e.post(std::move(step));
    }
    e.step();
    ASSERT_EQ(e.active(), 0);
    EXPECT_GT(graph->zoom(), 1.0);
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{3});
}

// A scale file loaded into the active scale's place: the table rebuilds
// its rows in place, keeping the selected step and where it was scrolled,
// and the line graph keeps its zoom and scroll.
TEST(EditorFollowsRecords, AFileLoadedIntoTheActiveScaleKeepsTheTablesPlaceAndTheGraphsView)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    e.post(std::make_unique<StepsEDLEntry>(e.active(), 60));
    e.step();
    choose(e, kGUIPage, 2.0f);
    e.step();
    const std::string file = writeActiveScale(e, "Long");
    auto* graph = findView<LineGraph>(e.editor().getFrame());
    auto* table = e.viewWithTag<TuningTable>(-1);
    ASSERT_TRUE(graph && table);
    table->selectOnlyStep(30);
    table->setScrollY(0.5f);
    graph->requestZoom(4.0);
    graph->requestScroll(0.5);
    e.step();
    CRecordingContext context;
    table->drawRect(&context, table->getViewSize());  // where the scroll applies
    const float tableScroll = table->getScrollY();
    const double zoom = graph->zoom(), graphScroll = graph->scroll();
    ASSERT_GT(tableScroll, 0.0f);
    ASSERT_GT(zoom, 1.0);
    ASSERT_GT(graphScroll, 0.0);
    ASSERT_EQ(table->selectedSteps(), std::vector<int>{30});
    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    load->scale = e.active();
    load->files = {file};
    e.post(std::move(load));
    e.step();
    table->drawRect(&context, table->getViewSize());
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{30});
    EXPECT_EQ(table->getScrollY(), tableScroll);
    EXPECT_EQ(graph->zoom(), zoom);
    EXPECT_EQ(graph->scroll(), graphScroll);
}

// A creator chosen for the active scale: the table's selection, which named
// the old steps, goes; the line graph keeps its zoom and scroll.
TEST(EditorFollowsRecords, ACreatorChosenForTheActiveScaleClearsTheSelectionAndKeepsTheGraphsView)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    insertCreatorScale(e);
    choose(e, kGUIPage, 2.0f);
    e.step();
    ASSERT_EQ(e.active(), 1);
    auto* graph = findView<LineGraph>(e.editor().getFrame());
    auto* table = e.viewWithTag<TuningTable>(-1);
    ASSERT_TRUE(graph && table);
    graph->requestZoom(4.0);
    graph->requestScroll(0.5);
    e.step();
    const double zoom = graph->zoom(), graphScroll = graph->scroll();
    ASSERT_GT(zoom, 1.0);
    for (const int creator : {5, 0}) {
        table->selectOnlyStep(3);
        ASSERT_EQ(table->selectedSteps(), std::vector<int>{3});
        auto choose = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 1, creator);
        choose->update = true;
        e.post(std::move(choose));
        e.step();
        CRecordingContext context;
        table->drawRect(&context, table->getViewSize());
        EXPECT_TRUE(table->selectedSteps().empty()) << creator;
        EXPECT_EQ(graph->zoom(), zoom) << creator;
        EXPECT_EQ(graph->scroll(), graphScroll) << creator;
    }
}
