// The tuning cells' text rules: a ratio is one number when typed, a text too
// wide is cut to whole characters and an ellipsis, and a step label carries
// one "*" while its step is edited.
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTableArea.h"

#include <gtest/gtest.h>

using namespace rareri;

TEST(TuningCells, ARatioIsOneNumberWhenDrawnAndWhenTyped)
{
    const struct {
        const char* text;
        const char* value;
        const char* unit;
        const char* typed;
    } cases[] = {{"3/2", "3/2", "", "3/2"},
                 {"2/1", "2/1", "", "2/1"},
                 {"701.955 cents", "701.955", " cents", "701.955"},
                 {"-3.5", "-3.5", "", "-3.5"},
                 {"1/1 Hz", "1/1", " Hz", "1/1"},
                 // A plus sign is no value character of a tuning cell.
                 {"+3", "+3", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTuningTTText cell(CRect(0, 0, 80, 20), nullptr, 1, nullptr, nullptr, 0.05, 0.0005, kLeftText, 10, 0xffffffff,
                           0xff4ca0df, nullptr);
        cell.setText(c.text);
        const ValueAndUnit drawn = cell.valueAndUnit(cell.getText());
        EXPECT_EQ(drawn.value, c.value);
        EXPECT_EQ(drawn.unit, c.unit);
        ASSERT_TRUE(cell.openTextEntry());
        EXPECT_EQ(cell.getText(), c.typed);
    }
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

