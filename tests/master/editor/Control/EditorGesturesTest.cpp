// The master editor's gestures, typed text and context clicks through its
// control layer, on the effect with an open (headless) editor: one undo step
// per gesture, the snap menu of the controls that hold a ratio, and the
// alert of a state that holds no scales.
#include "Libraries/UI/Editor/CGFrame.h"
#include "Platform/kit/AlertOverlay.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CControl.h"
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/TagRanges.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "tests/master/editor/HeadlessMasterEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

constexpr int kSnapMenu = 525;

struct EditorGestures : ::testing::Test, HeadlessMasterEditor {
    EditorGestures()
    {
        plug->waitUntilIdle();
        plug->clearHistories();
    }
    ScaleDefinition active()
    {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s->definition;
    }
    void post(EDLEntryPtr entry)
    {
        plug->postEntry(std::move(entry));
        plug->waitUntilIdle();
    }
    void undo() { post(std::make_unique<EDLEntry>(kEDLUndo, false)); }
    void redo() { post(std::make_unique<EDLEntry>(kEDLRedo, false)); }
    CControl* control(int tag)
    {
        const int index = editor().findNextIndexWithTag(tag, -1);
        return index >= 0 ? editor().getControl(index) : nullptr;
    }
    // A right click on the control of the tag; true when the editor took it.
    bool rightClick(int tag)
    {
        CControl* c = control(tag);
        return c && editor().controlModifierClicked(c, kRButton);
    }
    // The entry of the menu whose title starts with the text, -1 none.
    static int entryStartingWith(const COptionMenu* menu, const std::string& start)
    {
        for (int i = 0; menu && i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->title.rfind(start, 0) == 0) return i;
        return -1;
    }
    void setPeriod(double num, double den) { post(std::make_unique<PeriodEDLEntry>(0, num, den, true)); }

};

// The effect with a count of the records of one kind posted to it (the
// editor posts on the UI thread, the engine on its own).
class CountingPlug : public Plug {
public:
    using Plug::Plug;
    void postEntry(EDLEntryPtr&& entry) override
    {
        if (entry) {
            std::lock_guard<std::mutex> lock(kindsLock);
            kinds.push_back(entry->kind);
        }
        Plug::postEntry(std::move(entry));
    }
    int postedSince(size_t start, int32_t kind)
    {
        std::lock_guard<std::mutex> lock(kindsLock);
        return int(std::count(kinds.begin() + std::ptrdiff_t(std::min(start, kinds.size())), kinds.end(), kind));
    }
    size_t postedCount()
    {
        std::lock_guard<std::mutex> lock(kindsLock);
        return kinds.size();
    }

private:
    std::mutex kindsLock;
    std::vector<int32_t> kinds;
};

struct CountedGestures : EditorGestures {
    CountedGestures()
    {
        plug.reset();
        plug = std::make_unique<CountingPlug>(nullptr, &makeMasterEditor);
        plug->waitUntilIdle();
        plug->clearHistories();
    }
    CountingPlug& counting() { return static_cast<CountingPlug&>(*plug); }
};

}  // namespace

// A drag of the reference frequency posts a record per move; the gesture
// around it makes them one undo step.
TEST_F(EditorGestures, ADragOfAScaleSettingIsOneUndoStep)
{
    const double before = active().reffreq;
    editor().beginEdit(kRefFreq);
    for (double f : {300.0, 310.0, 320.0}) post(std::make_unique<RefFreqEDLEntry>(0, f, true));
    editor().endEdit(kRefFreq);
    plug->waitUntilIdle();
    EXPECT_EQ(active().reffreq, 320.0);
    undo();
    EXPECT_EQ(active().reffreq, before);
    EXPECT_FALSE(plug->hasUndoStep()) << "the whole drag was one step";
    redo();
    EXPECT_EQ(active().reffreq, 320.0);
}

// A drag of the period (ratio or log field) that moves it leaves the
// statistics on the new period: they are asked for once, at its end. One
// that ends where it began asks for none.
TEST_F(CountedGestures, APeriodDragThatMovesItRecomputesTheStatisticsOnceAtItsEnd)
{
    const struct {
        int tag;
        Ratio to;
        int requests;
    } cases[] = {{kScaleInfoPeriod, {3, 2}, 1}, {kScaleInfoPeriodLog, {3, 2}, 1}, {kScaleInfoPeriod, {2, 1}, 0}};
    for (const auto& c : cases) {
        setPeriod(2, 1);
        const size_t start = counting().postedCount();
        editor().beginEdit(c.tag);
        for (const Ratio& r : {Ratio{5, 3}, c.to}) setPeriod(r.num, r.den);
        EXPECT_EQ(counting().postedSince(start, kEDLStatsRequest), 0) << c.tag << " during the drag";
        editor().endEdit(c.tag);
        plug->waitUntilIdle();
        EXPECT_EQ(active().period.value(), c.to.value()) << c.tag;
        EXPECT_EQ(counting().postedSince(start, kEDLStatsRequest), c.requests) << c.tag << " to " << c.to.num;
    }
}

// Typed text reaches the control layer's grammar through the framework's
// text path; the text entry's gesture makes it one undo step.
TEST_F(EditorGestures, TypedTextIsOneUndoStep)
{
    const double before = active().steps[6].ratio.value();
    editor().beginEdit(kStep1Ratio + 6);
    editor().setParameterFromText(kStep1Ratio + 6, "3/2", false);
    editor().endEdit(kStep1Ratio + 6);
    EXPECT_EQ(active().steps[6].ratio.value(), 1.5);
    EXPECT_FALSE(editor().isGestureActive());
    undo();
    EXPECT_EQ(active().steps[6].ratio.value(), before);
    EXPECT_FALSE(plug->hasUndoStep());
    redo();
    EXPECT_EQ(active().steps[6].ratio.value(), 1.5);
}

TEST_F(EditorGestures, ACreatorParameterDragIsOneUndoStepAndASingleChangeIsOne)
{
    ScaleCreators& creators = plug->scaleCreators();
    int parameter = -1;
    for (int p = 0; p < creators.parameterCount(0) && parameter < 0; ++p) {
        const CreatorParamSpec& spec = creatorSpec(creators, {0, p});
        if (spec.valueType == kCreatorValueInt && spec.maximum.intValue >= spec.minimum.intValue + 2) parameter = p;
    }
    ASSERT_GE(parameter, 0);
    const int tag = kCreatorParamBase + parameter;
    const int low = creatorSpec(creators, {0, parameter}).minimum.intValue;
    auto value = [&] {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s->creatorParameterCell(creators.parameterGroupRow(0, parameter), creators.parameterGroupIndex(0, parameter))
            .intValue;
    };
    const int before = value();
    editor().beginEdit(tag);
    for (int v : {low + 1, low + 2}) controlAreaOf(editor())->controlChanged(tag, float(v));
    editor().endEdit(tag);
    EXPECT_EQ(value(), low + 2);
    undo();
    EXPECT_EQ(value(), before);
    EXPECT_FALSE(plug->hasUndoStep());

    // Outside a gesture (a menu, a step) the change is its own step.
    controlAreaOf(editor())->controlChanged(tag, float(low + 1));
    EXPECT_EQ(value(), low + 1);
    undo();
    EXPECT_EQ(value(), before);
}

TEST_F(EditorGestures, SnapToRatioOnThePeriod)
{
    ASSERT_TRUE(editor().open(&window));
    setPeriod(1.4983, 1.0);
    ASSERT_TRUE(rightClick(kScaleInfoPeriod));
    COptionMenu* menu = editor().popupMenu(kSnapMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getNbEntries(), 2);
    EXPECT_EQ(menu->getEntry(0)->title, "Snap to ratio");
    EXPECT_EQ(menu->getEntry(1)->title, "Best approximations");
    plug->clearHistories();
    ASSERT_TRUE(menu->choose(menu, 0));
    const Ratio snapped = active().period;
    EXPECT_EQ(snapped.value(), 1.5) << snapped.num << "/" << snapped.den;
    undo();
    EXPECT_EQ(active().period.value(), 1.4983);

    // A period that already is a whole-number ratio stays, with no step.
    setPeriod(2.0, 1.0);
    plug->clearHistories();
    ASSERT_TRUE(rightClick(kScaleInfoPeriod));
    ASSERT_TRUE(menu->choose(menu, 0));
    plug->waitUntilIdle();
    EXPECT_FALSE(plug->hasUndoStep());
    editor().close();
}

TEST_F(EditorGestures, AFailedSnapSaysWhyAndChangesNothing)
{
    ASSERT_TRUE(editor().open(&window));
    setPeriod(1.4983, 1.0);
    plug->maxTenneyHeight = 1.0;  // 3/2 is taller
    Alerts::getInstance().takeAll();
    ASSERT_TRUE(rightClick(kScaleInfoPeriod));
    COptionMenu* menu = editor().popupMenu(kSnapMenu);
    ASSERT_NE(menu, nullptr);
    plug->clearHistories();
    ASSERT_TRUE(menu->choose(menu, 0));
    const auto alerts = Alerts::getInstance().takeAll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Orvix Rareri");
    EXPECT_EQ(alerts[0].message.rfind("Couldn't snap to ratio 1.5 ", 0), 0u) << alerts[0].message;
    EXPECT_EQ(active().period.value(), 1.4983);
    EXPECT_FALSE(plug->hasUndoStep());
    editor().close();
}

TEST_F(EditorGestures, ABestApproximationSetsThePeriod)
{
    ASSERT_TRUE(editor().open(&window));
    setPeriod(1.4983, 1.0);
    ASSERT_TRUE(rightClick(kScaleInfoPeriod));
    COptionMenu* menu = editor().popupMenu(kSnapMenu);
    COptionMenu* best = menu->getSubMenu(1);
    const int threeHalves = entryStartingWith(best, "3/2 (Prime limit=3, Error=");
    ASSERT_GE(threeHalves, 0);
    ASSERT_TRUE(menu->choose(best, threeHalves));
    EXPECT_EQ(active().period.value(), 1.5);
    undo();
    EXPECT_EQ(active().period.value(), 1.4983) << "one undo step";

    editor().close();
}

// A macro's ratio setting offers the snap menu only while values show as
// ratios; other controls keep the framework's MIDI-learn menu.
TEST_F(EditorGestures, ContextClicksOfferTheSnapMenuOnlyForRatios)
{
    ASSERT_TRUE(editor().open(&window));
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeBend;
    post(std::move(insert));
    editor().selectedMacro = 0;
    ControlArea& area = *controlAreaOf(editor());
    editor().valueDisplay = 1;
    EXPECT_FALSE(area.contextClicked(655, kRButton));
    editor().valueDisplay = 0;
    EXPECT_TRUE(area.contextClicked(655, kRButton));
    EXPECT_FALSE(area.contextClicked(655, kLButton)) << "a plain click";
    EXPECT_FALSE(area.contextClicked(kSteps, kRButton));
    editor().close();
}

// A creator's ratio offers the snap menu where the creator shows it as a
// ratio: always, or, for a table cell, while values show as ratios; a ratio
// shown as a size offers nothing (the click ends there all the same).
TEST_F(EditorGestures, ACreatorRatioOffersTheSnapMenuOnlyWhereItShowsAsARatio)
{
    ASSERT_TRUE(editor().open(&window));
    ControlArea& area = *controlAreaOf(editor());
    COptionMenu* menu = editor().popupMenu(kSnapMenu);
    ASSERT_NE(menu, nullptr);
    ScaleCreators& creators = plug->scaleCreators();
    std::set<int> displays;
    for (int c = 0; c < kCreatorCount; ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            if (creatorSpec(creators, {c, p}).valueType != kCreatorValueRatio) continue;
            const int display = creatorRatioDisplay(creators, {c, p});
            displays.insert(display);
            for (const int valueDisplay : {0, 1}) {
                editor().valueDisplay = valueDisplay;
                menu->dismiss();
                EXPECT_TRUE(area.contextClicked(kCreatorParamBase + 1000 * c + p, kRButton));
                const bool offered = display == kCreatorRatioPlain ||
                                     (display == kCreatorRatioTableCell && valueDisplay == 0);
                EXPECT_EQ(menu->isOpen(), offered) << c << "/" << p << " display " << display << " values "
                                                   << valueDisplay;
            }
        }
    EXPECT_EQ(displays, (std::set<int>{kCreatorRatioPlain, kCreatorRatioTableCell, kCreatorRatioSizeDisplay}));
    menu->dismiss();
    editor().close();
}

// A plain number typed into a ratio the creator shows as a size is that
// size in the interval measure; a ratio typed there stays a ratio.
TEST_F(EditorGestures, APlainNumberTypedIntoACreatorSizeIsASize)
{
    ScaleCreators& creators = plug->scaleCreators();
    std::optional<CreatorParameter> size;
    for (int c = 0; c < kCreatorCount && !size; ++c)
        for (int p = 0; p < creators.parameterCount(c) && !size; ++p)
            if (creatorSpec(creators, {c, p}).valueType == kCreatorValueRatio &&
                creatorRatioDisplay(creators, {c, p}) == kCreatorRatioSizeDisplay)
                size = CreatorParameter{c, p};
    ASSERT_TRUE(size);
    const int tag = kCreatorParamBase + 1000 * size->creator + size->parameter;
    const auto value = [&] {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s
            ->creatorParameterCell(creators.parameterGroupRow(size->creator, size->parameter),
                                   creators.parameterGroupIndex(size->creator, size->parameter))
            .ratio.value();
    };
    editor().setParameterFromText(tag, "700", false);
    EXPECT_NEAR(value(), std::exp2(700.0 / 1200.0), 1e-9);
    editor().setParameterFromText(tag, "3/2", false);
    EXPECT_NEAR(value(), 1.5, 1e-12);
}

// Every creator's ratio refuses what a tuning-table RATIO cell refuses, with
// the cell's alert, and keeps its value ("0" where it shows as a size is a
// size of 0, which both take).
TEST_F(EditorGestures, ACreatorRatioRefusesWhatTheRatioCellRefuses)
{
    editor().valueDisplay = 0;  // table cells read ratios
    ScaleCreators& creators = plug->scaleCreators();
    const auto value = [&](const CreatorParameter& cp) {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        const Ratio r = s->creatorParameterCell(creators.parameterGroupRow(cp.creator, cp.parameter),
                                                creators.parameterGroupIndex(cp.creator, cp.parameter))
                            .ratio;
        return std::make_pair(r.num, r.den);
    };
    int checked = 0;
    for (int c = 0; c < kCreatorCount; ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            const CreatorParameter cp{c, p};
            if (creatorSpec(creators, cp).valueType != kCreatorValueRatio) continue;
            const bool asSize = creatorRatioDisplay(creators, cp) == kCreatorRatioSizeDisplay;
            for (const char* text : {"0", "0/5", "1/99999999999", "2000000"}) {
                const auto before = value(cp);
                Alerts::getInstance().takeAll();
                editor().setParameterFromText(kCreatorParamBase + 1000 * c + p, text, false);
                const bool taken = asSize && std::string(text) == "0";
                const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
                ASSERT_EQ(alerts.size(), taken ? 0u : 1u) << c << "/" << p << " \"" << text << "\"";
                if (taken) continue;
                EXPECT_EQ(alerts[0].message, refusedTextMessage(text));
                EXPECT_EQ(value(cp), before) << c << "/" << p << " \"" << text << "\"";
                ++checked;
            }
        }
    EXPECT_GT(checked, 0);
}

// A state without scales leaves the scales as they are, and the open editor
// tells the user why nothing was loaded.
TEST_F(EditorGestures, AStateWithoutScalesShowsItsAlert)
{
    ASSERT_TRUE(editor().open(&window));
    auto* frame = dynamic_cast<CGFrame*>(editor().getFrame());
    ASSERT_NE(frame, nullptr);
    // As the host's editor view sets it.
    frame->setShowsQueuedAlerts(true);
    Alerts::getInstance().takeAll();
    cJSON* tree = plug->createStateJSON(false);
    ASSERT_TRUE(cJSON_GetObjectItem(tree, "scaleList"));
    cJSON_ReplaceItemInObject(tree, "scaleList", cJSON_CreateArray());
    char* printed = cJSON_PrintUnformatted(tree);
    std::string text(printed);
    cJSON_free(printed);
    cJSON_Delete(tree);
    const std::string name = active().name;
    plug->setChunk(text.data(), static_cast<int32_t>(text.size()), false);
    plug->waitUntilIdle();
    editor().idle();
    auto* alert = dynamic_cast<AlertOverlay*>(frame->getModalView());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->pending(), 1u);
    EXPECT_EQ(alert->currentMessage(), "The state holds no scales: it was not loaded, and the current scales are kept.");
    EXPECT_EQ(active().name, name);
    EXPECT_EQ(plug->scaleCount(), 1);
    editor().close();
}

// The number typed into the active or morph scale field is the number the
// field and the scale list show, which count the scales from 1.
TEST_F(EditorGestures, ATypedScaleNumberSelectsTheScaleOfThatNumber)
{
    for (int n = 1; n <= 3; ++n) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = n;
        post(std::move(insert));
    }
    ASSERT_EQ(plug->scaleCount(), 4);
    const struct {
        const char* text;
        int index;
    } cases[] = {{"3", 2}, {"1", 0}, {"4", 3}, {"12", 3}, {"0", 0}, {"2", 1}};
    for (const auto& c : cases) {
        editor().beginEdit(kParamScale);
        editor().setParameterFromText(kParamScale, c.text, false);
        editor().endEdit(kParamScale);
        plug->waitUntilIdle();
        EXPECT_EQ(std::lround(plug->getPlain(kParamScale)), c.index) << c.text;
    }
    // No number: nothing changes.
    editor().setParameterFromText(kParamScale, "x", false);
    EXPECT_EQ(std::lround(plug->getPlain(kParamScale)), 1);
}

// A creator's white-key layout takes a typed map start (or the one a linked
// reference note moves) of a white key only; a black one is refused. The
// reference note itself is taken either way.
TEST_F(EditorGestures, AKeyOfTheOtherColourIsRefusedByAKeyColourLayout)
{
    // The scale stands for one a creator made, with the layout of the case.
    const auto layout = [&](int64_t tag) {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        if (!s->scaleCache) s->scaleCache = std::make_unique<ScaleDefinition>(s->definition);
        s->autoMappingTag = tag;
        s->tonicLinked = true;
    };
    const auto type = [&](int tag, const char* text) {
        editor().beginEdit(tag);
        editor().setParameterFromText(tag, text, false);
        editor().endEdit(tag);
        return active().tonickey;
    };
    const struct {
        int64_t layout;
        int tag;
        const char* text;
        bool taken;
    } cases[] = {
        {618, kMapStartKey, "C#3", false}, {618, kMapStartKey, "D3", true},  {618, kRefKey, "F#3", false},
        {622, kMapStartKey, "D3", false},  {622, kMapStartKey, "C#3", true}, {614, kMapStartKey, "C#3", true},
    };
    for (const auto& c : cases) {
        layout(614);
        ASSERT_EQ(type(kMapStartKey, "C3"), 60);
        layout(c.layout);
        const int after = type(c.tag, c.text);
        EXPECT_EQ(after != 60, c.taken) << c.layout << " " << c.text << ": " << after;
        if (c.tag == kRefKey) {
            EXPECT_EQ(active().refkey, 66) << "the reference note is taken";
        }
    }
}
