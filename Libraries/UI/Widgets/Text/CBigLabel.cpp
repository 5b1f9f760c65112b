/*
 * Shows a large centred label that fits long text first by stepping its font size down, then by
 * shortening the text. While its value is non-zero it shows an alternate on-text instead. setText
 * works out the font size and short text again on each call, and shownText picks the on-text, the
 * short text or the full text for draw. A click either opens text entry (editable, on a double
 * click) or reports the click tag to the listener.
 */
#include "Libraries/UI/Widgets/Text/CBigLabel.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"

namespace {
constexpr uint32_t kLabelGrey = 0xff848484;
}

CBigLabel::CBigLabel(const CRect& rect, int32_t tag, CControlListener* listener, VGEditor* editor, bool editable,
                     const char* text, const char* onText, const stbtt_fontinfo* font, int32_t clickTag)
    : CTTText(rect, listener, tag, editor, font, 1, 0.1, 0, kCenterText, 12, 0xff5785a6, false, kDarkUnitBlue, 0,
              false),
      editable(editable), clickTag(clickTag)
{
    // The on-text goes through a 256-byte buffer, so it is cut to fit there.
    char bounded[256];
    copyUtf8Bounded(bounded, sizeof bounded, onText ? onText : "");
    this->onText = bounded;
    setSplitUnit(false);
    setText(text);
}

void CBigLabel::setText(const char* text)
{
    CTTText::setText(text);
    const std::string& whole = getText();
    const float width = float(size.width());
    // Starts at 30 points and steps down one point while the text is too wide, stopping at 20;
    // text too wide at 30 and 29 but fitting at 28 gets 28. A shortened text is kept only if it
    // still overflows at the final size; otherwise shortText is empty and the full text shows.
    fontSize = kLargestSize;
    while (measureWidth(whole) > width && fontSize > kSmallestSize) fontSize--;
    bool shortened = false;
    shortText = measureWidth(whole) > width
                    ? shortenToFit(
                          whole, width, [this](const std::string& t) { return measureWidth(t); }, &shortened)
                    : std::string();
    setDirty(true);
}

const std::string& CBigLabel::shownText() const
{
    // The on-text wins only while it is non-empty and the value is non-zero.
    if (!onText.empty() && value != 0) return onText;
    if (!shortText.empty()) return shortText;
    return getText();
}

void CBigLabel::draw(CDrawContext* context)
{
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    const bool on = !onText.empty() && value != 0;
    drawTTString(context, size, font, shownText().c_str(), kCenterText, true, float(fontSize), 0, kLabelGrey,
                 on ? &unitBitmap : &valueBitmap, 0, kTextShadowColour);
    setDirty(false);
}

CMouseEventResult CBigLabel::onMouseDown(CPoint&, int32_t buttons)
{
    // Clicks with kApple are not handled here, so other handlers can take them.
    if (buttons & kApple) return kMouseEventNotImplemented;
    if (!editable) {
        // A non-editable label without a click tag or listener takes the click and does nothing.
        if (clickTag != 0 && textListener) {
            CTagUpdate click(CRect(), nullptr, clickTag);
            textListener->valueChanged(&click);
        }
    } else if ((buttons & kDoubleClick) && frame && !isTextEntryOpen()) {
        openTextEntry();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
