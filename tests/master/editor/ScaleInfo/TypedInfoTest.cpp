// Typed texts of the scale information fields, read as the values the
// fields report.
#include "master/editor/ScaleInfo/TypedInfo.h"

#include "master/engine/RareriEditorTags.h"
#include "master/model/Ratio.h"

#include <gtest/gtest.h>

using namespace rareri;

TEST(TypedInfo, ReadsCountsKeysFrequenciesAndPeriods)
{
    const LIMConvert cents;
    const std::vector<int> choices = {57, 60, 64, 69};
    struct Case {
        int tag;
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {kSteps, "19", 19.0f},
        {kSteps, " 7 ", 7.0f},
        {kSteps, "7.5", std::nullopt},
        {kSteps, "seven", std::nullopt},
        {kMapSize, "", std::nullopt},
        {kMapStartKey, "60", 60.0f},
        {kMapStartKey, "C3", 60.0f},
        {kMapStartKey, "c#3", 61.0f},
        {kMapStartKey, "Bb-2", 10.0f},
        {kMapStartKey, "H3", std::nullopt},
        {kMapStartKey, "128", std::nullopt},
        {kMapStartKey, "G9", std::nullopt},
        {kRefKey, "A3", 3.0f},
        {kRefKey, "D3", std::nullopt},  // not among the choices
        {kRefFreq, "440", float((440.0 - 0.001) / 21999.999)},
        {kRefFreq, "0", std::nullopt},
        {kRefFreq, "nan", std::nullopt},
        {kScaleInfoPeriod, "3/2", float(ratioToSliderValue({1.5, 1.0}))},
        {kScaleInfoPeriod, "2", float(ratioToSliderValue({2.0, 1.0}))},
        {kScaleInfoPeriod, "3/0", std::nullopt},
        {kScaleInfoPeriod, "-2", std::nullopt},
        {kScaleInfoPeriodLog, "1200", float(ratioToSliderValue({2.0, 1.0}))},
        {kScaleInfoPeriodLog, "x", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<float> value = typedInfoValue(c.tag, c.text, cents, choices, -2);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.tag << " '" << c.text << "'";
        if (value) {
            EXPECT_NEAR(*value, *c.value, 1e-6) << c.tag << " '" << c.text << "'";
        }
    }
}
