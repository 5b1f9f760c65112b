#include "Libraries/UI/Widgets/Calipers/CaliperSlider.h"

#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Meters/MeterLaws.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CViewContainer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr size_t kMaxLabelBytes = 35;
constexpr int kTravelMargin = 28, kValueTextHeight = 20;

// Set while a slider offers its press to the views below it, so that a
// slider pressed that way takes it plainly and offers nothing back (UI
// thread only).
bool offeringPress = false;

std::string labelFor(const char* label, VGEditor* editor, int32_t tag)
{
    char name[256] = {};
    if (label)
        std::snprintf(name, sizeof name, "%s", label);
    else if (editor)
        editor->getTagName(tag, name);
    std::string text = upperCaseASCII(name);
    if (text.size() > kMaxLabelBytes) text.resize(kMaxLabelBytes);
    return text;
}

}  // namespace

CaliperSlider::CaliperSlider(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                             const stbtt_fontinfo* font, float minDb, float maxDb, bool rightToLeft,
                             const char* label, int32_t zoomTag, int, bool centreDetent)
    : nFader(rect, listener, tag, nullptr, nullptr, true, centreDetent, true, nullptr), rightToLeft(rightToLeft),
      maxDb(maxDb), minDb(minDb), labelText(labelFor(label, editor, tag)), labelFont(font), zoomTag(zoomTag),
      valueText(new CTTText(CRect(0, 0, 66, kValueTextHeight), listener, tag, editor, font, 1, 0.1, 0, kCenterText,
                            12, accentTextColour, false, textColour(0x2e, 0x62, 0x88), 0, true))
{
    travelPixels = float(rect.height()) - kTravelMargin;
    setValue(0);
    CRect area = rect;
    area.bottom -= kValueTextHeight;
    setMouseableArea(area);
}

CaliperSlider::~CaliperSlider() { valueText->forget(); }

float CaliperSlider::positionOf(float parameterValue) const
{
    const float db = minDb + parameterValue * (maxDb - minDb);
    return 1 - float(meterValueToPixel(std::pow(10.0, db / 20.0), curveType, kExponent, 1));
}

float CaliperSlider::valueAt(float position) const
{
    const double gain = meterPixelToValue(1 - std::clamp(position, 0.0f, 1.0f), curveType, kExponent, 1);
    // A slider over no range has one value; no gain is the bottom.
    if (maxDb == minDb || !(gain > 0)) return 0;
    return std::clamp(float((20 * std::log10(gain) - minDb) / (maxDb - minDb)), 0.0f, 1.0f);
}

void CaliperSlider::placeLabel(float position)
{
    handlePosition = position;
    const CCoord left = size.left + (rightToLeft ? 22 : 0);
    const CCoord top = CCoord(int((1 - position) * travelPixels)) + size.top;
    const CRect box(left, top, left + kBoxWidth, top + kBoxHeight);
    if (box != labelRect) setDirty();
    labelRect = box;
    if (valueText->getParentView()) {
        const CRect textRect(left, top + 16, left + kBoxWidth, top + 36);
        valueText->setViewSize(textRect);
        valueText->setMouseableArea(textRect);
    }
}

void CaliperSlider::setValue(float v)
{
    shownParameter = v;
    valueText->setValue(v);
    const float position = positionOf(v);
    nFader::setValue(position);
    placeLabel(position);
}

void CaliperSlider::setDefaultValue(float v)
{
    nFader::setDefaultValue(v);
    valueText->setDefaultValue(v);
}

void CaliperSlider::pressViewsBelow(const CPoint& where)
{
    pressedWith.clear();
    auto* parent = dynamic_cast<CViewContainer*>(getParentView());
    if (!parent || offeringPress) return;
    offeringPress = true;
    // A copy: a pressed view may change the parent's list.
    const std::vector<CView*> siblings = parent->getChildren();
    for (CView* view : siblings) {
        if (view == this || !view->isVisible() || !view->getMouseEnabled() || !view->hitTest(where, kLButton))
            continue;
        CPoint p = where;
        if (view->onMouseDown(p, kLButton) == kMouseEventHandled) pressedWith.push_back(view);
    }
    offeringPress = false;
}

template <typename Each>
void CaliperSlider::forEachPressed(Each each)
{
    auto* parent = dynamic_cast<CViewContainer*>(getParentView());
    for (CView* view : pressedWith) {
        // Only views still in the parent: one may have gone meanwhile.
        if (!parent || std::find(parent->getChildren().begin(), parent->getChildren().end(), view) ==
                           parent->getChildren().end())
            continue;
        each(view);
    }
}

template <typename Event>
void CaliperSlider::forwardToPressed(const CPoint& where, int32_t buttons, Event event)
{
    forEachPressed([&](CView* view) {
        CPoint p = where;
        (view->*event)(p, buttons);
    });
}

CMouseEventResult CaliperSlider::onMouseDown(CPoint& where, int32_t buttons)
{
    if (buttons & kDoubleClick) return valueText->onMouseDown(where, buttons);
    pressViewsBelow(where);
    // The press makes this slider's first move; the views pressed with it
    // made theirs as they took the press, so that move is not passed on
    // (they would report it twice). Only the moves after it are.
    std::vector<CView*> pressed = std::exchange(pressedWith, {});
    const CMouseEventResult result = nFader::onMouseDown(where, buttons);
    pressedWith = std::move(pressed);
    // A press that takes no drag (a reset, say) makes this slider no mouse
    // holder: no move or release will come to pass on, so the views pressed
    // with it are released at once rather than left in their drags.
    if (result != kMouseEventHandled) releasePressed(where, 0);
    return result;
}

void CaliperSlider::releasePressed(CPoint& where, int32_t buttons)
{
    forwardToPressed(where, buttons, &CView::onMouseUp);
    pressedWith.clear();
}

CMouseEventResult CaliperSlider::onMouseUp(CPoint& where, int32_t buttons)
{
    releasePressed(where, buttons);
    return nFader::onMouseUp(where, buttons);
}

void CaliperSlider::forgetPress()
{
    forEachPressed([](CView* view) { view->forgetPress(); });
    pressedWith.clear();
    nFader::forgetPress();
}

CMouseEventResult CaliperSlider::onMouseMoved(CPoint& where, int32_t buttons)
{
    forwardToPressed(where, buttons, &CView::onMouseMoved);
    if (!(buttons & kLButton) || keepPointerInside(where)) return kMouseEventHandled;
    const int mode = dragModeOf(buttons);
    if (mode != dragMode) {
        anchorX = float(where.x) - handlePosition * travelPixels;
        anchorY = float(where.y);
        startValue = handlePosition;
    }
    dragMode = mode;
    float p = travelPixels > 0 ? ((float(where.x) - anchorX) - (float(where.y) - anchorY)) / travelPixels
                               : handlePosition;
    if (mode & kFineBit) p = startValue + (p - startValue) / kZoomFactor;
    value = valueAt(std::clamp(p, 0.0f, 1.0f));
    bounceValue();
    placeLabel(positionOf(value));
    // A move reports while the slider has something not yet drawn: a value
    // or a label place that changed since its last drawing.
    if (isDirty() && listener) listener->valueChanged(this);
    return kMouseEventHandled;
}

bool CaliperSlider::onWheel(const CPoint&, float distance, int32_t buttons)
{
    if (!getMouseEnabled()) return false;
    const float position = positionOf(shownParameter) + distance * ((buttons & kShift) ? 0.1f : 1.0f) * wheelInc;
    const float next = std::clamp(valueAt(position), vmin, vmax);
    // Parameter values compared: at either end a notch changes nothing and
    // opens no gesture.
    if (next == shownParameter) return true;
    // The kit value holds the parameter value reported, as in a drag; the
    // label and the value text follow at once, and the next notch steps on
    // from here before the host's value comes back.
    value = next;
    shownParameter = next;
    valueText->setValue(next);
    placeLabel(positionOf(next));
    if (listener) {
        beginWheelEdit();
        listener->valueChanged(this);
        endWheelEdit();
    }
    return true;
}

bool CaliperSlider::attached(CView* parent)
{
    const bool result = nFader::attached(parent);
    if (auto* container = dynamic_cast<CViewContainer*>(parent); container && !valueText->getParentView()) {
        valueText->remember();  // the slider keeps its own hold
        container->addView(valueText);
        placeLabel(handlePosition);
    }
    return result;
}

bool CaliperSlider::removed(CView* parent)
{
    if (auto* container = dynamic_cast<CViewContainer*>(parent); container && container->isChild(valueText))
        container->removeView(valueText, true);
    return nFader::removed(parent);
}

void CaliperSlider::setCurveType(int type)
{
    const float parameterValue = valueAt(handlePosition);
    curveType = type;
    setValue(parameterValue);
    setDirty();
}

void CaliperSlider::setMIDILearn(bool on)
{
    nFader::setMIDILearn(on);
    valueText->setMIDILearn(on);
    setDirty();
}

void CaliperSlider::setLinked(bool on)
{
    linked = on;
    valueText->setLinked(on);
    setDirty();
}

uint32_t CaliperSlider::labelColour() const
{
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return accentTextColour;
}

void CaliperSlider::drawPointer(CDrawContext* context)
{
    const CCoord d = rightToLeft ? -1 : 1;
    const CCoord x0 = labelRect.left, y0 = labelRect.top;
    const CCoord base = rightToLeft ? x0 + kBoxWidth : x0;
    context->setLineWidth(1);
    // Kit colour words: red in the low byte.
    context->setFrameColor(colorFromWord(dragging ? 0xffb2a28d : 0xff66471c));
    const CCoord near = base + 0.5 * d, far = base + 43.5 * d;
    context->drawLine({near, y0}, {far, y0});
    context->drawLine({far, y0}, {far, y0 + 12});
    context->drawLine({far, y0 + 12}, {near, y0 + 12});
    context->drawLine({near, y0 + 12}, {near, y0});
    context->setFrameColor(colorFromWord(0xffdda150));
    context->setFillColor(colorFromWord(0xffdda150));
    for (CCoord x = 46; x <= 52; x += 1) {
        const CCoord half = 2.5 * (1 - (x - 46) / 6);  // the arrow narrows to its tip
        context->drawLine({base + x * d, y0 + 6 - half}, {base + x * d, y0 + 6 + half});
    }
    context->drawLine({base + 51 * d, y0 + 6}, {base + 66 * d, y0 + 6});
}

void CaliperSlider::draw(CDrawContext* context)
{
    drawPointer(context);
    if (labelFont)
        drawTTString(context, labelRect, labelFont, labelText.c_str(), 1, true, 9.5f, 0, labelColour(),
                     labelCache.get(), 0, kNoOutline);
    setDirty(false);
}

TintableCaliperSlider::TintableCaliperSlider(const CRect& rect, CControlListener* listener, int32_t tag,
                                             VGEditor* editor, const stbtt_fontinfo* font, float minDb, float maxDb,
                                             bool rightToLeft, const char* label, int32_t zoomTag, int style,
                                             bool centreDetent, uint32_t tintColour)
    : CaliperSlider(rect, listener, tag, editor, font, minDb, maxDb, rightToLeft, label, zoomTag, style,
                    centreDetent),
      tintColour(tintColour)
{}

void TintableCaliperSlider::setTinted(bool on)
{
    tinted = on;
    setDirty();
}

uint32_t TintableCaliperSlider::labelColour() const
{
    if (midiLearn) return midiLearnColour;
    if (tinted) return 0xff000000u | tintColour;
    return accentTextColour;
}
