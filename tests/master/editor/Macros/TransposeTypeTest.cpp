// A Transpose macro's TYPE in MACRO SETTINGS: the field names the type, and
// a wheel notch, a drag step and a typed number or name each choose one.
#include "tests/master/editor/Macros/MacroTestSupport.h"

#include "Platform/kit/CRecordingContext.h"

#include <gtest/gtest.h>

#include <string>

namespace rareri::test {
namespace {

// Fixture with one global Transpose macro, selected on the MACROS page, and that macro's visible
// TYPE field found among the editor's views.
struct TransposeType : MacroFixture {
    void SetUp() override
    {
        ASSERT_TRUE(editor().open(&window));
        addMacro(kMacroTypeTranspose);
        editor().uiPage = 1;
        editor().relayout();
        settle();
        control(kGUIMacroList, 0);
        field = find<CTTText>([](CTTText& t) { return t.getTag() == kMacroTransposeType && t.isVisible(); });
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override { editor().close(); }
    // Waits for the worker to apply posted records, runs the idle step so values reach their
    // controls, then draws the whole frame into a recording context.
    void settle()
    {
        waitForWorker(*plug);
        editor().idle();
        CRecordingContext context;
        editor().getFrame()->drawRect(&context, editor().getFrame()->getViewSize());
    }
    // Reads the stored choice of global macro 0; the overload below types text into the field and
    // settles.
    int type() { return globalMacro(0).transposeType; }
    void type(const char* text)
    {
        typeInto(*field, text);
        settle();
    }

    CTTText* field = nullptr;
};

TEST_F(TransposeType, ShowsItsChoiceAndTakesTheWheelADragAndTyping)
{
    const char* const names[] = {"TRANSPOSE", "MODE", "SHIFT KEYS", "MODULATE", "TRANSPOSE ALT"};
    EXPECT_EQ(field->getText(), names[0]);
    const CPoint inside(field->getViewSize().left + 4, field->getViewSize().top + 4);
    // Each notch up moves one choice, from TRANSPOSE (0) to TRANSPOSE ALT (4), and the field's
    // text follows names[t].
    for (int t = 1; t <= 4; ++t) {
        ASSERT_TRUE(field->onWheel(inside, 1.0f, 0));
        settle();
        EXPECT_EQ(type(), t) << "a notch up";
        EXPECT_EQ(field->getText(), names[t]);
    }
    // At 4, a further notch up leaves 4: the choice stops at the end rather than wrapping.
    field->onWheel(inside, 1.0f, 0);
    settle();
    EXPECT_EQ(type(), 4) << "the last choice holds";
    field->onWheel(inside, -1.0f, 0);
    settle();
    EXPECT_EQ(type(), 3) << "a notch down";

    // A drag down a little further than one step's distance.
    CPoint at = inside;
    // The press must ask for the move and release events, or the drag below never reaches the
    // field.
    ASSERT_NE(field->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    CPoint down(inside.x, inside.y + 110);
    field->onMouseMoved(down, kLButton);
    field->onMouseUp(down, kLButton);
    settle();
    EXPECT_EQ(type(), 2) << "a drag step down";

    const struct {
        const char* text;
        int type;
    } typed[] = {{"1", 1}, {"mode", 1}, {"Shift keys", 2}, {"0", 0}, {"9", 4}, {"what", 4}};
    for (const auto& c : typed) {
        type(c.text);
        EXPECT_EQ(type(), c.type) << c.text;
    }
    EXPECT_TRUE(plug->canUndo());
}

}  // namespace
}  // namespace rareri::test
