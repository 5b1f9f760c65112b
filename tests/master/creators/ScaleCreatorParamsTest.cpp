// The creator values a scale stores: one row per parameter group, written
// only where they differ from the defaults.

#include "tests/master/model/FakeEngine.h"

#include "master/creators/ScaleCreators.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rareri;

namespace {

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// Members are built in declaration order, so engine exists before creators and scale take it. The
// scale reads engine.measure through the lambda at each call.
class CreatorParams : public testing::Test {
protected:
    FakeEngine engine;
    ScaleCreators creators{engine};
    Scale scale{[this] { return engine.measure; }, &engine, kScaleMacroParamOffset, &creators};
};

TEST_F(CreatorParams, RowsFollowTheGroups)
{
    // A new scale has one row per group, sized by groupSize, and its default cells are not
    // written: scaleCreatorParams is an empty object.
    ASSERT_EQ(scale.creatorValues.size(), static_cast<size_t>(creators.groupCount()));
    for (int g = 0; g < creators.groupCount(); ++g)
        EXPECT_EQ(scale.creatorValues[static_cast<size_t>(g)].size(), static_cast<size_t>(creators.groupSize(g)));
    JsonPtr node(scale.toJSON(), &cJSON_Delete);
    EXPECT_EQ(cJSON_GetObjectItem(node.get(), "scaleCreatorParams")->child, nullptr);
}

TEST_F(CreatorParams, StoredValuesRoundTrip)
{
    const int g = kGroupGenerators;
    const std::string group = creators.groupName(g);
    // The input holds a creator index of 99 and a cell with the same key twice. It also gives an
    // index, 500, past the row, and a group that does not exist. cJSON_Parse keeps the duplicate
    // keys.
    const std::string json = R"({"scaleCreator": 99, "scaleCreatorParams": {")" + group +
                             R"(": {"0": {"tuningDen": 4}, "7": {"tuningNum": 7, "tuningDen": 4, "tuningNum": 9},
                                   "1": {"discrete": 6}, "500": {"discrete": 1}},
                                   "NoSuchGroup": {"0": {"discrete": 3}}}})";
    JsonPtr node(cJSON_Parse(json.c_str()), &cJSON_Delete);
    ASSERT_TRUE(node);
    scale.fromJSON(node.get());
    // The out-of-range index 99 is clamped to the last creator.
    EXPECT_EQ(scale.creatorIndex, creators.creatorCount() - 1);
    const auto& row = scale.creatorValues[static_cast<size_t>(g)];
    // Cell 0 is given only its denominator, so the numerator keeps 1. Cell 7 expects 7, which
    // means the first of its two tuningNum keys is the one read.
    EXPECT_EQ(row[0].ratio.num, 1);
    EXPECT_EQ(row[0].ratio.den, 4);
    EXPECT_EQ(row[7].ratio.num, 7);
    EXPECT_EQ(row[1].intValue, 6);

    JsonPtr out(scale.toJSON(), &cJSON_Delete);
    // A second scale reads the written JSON, so the stored cells must survive a full write and
    // read.
    Scale back{[this] { return engine.measure; }, &engine, kScaleMacroParamOffset, &creators};
    back.fromJSON(out.get());
    EXPECT_EQ(back.creatorValues[static_cast<size_t>(g)][7].ratio.den, 4);
    EXPECT_EQ(back.creatorValues[static_cast<size_t>(g)][1].intValue, 6);
    const cJSON* stored = cJSON_GetObjectItem(cJSON_GetObjectItem(out.get(), "scaleCreatorParams"), group.c_str());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(cJSON_GetObjectItem(stored, "2"));  // a default cell is not written
}

}  // namespace
