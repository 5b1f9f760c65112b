/*
 * Checks the frame's event routing and painting with ProbeView, a view that logs each mouse, wheel
 * and key event with the point it arrives at. The fixture nests "inner" inside a container at
 * (100, 50) and puts "outer" next to it. The logs show which view got an event and in which
 * coordinates. From them the tests check hit testing, the holding of a press, enter and exit
 * tracking, focus and modal views. Painting through the headless backend into a CRecordingContext
 * shows the rectangles drawn. The dirty and repaint-area checks show which views ask for a redraw.
 */
#include "KitFixtures.h"

#include "Platform/kit/CFrame.h"
#include "Platform/kit/CRecordingContext.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <gtest/gtest.h>

namespace {

// A view that logs the events it receives with their points.
class ProbeView : public CView {
public:
    // log is a reference to the fixture's log, which is declared before the views.
    ProbeView(const CRect& r, std::vector<std::string>& log, std::string name) : CView(r), log(log), name(name) {}
    CMouseEventResult onMouseDown(CPoint& p, int32_t) override
    {
        log.push_back(name + " down " + point(p));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& p, int32_t) override
    {
        log.push_back(name + " moved " + point(p));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& p, int32_t) override
    {
        log.push_back(name + " up " + point(p));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseEntered(CPoint&, int32_t) override
    {
        log.push_back(name + " entered");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, int32_t) override
    {
        log.push_back(name + " exited");
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& p, float d, int32_t) override
    {
        log.push_back(name + " wheel " + point(p) + " " + std::to_string(int(d)));
        return true;
    }
    int32_t onKeyDown(VstKeyCode& key) override
    {
        log.push_back(name + " key " + std::to_string(key.character));
        return 1;
    }
    // Filling its own rect and clearing the dirty mark means a paint that reaches this view cleans
    // it; the dirty tests rely on that.
    void draw(CDrawContext* context) override
    {
        context->setFillColor(kWhiteCColor);
        context->fillRect(size);
        setDirty(false);
    }
    static std::string point(const CPoint& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
    // When true, the frame sends this view moves even with no button down.
    bool wantsHoverMoves() const override { return hover; }
    bool hover = false;

    std::vector<std::string>& log;
    std::string name;
};

struct FrameFixture : ::testing::Test {
    LoggingEditor editor;
    CFrame* frame = new CFrame({0, 0, 400, 300}, nullptr, &editor);
    std::vector<std::string> log;
    // A container at (100, 50) holding "inner" at (10, 10) of its own
    // coordinates; "outer" lies beside it in the frame.
    CViewContainer* box = new CViewContainer({100, 50, 300, 250});
    ProbeView* inner = new ProbeView({10, 10, 60, 40}, log, "inner");
    ProbeView* outer = new ProbeView({0, 0, 50, 50}, log, "outer");

    FrameFixture()
    {
        box->addView(inner);
        frame->addView(box);
        frame->addView(outer);
    }
    ~FrameFixture() override { frame->forget(); }
    HeadlessFrameBackend* backend() { return static_cast<HeadlessFrameBackend*>(frame->getBackend()); }
};

TEST_F(FrameFixture, MouseEventsReachTheViewUnderThePointInItsParentsCoordinates)
{
    // Inner lies at container x 10..60, y 10..40; 115 − 100 and 65 − 50 give 15,15 in the
    // container's coordinates.
    CPoint p{115, 65};
    EXPECT_EQ(frame->onMouseDown(p, kLButton), kMouseEventHandled);
    CPoint moved{500, 500};
    // Inner holds the press, so moves and the release far outside it still reach it, at 400,450.
    frame->onMouseMoved(moved, kLButton);
    frame->onMouseUp(moved, kLButton);
    EXPECT_EQ(log, (std::vector<std::string>{"inner down 15,15", "inner moved 400,450", "inner up 400,450"}));

    // (350, 20) lies right of the container (which ends at x 300) and away from outer.
    CPoint empty{350, 20};
    EXPECT_EQ(frame->onMouseDown(empty, kLButton), kMouseEventNotHandled);
}

TEST_F(FrameFixture, TheTopmostOfOverlappingViewsTakesThePress)
{
    auto* cover = new ProbeView({100, 50, 200, 150}, log, "cover");
    // Added last, so it lies on top; it sits in the frame and gets frame coordinates.
    frame->addView(cover);
    CPoint p{115, 65};
    frame->onMouseDown(p, kLButton);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "cover down 115,65");
}

TEST_F(FrameFixture, HiddenAndMouseDisabledViewsLetThePressThrough)
{
    // The + turns each lambda into a plain function pointer, so both fit one list.
    for (auto hide : {+[](CView* v) { v->setVisible(false); }, +[](CView* v) { v->setMouseEnabled(false); }}) {
        auto* cover = new ProbeView({100, 50, 200, 150}, log, "cover");
        frame->addView(cover);
        hide(cover);
        log.clear();
        CPoint p{115, 65};
        frame->onMouseDown(p, kLButton);
        CPoint up = p;
        frame->onMouseUp(up, kLButton);
        EXPECT_EQ(log.front(), "inner down 15,15");
        // Removed so that the next loop's cover is the only one on top.
        frame->removeView(cover);
    }
}

TEST_F(FrameFixture, WheelAndKeysReachTheirViews)
{
    // (20, 20) lies on outer.
    frame->onWheel({20, 20}, kMouseWheelAxisY, 3, 0);
    EXPECT_FALSE(frame->onWheel({20, 20}, kMouseWheelAxisX, 3, 0));
    VstKeyCode key{'a', 0, 0};
    EXPECT_EQ(frame->onKeyDown(key), -1);  // no focus view yet
    frame->setFocusView(inner);
    // The key reaches the focus view: 'a' is 97.
    EXPECT_EQ(frame->onKeyDown(key), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"outer wheel 20,20 3", "inner key 97"}));
}

TEST_F(FrameFixture, PointerEnterAndExitFollowTheDeepestViewUnderIt)
{
    CPoint p{115, 65};
    frame->onMouseMoved(p, 0);
    CPoint q{20, 20};
    frame->onMouseMoved(q, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"inner entered", "inner exited", "outer entered"}));
    EXPECT_EQ(frame->getMouseOverView(), outer);
    // Removing the view under the pointer clears the frame's mouse-over view.
    frame->removeView(outer);
    EXPECT_EQ(frame->getMouseOverView(), nullptr);
}

TEST_F(FrameFixture, AViewThatFollowsThePointerGetsItsMovesWithoutAButton)
{
    inner->hover = true;
    CPoint p{115, 65};
    frame->onMouseMoved(p, 0);
    CPoint q{120, 70};
    // Hover moves arrive in the container's coordinates: 20,20 from 120,70.
    frame->onMouseMoved(q, 0);
    CPoint r{20, 20};
    frame->onMouseMoved(r, 0);  // "outer" does not ask for them
    EXPECT_EQ(log, (std::vector<std::string>{"inner entered", "inner moved 15,15", "inner moved 20,20", "inner exited",
                                             "outer entered"}));
}

TEST_F(FrameFixture, ViewSearchGoesIntoContainersOnlyWhenDeep)
{
    EXPECT_EQ(frame->getViewAt({115, 65}, false), box);
    EXPECT_EQ(frame->getViewAt({115, 65}, true), inner);
    // (250, 200) is inside the container but beside inner, so even a deep search finds nothing.
    EXPECT_EQ(frame->getViewAt({250, 200}, true), nullptr);
    // Adding the container's offset (100, 50) turns (10, 10) into (110, 60).
    EXPECT_EQ(inner->localToFrame({10, 10}), (CPoint{110, 60}));
    EXPECT_EQ(inner->frameRect(), (CRect{110, 60, 160, 90}));
}

TEST_F(FrameFixture, RemovingTheViewThatTookThePressEndsItsEvents)
{
    CPoint p{115, 65};
    frame->onMouseDown(p, kLButton);
    box->removeView(inner);
    CPoint up = p;
    // Once the holding view is gone, the release reaches no one, and inner never hears it.
    EXPECT_EQ(frame->onMouseUp(up, kLButton), kMouseEventNotHandled);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FrameFixture, TheRecordingContextShowsWhatTheFrameDraws)
{
    box->setBackgroundColor({10, 20, 30, 255});
    frame->setBackgroundColor({1, 2, 3, 255});
    CRecordingContext context;
    backend()->paint(&context, true);
    auto rects = context.ofKind(CRecordingContext::kRect);
    ASSERT_EQ(rects.size(), 4u);
    // Drawing order: frame background, container background, inner, outer.
    EXPECT_EQ(rects[0].rect, (CRect{0, 0, 400, 300}));
    EXPECT_EQ(rects[0].fillColor, (CColor{1, 2, 3, 255}));
    EXPECT_EQ(rects[1].rect, (CRect{100, 50, 300, 250}));
    EXPECT_EQ(rects[1].fillColor, (CColor{10, 20, 30, 255}));
    EXPECT_EQ(rects[2].rect, (CRect{110, 60, 160, 90}));  // inner in frame coordinates
    EXPECT_EQ(rects[3].rect, (CRect{0, 0, 50, 50}));

    // Only what meets the update rectangle is drawn, clipped to it.
    context.clear();
    frame->invalidRect({0, 0, 40, 40});
    backend()->paint(&context);
    rects = context.ofKind(CRecordingContext::kRect);
    // Only the frame background, filled over the update rectangle, and outer meet (0, 0, 40, 40);
    // the container starts at x 100.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect, (CRect{0, 0, 40, 40}));
    EXPECT_EQ(rects[1].rect, (CRect{0, 0, 50, 50}));

    // A hidden view is not drawn.
    context.clear();
    outer->setVisible(false);
    backend()->paint(&context, true);
    // Four rectangles minus outer's.
    EXPECT_EQ(context.ofKind(CRecordingContext::kRect).size(), 3u);
}

TEST_F(FrameFixture, IdleAsksToRepaintDirtyViewsOnly)
{
    CRecordingContext context;
    backend()->paint(&context, true);
    // Clears what the backend was asked to repaint, so only what idle() asks for is seen next.
    backend()->invalid = {};
    frame->idle();
    EXPECT_TRUE(backend()->invalid.isEmpty());
    inner->setDirty(true);
    frame->idle();
    // The repaint request is inner's rect in frame coordinates.
    EXPECT_EQ(backend()->invalid, (CRect{110, 60, 160, 90}));
}

TEST_F(FrameFixture, AViewOutsideTheFrameAsksForNoRedrawUntilTheFrameReachesIt)
{
    // A help line below the frame's bottom, shown only when the frame grows.
    auto* below = new ProbeView({0, 310, 400, 340}, log, "below");
    // Its rect starts at y 310, below the frame's 300-pixel height.
    frame->addView(below);
    CRecordingContext context;
    backend()->paint(&context, true);
    below->setDirty(true);
    EXPECT_FALSE(frame->isDirty());
    // At 340 tall the frame reaches the view, and its dirty mark now counts.
    ASSERT_TRUE(frame->setSize(400, 340));
    EXPECT_TRUE(frame->isDirty());
}

TEST_F(FrameFixture, AViewOutsideItsContainerAsksForNoRedraw)
{
    // A child placed beyond its container's edge can never be drawn, so its
    // mark would never be cleaned.
    auto* box = new CViewContainer({0, 0, 100, 100}, frame);
    frame->addView(box);
    auto* outside = new ProbeView({150, 150, 160, 160}, log, "outside");
    box->addView(outside);
    CRecordingContext context;
    backend()->paint(&context, true);
    // Drops the areas gathered by earlier paints, so only those from idle() below are seen.
    frame->takeRepaintAreas();
    backend()->invalid = {};
    outside->setDirty(true);
    frame->idle();
    EXPECT_TRUE(backend()->invalid.isEmpty());
    EXPECT_TRUE(frame->takeRepaintAreas().empty());
}

// A row scrolled up until only its bottom edge shows keeps its cells inside
// itself, but above the list: they are never drawn, so they must not keep
// the frame redrawing; a cell partly shown asks for that part alone.
TEST_F(FrameFixture, AViewTheContainersAroundItCutAwayAsksForNoRedraw)
{
    auto* list = new CViewContainer({0, 100, 200, 200}, frame);
    frame->addView(list);
    // In the list, the row spans y −22..2, so only its last 2 pixels fall inside the list, at
    // frame y 100..102.
    auto* row = new CViewContainer({0, -22, 200, 2}, frame);
    list->addView(row);
    // In the list this cell spans y −22..0, wholly above the list.
    auto* hiddenCell = new ProbeView({0, 0, 100, 22}, log, "hidden");
    // In the list this cell spans y −22..2; its part inside the list is frame x 100..200, y
    // 100..102.
    auto* shownCell = new ProbeView({100, 0, 200, 24}, log, "shown");
    row->addView(hiddenCell);
    row->addView(shownCell);
    CRecordingContext context;
    backend()->paint(&context, true);
    frame->takeRepaintAreas();
    backend()->invalid = {};

    hiddenCell->setDirty(true);
    EXPECT_FALSE(frame->isDirty());
    frame->idle();
    EXPECT_TRUE(frame->takeRepaintAreas().empty());

    shownCell->setDirty(true);
    EXPECT_TRUE(frame->isDirty());
    frame->idle();
    EXPECT_EQ(frame->takeRepaintAreas(), (std::vector<CRect>{{100, 100, 200, 102}}));
    backend()->paint(&context, false);
    EXPECT_FALSE(frame->isDirty()) << "the part shown is drawn and cleans the cell";
}

TEST_F(FrameFixture, ModalViewTakesEveryEventUntilRemoved)
{
    auto* modal = new ProbeView({0, 0, 10, 10}, log, "modal");
    frame->setModalView(modal);
    CPoint p{115, 65};
    // The modal view gets the press in frame coordinates, although inner lies under the point.
    frame->onMouseDown(p, kLButton);
    VstKeyCode key{'x', 0, 0};
    // The key goes to the modal view too: 'x' is 120.
    frame->onKeyDown(key);
    frame->setModalView(nullptr);
    frame->onMouseDown(p, kLButton);
    EXPECT_EQ(log, (std::vector<std::string>{"modal down 115,65", "modal key 120", "inner down 15,15"}));
    // Clearing the modal view also takes it out of the frame.
    EXPECT_FALSE(frame->isChild(modal));
}

// A press that pops up a modal view (a button opening a menu) never gets
// its release: once the modal view is gone, the pointer's moves and the
// next press go where the pointer is.
TEST_F(FrameFixture, APressThatOpensAModalViewLeavesNoHolderBehind)
{
    auto* modal = new ProbeView({0, 0, 10, 10}, log, "modal");
    CPoint p{115, 65};
    frame->onMouseDown(p, kLButton);  // "inner" holds the press
    frame->setModalView(modal);
    // This release is the one the press never gets back.
    frame->onMouseUp(p, kLButton);
    frame->setModalView(nullptr);
    log.clear();
    CPoint q{20, 20};
    frame->onMouseMoved(q, 0);
    frame->onMouseDown(q, kLButton);
    frame->onMouseUp(q, kLButton);
    // No holder is left, so the move enters outer and the next press and release go to it.
    EXPECT_EQ(log, (std::vector<std::string>{"outer entered", "outer down 20,20", "outer up 20,20"}));
}

}  // namespace
