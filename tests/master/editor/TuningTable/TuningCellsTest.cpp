// The tuning cells' text rules: a ratio is one number when typed, a text too
// wide is cut to whole characters and an ellipsis, and a step label carries
// one "*" while its step is edited.
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTableArea.h"

#include <gtest/gtest.h>

using namespace rareri;

TEST(TuningCells, TypedValueTextKeepsARatioWhole)
{
    const struct {
        const char* text;
        const char* value;
    } cases[] = {{"3/2", "3/2"}, {"701.955 cents", "701.955"}, {"-3.5", "-3.5"}, {"+3", ""}, {"1/1 Hz", "1/1"}};
    for (const auto& c : cases) EXPECT_EQ(tuningValueText(c.text), c.value) << c.text;
}

TEST(TuningCells, TooWideTextsAreCutToWholeCharactersAndAnEllipsis)
{
    // Each byte is one unit wide here.
    auto fitsIn = [](size_t room) { return [room](const std::string& t) { return t.size() <= room; }; };
    EXPECT_EQ(shortenedText("1.059463", fitsIn(8)), "1.059463");
    EXPECT_EQ(shortenedText("1.059463", fitsIn(6)), "1.0\xe2\x80\xa6");
    // "é" is two bytes: never cut in half.
    EXPECT_EQ(shortenedText("ab\xc3\xa9xyz", fitsIn(6)), "ab\xe2\x80\xa6");
    // Nothing fits: the ellipsis alone stays.
    EXPECT_EQ(shortenedText("1.059463", fitsIn(1)), "\xe2\x80\xa6");
}

TEST(TuningCells, StepLabelMarksAnEditedStepOnce)
{
    StepLabel label(CRect(0, 0, 60, 20), "7", nullptr, 0, 10, 0xffffffff);
    label.setModified(true);
    label.setModified(true);
    EXPECT_EQ(label.shownText(), "7*");
    label.setModified(false);
    EXPECT_EQ(label.shownText(), "7");
    label.setName("PERIOD");
    EXPECT_EQ(label.shownText(), "PERIOD");
}

TEST(TuningContextIndex, RowsCountFromTheOtherEndWhileSortedUpwards)
{
    const struct {
        int row, rows;
        bool up;
        int index;
    } cases[] = {{0, 13, true, 12}, {12, 13, true, 0}, {5, 13, false, 5}, {-1, 13, true, -1}, {-1, 13, false, -1}};
    for (const auto& c : cases) EXPECT_EQ(tuningContextIndex(c.row, c.rows, c.up), c.index) << c.row << " " << c.up;
}
