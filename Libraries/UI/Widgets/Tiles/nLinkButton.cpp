/*
 * Implements the link button. The constructor splits the label text into three labels and adds the
 * three menu entries. A left click steps the link state and reports it with the tag briefly
 * swapped to the link tag. A right or Control click on a linked button opens the inherited menu
 * instead. draw shows the label that currentLabel picks from the value.
 */
#include "Libraries/UI/Widgets/Tiles/nLinkButton.h"

#include "Libraries/UI/Statics/MenuText.h"
#include "Platform/kit/CControlListener.h"

nLinkButton::nLinkButton(const CRect& rect, CControlListener* listener, int32_t linkTag, CBitmap* tile,
                         const stbtt_fontinfo* font, int32_t tag, const char* textsArgument)
    : COptionMenu(rect, listener, tag, nullptr, nullptr, 0), nTiledButton(tile, font, nullptr), linkTag(linkTag)
{
    size_t count = 0;
    // Null text counts as empty. Only the first three lines are kept; absent ones stay empty
    // strings, so the copy entries then read with empty names.
    forEachEscapedLine(textsArgument ? textsArgument : "", [this, &count](const char* line) {
        if (count < texts.size()) texts[count++] = line;
    });
    addEntry("Relink");
    addEntry(("Copy " + texts[1] + "->" + texts[2]).c_str());
    addEntry(("Copy " + texts[2] + "->" + texts[1]).c_str());
    value = 0;  // unlinked (a menu starts with no entry chosen)
}

const std::string& nLinkButton::currentLabel() const
{
    // Any value at or below 0 shows the unlinked label, 2 shows the second side, and every other
    // value shows the first side.
    if (value <= 0) return texts[0];
    return value == 2 ? texts[2] : texts[1];
}

void nLinkButton::draw(CDrawContext* context)
{
    drawTiles(context, size, normalTile);
    drawLabel(context, size, currentLabel().c_str(), false);
    setDirty(false);
}

CMouseEventResult nLinkButton::onMouseDown(CPoint&, int32_t buttons)
{
    // The kit's menu opens on a left click only: this one opens on a right
    // or Control click, once linked.
    if ((buttons & (kRButton | kApple)) && value != 0) {
        popup();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // 0 goes to 1, after which 1 and 2 alternate (3 - 1 = 2, 3 - 2 = 1), so a left click never
    // returns the button to unlinked.
    value = value == 0 ? 1 : 3 - value;
    setDirty();
    const int32_t ownTag = tag;
    // The listener sees the link tag for this one report; the button's own tag is restored right
    // after.
    tag = linkTag;
    if (listener) listener->valueChanged(this);
    tag = ownTag;
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void nLinkButton::setValue(float v)
{
    value = v;
    setDirty();
}
