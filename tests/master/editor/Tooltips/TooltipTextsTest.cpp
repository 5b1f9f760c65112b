// The help texts of the master's controls by tag.
#include "master/editor/Tooltips/TooltipTexts.h"

#include <gtest/gtest.h>

#include <string>

using namespace rareri;

namespace {

// Builds the stub sources: only creator 1, parameters 0 to 3, has a description, and only tag 4001
// has a preference tooltip; all other lookups return an empty string.
TooltipSources sources(int steps)
{
    TooltipSources s;
    s.steps = steps;
    // A tag is decoded into c and p before this stub is called: 101003 arrives as creator 1,
    // parameter 3; 101004 arrives as parameter 4 and gets empty text.
    s.creatorDescription = [](int c, int p) {
        return c == 1 && p < 4 ? "creator 1 parameter " + std::to_string(p) : std::string();
    };
    s.preferenceTooltip = [](int tag) { return tag == 4001 ? std::string("a preference") : std::string(); };
    return s;
}

const std::string kStepRatio = "Drag or double-click to edit step interval as ratio. Right-click for table options.";
const std::string kPeriodRatio = "Drag or double-click to set the period as a ratio. Right-click for table options.";
const std::string kKeyCell = "Click and drag to keyboard to map this step to a key. Right-click for table options.";

TEST(TooltipTexts, TagsGiveTheirTexts)
{
    // Texts in the 2000 and 14000 ranges depend on the step count. With 12 steps, 2001 to 2011 are
    // steps and 2012 is the period; with 5 steps, 2005 is the period and 2006 has no text. Base
    // tags 2000 and 11000 are also empty.
    const struct {
        int steps;
        int tag;
        std::string text;
    } cases[] = {
        {12, 2001, kStepRatio},
        {12, 2011, kStepRatio},
        {12, 2012, kPeriodRatio},
        {5, 2005, kPeriodRatio},
        {5, 2006, ""},
        {12, 2000, ""},
        {12, 5000, ""},
        {12, 11000, ""},
        {12, 14000, kKeyCell},
        {12, 14011, kKeyCell},
        {12, 14012, ""},
        {12, 8003, "Drag or double-click to edit step frequecny. Right-click for table options."},
        {12, 8012, "Drag or double-click to edit the period frequecny. Right-click for table options."},
        {12, 8000, "Drag or double-click to set the reference frequecny."},
        {12, 11012, "Drag or double-click to edit interval between the period and previous step. Right-click for "
                    "table options."},
        {12, 1127, "Click to select scale. Right-click for scale options. Drag in list to reorder, or drag to "
                   "the file manager to export file."},
        {12, 8, "Set macro value. Right-click for macro options."},
        {12, 299, "Set macro value. Right-click for macro options."},
        {12, 300, ""},
        {7, 565, "Set the number of scale steps."},
        {12, 659, "Set the priority for the used to determine which step this macro will edit."},
        {12, 660, "Set the priority number for the used to determine which step this macro will edit."},
        {12, 101003, "creator 1 parameter 3"},
        {12, 101004, ""},
        {12, 109000, ""},
        {12, 4001, "a preference"},
        {12, 4002, ""},
        {12, 799, "Drag and drop to export converted MIDI, or click to export via file save dialog."},
        {12, -1, ""},
        {12, 1, "Click to send pitch bend/sysex dump update from all connected MIDI clients."},
    };
    // Each case gets fresh sources for its own step count; a failure reports the tag and that
    // count.
    for (const auto& c : cases) EXPECT_EQ(tooltipText(c.tag, sources(c.steps)), c.text) << c.tag << " S=" << c.steps;
}

TEST(TooltipTexts, TheTableIsAscendingAndEveryEntryHasText)
{
    int count = 0;
    const TooltipEntry* table = tooltipTable(count);
    // The table must hold exactly 100 entries.
    ASSERT_EQ(count, 100);
    for (int i = 0; i < count; ++i) {
        const std::string text = table[i].text;
        EXPECT_FALSE(text.empty()) << table[i].tag;
        if (i > 0) {
            // Tags rise strictly, so no tag appears twice.
            EXPECT_LT(table[i - 1].tag, table[i].tag);
        }
        // Looking up a table entry with empty sources gives back that entry's text, so table
        // entries need no sources.
        EXPECT_EQ(tooltipText(table[i].tag, TooltipSources{}), text) << table[i].tag;
    }
}

}  // namespace
