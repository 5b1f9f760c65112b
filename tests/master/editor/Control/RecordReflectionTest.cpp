// Applied engine records in, harmonics requests and shown values out.
#include "master/editor/Control/RecordReflection.h"
#include "master/engine/MasterEDLEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace rareri;

namespace {

// The three fields of a harmonics request; the defaulted == compares them memberwise, so whole
// expected lists can be checked with one EXPECT_EQ.
struct Request {
    int a, b, kind;
    bool operator==(const Request&) const = default;
};

// Copies each harmonics request of a reflection into a Request, keeping their order; a reflection
// with no requests gives an empty list.
std::vector<Request> requestsOf(const Reflection& r)
{
    std::vector<Request> out;
    for (const auto& h : r.harmonics) out.push_back({h.a, h.b, h.kind});
    return out;
}

// The case table below expects step index 4 to come back as a request with b equal to 5.
EDLEntryPtr ratio(int scale, int step) { return std::make_unique<RatioEDLEntry>(scale, 3, 2, true, step); }

// The update flag is set after construction because the constructor takes only the scale and
// which.
EDLEntryPtr selectScale(int scale, int which, bool update)
{
    auto e = std::make_unique<ScaleEDLEntry>(scale, which);
    e->update = update;
    return e;
}

}  // namespace

// The context is the graphs page (2) with scale 1 active out of 3, and each case lists the
// requests expected there; the same record on page 0 must ask for nothing.
TEST(RecordReflectionTest, HarmonicsRequestsPerKindOnTheGraphPage)
{
    ReflectionContext graphs;
    graphs.page = 2;
    graphs.activeScale = 1;
    graphs.scaleCount = 3;
    struct Case {
        const char* what;
        // A factory rather than a record, because each case reflects a new record twice, once per
        // page.
        std::function<EDLEntryPtr()> record;
        std::vector<Request> requests;
    } cases[] = {
        {"ratio of step index 4", [] { return ratio(1, 4); }, {{-1, 5, kStepRatioChanged}}},
        {"period", [] { return std::make_unique<PeriodEDLEntry>(1, 3, 1); }, {{99, -1, kStepRatioChanged}}},
        {"steps of the active scale", [] { return std::make_unique<StepsEDLEntry>(1, 7); }, {{-1, -1, kReevaluateSteps}}},
        {"steps of another scale", [] { return std::make_unique<StepsEDLEntry>(0, 7); }, {}},
        {"reset", [] { return std::make_unique<ResetEDLEntry>(ResetEDLEntry::kAll, 1, nullptr); }, {{99, -1, kRebuild}}},
        {"active scale selected", [] { return selectScale(2, 0, true); }, {{99, -1, kRebuildIgnoringSelection}}},
        {"harmonic step on", [] { return std::make_unique<HarmonicStepEDLEntry>(1, 3, true); }, {{-1, 3, kShowStep}}},
        {"harmonic step off", [] { return std::make_unique<HarmonicStepEDLEntry>(1, 3, false); }, {{-1, 3, kHideStep}}},
        {"every harmonic step", [] { return std::make_unique<HarmonicStepEDLEntry>(1, -1, true); }, {{99, -1, kRebuild}}},
        {"ignored kind", [] { return makePlainEntry(kEDLMidi); }, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(requestsOf(reflectRecord(*c.record(), graphs)), c.requests) << c.what;
        // A copy that differs only in its page, so an empty result can come only from the page.
        ReflectionContext otherPage = graphs;
        otherPage.page = 0;
        EXPECT_TRUE(reflectRecord(*c.record(), otherPage).harmonics.empty()) << c.what;
    }
}

// The expected values fit the scale's index over scaleCount minus one: index 1 of 3 gives 1/(3−1)
// = 0.5, and index 9, past the list, is held at 1.0.
TEST(RecordReflectionTest, ScaleSelectShowsTheChosenScaleWithinTheList)
{
    ReflectionContext c;
    c.scaleCount = 3;
    struct Case {
        const char* what;
        EDLEntryPtr record;
        bool referenceIsMorph;
        int tag;
        float value;
    } cases[] = {
        {"active", selectScale(1, 0, true), false, 2, 0.5f},
        {"past the list", selectScale(9, 0, true), false, 2, 1.0f},
        {"morph", selectScale(2, 1, true), false, 3, 1.0f},
        {"morph as reference", selectScale(2, 1, true), true, 700, 0.0f},
    };
    for (const Case& k : cases) {
        // The context is shared across cases, so referenceIsMorph is set anew on every pass.
        c.referenceIsMorph = k.referenceIsMorph;
        const Reflection r = reflectRecord(*k.record, c);
        // ASSERT ends the test before front() would read an empty list.
        ASSERT_FALSE(r.values.empty()) << k.what;
        EXPECT_EQ(r.values.front().first, k.tag) << k.what;
        EXPECT_FLOAT_EQ(r.values.front().second, k.value) << k.what;
    }
    // The reference chooser's text follows the reference scale, which the
    // morph scale is while it serves as the reference.
    const struct {
        const char* what;
        int which;
        bool referenceIsMorph;
        bool shown;
    } references[] = {
        {"reference", 2, false, true},
        {"morph as reference", 1, true, true},
        {"morph", 1, false, false},
        {"active", 0, true, false},
    };
    for (const auto& k : references) {
        c.referenceIsMorph = k.referenceIsMorph;
        // update is false, so only the chooser's text is in question here.
        const Reflection r = reflectRecord(*selectScale(1, k.which, false), c);
        // The pair must match exactly, with tag 736 and value 0.0f.
        const bool shown = std::find(r.values.begin(), r.values.end(), std::make_pair(736, 0.0f)) != r.values.end();
        EXPECT_EQ(shown, k.shown) << k.what;
    }
    EXPECT_TRUE(reflectRecord(*makePlainEntry(kEDLStatsBusyNotice), c).statisticsBusyChanged);
    // Learn marks change for both scale-select MIDI kinds but not for the statistics busy notice.
    for (int32_t kind : {kEDLScaleSelectMidi, kEDLScaleSelectMidiNotice, kEDLStatsBusyNotice})
        EXPECT_EQ(reflectRecord(*makePlainEntry(kind), c).learnMarksChanged, kind != kEDLStatsBusyNotice) << kind;
}
