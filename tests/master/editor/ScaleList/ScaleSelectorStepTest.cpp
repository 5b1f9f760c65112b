// The scale list's Scale and Morph Scale fields: one wheel notch or one drag
// step moves the chosen scale by one, in the gesture's direction.
#include "tests/master/editor/Control/OpenEditor.h"

#include "master/engine/Plug.h"

#include <gtest/gtest.h>

namespace rareri {
namespace {

// The scale index a field stands for: the active or the morph scale.
int chosen(OpenEditor& e, int tag)
{
    return int(std::lround(e.plug->getPlain(tag)));
}

void choose(OpenEditor& e, int tag, int index)
{
    e.plug->setParameterAutomated(tag, e.plug->toNormalised(tag, float(index)));
    e.step();
    ASSERT_EQ(chosen(e, tag), index);
}

TEST(ScaleSelectorSteps, ANotchOrADragStepMovesTheScaleByOne)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    for (int i = 1; i < 14; ++i) {
        e.post(insertAtEnd(e, ScaleListEDLEntry::kInsertDefault));
        waitForWorker(*e.plug);
    }
    e.step();
    ASSERT_EQ(e.plug->scaleCount(), 14);
    for (int tag : {kParamScale, kParamMorphScale}) {
        SCOPED_TRACE(tag);
        auto* field = e.viewWithTag<ScaleSelectorText>(tag);
        ASSERT_NE(field, nullptr);
        const CRect r = field->getViewSize();
        const CPoint inside(r.left + 4, r.top + 4);
        struct Case {
            int from;
            float notch;
            int to;
        };
        for (const Case& c : {Case{2, 1.0f, 3}, Case{4, -1.0f, 3}, Case{10, 1.0f, 11}, Case{13, 1.0f, 13},
                              Case{0, -1.0f, 0}, Case{12, 1.0f, 13}}) {
            choose(e, tag, c.from);
            ASSERT_TRUE(field->onWheel(inside, c.notch, 0));
            e.step();
            EXPECT_EQ(chosen(e, tag), c.to) << "a notch " << c.notch << " from " << c.from;
        }
        // A drag up by a little more than one step's distance, then down.
        for (int direction : {-1, 1}) {
            choose(e, tag, 5);
            CPoint at = inside;
            ASSERT_EQ(field->onMouseDown(at, kLButton), kMouseEventHandled);
            CPoint moved(inside.x, inside.y + direction * 6);
            field->onMouseMoved(moved, kLButton);
            field->onMouseUp(moved, kLButton);
            e.step();
            EXPECT_EQ(chosen(e, tag), 5 - direction) << "a drag step " << (direction < 0 ? "up" : "down");
        }
    }
}

}  // namespace
}  // namespace rareri
