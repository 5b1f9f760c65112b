// Whole numbers typed into a macro's counted settings in MACRO SETTINGS:
// each takes the number, held to its field's range; text without a number
// is refused with an alert and changes nothing.
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Platform/os/Alerts.h"

#include <gtest/gtest.h>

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
        CTTText* field = find<CTTText>([&c](CTTText& t) { return t.getTag() == c.tag && t.isVisible(); });
        ASSERT_NE(field, nullptr) << c.tag;
        typeInto(*field, c.text);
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

}  // namespace
}  // namespace rareri::test
