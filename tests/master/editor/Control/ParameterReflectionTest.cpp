// A changed parameter or editor value in, what the editor shows and queues
// out, as a table.
#include "master/editor/Control/ParameterReflection.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

using Shown = std::vector<std::pair<int, float>>;
using Harmonics = std::vector<std::tuple<int, int, int>>;

Harmonics harmonicsOf(const ParameterReflection& r)
{
    Harmonics out;
    for (const UpdateHarmonicsRequest& h : r.harmonics) out.emplace_back(h.a, h.b, h.kind);
    return out;
}

}  // namespace

TEST(ParameterReflection, ByTag)
{
    struct Case {
        int tag;
        float value;
        ParameterContext context;
        float shownValue;
        Shown alsoShown;
        Harmonics harmonics;
    } cases[] = {
        {1, 0.75f, {}, 0.0f, {}, {}},
        {1, 1.0f, {}, 1.0f, {}, {}},
        {655, 0.6f, {}, 0.6f, {{656, 0.6f}, {657, 0.6f}}, {}},
        // With 12 steps, tag 2012 is the period's ratio cell and 2011 a step's.
        {2012, 0.55f, {0, 12, false}, 0.55f, {{571, 0.55f}, {572, 0.55f}}, {{99, -1, 2}}},
        {2012, 0.55f, {0, 12, true}, 0.55f, {}, {{99, -1, 2}}},
        {2011, 0.52f, {2, 12, false}, 0.52f, {}, {{-1, 11, 2}}},
        {2011, 0.52f, {0, 12, false}, 0.52f, {}, {}},
        {2000, 0.5f, {2, 12, false}, 0.5f, {}, {}},
        {570, 0.3f, {2, 12, false}, 0.3f, {}, {}},
    };
    for (const Case& c : cases) {
        const ParameterReflection r = reflectParameter(c.tag, c.value, c.context);
        EXPECT_EQ(r.value, c.shownValue) << c.tag;
        EXPECT_EQ(r.alsoShown, c.alsoShown) << c.tag;
        EXPECT_EQ(harmonicsOf(r), c.harmonics) << c.tag;
    }
}
