// The graphs in the master's editor on the real engine, headless: a click on
// a step of the line graph selects it in the tuning table, the graph
// tooltip then shows that step with editable value cells (the table's own
// tags), and a ratio typed there retunes the step; the tonic's cells stay
// read-only, and the tooltip's step text names what it shows. The graph
// menu's snap, reference-scale and harmonics choices.
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/ViewTags.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/HeadlessFrameBackend.h"
#include "master/model/Macro.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "tests/master/editor/FindView.h"
#include "tests/master/editor/OpenMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct GraphEditorFixture : ::testing::Test, OpenMasterEditor {
    void SetUp() override
    {
        ASSERT_TRUE(openEditor());
        graph = findView<LineGraph>(editor().getFrame());
        table = findView<TuningTable>(editor().getFrame());
        tooltip = findView<GraphTooltip>(editor().getFrame());
        ASSERT_TRUE(graph && table && tooltip);
        graph->rebuildNow();
        table->rebuild(false, true);
    }
    void TearDown() override { closeEditor(); }
    void settle()
    {
        plug->waitUntilWorkApplied();
        editor().idle();
        table->rebuild(true, true);
    }
    // Clicks the step's marker in the line graph's step band.
    void clickStep(int step, int32_t modifiers = 0)
    {
        for (const StepMarker& m : graph->stepMarkerList())
            if (m.step == step) {
                const CRect at = graph->getViewSize();
                CPoint where(at.left + m.x, at.top + (LineGraph::kBandB + LineGraph::kBandC) / 2);
                graph->onMouseDown(where, kLButton | modifiers);
                graph->onMouseUp(where, kLButton | modifiers);
                return;
            }
        FAIL() << "no marker for step " << step;
    }
    // Into the cell's open text entry, else one it opens.
    void type(CTuningTTText& cell, const std::string& text)
    {
        ASSERT_TRUE(cell.isTextEntryOpen() || cell.openTextEntry());
        for (char c : text) {
            VstKeyCode key{};
            key.character = c;
            cell.onKeyDown(key);
        }
        VstKeyCode confirm{};
        confirm.virt = VKEY_RETURN;
        cell.onKeyDown(confirm);
        settle();
    }
    double ratioOf(int step)
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return scale->definition.stepValue(step);
    }
    std::string displayText(int tag)
    {
        char text[256] = {};
        editor().getDisplayText(tag, text, 0, -1);
        return text;
    }

    LineGraph* graph = nullptr;
    TuningTable* table = nullptr;
    GraphTooltip* tooltip = nullptr;
};

}  // namespace

// Pointing at another marker while a value is typed into the read-out
// leaves the read-out on the step being typed: the value lands there.
TEST_F(GraphEditorFixture, PointingWhileTypingLeavesTheReadOutOnItsStep)
{
    clickStep(3);
    settle();
    CTuningTTText* ratio = tooltip->valueCell(1);
    ASSERT_TRUE(ratio);
    const double step5 = ratioOf(5);
    ASSERT_TRUE(ratio->openTextEntry());
    for (char c : std::string("6/5")) {
        VstKeyCode key{};
        key.character = c;
        ratio->onKeyDown(key);
    }
    for (const StepMarker& m : graph->stepMarkerList())
        if (m.step == 5) {
            const CRect at = graph->getViewSize();
            CPoint over(at.left + m.x, at.top + (LineGraph::kBandB + LineGraph::kBandC) / 2);
            graph->onMouseMoved(over, 0);
        }
    EXPECT_EQ(ratio->getTag(), 2003) << "the read-out kept the typed step";
    VstKeyCode confirm{};
    confirm.virt = VKEY_RETURN;
    ratio->onKeyDown(confirm);
    settle();
    EXPECT_DOUBLE_EQ(ratioOf(3), 1.2);
    EXPECT_DOUBLE_EQ(ratioOf(5), step5);
}

TEST_F(GraphEditorFixture, AClickedStepIsSelectedAndRetunedThroughTheTooltip)
{
    clickStep(3);
    EXPECT_EQ(table->selectedSteps(), std::vector<int>{3});
    settle();
    const std::vector<TooltipField>& fields = tooltip->fields();
    ASSERT_GE(fields.size(), 4u);
    EXPECT_EQ(fields[1].tag, 2003);
    EXPECT_EQ(fields[2].tag, 5003);
    EXPECT_EQ(fields[3].tag, 11003);
    EXPECT_EQ(displayText(739), "3");
    CTuningTTText* ratio = tooltip->valueCell(1);
    ASSERT_TRUE(ratio);
    EXPECT_FALSE(ratio->isDisabled());
    EXPECT_EQ(ratio->getTag(), 2003);

    type(*ratio, "6/5");
    EXPECT_DOUBLE_EQ(ratioOf(3), 1.2);
    EXPECT_TRUE(plug->canUndo());

    clickStep(6, fineModifier);  // extends the selection to 6
    EXPECT_EQ(table->selectedSteps(), (std::vector<int>{3, 4, 5, 6}));
}

// The read-out's labels end in two spaces and a colon, the unit's field in
// the measure's upper-case unit name.
TEST_F(GraphEditorFixture, TheReadOutsLabelsEndInTwoSpacesAndAColon)
{
    clickStep(3);
    settle();
    CRecordingContext context;
    tooltip->draw(&context);
    const std::vector<std::string> texts = context.texts();
    for (const char* label : {"STEP  :", "RATIO  :", "CENTS  :", "INTERVAL  :"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
}

// The read-out's value cells take the tuning table's text colours: values
// red 139, green 175, blue 198, units red 76, green 160, blue 223 (never the
// words with red and blue exchanged).
TEST_F(GraphEditorFixture, TheReadOutsValuesShowInTheValueColours)
{
    clickStep(3);
    settle();
    for (size_t field : {1, 2, 3}) {
        CTuningTTText* cell = tooltip->valueCell(field);
        ASSERT_TRUE(cell) << field;
        EXPECT_EQ(cell->getValueColour(), textColour(139, 175, 198)) << field;
        EXPECT_EQ(cell->getUnitColour(), textColour(76, 160, 223)) << field;
    }
}

// The circle graph's read-out, narrower than the line graph's, shows each
// value whole beside its label: with MACRO ADJ showing a bent step and a
// long ratio, its fields take the room their texts need instead of equal
// columns, in smaller texts where even that is too narrow. The line graph's
// keeps its columns and its texts' size.
TEST_F(GraphEditorFixture, TheCirclesReadOutShowsItsValuesWhole)
{
    auto macro = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    macro->type = kMacroTypeBend;
    plug->postEntry(std::move(macro));
    auto bend = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kInsertRatioMod, -1, 0);
    auto group = std::make_unique<StepMod>();
    group->amount = Ratio{81, 80};
    group->steps = {4};
    bend->ratioMods.push_back(std::move(group));
    bend->stepModIndex = 0;
    plug->postEntry(std::move(bend));
    plug->postEntry(std::make_unique<RatioEDLEntry>(plug->activeIndex.load(), 2187, 1280, true, 4));
    settle();
    plug->setParameterAutomated(kGlobalMacroParamOffset, 1.0f);
    settle();
    graph->rebuildNow();  // the graph data know of the macro
    clickStep(5);
    settle();
    std::vector<GraphTooltip*> tooltips;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* tooltip = dynamic_cast<GraphTooltip*>(view)) tooltips.push_back(tooltip);
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(editor().getFrame());
    ASSERT_EQ(tooltips.size(), 2u);
    for (GraphTooltip* tooltip : tooltips) {
        const bool narrow = tooltip->getWidth() < 600;
        SCOPED_TRACE(narrow ? "circle" : "line");
        const std::vector<TooltipField>& fields = tooltip->fields();
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[4].label, "MACRO ADJ");
        EXPECT_NE(displayText(fields[4].tag), "-");
        const float size = float(tooltip->shownTextSize());
        EXPECT_GE(size, 9.0f);
        if (!narrow) {
            EXPECT_EQ(size, float(smallFontSize));
        }
        CRecordingContext context;
        tooltip->draw(&context);
        CCoord right = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            const CRect box = tooltip->fieldBox(i), value = tooltip->valueBox(i);
            EXPECT_GE(box.left, right - 0.01) << fields[i].label;  // no overlap with the field before
            EXPECT_LE(box.right, tooltip->getWidth() + 0.01) << fields[i].label;
            right = box.right;
            const std::string label = tooltip->labelText(i);
            EXPECT_GE(value.left, box.left + textWidth(getTTFont("Montserrat-Bold"), label.c_str(), size))
                << fields[i].label;
            if (CTuningTTText* cell = tooltip->valueCell(i)) {
                EXPECT_FALSE(cell->isTextTruncated()) << fields[i].label << ": " << cell->getText();
                EXPECT_EQ(cell->getViewSize(), value) << fields[i].label;
            } else {
                const std::string text = displayText(fields[i].tag);
                EXPECT_LE(textWidth(getTTFont("Montserrat-Bold"), text.c_str(), size), value.width())
                    << fields[i].label << ": " << text;
            }
        }
        if (!narrow) {
            EXPECT_EQ(tooltip->fieldBox(2).width(), (tooltip->getWidth() - 100) / 4);
        }
    }
}

// The read-outs show the table's selected step as the active scale now is,
// not as a graph last drew it (the line graph hidden under the circle draws
// nothing): a step past those the graph drew, the MACRO ADJ of a macro
// added since, and locked cells once the scale creator opened.
TEST_F(GraphEditorFixture, TheTablesStepReadOutFollowsTheActiveScale)
{
    auto macro = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    macro->type = kMacroTypeBend;
    plug->postEntry(std::move(macro));
    plug->postEntry(std::make_unique<StepsEDLEntry>(plug->activeIndex.load(), 20));
    settle();
    ASSERT_LT(graph->graphData().own.count(), 15);  // the graph's picture is older
    std::vector<GraphTooltip*> tooltips;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* found = dynamic_cast<GraphTooltip*>(view)) tooltips.push_back(found);
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(editor().getFrame());
    ASSERT_EQ(tooltips.size(), 2u);
    table->selectOnlyStep(15);
    settle();
    for (GraphTooltip* shown : tooltips) {
        const std::vector<TooltipField>& fields = shown->fields();
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[1].tag, 2015);
        EXPECT_EQ(fields[4].label, "MACRO ADJ");
        ASSERT_TRUE(shown->valueCell(1));
        EXPECT_FALSE(shown->valueCell(1)->isDisabled());
    }
    auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator,
                                                        plug->activeIndex.load(), -1);
    enter->update = true;
    plug->postEntry(std::move(enter));
    settle();
    table->selectOnlyStep(1);
    settle();
    for (GraphTooltip* shown : tooltips) {
        ASSERT_TRUE(shown->valueCell(1));
        EXPECT_EQ(shown->valueCell(1)->getTag(), 2001);
        EXPECT_TRUE(shown->valueCell(1)->isDisabled());
    }
}

TEST_F(GraphEditorFixture, TheTonicsCellsCannotBeEdited)
{
    clickStep(0);
    settle();
    EXPECT_EQ(displayText(739), "TONIC");
    CTuningTTText* ratio = tooltip->valueCell(1);
    ASSERT_TRUE(ratio);
    EXPECT_TRUE(ratio->isDisabled());
    EXPECT_EQ(ratio->getTag(), 2000);
}

TEST_F(GraphEditorFixture, TheReadOutsCellsDragAndResetFromTheStepsOwnValue)
{
    const int period = [&] {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        return scale->definition.octsize;
    }();
    for (const int step : {3, period}) {
        SCOPED_TRACE(step);
        const double own = ratioOf(step);
        clickStep(step);
        settle();
        CTuningTTText* ratio = tooltip->valueCell(1);
        ASSERT_TRUE(ratio);
        ASSERT_FALSE(ratio->isDisabled());
        // A short fine drag upwards raises the step a little from where it is.
        const CRect box = ratio->getViewSize();
        CPoint at(box.left + 4, box.top + 4), above(at.x, at.y - 40);
        ratio->onMouseDown(at, kLButton | fineModifier);
        ratio->onMouseMoved(above, kLButton | fineModifier);
        ratio->onMouseUp(above, kLButton | fineModifier);
        settle();
        EXPECT_GT(ratioOf(step), own);
        EXPECT_LT(ratioOf(step), own * 1.01);
        // A reset click puts back the saved value.
        tooltip->refreshValues();
        ratio->onMouseDown(at, kLButton | resetModifier);
        settle();
        EXPECT_NEAR(ratioOf(step), own, 1e-5);  // the cells hold floats
    }
}

// "Default Tuning Adjust" changed while the editor is open (on the setup
// page, or by another instance) reaches the read-out's drags at the next idle
// step: "Fine" makes the fine drag the plain one.
TEST_F(GraphEditorFixture, TheReadOutsDragsFollowDefaultTuningAdjustAtTheNextIdleStep)
{
    VaneGlobalPreferences& preferences = rareriPreferences();
    const std::optional<std::string> kept = preferences.getString("Default Tuning Adjust");
    preferences.setString("Default Tuning Adjust", "Coarse");
    editor().idle();
    clickStep(3);
    settle();
    CTuningTTText* ratio = tooltip->valueCell(1);
    ASSERT_TRUE(ratio);
    const std::pair<double, double> coarse = ratio->getDragSteps();
    ASSERT_LT(coarse.second, coarse.first);
    preferences.setString("Default Tuning Adjust", "Fine");
    editor().idle();
    EXPECT_EQ(ratio->getDragSteps(), (std::pair<double, double>{coarse.second, coarse.first}));
    editor().idle();
    EXPECT_EQ(ratio->getDragSteps(), (std::pair<double, double>{coarse.second, coarse.first})) << "a step with no change";
    preferences.setString("Default Tuning Adjust", "Coarse");
    editor().idle();
    EXPECT_EQ(ratio->getDragSteps(), coarse);
    if (kept) preferences.setString("Default Tuning Adjust", kept->c_str());
}

TEST_F(GraphEditorFixture, DraggingPastTheZoomedWindowZoomsOutToKeepTheStepInView)
{
    // Zoomed four times, the window shows 300 of the 1200 cents: a step
    // dragged beyond it (a step to 500 cents, the period to 1350) widens the
    // window to reach it, the step at the window's right edge.
    const float width = float(graph->getWidth());
    const struct {
        const char* name;
        int step;
        double scroll;
        float press, by;
        double zoom;
    } cases[] = {
        {"a step", 2, 0, width * 2 / 3, width, 1200.0 / 500},
        {"the period", 12, 1, width - 3, width / 2, 1350.0 / 450},
    };
    for (const auto& c : cases) {
        graph->requestZoom(4);
        graph->requestScroll(c.scroll);
        graph->rebuildNow();
        ASSERT_DOUBLE_EQ(graph->zoom(), 4) << c.name;
        const CRect at = graph->getViewSize();
        const double y = at.top + (LineGraph::kBandB + LineGraph::kBandC) / 2;
        CPoint from(at.left + c.press, y), to(at.left + c.press + c.by, y);
        graph->onMouseDown(from, kLButton);
        ASSERT_EQ(graph->draggedStep(), c.step) << c.name;
        graph->onMouseMoved(to, kLButton);
        settle();
        graph->rebuildNow();
        EXPECT_NEAR(graph->zoom(), c.zoom, 1e-4) << c.name;  // the slider value is a float
        bool marked = false;
        for (const StepMarker& m : graph->stepMarkerList())
            if (m.step == c.step) {
                marked = true;
                EXPECT_NEAR(m.x, width, 0.01) << c.name;
            }
        EXPECT_TRUE(marked) << c.name;
        graph->onMouseUp(to, kLButton);
        settle();
    }
}

TEST_F(GraphEditorFixture, ThePeriodIsTypedOverItsLabelOnTheCircle)
{
    auto* circle = findView<CircleGraph>(editor().getFrame());
    ASSERT_TRUE(circle);
    circle->setLabelModes(1, 0, false);  // ratios label the ring
    circle->rebuildNow();
    // Alt with the reset modifier at twelve o'clock opens the period's field.
    const CRect at = circle->getViewSize();
    CPoint top(at.left + circle->getWidth() / 2.0, at.top + circle->getHeight() / 2.0 - kRingRadius);
    circle->onMouseDown(top, kLButton | kAlt | resetModifier);
    circle->onMouseUp(top, kLButton | kAlt | resetModifier);
    CTuningTTText* entry = nullptr;
    for (CView* view : static_cast<CViewContainer*>(circle->getParentView())->getChildren())
        if (auto* field = dynamic_cast<CTuningTTText*>(view); field && field->isTextEntryOpen()) entry = field;
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getTag(), 2012);  // the period's ratio row
    type(*entry, "3/1");
    EXPECT_DOUBLE_EQ(ratioOf(12), 3.0);
}

namespace {

int entryIndex(COptionMenu& menu, const std::string& title)
{
    for (int i = 0; i < menu.getNbEntries(); ++i)
        if (menu.getEntry(i)->title == title) return i;
    return -1;
}

}  // namespace

TEST_F(GraphEditorFixture, TheGraphMenuTogglesSnap)
{
    // The header's GRAPH button fills the editor's kept graph menu and pops it up.
    const auto open = [&] {
        CTagUpdate press(CRect(), &editor(), kGraphMenuButtonTag);
        press.setValue(1);
        editor().valueChanged(&press);
    };
    ASSERT_TRUE(editor().popupMenu(kGraphMenuTag));
    COptionMenu& menu = *editor().popupMenu(kGraphMenuTag);
    open();
    const int entries = menu.getNbEntries();
    open();
    EXPECT_EQ(menu.getNbEntries(), entries);  // opened twice, each item once
    const int snap = entryIndex(menu, "Enable snap");
    ASSERT_GE(snap, 0);
    const bool before = editor().alwaysSnap;
    ASSERT_TRUE(menu.choose(&menu, snap));
    EXPECT_NE(editor().alwaysSnap, before);
}

TEST_F(GraphEditorFixture, CircumferenceIsPeriodTogglesTheCirclesRing)
{
    editor().uiGraphDisplay = 1;
    auto* circle = findView<CircleGraph>(editor().getFrame());
    ASSERT_TRUE(circle);
    const auto item = [&] {
        CTagUpdate press(CRect(), &editor(), kGraphMenuButtonTag);
        press.setValue(1);
        editor().valueChanged(&press);
        COptionMenu& menu = *editor().popupMenu(kGraphMenuTag);
        const int index = entryIndex(menu, "Circumference is period");
        const bool checked = index >= 0 && (menu.getEntry(index)->flags & COptionMenu::kMenuChecked);
        return std::make_pair(index, checked);
    };
    for (const bool before : {true, false}) {
        const auto [index, checked] = item();
        ASSERT_GE(index, 0);
        EXPECT_EQ(checked, before);
        ASSERT_TRUE(editor().popupMenu(kGraphMenuTag)->choose(index));
        EXPECT_EQ(circle->circumferenceIsPeriod(), !before);
    }
}

TEST_F(GraphEditorFixture, TheLineGraphsReferenceChooserPicksAndNamesTheReferenceScale)
{
    const int index = editor().findNextIndexWithTag(kRefScale, -1);
    ASSERT_GE(index, 0) << "the line graph's box has the chooser";
    auto* chooser = dynamic_cast<DynamicMenu*>(editor().getControl(index));
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->fittedText(), "NONE");
    // A click fills the chooser and opens it: "NONE", a separator, the scales.
    CPoint inside(chooser->getViewSize().left + 2, chooser->getViewSize().top + 2);
    chooser->onMouseDown(inside, kLButton);
    COptionMenu* menu = editor().popupMenu(kRefScale);
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->getNbEntries(), 3);
    ASSERT_TRUE(menu->choose(2));
    settle();
    EXPECT_EQ(plug->referenceIndex.load(), 0);
    EXPECT_EQ(chooser->fittedText(), displayText(kRefScale));
    EXPECT_EQ(chooser->fittedText().rfind("1 : ", 0), 0u) << chooser->fittedText();
}

TEST_F(GraphEditorFixture, HarmonicChoicesSetTheShownNumbers)
{
    const auto send = [&](int tag, float value) {
        CTagUpdate update(CRect(), &editor(), tag);
        update.setValue(value);
        editor().valueChanged(&update);
    };
    const auto shown = [&] {
        std::vector<int> numbers;
        for (size_t n = 0; n < editor().displayHarmonics.size(); ++n)
            if (editor().displayHarmonics[n]) numbers.push_back(int(n) + 1);
        return numbers;
    };
    struct Case {
        int item;
        std::vector<int> numbers;
    } primes[] = {{0, {1, 2}}, {1, {1, 2, 3}}, {2, {1, 2, 3, 5}}};
    for (const Case& c : primes) {
        send(kHarmonicsPrimeRangeTag, float(c.item));
        EXPECT_EQ(shown(), c.numbers) << c.item;
    }
    send(kHarmonicsPrimeRangeTag, 24);  // 97
    EXPECT_EQ(shown().size(), 26u);     // 1 and the 25 primes below 100
    send(kHarmonicsSelectTag, 3);       // toggles the 4th
    EXPECT_EQ(shown()[3], 4);
    send(kHarmonicsShowStepsTag, 1);
    EXPECT_TRUE(editor().showSelectedHarmonics);
    send(kHarmonicsShowStepsTag, 0);
    EXPECT_TRUE(editor().showPlayedHarmonics);
    send(kGraphMenuSnapSourceTag, 1);
    EXPECT_EQ(editor().snapSource, 1);
    send(kGraphMenuSnapSourceTag, 7);  // no such source
    EXPECT_EQ(editor().snapSource, 1);
}

TEST_F(GraphEditorFixture, AClickOverTheHarmonicsBandPinsAStepsHarmonics)
{
    editor().uiPage = 2;
    settle();
    graph->rebuildNow();
    EXPECT_TRUE(graph->harmonicEntries().empty());
    const CRect at = graph->getViewSize();
    CPoint tonic(at.left + 1, at.top + LineGraph::kBandC + 2);
    graph->onMouseDown(tonic, kLButton);
    settle();
    settle();
    graph->rebuildNow();
    ASSERT_FALSE(graph->harmonicEntries().empty());
    EXPECT_EQ(graph->harmonicEntries().front().step, 0);
}

TEST_F(GraphEditorFixture, TheStepsWhoseHarmonicsShowLightTheirTriangles)
{
    editor().uiPage = 2;
    editor().showSelectedHarmonics = true;
    settle();
    clickStep(3);
    settle();
    settle();
    EXPECT_TRUE(graph->highlighted(3));  // selected, not pinned
    EXPECT_FALSE(graph->highlighted(4));
    clickStep(5);
    settle();
    settle();
    EXPECT_FALSE(graph->highlighted(3));
    EXPECT_TRUE(graph->highlighted(5));
}

TEST_F(GraphEditorFixture, ARebuiltScaleGivesItsPinnedStepsHarmonicsTheirNewRatios)
{
    editor().uiPage = 2;
    CTagUpdate firstEight(CRect(), &editor(), kHarmonicsRangeTag);
    firstEight.setValue(6);  // harmonics 1 to 8
    editor().valueChanged(&firstEight);
    plug->postEntry(std::make_unique<HarmonicStepEDLEntry>(plug->activeIndex.load(), 3, true));
    settle();
    settle();
    const auto ofStepThree = [&] {
        std::vector<double> values;
        for (const HarmonicRecord& h : controlAreaOf(editor())->harmonics().records())
            if (h.step == 3) values.push_back(h.num / h.den);
        return values;
    };
    const std::vector<double> before = ofStepThree();
    ASSERT_FALSE(before.empty());
    // A creator rebuilds the steps without a record of each: only the
    // derived refresh tells the editor.
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        ASSERT_TRUE(scale->definition.importText(
            "x.scl", "! x.scl\nrebuilt\n12\n100.\n200.\n350.\n400.\n500.\n600.\n700.\n800.\n900.\n1000.\n1100.\n2/1\n"));
    }
    editor().markStale({View::tableDerived});
    settle();
    settle();
    EXPECT_NE(ofStepThree(), before);
}

TEST_F(GraphEditorFixture, TheGraphMenusScaleItemsAreTheTableMenusActions)
{
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        ASSERT_TRUE(scale->definition.importText("twice.scl", "! twice.scl\nA repeated step\n 5\n!\n 9/8\n 9/8\n 5/4\n 3/2\n 2/1\n"));
    }
    plug->scaleChanged(plug->activeScale().get());
    settle();
    CTagUpdate press(CRect(), &editor(), kGraphMenuButtonTag);
    press.setValue(1);
    editor().valueChanged(&press);
    COptionMenu& menu = *editor().popupMenu(kGraphMenuTag);
    const int item = entryIndex(menu, "Delete duplicate steps");
    ASSERT_GE(item, 0);
    ASSERT_TRUE(menu.choose(&menu, item));
    settle();
    ScaleHandle& scale = plug->activeScale();
    std::lock_guard<Scale> lock(*scale);
    EXPECT_EQ(scale->definition.octsize, 4);
}

TEST_F(GraphEditorFixture, TheGraphMenusSectionsFollowTheKindOfScale)
{
    const auto entries = [&] {
        CTagUpdate press(CRect(), &editor(), kGraphMenuButtonTag);
        press.setValue(1);
        editor().valueChanged(&press);
        COptionMenu& menu = *editor().popupMenu(kGraphMenuTag);
        std::vector<std::pair<std::string, bool>> out;  // title, enabled
        for (int32_t i = 0; i < menu.getNbEntries(); ++i)
            out.push_back({menu.getEntry(i)->title, !(menu.getEntry(i)->flags & COptionMenu::kMenuDisabled)});
        return out;
    };
    using Entries = std::vector<std::pair<std::string, bool>>;
    // A plain scale in order, mapped, without duplicates, alone in the list,
    // with no edited step: the table menu's snap, scale and macro sections,
    // each action enabled only where it would change something.
    const Entries display{{"---DISPLAY---", true}, {"Harmonics", true}, {"Display macro adjustments as", true}};
    Entries plain = display;
    plain.insert(plain.end(), {{"---SNAP---", true},
                               {"Enable snap", true},
                               {"Snap to", true},
                               {"---SCALE---", true},
                               {"Rearrange scale in increasing pitch order", false},
                               {"Delete unmapped steps", false},
                               {"Delete duplicate steps", false},
                               {"Invert scale", true},
                               {"Approximate scale", false},
                               {"---MACRO---", true},
                               {"Create new", false}});
    EXPECT_EQ(entries(), plain);

    // A creator's scale: its steps are the creator's, so no scale or macro
    // items (a rebuild would undo them), and no snap items (its markers are
    // read-only).
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    settle();
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        ASSERT_TRUE(scale->scaleCache);
    }
    EXPECT_EQ(entries(), display);
}

// While a step is dragged the graph carries the step's RATIO tag; the help
// line still shows the graph's own help, never the tuning table's.
TEST_F(GraphEditorFixture, TheHelpLineKeepsTheGraphsHelpWhileAStepIsDragged)
{
    PlugEd& ed = editor();
    auto* backend = static_cast<HeadlessFrameBackend*>(ed.getFrame()->getBackend());
    const StepMarker* marker = nullptr;
    for (const StepMarker& m : graph->stepMarkerList())
        if (m.step == 3) marker = &m;
    ASSERT_TRUE(marker);
    const CRect at = graph->getViewSize();
    CPoint where(at.left + marker->x, at.top + (LineGraph::kBandB + LineGraph::kBandC) / 2);
    const CPoint inFrame = graph->localToFrame(where);
    backend->pointer = inFrame;
    const auto helpNow = [&] {
        int under = -1;
        ed.getTagAt(int(inFrame.x), int(inFrame.y), under);
        ed.showMouseoverHelp(under, -1);
        return ed.helpText();
    };
    const std::string before = helpNow();
    graph->onMouseDown(where, kLButton);
    ASSERT_EQ(graph->draggedStep(), 3);
    ASSERT_NE(graph->getTag(), kGUILineGraph);  // the step's tag, lent for the drag
    EXPECT_EQ(helpNow(), before);
    EXPECT_EQ(helpNow().find("ratio"), std::string::npos) << helpNow();
    graph->onMouseUp(where, kLButton);
}

TEST_F(GraphEditorFixture, TheInnerCirclesHelpNamesTheWholeReferenceScale)
{
    EXPECT_EQ(displayText(kCircleGraphInnerMenuTag), "NONE");
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->definition.name = "A reference scale whose name is far too long for the chooser line";
    }
    plug->postEntry(std::make_unique<ScaleEDLEntry>(0, 2, false));
    settle();
    EXPECT_EQ(displayText(kCircleGraphInnerMenuTag),
              "A reference scale whose name is far too long for the chooser line");
}

TEST_F(GraphEditorFixture, ALongReferenceNameIsShortenedByWholeCharacters)
{
    std::string name;
    for (int i = 0; i < 60; ++i) name += "\xE2\x82\xAC";  // U+20AC, three bytes each
    {
        ScaleHandle& scale = plug->activeScale();
        std::lock_guard<Scale> lock(*scale);
        scale->definition.name = name;
    }
    plug->postEntry(std::make_unique<ScaleEDLEntry>(0, 2, false));
    settle();
    auto* circle = findView<CircleGraph>(editor().getFrame());
    ASSERT_NE(circle, nullptr);
    circle->rebuildNow();
    CRecordingContext context;
    circle->draw(&context);
    const std::vector<std::string> texts = context.texts();
    const auto shown = std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("\xE2\x82\xAC"); });
    ASSERT_NE(shown, texts.end());
    EXPECT_LT(shown->size(), name.size());
    EXPECT_EQ(shown->size() % 3, 0u) << "a character was cut";
}

TEST_F(GraphEditorFixture, ADragOverABoxLightsItsFrame)
{
    struct Case {
        int highlight, box;
    } cases[] = {{748, 805}, {749, 806}, {750, 807}, {751, 816}, {752, 814}, {811, 811}};
    for (const Case& c : cases) {
        ASSERT_EQ(boxOfHighlightTag(c.highlight), c.box);
        CTagUpdate update(CRect(), &editor(), c.highlight);
        update.setValue(1);
        editor().valueChanged(&update);
        BoxHighlight* frame = boxHighlight(editor().getFrame(), c.box);
        ASSERT_TRUE(frame) << c.box;
        EXPECT_TRUE(frame->isLit()) << c.highlight;
        EXPECT_EQ(frame->getWidth(), frame->getParentView()->getWidth());
        update.setValue(0);
        editor().valueChanged(&update);
        EXPECT_FALSE(frame->isLit()) << c.highlight;
        EXPECT_FALSE(frame->hitTest(CPoint(1, 1), kLButton));
    }
    EXPECT_EQ(boxOfHighlightTag(753), -1);
}

// From the first layout every box that lights rests in a dark frame at its
// size; lit it turns light, and dark again when put out. The MIDI drop frame
// has its own stroke and no resting frame.
TEST_F(GraphEditorFixture, EveryBoxRestsInADarkFrame)
{
    const auto frameOf = [&](int boxTag) -> BoxHighlight* {
        std::function<BoxHighlight*(CView*)> walk = [&](CView* view) -> BoxHighlight* {
            auto* container = dynamic_cast<CViewContainer*>(view);
            if (!container) return nullptr;
            for (CView* child : container->getChildren()) {
                auto* highlight = dynamic_cast<BoxHighlight*>(child);
                if (auto* box = dynamic_cast<iControl*>(view); highlight && box && box->getTag() == boxTag)
                    return highlight;
                if (BoxHighlight* found = walk(child)) return found;
            }
            return nullptr;
        };
        return walk(editor().getFrame());
    };
    const auto lineColours = [](BoxHighlight& frame) {
        CRecordingContext context;
        frame.draw(&context);
        std::set<uint32_t> colours;
        for (const auto& line : context.ofKind(CRecordingContext::kLine))
            colours.insert(uint32_t(line.frameColor.alpha) << 24 | uint32_t(line.frameColor.red) << 16 |
                           uint32_t(line.frameColor.green) << 8 | line.frameColor.blue);
        return std::pair{context.ofKind(CRecordingContext::kLine).size(), colours};
    };
    settle();  // the first idle step lays the boxes out
    // The rounded frames' kit words 0xff402e16 and 0xffc6af8b: red 22, green
    // 46, blue 64 at rest; red 139, green 175, blue 198 lit.
    const std::pair<size_t, std::set<uint32_t>> resting{4, {0xff162e40}}, lit{4, {0xff8bafc6}};
    for (int highlight : {748, 749, 750, 751, 752, 811}) {
        BoxHighlight* frame = frameOf(boxOfHighlightTag(highlight));
        ASSERT_TRUE(frame) << highlight;
        EXPECT_EQ(frame->getViewSize(), CRect(0, 0, frame->getParentView()->getWidth(),
                                              frame->getParentView()->getHeight())) << highlight;
        EXPECT_EQ(lineColours(*frame), resting) << highlight;
        for (const float value : {1.0f, 0.0f}) {
            CTagUpdate update(CRect(), &editor(), highlight);
            update.setValue(value);
            editor().valueChanged(&update);
            EXPECT_EQ(lineColours(*frame), value != 0 ? lit : resting) << highlight << " at " << value;
        }
    }
    EXPECT_FALSE(frameOf(kGUIMidiDropFrame)) << "none made at rest";
    BoxHighlight* drop = boxHighlight(editor().getFrame(), kGUIMidiDropFrame);
    ASSERT_TRUE(drop);
    EXPECT_EQ(lineColours(*drop).first, 0u);
}

TEST_F(GraphEditorFixture, AStateLoadedWhileTheEditorIsOpenReachesTheGraphs)
{
    auto* circle = findView<CircleGraph>(editor().getFrame());
    ASSERT_NE(circle, nullptr);
    for (const int inner : {2, 1, 0}) {
        const std::string text = R"({"settings": {"circleGraphInner": )" + std::to_string(inner) + "}}";
        cJSON* state = cJSON_Parse(text.c_str());
        editor().readSettings(state);
        cJSON_Delete(state);
        EXPECT_EQ(circle->innerCircleMode(), inner);
    }
}

// The read-out's values refreshed (a marker dragged, the tuning published):
// the whole read-out is drawn again, the fields drawn as text (the macro
// adjustment beside the step's cells) too.
TEST_F(GraphEditorFixture, ARefreshOfTheReadOutDrawsItWhole)
{
    auto bend = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    bend->type = kMacroTypeBend;
    plug->postEntry(std::move(bend));
    CTagUpdate graphsPage(CRect(), nullptr, kGUIPage);
    graphsPage.setValue(2.0f);
    editor().valueChanged(&graphsPage);
    settle();
    graph->rebuildNow();
    clickStep(3);
    settle();
    settle();
    ASSERT_TRUE(tooltip->isVisible());
    ASSERT_EQ(tooltip->fields().size(), 5u);  // MACRO ADJ shows
    auto* backend = dynamic_cast<HeadlessFrameBackend*>(editor().getFrame()->getBackend());
    ASSERT_NE(backend, nullptr);
    CRecordingContext all;
    backend->paint(&all, true);
    ASSERT_FALSE(tooltip->CView::isDirty());
    // Dirty itself, not only its cells: the frame draws its whole rectangle
    // again, not the cells' alone.
    tooltip->refreshValues();
    EXPECT_TRUE(tooltip->CView::isDirty());
}

// Pointing at a step on the ring reveals its label; the read-out under the
// ring keeps showing the table's selected step.
TEST_F(GraphEditorFixture, PointingAtTheRingLeavesTheReadOutToTheTablesStep)
{
    auto* circle = findView<CircleGraph>(editor().getFrame());
    ASSERT_TRUE(circle);
    circle->rebuildNow();
    GraphTooltip* circleTooltip = nullptr;
    std::function<void(CView*)> walk = [&](CView* view) {
        if (auto* found = dynamic_cast<GraphTooltip*>(view); found && found->getWidth() < 600) circleTooltip = found;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (CView* child : container->getChildren()) walk(child);
    };
    walk(editor().getFrame());
    ASSERT_TRUE(circleTooltip);
    const int shown = circleTooltip->shownStep();
    ASSERT_NE(shown, 3);
    // Step 3 of 12 at three o'clock.
    const CRect at = circle->getViewSize();
    CPoint step3(at.left + circle->getWidth() / 2.0 + kRingRadius, at.top + circle->getHeight() / 2.0);
    circle->onMouseMoved(step3, 0);
    EXPECT_EQ(circleTooltip->shownStep(), shown);
}
