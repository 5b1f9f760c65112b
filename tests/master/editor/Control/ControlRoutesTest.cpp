// The order in which a control's tag is tested against the tag ranges, and
// which creator tags name a parameter that exists.
#include "master/editor/Control/ControlRoutes.h"
#include "tests/master/model/FakeEngine.h"

#include <gtest/gtest.h>

using namespace rareri;

// Each case sits on a range edge or just outside one, so an off-by-one shifts a route: 8 and 299
// give macroValue while 7 and 300 fall to framework, and 8000 gives tonicFrequency between
// ratioOrFrequencyCell ranges 2001–4048 and 8001–10048.
TEST(ControlRoutesTest, TagsInDispatchOrder)
{
    using R = ControlRoute;
    struct Case {
        int tag;
        R route;
    } cases[] = {
        {0, R::framework},          {2, R::scaleSelector},       {3, R::scaleSelector},
        {7, R::framework},          {8, R::macroValue},          {299, R::macroValue},
        {300, R::framework},        {500, R::framework},         {501, R::editorTag},
        {821, R::editorTag},        {822, R::framework},         {1000, R::framework},
        {2000, R::framework},       {2001, R::ratioOrFrequencyCell}, {4048, R::ratioOrFrequencyCell},
        {4049, R::framework},       {5000, R::framework},        {5001, R::logCell},
        {7048, R::logCell},         {8000, R::tonicFrequency},   {8001, R::ratioOrFrequencyCell},
        {10048, R::ratioOrFrequencyCell}, {11001, R::intervalCell}, {13048, R::intervalCell},
        {14001, R::framework},      {80000, R::framework},       {80100, R::framework},
        {80199, R::framework},   {80200, R::framework},       {90005, R::tableCommand},
        {90007, R::framework},      {90012, R::tableCommand},    {100000, R::creatorValue},
        {999999, R::creatorValue},  {1000000, R::creatorMenu},   {2000000, R::creatorStep},
        {2147483647, R::creatorStep},
    };
    // Streaming the tag names the failing case in the message.
    for (const Case& c : cases) EXPECT_EQ(controlRoute(c.tag), c.route) << c.tag;
}

TEST(ControlRoutesTest, CreatorTagsNameOnlyParametersThatExist)
{
    FakeEngine engine;
    const ScaleCreators creators(engine);
    // Asserted first so that last below is never -1, which would make the boundary cases
    // meaningless.
    ASSERT_GT(creators.parameterCount(0), 0);
    // The highest parameter index of creator 0: 100000 + last must exist and 100000 + last + 1 is
    // the first tag past its parameters.
    const int last = creators.parameterCount(0) - 1;
    struct Case {
        int tag;
        bool exists;
    } cases[] = {
        {100000, true},
        {100000 + last, true},
        {100000 + last + 1, false},
        {100000 + 1000 * kCreatorCount, false},
        {1000000, true},
        {1000000 + 1000 * 900, false},  // far outside the collection
        {2000000 + last, true},
        {2000000 + 1000 * 147483, false},
        {8000, false},
    };
    // Only whether a parameter is found is checked, not which one.
    for (const Case& c : cases) EXPECT_EQ(creatorParameterOf(c.tag, creators).has_value(), c.exists) << c.tag;
}
