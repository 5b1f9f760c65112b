// Numbers typed into a macro's settings in MACRO SETTINGS: a counted
// setting takes the number, held to its field's range; text without a
// number is refused with an alert and changes nothing; the value a setting
// has already makes no undo step; a ratio setting reads sizes as the step
// lists do.
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Platform/os/Alerts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rareri::test {
namespace {

struct TypedWholeSettings : MacroFixture {
    void SetUp() override
    {
        ASSERT_TRUE(editor().open(&window));
        // A second scale for the morph to follow.
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = 1;
        apply(std::move(insert));
        for (int type : {kMacroTypePriorityAdjuster, kMacroTypeRandomise, kMacroTypeScaleMorph, kMacroTypeSnapToRatio})
            addMacro(type);
        editor().uiPage = 1;
        editor().relayout();
        settle();
        Alerts::getInstance().takeAll();
    }
    void TearDown() override
    {
        editor().close();
        Alerts::getInstance().takeAll();
    }
    void settle()
    {
        waitForWorker(*plug);
        editor().idle();
    }
};

TEST_F(TypedWholeSettings, TakeANumberHeldToTheFieldsRangeAndRefuseOtherText)
{
    const struct {
        int row, tag;
        const char* text;
        double value;
        bool refused;
    } cases[] = {
        {0, kMacroPAdjPriority, "3", 3, false},
        {0, kMacroPAdjPriority, "9", 4, false},
        {0, kMacroPAdjPriority, "-2", 0, false},
        {0, kMacroPAdjPriority, "two", 0, true},
        {0, kMacroPAdjPriorityNum, "200", 127, false},
        {0, kMacroPAdjPickup, "1", 1, false},
        {0, kMacroPAdjPickup, "2", 1, false},  // "OFF" needs the adjuster's mode
        {1, kMacroRandomMode, "2", 2, false},
        {1, kMacroRandomMode, "7", 3, false},
        {1, kMacroRandomMode, "nan", 3, true},
        {2, kMacroScaleMorphScale, "2", 1, false},  // counted from 1, as shown
        {2, kMacroScaleMorphScale, "9", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        control(kGUIMacroList, float(c.row));
        if (c.tag == kMacroScaleMorphScale) {
            // The morph scale is an option menu: its text reaches the editor
            // as a typed field's would.
            editor().setParameterFromText(c.tag, c.text, false);
        } else {
            CTTText* field = find<CTTText>([&c](CTTText& t) { return t.getTag() == c.tag && t.isVisible(); });
            ASSERT_NE(field, nullptr) << c.tag;
            typeInto(*field, c.text);
        }
        settle();
        EXPECT_EQ(globalMacro(c.row).getParam(c.tag), c.value) << c.tag;
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), c.refused ? 1u : 0u);
    }
}

// The value a setting has, typed again, changes nothing and leaves no undo
// step.
TEST_F(TypedWholeSettings, TheValueAlreadySetLeavesNoUndoStep)
{
    const struct {
        int row, tag;
    } cases[] = {{0, kMacroPAdjPriority}, {3, kMacroSnapPrimeLimit}, {3, kMacroSnapTenneyHeight}, {3, kMacroSnapCompoundLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        control(kGUIMacroList, float(c.row));
        settle();
        CTTText* field = find<CTTText>([&c](CTTText& t) { return t.getTag() == c.tag && t.isVisible(); });
        ASSERT_NE(field, nullptr);
        const size_t steps = plug->undoHistory.size();
        // The shown number written another way ("5" as "5.0").
        typeInto(*field, (field->getText() + ".0").c_str());
        settle();
        EXPECT_EQ(plug->undoHistory.size(), steps);
    }
}

// While sizes show, a ratio setting takes the measure's units or cents, and
// refuses other text (a frequency) with an alert.
TEST_F(TypedWholeSettings, ASizeTypedIntoARatioSettingIsReadAsTheListsRead)
{
    control(kGUIMacroList, 3.0f);
    editor().valueDisplay = 1;
    editor().displayModesChanged();
    settle();
    CTTText* field = find<CTTText>([](CTTText& t) { return t.getTag() == kMacroSnapError && t.isVisible(); });
    ASSERT_NE(field, nullptr);
    const auto error = [&] { return globalMacro(3).convertError.value(); };
    typeInto(*field, "12c");
    settle();
    EXPECT_NEAR(1200.0 * std::log2(error()), 12.0, 1e-9);
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());
    typeInto(*field, "440 Hz");
    settle();
    EXPECT_NEAR(1200.0 * std::log2(error()), 12.0, 1e-9) << "nothing changed";
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
    editor().valueDisplay = 0;
    editor().displayModesChanged();
}

}  // namespace
}  // namespace rareri::test
