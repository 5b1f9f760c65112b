// The tuning line and the line graph on a real effect: a right click posts a
// removal only when a selected step qualifies, a double click inserts a
// step, saved zoom and scroll are read through bounds, and the manual that
// the bundle lacks is reported.
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/ViewState.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/os/Alerts.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// The tuning table's selection, without a table.
struct FakeSelection : StepSelection {
    std::vector<int> steps;
    std::vector<int> revealed;
    bool available() const override { return true; }
    std::vector<int> selectedSteps() const override { return steps; }
    void selectOnly(int step) override { steps = step < 0 ? std::vector<int>{} : std::vector<int>{step}; }
    void setSelected(int step, bool on) override
    {
        std::erase(steps, step);
        if (on) steps.push_back(step);
    }
    void reveal(int step) override { revealed.push_back(step); }
};

struct GraphFixture : ::testing::Test {
    int steps()
    {
        waitForWorker(*plug);
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return active->definition.octsize;
    }
    float markerX(const TuningLine& line, int step)
    {
        for (const StepMarker& m : line.stepMarkerList())
            if (m.step == step) return m.x;
        return -1;
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
    std::array<float, 2049> widths = [] {
        std::array<float, 2049> w{};
        w.fill(8);
        return w;
    }();
};

}  // namespace

TEST_F(GraphFixture, ARightClickRemovesOnlySelectedStepsAndNeverAnEmptyList)
{
    TuningLine line(CRect(0, 0, 960, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
    FakeSelection selected;
    line.rebuildNow();
    CPoint third(markerX(line, 3), 12);
    line.onMouseDown(third, kRButton);  // without a table nothing is selected
    EXPECT_EQ(steps(), 12);
    EXPECT_FALSE(plug->canUndo());  // no record, so no empty undo step

    line.setSelection(&selected);
    selected.steps = {0, 3, 5, 12};  // the tonic and the period are never removed
    line.onMouseDown(third, kRButton);
    EXPECT_EQ(steps(), 10);
    EXPECT_TRUE(plug->canUndo());
}

TEST_F(GraphFixture, ClicksSelectExtendAndToggleStepsInTheTable)
{
    TuningLine line(CRect(0, 0, 1200, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
    FakeSelection table;
    line.setSelection(&table);
    line.rebuildNow();
    const auto click = [&](int step, int32_t modifiers) {
        CPoint at(markerX(line, step), 12);
        line.onMouseDown(at, kLButton | modifiers);
        line.onMouseUp(at, kLButton | modifiers);
        std::vector<int> s = table.steps;
        std::sort(s.begin(), s.end());
        return s;
    };
    EXPECT_EQ(click(3, 0), (std::vector<int>{3}));
    EXPECT_EQ(table.revealed, (std::vector<int>{3}));  // the table scrolls to it
    EXPECT_EQ(click(6, fineModifier), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(click(5, resetModifier), (std::vector<int>{3, 4, 6}));
    EXPECT_EQ(click(9, resetModifier), (std::vector<int>{3, 4, 6, 9}));
    // A plain click on one of several selected steps keeps them while it
    // might drag, and selects it alone on a release without moving.
    CPoint four(markerX(line, 4), 12);
    line.onMouseDown(four, kLButton);
    EXPECT_EQ(table.steps.size(), 4u);
    line.onMouseUp(four, kLButton);
    EXPECT_EQ(table.steps, (std::vector<int>{4}));
    CPoint empty(markerX(line, 4) + 50, 12);
    line.onMouseDown(empty, kLButton);
    EXPECT_TRUE(table.steps.empty());
}

TEST_F(GraphFixture, DraggingOneOfSeveralSelectedStepsKeepsTheSelection)
{
    TuningLine line(CRect(0, 0, 1200, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
    FakeSelection table;
    table.steps = {2, 4};
    line.setSelection(&table);
    line.rebuildNow();
    CPoint from(markerX(line, 4), 12), to(markerX(line, 4) + 10, 12);
    line.onMouseDown(from, kLButton);
    line.onMouseMoved(to, kLButton);
    line.onMouseUp(to, kLButton);
    std::sort(table.steps.begin(), table.steps.end());
    EXPECT_EQ(table.steps, (std::vector<int>{2, 4}));
}

TEST_F(GraphFixture, ADoubleClickInsertsAStepWhereItWasClicked)
{
    TuningLine line(CRect(0, 0, 1200, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
    line.rebuildNow();
    CPoint between(350, 12);  // 350 cents, between steps 3 and 4
    line.onMouseDown(between, kLButton | kDoubleClick);
    ASSERT_EQ(steps(), 13);
    ScaleHandle& active = plug->activeScale();
    std::lock_guard<Scale> lock(*active);
    EXPECT_NEAR(active->definition.stepValue(4), std::exp2(350.0 / 1200), 1e-9);
}

TEST_F(GraphFixture, SavedZoomAndScrollNeverReachTheDrawingUnbounded)
{
    LineGraph graph(CRect(0, 0, 944, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
    struct Case {
        double zoom, scroll;
        double expectedZoom, expectedScroll;
    } cases[] = {
        {std::nan(""), std::nan(""), 1, 0},
        {0, -2, 1, 0},
        {-50, 0.5, 1, 0.5},
        {1e300, 7, 120, 1},
        {3, 0.25, 3, 0.25},
    };
    for (const Case& c : cases) {
        cJSON* state = cJSON_CreateObject();
        cJSON* saved = viewStateObject(state, "LineGraph", true);
        cJSON_AddItemToObject(saved, "zoom", cJSON_CreateNumber(c.zoom));
        cJSON_AddItemToObject(saved, "scroll", cJSON_CreateNumber(c.scroll));
        graph.readViewState(state);
        cJSON_Delete(state);
        graph.rebuildNow();
        EXPECT_EQ(graph.zoom(), c.expectedZoom) << c.zoom;
        EXPECT_EQ(graph.scroll(), c.expectedScroll) << c.scroll;
        for (const StepMarker& m : graph.stepMarkerList()) EXPECT_TRUE(std::isfinite(m.x));
    }
    graph.readViewState(nullptr);
    graph.rebuildNow();
    EXPECT_EQ(graph.zoom(), 1);
    EXPECT_EQ(graph.scroll(), 0);
    EXPECT_EQ(graph.maximumZoom(), 120);
}

TEST(GraphsArea, TheManualTheBundleLacksIsReportedInAnAlert)
{
    Alerts::getInstance().takeAll();
    GraphsArea::openManual();
    const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix Rareri");
    EXPECT_EQ(alerts[0].message, "The manual is not part of this installation.");
}

TEST_F(GraphFixture, CircleLabelsCompareStepsWithTheReferenceScale)
{
    plug->referenceIndex.store(0);  // the scale against itself
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.setInnerCircleMode(2);
    circle.setLabelModes(2, 1, false);
    circle.rebuildNow();
    ASSERT_FALSE(circle.ringMarkers().empty());
    for (const CircleGraph::RingMarker& m : circle.ringMarkers()) EXPECT_EQ(m.label, "1/1") << m.step;
    circle.setLabelModes(2, 1, true);
    circle.rebuildNow();
    for (const CircleGraph::RingMarker& m : circle.ringMarkers()) EXPECT_EQ(m.label, "0.00") << m.step;
    circle.setLabelModes(1, 1, true);
    circle.rebuildNow();
    EXPECT_EQ(circle.ringMarkers()[1].label, "100.00");  // step 1 of 12-EDO
}

TEST_F(GraphFixture, ClicksAtTheInnerDiscsEdgeToggleAStepsHarmonics)
{
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.rebuildNow();
    const auto pinned = [&](int step) {
        waitForWorker(*plug);
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return bool(active->displayHarmonics[size_t(step)]);
    };
    // Step 3 of 12 lies at three o'clock; the disc's edge is 122 points out.
    const double cx = 456 / 2.0, cy = (398 - CircleGraph::kChooserHeight) / 2.0;
    CPoint edge(cx + 119, cy);
    circle.onMouseDown(edge, kLButton);
    EXPECT_TRUE(pinned(3));
    CPoint inside(cx + 40, cy);
    circle.onMouseDown(inside, kLButton | resetModifier);
    EXPECT_FALSE(pinned(3));
}

TEST_F(GraphFixture, AStepsValueIsTypedOverItsLabelOnlyWhileValuesLabelTheRing)
{
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    struct Opened {
        CRect box;
        int tag;
        double value;
    };
    std::vector<Opened> opened;
    circle.setValueEntry([&](const CRect& box, int tag, double value, double) {
        opened.push_back({box, tag, value});
        return true;
    });
    // Step 3 of 12 lies at three o'clock on the ring.
    const double cx = 456 / 2.0, cy = (398 - CircleGraph::kChooserHeight) / 2.0;
    const auto press = [&] {
        circle.rebuildNow();
        CPoint at(cx + kRingRadius, cy);
        circle.onMouseDown(at, kLButton | kAlt | resetModifier);
        circle.onMouseUp(at, kLButton | kAlt | resetModifier);
    };
    press();  // step numbers: nothing to type
    EXPECT_TRUE(opened.empty());
    circle.setLabelModes(1, 0, false);
    press();
    circle.setLabelModes(1, 0, true);
    press();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].tag, 2003);  // the ratio row
    EXPECT_EQ(opened[1].tag, 5003);  // the measure row
    EXPECT_NEAR(opened[0].value, (std::log2(std::pow(2.0, 0.25)) / 20 + 1) / 2, 1e-6);
    // Over the label, outside the ring.
    EXPECT_GT(opened[0].box.left, cx + kRingRadius);
    EXPECT_NEAR((opened[0].box.top + opened[0].box.bottom) / 2, cy, 1);
}

TEST_F(GraphFixture, TheRingShowsAMacrosAdjustmentOnlyOnTheStepItMoves)
{
    // A global Bend at full value raises step 1 by a fifth.
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeBend;
    post(*plug, std::move(insert));
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        plug->macros.macros[0]->stepMods = {StepMod{Ratio{3.0, 2.0}, {0}}};
        plug->macros.recountTypes();
    }
    plug->setParameter(static_cast<int32_t>(plug->macros.paramOffset), 1.0f);
    waitForWorker(*plug);
    plug->requestTuningUpdate(false, -2, -1, -1, false);
    post(*plug, makePlainEntry(kEDLForcedPublishRequest));

    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.rebuildNow();
    // The ring is one octave around: a fifth is log2(1.5) of it.
    const double fifth = std::log2(1.5) * 2 * std::numbers::pi * kRingRadius;
    ASSERT_EQ(circle.ringMarkers().size(), 13u);
    for (const CircleGraph::RingMarker& m : circle.ringMarkers())
        EXPECT_NEAR(m.adjustmentArc, m.step == 1 ? fifth : 0.0, 1e-6) << m.step;

    circle.setShowMacroAdjustments(false);
    circle.rebuildNow();
    for (const CircleGraph::RingMarker& m : circle.ringMarkers()) EXPECT_EQ(m.adjustmentArc, 0.0) << m.step;
}
