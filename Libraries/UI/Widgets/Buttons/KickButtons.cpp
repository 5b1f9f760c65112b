/*
 * Implements the layout's kick buttons and two movie buttons. nKickButton picks one of three
 * images from a vertical strip by its active state and value, and nTTKickButton draws text
 * instead. nStrokedTTKickButton adds a rounded background, a right-click tag swap and a choice of
 * whether the listener hears the press on click or on release. nDragButton starts a drag of the
 * source's data once the pointer passes a threshold. CMovieButton3 records Alt presses, and
 * nGUIModeButton steps through modes by which half is clicked.
 */
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"

#include <algorithm>
#include <cmath>

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Bitmaps/RoundedRectBitmaps.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/DrawingHooks.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/kit/CFrame.h"

namespace {

constexpr uint32_t kPressedColour = 0xff8bafc6;

}  // namespace

nKickButton::nKickButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                         const CPoint& offset, CCoord heightOfOneImage)
    : CKickButton(rect, listener, tag, heightOfOneImage, background, offset)
{}

void nKickButton::setActive(bool on)
{
    active = on;
    setDirty(true);
}

void nKickButton::draw(CDrawContext* context)
{
    setDirty(false);
    // The dirty flag is cleared first, so a button without a background still counts as drawn.
    if (!background) return;
    // The strip row is 2 when inactive, 1 when pressed and 0 otherwise. For example, with
    // heightOfOneImage 20 a pressed button reads from offset.y + 20.
    const CCoord image = !active ? 2 : value != 0 ? 1 : 0;
    const CPoint source{offset.x, offset.y + image * heightOfOneImage};
    CRect r = size;
    // Clips the destination to the bitmap's size, so a rect larger than the strip never draws past
    // its width or height.
    r.right = std::min(r.right, r.left + background->getWidth());
    r.bottom = std::min(r.bottom, r.top + background->getHeight());
    background->draw(context, r, source);
}

CMouseEventResult nKickButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // An inactive button takes the press and does nothing: no edit gesture,
    // no report.
    if (!active) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CKickButton::onMouseDown(where, buttons);
}

nTTKickButton::nTTKickButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                             const char* text, float fontSize, uint32_t onColour, uint32_t offColour, int alignment)
    : nKickButton(rect, listener, tag, nullptr, CPoint{}, 0), text(text ? text : ""), font(font), fontSize(fontSize),
      onColour(onColour), offColour(offColour), alignment(alignment)
{}

void nTTKickButton::draw(CDrawContext* context)
{
    setDirty(false);
    // An inactive button always draws in offColour and unshifted, whatever its value; a pressed
    // one moves down one pixel.
    const bool pressed = value != 0 && active;
    CRect r = size;
    if (pressed) r.offset(0, 1);
    drawTTString(context, r, font, text.c_str(), alignment, true, fontSize, 0, pressed ? onColour : offColour,
                 textCache.get(), 0, kNoOutline);
}

// ownTag keeps the layout's tag so it can be put back after a right click has replaced it.
nStrokedTTKickButton::nStrokedTTKickButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                           const stbtt_fontinfo* font, const char* text, float fontSize,
                                           uint32_t onColour, int sides, uint32_t strokeColour, uint32_t fillColour,
                                           int textYOffset, uint32_t offColour, long rightClickTag,
                                           bool sendValueOnClick)
    : DeferredResize(rect, listener, tag, font, text, fontSize, onColour, offColour, 1), sides(sides),
      strokeColour(strokeColour), fillColour(fillColour), textYOffset(textYOffset), sendValueOnClick(sendValueOnClick),
      rightClickTag(rightClickTag), ownTag(tag)
{}

void nStrokedTTKickButton::draw(CDrawContext* context)
{
    setDirty(false);
    // A pending size that applyPendingSize applies drops the background, so it is rebuilt below at
    // the new size. An empty size draws nothing.
    if (applyPendingSize()) background.reset();
    if (size.isEmpty()) return;
    if (!background)
        background.reset(createRoundedRectBitmap(context, float(size.width()), float(size.height() - 1), 0, fillColour,
                                                 strokeColour, sides));
    const bool pressed = value != 0 && active;
    CRect r = size;
    if (pressed) r.offset(0, 1);
    if (background) background->draw(context, CRect(r.left, r.top, r.right, r.bottom - 1));
    CRect textRect = r;
    // textYOffset moves only the text rect's bottom edge.
    textRect.bottom += textYOffset;
    // Colour precedence: MIDI learn, then inactive (offColour), then pressed (kPressedColour),
    // else onColour.
    const uint32_t colour = midiLearn ? midiLearnColour : !active ? offColour : pressed ? kPressedColour : onColour;
    drawTTString(context, textRect, font, text.c_str(), 1, true, fontSize, 0, colour, textCache.get(), 0, kNoOutline);
}

int32_t nStrokedTTKickButton::takeRightClick(int32_t buttons)
{
    // Turns a right click into a left click under rightClickTag, so the base press logic runs
    // unchanged but reports the other tag. Without the right button, or with rightClickTag -1, the
    // buttons pass through untouched. For example, kRButton alone becomes kLButton and the tag
    // becomes rightClickTag.
    if (!(buttons & kRButton) || rightClickTag == -1) return buttons;
    tag = int32_t(rightClickTag);
    return (buttons & ~kRButton) | kLButton;
}

CMouseEventResult nStrokedTTKickButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // Before the right click takes its tag: an inactive button has no release
    // to give it back.
    if (!active) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // takeRightClick runs before the base press, so the press and anything it reports already
    // carry the swapped tag.
    const CMouseEventResult result = nTTKickButton::onMouseDown(where, takeRightClick(buttons));
    // With sendValueOnClick the pressed value reaches the listener here; otherwise onMouseUp sends
    // it. Either way the release also reports 0.
    if (sendValueOnClick && value != 0 && listener) listener->valueChanged(this);
    return result;
}

CMouseEventResult nStrokedTTKickButton::onMouseMoved(CPoint& where, int32_t buttons)
{
    // Moves get the same conversion, so a held right button still counts as the left one.
    return nTTKickButton::onMouseMoved(where, takeRightClick(buttons));
}

CMouseEventResult nStrokedTTKickButton::onMouseUp(CPoint&, int32_t)
{
    // Ignores where and the buttons, so a release anywhere ends the press.
    if (!sendValueOnClick && value != 0 && listener) listener->valueChanged(this);
    value = 0;
    if (listener) listener->valueChanged(this);
    if (isDirty()) invalid();
    // Stays marked dirty so the button is drawn again with value 0.
    setDirty(true);
    endEdit();
    // The tag goes back to ownTag last, after the listener has heard the release under the swapped
    // tag.
    tag = int32_t(ownTag);
    return kMouseEventHandled;
}

void nStrokedTTKickButton::forgetPress()
{
    nTTKickButton::forgetPress();
    // A press that ends without a release (see CGViewContainer::setHidden) still gets its tag
    // back.
    tag = int32_t(ownTag);
}

nTTLabelledKickButton::nTTLabelledKickButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                             const stbtt_fontinfo* font, const char* text, float fontSize,
                                             uint32_t onColour, uint32_t offColour, int alignment, const char* label,
                                             float labelSize, uint32_t labelColour, bool leftButtonOnly)
    : nTTKickButton(rect, listener, tag, font, text, fontSize, onColour, offColour, alignment),
      label(label ? label : ""), labelSize(labelSize), labelColour(labelColour), leftButtonOnly(leftButtonOnly)
{}

CMouseEventResult nTTLabelledKickButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // With leftButtonOnly, a press without kLButton is taken and ignored, just as an inactive
    // button's press is.
    if (!active || (leftButtonOnly && !(buttons & kLButton))) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return nTTKickButton::onMouseDown(where, buttons);
}

void nTTLabelledKickButton::draw(CDrawContext* context)
{
    setDirty(false);
    CRect r = size;
    if (value != 0 && active) r.offset(0, 1);
    // The text keeps onColour whether or not it is pressed; only its position changes.
    drawTTString(context, r, font, text.c_str(), 0, true, fontSize, 0, onColour, textCache.get(), 0, kNoOutline);
    // The label appears only while active, passes alignment 2 where the text passes 0, and has its
    // own cache slot.
    if (active)
        drawTTString(context, r, font, label.c_str(), 2, true, labelSize, 0, labelColour, labelCache.get(), 0,
                     kNoOutline);
}

nDragButton::nDragButton(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         const char* text, float fontSize, uint32_t onColour, int sides, uint32_t strokeColour,
                         uint32_t fillColour, int textYOffset, uint32_t offColour, long rightClickTag,
                         bool sendValueOnClick, DragDataSource* dragSource)
    : nStrokedTTKickButton(rect, listener, tag, font, text, fontSize, onColour, sides, strokeColour, fillColour,
                           textYOffset, offColour, rightClickTag, sendValueOnClick),
      dragSource(dragSource)
{}

CBitmap* nDragButton::getDragBitmap()
{
    // Renders at fontSize times the display scale from the last draw, in kPressedColour with its
    // alpha byte masked off. startDrag takes ownership of the result.
    return renderTextToBitmap(font, text.c_str(), kPressedColour & 0xffffff, 0, kNoOutline, fontSize * displayScale, 0,
                              0);
}

void nDragButton::draw(CDrawContext* context)
{
    auto* gl = dynamic_cast<DrawingHooks*>(context);
    // The zoom comes from the context only when it implements DrawingHooks; any other context
    // counts as 1.0.
    displayScale = gl ? gl->getZoom() : 1.0f;
    nStrokedTTKickButton::draw(context);
}

CMouseEventResult nDragButton::onMouseDown(CPoint& where, int32_t buttons)
{
    // Recorded before the base press, so onMouseMoved measures the drag distance from it.
    pressPoint = where;
    return nStrokedTTKickButton::onMouseDown(where, buttons);
}

void nDragButton::startDrag()
{
    std::unique_ptr<CBitmap> image(getDragBitmap());
    // The negated frame position of the top-left corner becomes the drag offset, raised by the
    // image height when there is an image. For example, a button at frame (100, 40) with a
    // 14-pixel image gives (-100, -54).
    const CPoint position = localToFrame(CPoint{size.left, size.top});
    CPoint offset{-position.x, -position.y};
    if (image) offset.y -= image->getHeight();
    // The frame gets the dragging view before the data is gathered and loses it again when the
    // source is empty, so no dragging view stays set without a drag.
    if (frame) frame->setDraggingView(this);
    auto* source = new CDropSource;
    dragSource->fillDropSource(source);
    if (source->getCount() > 0) {
        doDrag(source, offset, image.get());
        // A drag that ran reports value -1 to the listener; an empty source reports nothing.
        value = -1;
        if (listener) listener->valueChanged(this);
    } else if (frame) {
        frame->setDraggingView(nullptr);
    }
    // forget drops this function's reference whether or not a drag ran.
    source->forget();
}

CMouseEventResult nDragButton::onMouseMoved(CPoint& where, int32_t buttons)
{
    nStrokedTTKickButton::onMouseMoved(where, buttons);
    // Each axis is checked on its own: a move of more than kDragThreshold on either one counts.
    const bool moved =
        std::abs(where.x - pressPoint.x) > kDragThreshold || std::abs(where.y - pressPoint.y) > kDragThreshold;
    // A drag starts only while pressed, with a source and once moved. The press then ends here, so
    // no further move or release events arrive.
    if (value == 0 || !dragSource || !moved) return kMouseEventHandled;
    startDrag();
    value = 0;
    if (isDirty()) invalid();
    setDirty(true);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult nDragButton::onMouseUp(CPoint& where, int32_t buttons)
{
    // Cleared for the next press.
    pressPoint = CPoint{};
    value = 0;
    // The bounds are inclusive, so a release on the right or bottom edge still counts as inside.
    const bool inside = where.x >= size.left && where.x <= size.right && where.y >= size.top && where.y <= size.bottom;
    // Only a left-button release inside reports, and the value it reports is the 0 just set.
    if ((buttons & kLButton) && listener && inside) listener->valueChanged(this);
    if (isDirty()) invalid();
    setDirty(true);
    endEdit();
    return kMouseEventHandled;
}

CMovieButton3::CMovieButton3(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CPoint& offset, CCoord heightOfOneImage)
    : CMovieButton(rect, listener, tag, heightOfOneImage, background, offset)
{}

CMouseEventResult CMovieButton3::onMouseDown(CPoint& where, int32_t buttons)
{
    // kApple presses return before altClick is touched, so the previous value stays.
    if (buttons & kApple) return kMouseEventNotImplemented;
    altClick = (buttons & kAlt) != 0;
    return CMovieButton::onMouseDown(where, buttons);
}

nGUIModeButton::nGUIModeButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* background,
                               const CPoint& offset, CCoord heightOfOneImage, int altTag, int modeFourTag)
    : CMovieButton(rect, listener, tag, heightOfOneImage, background, offset), altTag(altTag), modeFourTag(modeFourTag)
{
    // setMax(4) lets the value reach mode 4, which clicks never step into.
    setMax(4);
}

void nGUIModeButton::reportTag(int reportedTag)
{
    if (!listener) return;
    // A temporary CTagUpdate carries the tag to the listener in place of this button.
    CTagUpdate update(CRect(), listener, reportedTag);
    listener->valueChanged(&update);
}

CMouseEventResult nGUIModeButton::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Non-finite, zero or negative values count as mode 0; others are wrapped by fmod and
    // truncated. For example, 6.5 gives 1.5, which is mode 1, and 4.2 gives mode 4.
    const int mode = std::isfinite(value) && value > 0 ? int(std::fmod(value, 5.0f)) : 0;
    // Alt in any mode, or mode 4, only reports a tag and leaves the value alone; Alt takes altTag
    // even in mode 4.
    if ((buttons & kAlt) || mode == 4) {
        reportTag((buttons & kAlt) ? altTag : modeFourTag);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // The mode a click on either half of the button leads to, by mode.
    static constexpr int kLeftHalf[4] = {3, 2, 1, 0};
    static constexpr int kRightHalf[4] = {2, 3, 0, 1};
    // A click exactly on the middle counts as the right half.
    const bool left = where.x - size.left < size.width() / 2;
    value = float(left ? kLeftHalf[mode] : kRightHalf[mode]);
    // The whole edit runs inside the press: beginEdit, the report, then endEdit, with no move or
    // release events asked for.
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nGUIModeButton::draw(CDrawContext* context)
{
    setDirty(false);
    // The row is int(value); for example, value 3 draws from offset.y + 3 * heightOfOneImage.
    if (background) background->draw(context, size, CPoint{offset.x, offset.y + int(value) * heightOfOneImage});
}
