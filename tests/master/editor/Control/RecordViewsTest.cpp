// The table from record kinds to the views they leave behind: a row for
// every kind, the row of a record's action before its kind's, and the
// harmonics requests a record's row asks for.
#include "master/editor/Control/RecordViews.h"
#include "master/engine/MasterEDLEntries.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace rareri;

namespace {

struct Request {
    int a, b, kind;
    bool operator==(const Request&) const = default;
};

std::vector<Request> requestsOf(const EDLEntry& entry, const HarmonicsContext& context)
{
    std::vector<Request> out;
    for (const auto& h : harmonicsRequestsOf(entry, context)) out.push_back({h.a, h.b, h.kind});
    return out;
}

EDLEntryPtr selectScale(int scale, int which, bool update)
{
    auto e = std::make_unique<ScaleEDLEntry>(scale, which);
    e->update = update;
    return e;
}

EDLEntryPtr loadInto(int scale)
{
    auto e = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    e->scale = scale;
    return e;
}

}  // namespace

TEST(RecordViews, EveryKindHasARowAndEveryRowIsOne)
{
    std::set<std::pair<int32_t, int32_t>> seen;
    std::set<int32_t> kinds;
    for (const RecordViewsRow& row : recordViewsTable()) {
        EXPECT_TRUE(seen.insert({row.kind, row.action}).second) << "kind " << row.kind << " action " << row.action;
        kinds.insert(row.kind);
    }
    for (int32_t kind = kEDLUndo; kind <= kEDLLastMasterKind; ++kind) EXPECT_TRUE(kinds.count(kind)) << "kind " << kind;
}

TEST(RecordViews, AnActionsRowComesBeforeItsKinds)
{
    const Views select = viewsOf(ScaleListEDLEntry(ScaleListEDLEntry::kSelect));
    const Views insert = viewsOf(ScaleListEDLEntry(ScaleListEDLEntry::kInsertDefault));
    EXPECT_EQ(select, Views{View::scaleList});
    EXPECT_TRUE(insert.has(View::scaleSelectors));
    // Keys pressed light them; a keyboard mapping moves the values.
    const Views noteOn = viewsOf(KeyboardEDLEntry(KeyboardEDLEntry::kNoteOn, 0, 60));
    const Views map = viewsOf(KeyboardEDLEntry(KeyboardEDLEntry::kMap, 0, 60));
    EXPECT_TRUE(noteOn.has(View::sounding));
    EXPECT_FALSE(noteOn.has(View::tableValues));
    EXPECT_TRUE(map.has(View::tableValues));
    // The scale a selection chooses: the active one, the morph one or the reference.
    EXPECT_TRUE(viewsOf(*selectScale(1, 0, true)).has(View::tableReset));
    // The active scale named again (the engine left it as it was): its
    // selectors and the drift read-out only.
    EXPECT_EQ(viewsOf(*selectScale(1, 0, false)), (Views{View::scaleSelectors, View::transposeDrift}));
    EXPECT_TRUE(viewsOf(*selectScale(1, 1, true)).has(View::scaleSelectors));
    EXPECT_FALSE(viewsOf(*selectScale(1, 2, true)).has(View::scaleSelectors));
    EXPECT_TRUE(viewsOf(*selectScale(1, 2, true)).has(View::referenceChooser));
    // RESET SCALE brings the name back; RESET the steps alone.
    EXPECT_TRUE(viewsOf(ResetEDLEntry(ResetEDLEntry::kAll, 0, nullptr)).has(View::scaleSelectors));
    EXPECT_FALSE(viewsOf(ResetEDLEntry(ResetEDLEntry::kTable, 0, nullptr)).has(View::scaleSelectors));
}

// A scale replaced with its macros folded in shows the table's rows and the
// line graph afresh only for the active scale; about another scale it keeps
// its selection and view. A load and a creator chosen or entered rebuild the
// rows in place and keep the graph's view, whichever scale they are about.
TEST(RecordViews, OnlyTheActiveScalesRecordsShowItsRowsAfresh)
{
    const int active = 1;
    const struct {
        const char* what;
        std::function<EDLEntryPtr(int scale)> record;
        bool afresh;
    } cases[] = {
        {"macros folded in", [](int scale) { return std::make_unique<FreqMacroResetEDLEntry>(scale); }, true},
        {"load", [](int scale) { return loadInto(scale); }, false},
        {"creator chosen",
         [](int scale) {
             return std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, scale, 0);
         },
         false},
        {"creator entered",
         [](int scale) {
             return std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, scale, -1);
         },
         false},
    };
    for (const auto& c : cases) {
        const Views own = viewsOf(*c.record(active), active);
        EXPECT_EQ(own.has(View::tableReset), c.afresh) << c.what;
        EXPECT_TRUE(own.has(View::tableRows)) << c.what;
        const Views other = viewsOf(*c.record(0), active);
        EXPECT_FALSE(other.has(View::tableReset)) << c.what;
        EXPECT_EQ(other, viewsOf(*c.record(0)).without({View::tableReset})) << c.what;
    }
    // The scale chosen as the active one is shown afresh whatever its index.
    EXPECT_TRUE(viewsOf(*selectScale(2, 0, true), active).has(View::tableReset));
}

TEST(RecordViews, HarmonicsRequestsPerKind)
{
    HarmonicsContext context;
    context.activeScale = 1;
    context.stepCount = 12;
    struct Case {
        const char* what;
        std::function<EDLEntryPtr()> record;
        std::vector<Request> requests;
    } cases[] = {
        {"ratio of step index 4",
         [] { return std::make_unique<RatioEDLEntry>(1, 3, 2, true, 4); },
         {{-1, 5, kStepRatioChanged}}},
        {"period", [] { return std::make_unique<PeriodEDLEntry>(1, 3, 1); }, {{99, -1, kStepRatioChanged}}},
        {"period dragged with its steps",
         [] {
             auto e = std::make_unique<PeriodEDLEntry>(1, 3, 1);
             e->steps = {{2, 9, 8}, {5, 3, 2}};
             return e;
         },
         {{99, -1, kStepRatioChanged}, {-1, 3, kStepRatioChanged}, {-1, 6, kStepRatioChanged}}},
        {"adjusted steps",
         [] {
             auto e = std::make_unique<AdjusterRatioEDLEntry>(1);
             e->steps = {{2, 9, 8}, {5, 3, 2}};
             return e;
         },
         {{-1, 3, kStepRatioChanged}, {-1, 6, kStepRatioChanged}}},
        {"steps", [] { return std::make_unique<StepsEDLEntry>(1, 7); }, {{99, -1, kReevaluateSteps}}},
        {"reset",
         [] { return std::make_unique<ResetEDLEntry>(ResetEDLEntry::kAll, 1, nullptr); },
         {{99, -1, kRebuild}}},
        {"active scale selected", [] { return selectScale(2, 0, true); }, {{99, -1, kRebuildIgnoringSelection}}},
        {"active scale named again", [] { return selectScale(1, 0, false); }, {}},
        {"harmonic step on", [] { return std::make_unique<HarmonicStepEDLEntry>(1, 3, true); }, {{-1, 3, kShowStep}}},
        {"harmonic step off", [] { return std::make_unique<HarmonicStepEDLEntry>(1, 3, false); }, {{-1, 3, kHideStep}}},
        {"harmonic step of another scale", [] { return std::make_unique<HarmonicStepEDLEntry>(0, 3, true); }, {}},
        {"every harmonic step",
         [] { return std::make_unique<HarmonicStepEDLEntry>(1, -1, true); },
         {{99, -1, kRebuild}}},
        {"harmonic step past the scale's steps",
         [] { return std::make_unique<HarmonicStepEDLEntry>(1, 12, false); },
         {{99, -1, kRebuild}}},
        {"active scale loaded", [] { return loadInto(1); }, {{99, -1, kRebuildIgnoringSelection}}},
        {"another scale loaded", [] { return loadInto(0); }, {}},
        {"a kind the engine never hands the editor", [] { return makePlainEntry(kEDLMidi); }, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(requestsOf(*c.record(), context), c.requests) << c.what;
    // A key or the table's selection asks only while its harmonics show.
    const KeyboardEDLEntry noteOn(KeyboardEDLEntry::kNoteOn, 1, 60);
    const EDLEntry selection(kEDLTableSelectionNotice, false);
    EXPECT_TRUE(requestsOf(noteOn, context).empty());
    EXPECT_TRUE(requestsOf(selection, context).empty());
    context.showPlayed = context.showSelected = true;
    const std::vector<Request> judged{{-1, -1, kReevaluateSteps}};
    EXPECT_EQ(requestsOf(noteOn, context), judged);
    EXPECT_EQ(requestsOf(selection, context), judged);
}

// A step unpinned keeps its harmonics while the table selects it (with
// selected harmonics shown) or it sounds (with played harmonics shown).
TEST(RecordViews, AnUnpinnedStepKeepsHarmonicsShownForAnotherReason)
{
    const HarmonicStepEDLEntry unpin(1, 3, false);
    const std::vector<Request> hidden{{-1, 3, kHideStep}};
    struct Case {
        const char* what;
        bool showSelected, showPlayed, selected, sounding;
        bool hides;
    } cases[] = {
        {"neither", true, true, false, false, true},
        {"selected", true, false, true, false, false},
        {"selected, selected harmonics not shown", false, true, true, false, true},
        {"sounding", false, true, false, true, false},
        {"sounding, played harmonics not shown", true, false, false, true, true},
    };
    for (const Case& c : cases) {
        HarmonicsContext context;
        context.activeScale = 1;
        context.stepCount = 12;
        context.showSelected = c.showSelected;
        context.showPlayed = c.showPlayed;
        context.selected = [&c](int step) { return c.selected && step == 3; };
        context.sounding = [&c](int step) { return c.sounding && step == 3; };
        EXPECT_EQ(requestsOf(unpin, context), c.hides ? hidden : std::vector<Request>{}) << c.what;
    }
}
