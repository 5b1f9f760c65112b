/*
 * The mute text builds on CStaticTextLabel, which supplies the text, font, alignment, size and
 * text cache. Tag and listener are set after construction. Enter and exit keep a hover flag that
 * shownText and shownColour read. Both draw and onMouseDown push the value to the partner through
 * applyPartnerState.
 */
#include "Libraries/UI/Widgets/Toggles/MuteButton.h"

#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControlListener.h"

namespace {
constexpr uint32_t kMutedColour = 0xff404040, kPlainColour = 0xff848484;
}

MuteButton::MuteButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* text,
                       const stbtt_fontinfo* font, CTTText* partner, int alignment, int fontSize)
    : CStaticTextLabel(rect, text, font, alignment, fontSize, 0, 0, kPlainColour), partner(partner)
{
    // The label constructor takes neither tag nor listener, so both are set here.
    setTag(tag);
    setListener(listener);
}

void MuteButton::applyPartnerState()
{
    // With no partner, as the layout factory creates it, the value changes only the button's own
    // look.
    if (partner) partner->setDisabled(value != 0);
}

// The hover text appears only on an unmuted button; a muted one keeps its own text.
const char* MuteButton::shownText() const { return value == 0 && hovered ? "MUTE" : text.c_str(); }

// Muted and hovered both use the darker colour.
uint32_t MuteButton::shownColour() const { return value != 0 || hovered ? kMutedColour : kPlainColour; }

void MuteButton::draw(CDrawContext* context)
{
    applyPartnerState();
    // An empty size skips only the text; the partner state is still applied and the dirty flag
    // cleared.
    if (!size.isEmpty())
        drawTTString(context, size, font, shownText(), alignment, true, float(fontSize), 0, shownColour(),
                     textBitmap.get(), 0, kNoOutline);
    setDirty(false);
}

CMouseEventResult MuteButton::onMouseDown(CPoint&, int32_t)
{
    // 1 - value swaps 0 and 1 before the report, so the listener sees the new state.
    setValue(1 - value);
    if (listener) listener->valueChanged(this);
    applyPartnerState();
    setDirty();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult MuteButton::onMouseEntered(CPoint&, int32_t)
{
    hovered = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult MuteButton::onMouseExited(CPoint&, int32_t)
{
    hovered = false;
    setDirty();
    return kMouseEventHandled;
}
