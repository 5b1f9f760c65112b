/*
 * CSlider maps its value to a handle position along one axis and back again. setup fixes
 * orientation, direction and default travel, and each constructor may then narrow where travel
 * starts (minPos) and how long it is (rangeHandle). getHandleRect places the handle for the
 * current value, and valueAt inverts that mapping for a pointer position. dragValue, the drag
 * hook, chooses between absolute placement under the pointer and a relative fine drag from the
 * press point while Shift is held. The vertical and horizontal subclasses only force the
 * orientation bits.
 */
#include "Platform/kit/CSlider.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/ControlStyles.h"

#include <algorithm>

namespace {
// The size of a handle drawn without a bitmap.
constexpr CCoord kPlainHandle = 8;
}  // namespace

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CValueDragControl(size, listener, tag, background), handle(handle), offset(offset)
{
    setup(style);
    // minPos arrives in parent coordinates and is kept relative to the control. With size.left
    // 100, minPos 110 and maxPos 190, a horizontal slider gets minPos 10 and rangeHandle 80. When
    // maxPos is not above minPos (for example both 0), the whole-control defaults from setup stay.
    if (maxPos > minPos) {
        this->minPos = horizontal() ? minPos - size.left : minPos - size.top;
        rangeHandle = maxPos - minPos;
    }
}

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                 int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style)
    : CValueDragControl(size, listener, tag, background), handle(handle), offset(offset), offsetHandle(offsetHandle)
{
    setup(style);
    // A non-positive rangeHandle keeps setup's defaults, starting at 0 and spanning the full
    // control; otherwise travel starts at offsetHandle's x or y.
    if (rangeHandle > 0) {
        minPos = horizontal() ? offsetHandle.x : offsetHandle.y;
        this->rangeHandle = rangeHandle;
    }
}

CSlider::~CSlider()
{
    // Gives back the reference that setup took on the handle.
    if (handle) handle->forget();
}

void CSlider::setup(int32_t s)
{
    style = s;
    // Without an orientation bit the longer side decides, and a square control becomes horizontal.
    if (!(style & (kHorizontal | kVertical))) style |= size.width() >= size.height() ? kHorizontal : kVertical;
    // Without a direction bit, horizontal sliders keep the minimum at the left and vertical ones
    // at the bottom.
    if (!(style & (kLeft | kRight | kTop | kBottom))) style |= (style & kHorizontal) ? kLeft : kBottom;
    // Each constructor calls setup once, so the handle gains one reference per slider, which the
    // destructor releases.
    if (handle) handle->remember();
    // Default travel length is the whole control along its axis; the constructors overwrite it
    // afterwards when given a usable range.
    rangeHandle = horizontal() ? size.width() : size.height();
}

bool CSlider::horizontal() const { return style & kHorizontal; }

// Reversed means the minimum sits at the far end: kRight for horizontal sliders, kBottom for
// vertical ones.
bool CSlider::reversed() const { return horizontal() ? (style & kRight) != 0 : (style & kBottom) != 0; }

CCoord CSlider::handleLength() const
{
    if (!handle) return kPlainHandle;
    return horizontal() ? handle->getWidth() : handle->getHeight();
}

// Clamped at zero, so a handle longer than the range gives no travel; valueAt and dragValue then
// return the current value.
CCoord CSlider::travel() const { return std::max<CCoord>(0, rangeHandle - handleLength()); }

CRect CSlider::getHandleRect() const
{
    // An empty or inverted value range puts the handle at the start. For example, with vmin 0,
    // vmax 1, value 0.25, minPos 10, rangeHandle 80 and a plain 8-pixel handle, travel is 72 and
    // along is 10 + 0.25·72 = 28. A horizontal handle then spans size.left+28 to size.left+36.
    float normal = vmax > vmin ? (value - vmin) / (vmax - vmin) : 0;
    if (reversed()) normal = 1 - normal;
    CCoord along = minPos + normal * travel();
    if (horizontal()) {
        // Across the axis, a bitmap handle keeps its own size shifted by offsetHandle, while a
        // plain handle fills the control's full thickness.
        CCoord h = handle ? handle->getHeight() : size.height();
        CCoord top = size.top + (handle ? offsetHandle.y : 0);
        return {size.left + along, top, size.left + along + handleLength(), top + h};
    }
    CCoord w = handle ? handle->getWidth() : size.width();
    CCoord left = size.left + (handle ? offsetHandle.x : 0);
    return {left, size.top + along, left + w, size.top + along + handleLength()};
}

float CSlider::valueAt(const CPoint& where) const
{
    if (travel() <= 0) return value;
    CCoord along = horizontal() ? where.x - size.left : where.y - size.top;
    // Subtracting half the handle length puts the handle's centre under the pointer. With the
    // numbers above, a pointer at size.left+32 gives (32-10-4)/72 = 0.25.
    float normal = float((along - minPos - handleLength() / 2) / travel());
    // A pointer beyond either end gives the minimum or maximum instead of a value out of range.
    normal = std::clamp(normal, 0.0f, 1.0f);
    if (reversed()) normal = 1 - normal;
    return vmin + normal * (vmax - vmin);
}

void CSlider::draw(CDrawContext* context)
{
    // The background bitmap is drawn with the offset; without one, an opaque slider is filled
    // black and the plain handle is drawn white on top.
    if (background) {
        background->draw(context, size, offset);
    } else if (!transparent) {
        context->setFillColor(kBlackCColor);
        context->fillRect(size);
    }
    CRect h = getHandleRect();
    if (handle) {
        handle->draw(context, h);
    } else {
        context->setFillColor(kWhiteCColor);
        context->fillRect(h);
    }
    setDirty(false);
}

float CSlider::dragValue(const CPoint& where, int32_t buttons) const
{
    // Without Shift the handle jumps under the pointer. With Shift, movement since the press
    // counts at a tenth: 36 pixels over 72 pixels of travel adds 0.05 of the value range to the
    // value at the press.
    if (!(buttons & kShift)) return valueAt(where);
    CCoord moved = horizontal() ? where.x - dragStart.x : where.y - dragStart.y;
    // Sliders with the minimum at the far end negate the movement, so dragging toward the minimum
    // still lowers the value.
    if (reversed()) moved = -moved;
    return travel() > 0 ? dragStartValue + float(moved / travel() / 10) * (vmax - vmin) : value;
}

// Clears kHorizontal and sets kVertical, so setup never chooses the orientation from the control's
// shape.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                                 int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, (style & ~kHorizontal) | kVertical)
{}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, const CPoint& offsetHandle,
                                 int32_t rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kHorizontal) | kVertical)
{}

// Clears kVertical and sets kHorizontal, so even a tall control slides horizontally.
CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos,
                                     int32_t maxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                     int32_t style)
    : CSlider(size, listener, tag, minPos, maxPos, handle, background, offset, (style & ~kVertical) | kHorizontal)
{}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     const CPoint& offsetHandle, int32_t rangeHandle, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
              (style & ~kVertical) | kHorizontal)
{}
