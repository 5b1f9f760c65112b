/*
 * Maps knob values to angles and back, and draws a knob either as a handle on a circle or as one
 * image of a bitmap strip. angleOf turns the value into the angle for drawing. dragValue turns a
 * pointer position into a value: in linear mode by the vertical distance from the press, otherwise
 * through valueAtAngle. CAnimKnob shows strip images chosen by stripImageOf and falls back to the
 * handle when it has no background or no images.
 */
#include "Platform/kit/CKnob.h"

#include "Platform/kit/AEffGUIEditor.h"
#include "Platform/kit/BitmapStrips.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float kStartAngle = 1.25f * std::numbers::pi_v<float>;  // lower left
constexpr float kRangeAngle = -1.5f * std::numbers::pi_v<float>;  // clockwise to lower right
}  // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             const CPoint& offset)
    : CValueDragControl(size, listener, tag, background), handle(handle), offset(offset)
{
    if (handle) handle->remember();
}

CKnob::~CKnob()
{
    if (handle) handle->forget();
}

float CKnob::angleOf(float v) const
{
    // With vmin 0 and vmax 1, value 0.5 gives 1.25 pi - 0.75 pi = 0.5 pi, straight up. A range
    // where vmax is not above vmin always puts the handle at the start.
    float normal = vmax > vmin ? (v - vmin) / (vmax - vmin) : 0;
    return kStartAngle + normal * kRangeAngle;
}

float CKnob::valueAtAngle(const CPoint& where) const
{
    CCoord cx = (size.left + size.right) / 2;
    CCoord cy = (size.top + size.bottom) / 2;
    // Screen y grows downward, so cy - where.y makes this angle counter-clockwise, as angleOf's
    // is.
    float angle = float(std::atan2(cy - where.y, where.x - cx));
    // Measured clockwise from the start angle, in 0..2 pi.
    float fromStart = std::fmod(kStartAngle - angle + 4 * std::numbers::pi_v<float>, 2 * std::numbers::pi_v<float>);
    float span = -kRangeAngle;
    float gap = 2 * std::numbers::pi_v<float> - span;
    // In the gap at the bottom the nearer end holds.
    float normal = fromStart <= span ? fromStart / span : (fromStart < span + gap / 2 ? 1.0f : 0.0f);
    return vmin + normal * (vmax - vmin);
}

void CKnob::drawHandle(CDrawContext* context)
{
    CCoord cx = (size.left + size.right) / 2;
    CCoord cy = (size.top + size.bottom) / 2;
    // Two pixels inside half the smaller side, so the tip stays inside the view.
    CCoord radius = std::min(size.width(), size.height()) / 2 - 2;
    float a = angleOf(value);
    CPoint tip{cx + radius * std::cos(a), cy - radius * std::sin(a)};
    if (handle) {
        CCoord w = handle->getWidth(), h = handle->getHeight();
        handle->draw(context, {tip.x - w / 2, tip.y - h / 2, tip.x + w / 2, tip.y + h / 2});
    } else {
        context->setFrameColor(kWhiteCColor);
        context->drawLine({cx, cy}, tip);
    }
}

void CKnob::draw(CDrawContext* context)
{
    if (background) background->draw(context, size, offset);
    drawHandle(context);
    // Drawing clears the dirty mark, so the frame's idle step does not ask for this view to be
    // repainted again.
    setDirty(false);
}

float CKnob::dragValue(const CPoint& where, int32_t buttons) const
{
    if (AEffGUIEditor::getKnobMode() != kLinearMode) return valueAtAngle(where);
    CCoord range = buttons & kShift ? kLinearRange * 10 : kLinearRange;
    // The value is the value at the press plus the distance moved up. For example, 50 pixels up
    // without Shift adds a quarter of the range; with Shift the full range takes 2000 pixels.
    return dragStartValue + float((dragStart.y - where.y) / range) * (vmax - vmin);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), heightOfOneImage(size.height())
{
    // The image count comes from the background bitmap, with each image as high as the view.
    subPixmaps = imagesInStrip(background, heightOfOneImage);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage)
{}

int32_t CAnimKnob::currentImage() const { return stripImageOf(value, vmin, vmax, subPixmaps); }

void CAnimKnob::draw(CDrawContext* context)
{
    if (background && subPixmaps > 0) {
        // The images are stacked vertically, so y moves down one image height per step of the
        // value.
        background->draw(context, size, {offset.x, offset.y + currentImage() * heightOfOneImage});
    } else {
        drawHandle(context);
    }
    setDirty(false);
}
