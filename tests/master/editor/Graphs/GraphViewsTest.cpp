// The tuning line and the line graph on a real effect: a right click posts a
// removal only when a selected step qualifies, a double click inserts a
// step, saved zoom and scroll are read through bounds, and the manual that
// the bundle lacks is reported.
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Graphs/LineGraph.h"
#include "master/editor/Graphs/ViewState.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "master/model/Ratio.h"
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

// The values a graph reports while a marker is dragged, by tag.
struct Reported : CControlListener {
    std::vector<std::pair<int32_t, float>> values;
    std::vector<std::string> gestures;
    void valueChanged(CControl* control) override { values.push_back({int32_t(control->getTag()), control->getValue()}); }
    void controlBeginEdit(CControl* control) override { gestures.push_back("b" + std::to_string(control->getTag())); }
    void controlEndEdit(CControl* control) override { gestures.push_back("e" + std::to_string(control->getTag())); }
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

    // The active scale's steps 1..N-1 in cents, the period 2/1.
    void setSteps(const std::vector<double>& cents)
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        for (size_t i = 0; i < cents.size(); ++i) active->definition.steps[i].ratio = {std::exp2(cents[i] / 1200), 1};
        active->definition.octsize = int(cents.size()) + 1;
        active->update();
    }
    double stepCents(int step)
    {
        waitForWorker(*plug);
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        return 1200 * std::log2(active->definition.stepValue(step));
    }
    // A global Bend at full value raises the steps (step 1 unless named) by a fifth.
    void bendByAFifth(std::vector<int32_t> steps = {1})
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeBend;
        post(*plug, std::move(insert));
        {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            for (int32_t& step : steps) --step;  // the macro counts from step 1
            plug->macros.macros[0]->stepMods = {StepMod{Ratio{3.0, 2.0}, steps}};
            plug->macros.recountTypes();
        }
        plug->setParameter(static_cast<int32_t>(plug->macros.paramOffset), 1.0f);
        waitForWorker(*plug);
        plug->requestTuningUpdate(false, -2, -1, -1, false);
        post(*plug, makePlainEntry(kEDLForcedPublishRequest));
    }
    static constexpr double cx = 456 / 2.0, cy = 398 / 2.0;
    // The point at radius r of the circle graph at degrees clockwise from 12 o'clock.
    static CPoint onRing(double degrees, double r = kRingRadius)
    {
        const double a = degrees * std::numbers::pi / 180;
        return CPoint(cx + r * std::sin(a), cy - r * std::cos(a));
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

TEST_F(GraphFixture, ALabelIsHitWhereItIsDrawnAtBothEdgesAndEveryZoom)
{
    // 12-tone equal: "T" at the left edge, "P" at the right one, held
    // inside the view; while zoomed only at the end the view shows, and
    // between the ends the labels move with the steps.
    struct Case {
        const char* name;
        bool graph;
        double zoom, scroll;
        const char* label;
        int step;
    } const cases[] = {
        {"tuning line, tonic", false, 1, 0, "T", 0},
        {"tuning line, period", false, 1, 0, "P", 12},
        {"line graph, tonic", true, 1, 0, "T", 0},
        {"line graph, period", true, 1, 0, "P", 12},
        {"zoomed at the start, tonic", true, 4, 0, "T", 0},
        {"zoomed at the end, period", true, 4, 1, "P", 12},
        {"zoomed between, step 6", true, 4, 0.5, "6", 6},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TuningLine> view;
        float y = 12;
        if (c.graph) {
            auto graph = std::make_unique<LineGraph>(CRect(0, 0, 944, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
            graph->requestZoom(c.zoom);
            graph->requestScroll(c.scroll);
            y = (LineGraph::kBandB + LineGraph::kBandC) / 2;
            view = std::move(graph);
        } else {
            view = std::make_unique<TuningLine>(CRect(0, 0, 960, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
        }
        FakeSelection table;
        view->setSelection(&table);
        CRecordingContext drawn;
        view->draw(&drawn);
        const auto texts = drawn.ofKind(CRecordingContext::kText);
        const auto label = std::find_if(texts.begin(), texts.end(), [&](const auto& op) { return op.text == c.label; });
        ASSERT_NE(label, texts.end()) << c.name;
        const CRect box = label->rect;
        ASSERT_GE(box.left, 0) << c.name;
        ASSERT_LE(box.right, view->getWidth()) << c.name;
        for (const CCoord x : {box.left + 1, (box.left + box.right) / 2, box.right - 1}) {
            table.steps.clear();
            CPoint at(x, y);
            view->onMouseDown(at, kLButton);
            view->onMouseUp(at, kLButton);
            EXPECT_EQ(table.steps, std::vector<int>{c.step}) << c.name << " at " << x;
        }
    }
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

TEST_F(GraphFixture, ADoubleClickInsertsBeforeTheNextMarkerAlongTheView)
{
    // Step 2 (200 cents) lies left of step 1 (300 cents): a step at 150
    // cents goes between the tonic and step 2, as step 2.
    const struct {
        const char* name;
        bool circle;
    } cases[] = {{"line", false}, {"circle", true}};
    for (const auto& c : cases) {
        setSteps({300, 200});
        std::unique_ptr<TuningLine> view;
        CPoint at(150, 12);
        if (c.circle) {
            view = std::make_unique<CircleGraph>(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(),
                                                 10);
            at = onRing(45);  // an eighth of the octave
        } else {
            view = std::make_unique<TuningLine>(CRect(0, 0, 1200, 25), nullptr, -1, nullptr, *plug, widths.data(), 10);
        }
        view->rebuildNow();
        view->onMouseDown(at, kLButton | kDoubleClick);
        ASSERT_EQ(steps(), 4) << c.name;
        EXPECT_NEAR(stepCents(1), 300, 1e-6) << c.name;
        EXPECT_NEAR(stepCents(2), 150, 1e-3) << c.name;
        EXPECT_NEAR(stepCents(3), 200, 1e-6) << c.name;
    }
}

TEST_F(GraphFixture, TheCircleForgetsWhatWasPointedAtWhenThePointerLeaves)
{
    // Harmonic 13 of the tonic: its number shows only while pointed at.
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.setHarmonicSource([] { return std::vector<Harmonic>{{12, 0, 13, 8, false}}; });
    circle.rebuildNow();
    const auto drawn = [&] {
        CRecordingContext context;
        circle.draw(&context);
        const std::vector<std::string> texts = context.texts();
        const bool number = std::find(texts.begin(), texts.end(), "13") != texts.end();
        // Inside the disc every step's triangle shows, dark blue-grey.
        size_t dark = 0;
        for (const auto& op : context.ofKind(CRecordingContext::kLine))
            dark += op.frameColor.red == 22 && op.frameColor.green == 46 && op.frameColor.blue == 64;
        return std::make_pair(number, dark > 0);
    };
    // 13/8 lies 840 cents round: 252 degrees, inside the disc.
    CPoint inside = onRing(360 * std::log2(13.0 / 8), 100);
    circle.onMouseMoved(inside, 0);
    EXPECT_EQ(drawn(), std::make_pair(true, true));
    CPoint outside(-5, -5);
    circle.onMouseExited(outside, 0);
    EXPECT_EQ(drawn(), std::make_pair(false, false));
}

TEST_F(GraphFixture, ThePeriodIsDraggedFromTwelveOClockAndCountsTurns)
{
    // Twelve o'clock picks the period (the tonic cannot move); each pass
    // through twelve o'clock clockwise adds a period's worth to the drag.
    const struct {
        const char* name;
        std::vector<double> path;  // degrees, after the press at 0
        double cents;              // the period's reported value
    } cases[] = {
        {"a quarter back", {-30, -60, -90}, 900},
        {"a quarter on", {30, 60, 90}, 1500},
        {"a turn and a quarter on", {90, 180, 270, 359, 1, 90}, 2700},
    };
    for (const auto& c : cases) {
        Reported reported;
        CircleGraph circle(CRect(0, 0, 456, 398), &reported, -1, nullptr, *plug, widths.data(), 10);
        circle.rebuildNow();
        CPoint top = onRing(0);
        circle.onMouseDown(top, kLButton);
        ASSERT_EQ(circle.draggedStep(), 12) << c.name;
        CPoint at = top;
        for (double degrees : c.path) {
            at = onRing(degrees);
            circle.onMouseMoved(at, kLButton);
        }
        circle.onMouseUp(at, kLButton);
        ASSERT_FALSE(reported.values.empty()) << c.name;
        EXPECT_EQ(reported.values.back().first, 2012) << c.name;
        EXPECT_NEAR(reported.values.back().second, ratioToSliderValue(Ratio{std::exp2(c.cents / 1200), 1.0}), 1e-5)
            << c.name;
    }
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
    const double cx = 456 / 2.0, cy = 398 / 2.0;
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
    const double cx = 456 / 2.0, cy = 398 / 2.0;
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
    bendByAFifth();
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

// The line graph's adjustment band: a line at the band's middle from the
// adjusted step to the step, and a line from the step's place (not the
// adjusted one, where the dot is) down to the steps' band.
TEST_F(GraphFixture, TheAdjustmentConnectorDropsFromTheStepsPlace)
{
    bendByAFifth();
    LineGraph graph(CRect(0, 0, 944, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
    graph.rebuildNow();
    CRecordingContext context;
    graph.draw(&context);
    const auto marker = std::find_if(graph.stepMarkerList().begin(), graph.stepMarkerList().end(),
                                     [](const StepMarker& m) { return m.step == 1; });
    ASSERT_NE(marker, graph.stepMarkerList().end());
    ASSERT_GT(std::fabs(marker->adjustedX - marker->x), 10);
    // The recording context gets each shape as a line through its middle: a
    // vertical line one point wide from the band's middle to the steps' band
    // is a point-long line halfway down.
    const float halfway = ((LineGraph::kBandA + LineGraph::kBandB) / 2 + LineGraph::kBandB) / 2;
    std::vector<float> drops;
    for (const auto& op : context.ofKind(CRecordingContext::kLine))
        if (std::fabs(float(op.rect.top) - halfway) < 0.01f && std::fabs(float(op.rect.bottom) - halfway) < 0.01f &&
            std::fabs(float(op.rect.right - op.rect.left) - 1) < 0.01f)
            drops.push_back(float(op.rect.left + op.rect.right) / 2);
    EXPECT_EQ(drops, std::vector<float>{marker->x});
}

TEST_F(GraphFixture, ThePeriodMarkerDragsWithThePointerHiddenUntilTheRelease)
{
    Reported reported;
    TuningLine line(CRect(0, 0, 1200, 25), &reported, -1, nullptr, *plug, widths.data(), 10);
    line.rebuildNow();
    CPoint period(1199, 12), left(1079, 12);
    line.onMouseDown(period, kLButton);
    EXPECT_EQ(line.draggedStep(), 12);
    EXPECT_TRUE(line.isPointerHidden());
    line.onMouseMoved(left, kLButton);
    line.onMouseUp(left, kLButton);
    EXPECT_FALSE(line.isPointerHidden());
    ASSERT_FALSE(reported.values.empty());
    // 120 of the axis's 1200 cents down from 2/1.
    EXPECT_EQ(reported.values.back().first, 2012);
    EXPECT_NEAR(reported.values.back().second, ratioToSliderValue(Ratio{std::exp2(1080.0 / 1200), 1.0}), 1e-6);
    CPoint tonic(1, 12);
    line.onMouseDown(tonic, kLButton);
    EXPECT_EQ(line.draggedStep(), -1) << "the tonic stays where it is";
    line.onMouseUp(tonic, kLButton);
}

// An alert raised during a marker drag takes the release: the drag ends
// there (gesture ended, pointer shown, the line's own tag back) and later
// moves report nothing.
TEST_F(GraphFixture, AMarkerDragWhoseReleaseAnAlertTakesEndsAtTheAlert)
{
    Reported reported;
    auto* frame = new CFrame(CRect(0, 0, 1200, 100), nullptr, nullptr);
    auto* line = new TuningLine(CRect(0, 0, 1200, 25), &reported, -1, nullptr, *plug, widths.data(), 10);
    frame->addView(line);
    line->rebuildNow();
    CPoint period(1199, 12), left(1079, 12), further(900, 12);
    frame->onMouseDown(period, kLButton);
    frame->onMouseMoved(left, kLButton);
    ASSERT_EQ(reported.gestures, (std::vector<std::string>{"b2012"}));
    ASSERT_TRUE(line->isPointerHidden());
    showAlertInFrame(frame, "Alert", "raised during the drag");
    EXPECT_EQ(reported.gestures, (std::vector<std::string>{"b2012", "e2012"}));
    EXPECT_FALSE(line->isPointerHidden());
    EXPECT_EQ(line->draggedStep(), -1);
    EXPECT_EQ(line->getTag(), -1);
    static_cast<AlertOverlay*>(frame->getModalView())->acknowledge();
    const size_t reports = reported.values.size();
    frame->onMouseMoved(further, kLButton);
    line->onMouseMoved(further, kLButton);
    EXPECT_EQ(reported.values.size(), reports);
    frame->forget();
}

TEST_F(GraphFixture, AModifierChangeMidDragNeverMakesTheMarkerJump)
{
    // Each drag: press on step 3, move with no modifier, press one more
    // (the drag starts again from that point), then move on: the value moves
    // on from where it was (a tenth as far when fine), never by the whole way
    // again. Alt starts over from the stored ratio, which the engine has not
    // changed here.
    const double cx = 456 / 2.0, cy = 398 / 2.0;
    const struct {
        const char* name;
        bool circle;
        int32_t then;
        double before, after;  // cents moved by the first and the second leg
    } cases[] = {
        {"line, fine added", false, fineModifier, 60, 66},
        {"circle, fine added", true, fineModifier, 100, 110},
        {"line, Alt added", false, altModifier, 60, 60},
    };
    for (const auto& c : cases) {
        Reported reported;
        std::unique_ptr<TuningLine> view;
        CPoint press, first, second, third;
        if (c.circle) {
            view = std::make_unique<CircleGraph>(CRect(0, 0, 456, 398), &reported, -1, nullptr, *plug, widths.data(),
                                                 10);
            // Three o'clock, then 30 degrees on, then 3 more.
            const auto at = [&](double degrees) {
                const double a = degrees * std::numbers::pi / 180;
                return CPoint(cx + kRingRadius * std::sin(a), cy - kRingRadius * std::cos(a));
            };
            press = at(90), first = at(120), second = at(123), third = at(153);
        } else {
            view = std::make_unique<LineGraph>(CRect(0, 0, 1200, 140), &reported, -1, nullptr, *plug, widths.data(),
                                               10);
            press = CPoint(300, 50), first = CPoint(360, 50), second = CPoint(420, 50), third = CPoint(480, 50);
        }
        view->rebuildNow();
        view->onMouseDown(press, kLButton);
        ASSERT_EQ(view->draggedStep(), 3) << c.name;
        view->onMouseMoved(first, kLButton);
        const double atFirst = reported.values.back().second;
        view->onMouseMoved(second, kLButton | c.then);
        view->onMouseMoved(third, kLButton | c.then);
        const double atThird = reported.values.back().second;
        view->onMouseUp(third, kLButton);
        // On the circle 30 degrees of an octave are 100 cents.
        const double tolerance = c.circle ? 1e-4 : 1e-6;
        EXPECT_NEAR(atFirst, ratioToSliderValue(Ratio{std::exp2((300 + c.before) / 1200), 1.0}), tolerance) << c.name;
        EXPECT_NEAR(atThird, ratioToSliderValue(Ratio{std::exp2((300 + c.after) / 1200), 1.0}), tolerance) << c.name;
    }
}

TEST_F(GraphFixture, TheCirclesReferenceRingEndsInItsPeriod)
{
    plug->referenceIndex.store(0);
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.setInnerCircleMode(2);
    circle.rebuildNow();
    ASSERT_EQ(circle.referenceRingMarkers().size(), 13u);
    EXPECT_EQ(circle.referenceRingMarkers().back().step, 12);
    EXPECT_EQ(circle.referenceRingMarkers().back().label, "P");
}

TEST_F(GraphFixture, WithoutThePeriodRingTheTonicSitsAtItsValueBehindAStepBelowIt)
{
    setSteps({-100, 400, 700});
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.setCircumferenceIsPeriod(false);
    circle.rebuildNow();
    const std::vector<CircleGraph::RingMarker>& ring = circle.ringMarkers();
    ASSERT_EQ(ring.size(), 5u);
    // The step below 1/1 starts the ring; the tonic follows at its own place.
    EXPECT_EQ(ring[0].step, 1);
    EXPECT_EQ(ring[1].step, 0);
    EXPECT_GT(ring[1].arc, ring[0].arc);
    // With the ring as one period the tonic is back at 12 o'clock.
    circle.setCircumferenceIsPeriod(true);
    circle.rebuildNow();
    const auto tonic = std::find_if(circle.ringMarkers().begin(), circle.ringMarkers().end(),
                                    [](const CircleGraph::RingMarker& m) { return m.step == 0; });
    ASSERT_NE(tonic, circle.ringMarkers().end());
    EXPECT_EQ(tonic->arc, 0);
}

// Sounding steps' lines lie over the others, and the adjustments of the
// steps selected in the table over the unselected ones, whatever the steps'
// order along the line.
TEST_F(GraphFixture, SoundingLinesAndSelectedAdjustmentsAreDrawnLast)
{
    bendByAFifth({1, 2});
    plug->heldStepCounts[1] = 1;
    FakeSelection table;
    table.steps = {1};
    TuningLine line(CRect(0, 0, 944, 40), nullptr, -1, nullptr, *plug, widths.data(), 10);
    line.setSelection(&table);
    CRecordingContext context;
    line.draw(&context);
    plug->heldStepCounts[1] = 0;
    const auto rgb = [](uint32_t argb) { return CColor{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)}; };
    const std::vector<CRecordingContext::Operation> lines = context.ofKind(CRecordingContext::kLine);
    const auto firstOf = [&](uint32_t colour) {
        return std::find_if(lines.begin(), lines.end(), [&](const auto& op) { return op.frameColor == rgb(colour); });
    };
    const auto lastOf = [&](uint32_t colour) {
        return std::find_if(lines.rbegin(), lines.rend(), [&](const auto& op) { return op.frameColor == rgb(colour); });
    };
    const struct {
        uint32_t under, over;
    } cases[] = {{graph::kDarkBlueGrey, graph::kLightBlue}, {graph::kDarkGrey, graph::kMidGrey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        ASSERT_NE(firstOf(c.over), lines.end());
        ASSERT_NE(lastOf(c.under), lines.rend());
        EXPECT_LT(lastOf(c.under).base() - 1 - lines.begin(), firstOf(c.over) - lines.begin());
    }
}

// A Switch macro may move the tonic itself: the tonic's harmonics follow it
// as the other steps' harmonics follow theirs.
TEST_F(GraphFixture, TheTonicsHarmonicsFollowASwitchOnTheTonic)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeSwitch;
    post(*plug, std::move(insert));
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        DiscreteStepMod tonic;
        tonic.step = -1;
        tonic.values.fill(Ratio{9.0, 8.0});
        plug->macros.macros[0]->discreteStepMods = {tonic};
        plug->macros.recountTypes();
    }
    plug->requestTuningUpdate(false, -2, -1, -1, false);
    post(*plug, makePlainEntry(kEDLForcedPublishRequest));
    ASSERT_NEAR(plug->stepMacroAdjustment(0), 9.0 / 8.0, 1e-9);
    LineGraph graph(CRect(0, 0, 944, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
    HarmonicSettings first;
    first.numbers[0] = true;
    graph.setHarmonics(first);
    graph.rebuildNow();
    ASSERT_FALSE(graph.harmonicMarkerList().empty());
    ASSERT_EQ(graph.harmonicEntries()[0].step, 0);
    EXPECT_NEAR(graph.harmonicMarkerList()[0].x, 1200 * std::log2(9.0 / 8.0) * 944 / 1200, 1e-3);
}

// A click on a step's harmonics mark toggles what the scale holds at the
// click, also when the scale changed since the graph was drawn.
TEST_F(GraphFixture, AHarmonicsClickTogglesWhatTheScaleHoldsNow)
{
    LineGraph line(CRect(0, 0, 1200, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    // Step 3 of 12: its mark on the line, and the disc's edge at three o'clock.
    const struct {
        LineGraph* graph;
        CPoint at;
    } cases[] = {{&line, CPoint(300, LineGraph::kBandC + 2)}, {&circle, CPoint(cx + 119, cy)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.graph == &line ? "line" : "circle");
        c.graph->rebuildNow();
        {
            EDLHold hold(*plug);
            hold.waitForExclusive();
            ScaleHandle& active = plug->activeScale();
            std::lock_guard<Scale> lock(*active);
            active->displayHarmonics[3] = true;
        }
        CPoint at = c.at;
        c.graph->onMouseDown(at, kLButton);
        waitForWorker(*plug);
        ScaleHandle& active = plug->activeScale();
        std::lock_guard<Scale> lock(*active);
        EXPECT_FALSE(active->displayHarmonics[3]);
    }
}

// The wheel without an axis always scrolls the line graph: vertically
// without the fine modifier and horizontally with it, neither zooms.
TEST_F(GraphFixture, TheLineGraphsAxislessWheelScrolls)
{
    LineGraph graph(CRect(0, 0, 944, 135), nullptr, -1, nullptr, *plug, widths.data(), 10);
    for (int32_t buttons : {0, fineModifier}) {
        SCOPED_TRACE(buttons);
        graph.requestZoom(4);
        graph.requestScroll(0.5);
        graph.rebuildNow();
        graph.onWheel(CPoint(400, 50), -1, buttons);
        graph.rebuildNow();
        EXPECT_EQ(graph.zoom(), 4);
        EXPECT_NEAR(graph.scroll(), 0.6, 1e-9);
    }
}

// Every step has its dot on the ring; the period's is drawn last, so that
// at 12 o'clock, where it shares its place with the tonic, its colour shows:
// orange, light grey while it is selected.
TEST_F(GraphFixture, ThePeriodsDotShowsAtTwelveOClock)
{
    FakeSelection table;
    CircleGraph circle(CRect(0, 0, 456, 398), nullptr, -1, nullptr, *plug, widths.data(), 10);
    circle.setSelection(&table);
    const auto rgb = [](uint32_t argb) { return CColor{uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)}; };
    const CPoint top = onRing(0);
    const struct {
        std::vector<int> selected;
        uint32_t colour;
    } cases[] = {{{}, graph::kOrange}, {{12}, graph::kLightGrey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        table.steps = c.selected;
        CRecordingContext context;
        circle.draw(&context);
        // The last shape drawn at 12 o'clock.
        const std::vector<CRecordingContext::Operation> lines = context.ofKind(CRecordingContext::kLine);
        const CRecordingContext::Operation* last = nullptr;
        for (const auto& op : lines)
            if (std::fabs((op.rect.left + op.rect.right) / 2 - top.x) < graph::kMarkerSize &&
                std::fabs((op.rect.top + op.rect.bottom) / 2 - top.y) < graph::kMarkerSize)
                last = &op;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->frameColor, rgb(c.colour));
    }
}
