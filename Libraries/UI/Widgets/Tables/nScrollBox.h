#pragma once
// nScrollBox: a page whose children move as a whole to scroll a content
// area larger than the box. It draws thin scroll bars (thumbs only),
// scrolls with the wheel and by dragging a thumb, and keeps the position as
// two fractions 0..1. A position request is stored atomically and applied
// in the next drawing pass, so any thread may ask for one; children move
// only while the box draws.
//
// Both the box's own mouse handling and every table use one scroll-bar hit
// test (barAt), by the box's right and bottom edges, so a table placed
// anywhere in its parent agrees with the box about what is a bar.

#include "Libraries/PlugBase/AtomicFlag.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"

#include <atomic>
#include <vector>

class CControlListener;
class COptionMenu;

class nScrollBox : public nPage {
public:
    enum class Bar { none, horizontal, vertical };
    // The thumb colour (kit word: red 22, green 46, blue 64).
    static constexpr uint32_t kThumbColour = 0xff402e16;

    nScrollBox(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, bool horizontalScrolling,
               bool verticalScrolling);

    virtual int getScrollBarWidth() const { return scrollBarWidth; }
    virtual bool isHorizontalBarShown() const { return horizontalBarShown; }
    virtual bool isVerticalBarShown() const { return verticalBarShown; }
    // Ask for the position that brings a direct child to the left / top;
    // false for a view that is not a direct child.
    virtual bool scrollToViewX(CView* view);
    virtual bool scrollToViewY(CView* view);
    // Stores the switch only; the bars follow at the next drawing pass.
    virtual void setHorizontalScrolling(bool on) { horizontalScrolling = on; }
    virtual void setVerticalScrolling(bool on) { verticalScrolling = on; }
    // Taken into account at the next content measurement.
    virtual void setMargins(float left, float top, float right, float bottom);
    // Vertical positions in whole steps of pixels (a table's row height):
    // the content's top stays on a step wherever a fraction, the wheel or
    // the bar puts it, the last step shows the content's end whole, and a
    // wheel notch moves one step. 0 (the default): any position.
    void setScrollStepY(float pixels) { scrollStepY = pixels; }
    // The fraction one vertical step spans; 0 without steps or while the
    // content fits.
    float scrollStepFractionY();
    // The vertical fraction a request stands at once applied: itself
    // clamped, or the step it rounds to.
    float reachedFractionY(float requested) const;
    // Any thread: the fraction is applied (clamped) in the next drawing pass.
    virtual void setScrollX(float fraction);
    virtual void setScrollY(float fraction);
    virtual void applyScrollX();
    virtual void applyScrollY();
    // How far the children move when the vertical position asked for is
    // applied: 0 while none waits.
    float pendingShiftY();
    virtual void drawScrollBars(CDrawContext* context);
    virtual void drawHorizontalBar(CDrawContext* context);
    virtual void drawVerticalBar(CDrawContext* context);
    virtual float updateContentWidth();
    virtual float updateContentHeight();
    virtual bool hasChild(const CView* view) const;

    // The bar under a point of the parent's coordinates, as the last drawing
    // pass showed the bars; the vertical bar wins in the corner square.
    Bar barAt(const CPoint& where) const;
    // Views outside the child list that scroll sideways with the box (column
    // headings); not owned.
    void addScrolledView(CView* view) { scrolledViews.push_back(view); }
    void removeScrolledView(CView* view);
    // Pops menu up at a point of the parent's coordinates: the menu joins
    // the box at a one-pixel rectangle there and opens. Menus choose
    // asynchronously, so the menu stays a child while it is open and leaves
    // at the first event or drawing pass after it closed. 2 without a menu.
    CMouseEventResult popupMenu(COptionMenu* menu, const CPoint& where);
    // The tag of the deepest control under a point of the parent's
    // coordinates, -1 when none.
    int tagAt(const CPoint& where) const;

    float getScrollX() const { return scrollX; }
    float getScrollY() const { return scrollY; }
    float getMarginLeft() const { return marginLeft; }
    float getMarginTop() const { return marginTop; }
    CControlListener* getListener() const { return listener; }
    bool isDraggingThumb() const { return draggingHorizontal || draggingVertical; }
    // Forgets the content size and the applied position (the children were
    // laid out afresh); the scrolled views return to where they started.
    void resetScrollPosition();

    // A position request waiting for the drawing pass counts as a change to
    // draw, whichever thread made it.
    bool isDirtyWithin(const CRect& shown) const override
    {
        return nPage::isDirtyWithin(shown) || scrollXChanged.isSet() || scrollYChanged.isSet();
    }
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CView* getViewAt(const CPoint& where, bool deep = false) const override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    // A thumb drag ends as at its release; a press a child holds is passed on.
    void forgetPress() override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "nScrollBox" || nPage::isTypeOf(name); }

protected:
    // Gives the press a child holds up without a release reaching the
    // child's own logic as a click: a field ends its drag (pointer shown,
    // gesture ended), a push button lets go without reporting a click.
    void abandonPress();
    // Takes a closed pop-up menu out of the child list.
    void dropClosedMenu();
    // The last child of the content (a row or the insert marker): an open
    // pop-up menu, added last, is none, so the scroll is not clamped to it.
    const CView* lastContentChild() const;
    // The children that move vertically / sideways.
    void moveChild(CView* child, CCoord dx, CCoord dy);
    // How far the children move to stand at the requested fraction.
    float shiftToY(float requested);
    // The largest fraction of the range one wheel notch may move along an
    // axis; the box itself sets no bound below the tenth of its range.
    virtual float longestWheelStep(CMouseWheelAxis) { return 1.0f; }
    // The pixels the whole vertical range spans (fraction 0 to 1).
    float scrollRangeY() const;
    // Passes the wheel event to the children with forwardingWheel raised.
    bool forwardWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons);
    float verticalBarWidth() const { return verticalBarShown ? float(scrollBarWidth) : 0.0f; }
    float horizontalBarWidth() const { return horizontalBarShown ? float(scrollBarWidth) : 0.0f; }

    float contentWidth = 0, contentHeight = 0;
    float scrollX = 0, scrollY = 0;
    float lastDeltaY = 0;
    bool horizontalScrolling, verticalScrolling;
    bool horizontalBarShown = false, verticalBarShown = false;
    bool draggingHorizontal = false, draggingVertical = false;
    bool forwardingWheel = false;
    int scrollBarWidth = 13;
    float marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    float minimumThumb = 0.2f;
    float scrollStepY = 0;
    std::atomic<float> requestedX{0}, requestedY{0};
    mutable AtomicFlag scrollXChanged, scrollYChanged;
    CControlListener* listener;
    std::vector<CView*> scrolledViews;
    // How far the scrolled views have moved sideways.
    CCoord scrolledOffsetX = 0;
    COptionMenu* openMenu = nullptr;
};
