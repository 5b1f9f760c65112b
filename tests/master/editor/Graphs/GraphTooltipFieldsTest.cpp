// The graph tooltip's fields: labels, tags and which can be edited.
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/GraphTooltipFields.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

std::vector<int> tags(const std::vector<TooltipField>& fields)
{
    std::vector<int> t;
    for (const TooltipField& f : fields) t.push_back(f.tag);
    return t;
}

}  // namespace

TEST(GraphTooltipFields, StepsReferenceStepsAndHarmonics)
{
    // The tonic of 12 gets four fields, none of them editable.
    const auto tonic = stepFields(0, 12, false, false, "CENTS");
    EXPECT_EQ(tags(tonic), (std::vector<int>{739, 2000, 5000, 11000}));
    for (const TooltipField& f : tonic) EXPECT_FALSE(f.enabled);
    const auto third = stepFields(3, 12, true, false, "CENTS");
    // For step 3 the step's tags carry its number (2003, 5003, 11003), and with the third argument
    // true a fifth field, MACRO ADJ, is added.
    EXPECT_EQ(tags(third), (std::vector<int>{739, 2003, 5003, 11003, 741}));
    EXPECT_TRUE(third[1].enabled);
    EXPECT_EQ(third[2].label, "CENTS");
    EXPECT_EQ(third[4].label, "MACRO ADJ");
    EXPECT_FALSE(stepFields(3, 12, false, true, "CENTS")[1].enabled);  // a creator's scale is read only
    // Steps past the period, like 13 of 12, and steps below 0 get no fields.
    EXPECT_TRUE(stepFields(13, 12, false, false, "CENTS").empty());
    EXPECT_TRUE(stepFields(-1, 12, false, false, "CENTS").empty());

    // Reference step 2 of 7: its tags carry the step as 26002, 29002 and 32002.
    EXPECT_EQ(tags(referenceStepFields(2, 7, "CENTS")), (std::vector<int>{740, 26002, 29002, 32002}));
    EXPECT_TRUE(referenceStepFields(8, 7, "CENTS").empty());
    const auto harmonic = harmonicFields(0, 3);
    EXPECT_EQ(tags(harmonic), (std::vector<int>{742, 743, 744}));
    EXPECT_EQ(harmonic[1].label, "HARMONIC");
    // Harmonic index 3 of 3 is past the end, so it gets nothing.
    EXPECT_TRUE(harmonicFields(3, 3).empty());
    EXPECT_EQ(tooltipUnitLabel("commas"), "COMMAS");
}

TEST(GraphTooltipFields, FineTuningAdjustMakesTheFineDragThePlainOne)
{
    // "Fine", in either case, swaps the two drags: coarse becomes 0.0005 and fine 0.05. Any other
    // setting keeps coarse 0.05 and fine 0.0005.
    EXPECT_EQ(tooltipDragSteps("Fine").coarse, 0.0005);
    EXPECT_EQ(tooltipDragSteps("fine").fine, 0.05);
    EXPECT_EQ(tooltipDragSteps("On").coarse, 0.05);
    EXPECT_EQ(tooltipDragSteps("").fine, 0.0005);
}

// Another interval measure relabels the UNIT field of the step shown and of
// the step the table asks for.
TEST(GraphTooltip, FieldsShownFollowTheUnit)
{
    GraphTooltip tooltip(CRect(0, 0, 500, 24), nullptr, nullptr, GraphTooltip::Links{});
    tooltip.showStep(3, 12, true, false);
    tooltip.setRequestedStep(4, 12, true, false);
    // The new unit, uppercased, relabels the field of the shown step and is kept for the requested
    // one.
    tooltip.setUnitLabel("commas");
    ASSERT_EQ(tooltip.fields().size(), 5u);
    EXPECT_EQ(tooltip.fields()[2].label, "COMMAS");
    tooltip.showRequestedStep();
    EXPECT_EQ(tooltip.fields()[2].label, "COMMAS");
    // After switching to a reference step, a unit change still relabels its third field.
    tooltip.showReferenceStep(2, 7);
    tooltip.setUnitLabel("cents");
    EXPECT_EQ(tooltip.fields()[2].label, "CENTS");
}
