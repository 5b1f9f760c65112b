/*
 * Implements the tiled buttons and menus. Each one draws through nTiledButton: first the tile
 * chosen by its value or focus, then its label, and it clears the dirty flag last. The buttons
 * flip their value between 0 and 1 inside beginEdit and endEdit, and they tell the listener in
 * between. The menus route clicks either to the kit's own handling, to openOnAnyClick, or to a
 * report under another tag. tiledLockMenuButton listens to itself, so that a menu choice toggles a
 * lock bit and puts back the on/off value it held before.
 */
#include "Libraries/UI/Widgets/Tiles/TiledControls.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Statics/MenuText.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"

std::string upperCaseASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// A click-through strip takes no mouse input and has an empty mouseable area, so clicks reach the
// views beneath it.
nTiled::nTiled(const CRect& rect, int32_t tag, CBitmap* background, bool clickThrough)
    : CControl(rect, nullptr, tag, background)
{
    if (clickThrough) {
        setMouseEnabled(false);
        setMouseableArea({});
    }
}

void nTiled::draw(CDrawContext* context)
{
    const int w = background ? int(background->getWidth()) : 0;
    // Copies start at the left edge truncated to a whole unit and step by the bitmap width, so the
    // last copy may run past the right edge.
    if (w > 0)
        for (CCoord x = CCoord(int(size.left)); size.right > x; x += w)
            background->draw(context, CRect(x, size.top, x + w, size.bottom), {});
    setDirty(false);
}

CMouseEventResult nTiled::onMouseDown(CPoint&, int32_t) { return kMouseDownEventHandledButDontNeedMovedOrUpEvents; }

tiledButton::tiledButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                         const char* offText, const stbtt_fontinfo* font, bool invert, const char* onText,
                         CBitmap* second)
    : CMovieButton(rect, listener, tag, rect.height(), tile, {}), nTiledButton(tile, font, second),
      offText(offText ? offText : ""), onText(onText ? onText : ""), hasOnText(onText != nullptr), invert(invert)
{}

const char* tiledButton::currentLabel() const
{
    return shownValue() != 0 && hasOnText ? onText.c_str() : offText.c_str();
}

void tiledButton::draw(CDrawContext* context)
{
    drawTiles(context, size, currentTile());
    drawLabel(context, size, currentLabel(), labelOn());
    setDirty(false);
}

CMouseEventResult tiledButton::onMouseDown(CPoint&, int32_t buttons)
{
    // A disabled button swallows clicks, a kApple click is left unimplemented for others to
    // handle, and only a left click toggles.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons & kApple) return kMouseEventNotImplemented;
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    beginEdit();
    value = 1 - value;
    setDirty();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void tiledButton::setDisabled(bool on)
{
    disabled = on;
    setDirty();
}

void tiledButton::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty();
}

tiledKickButton::tiledKickButton(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                                 const char* text, const stbtt_fontinfo* font, CBitmap* second)
    : CKickButton(rect, listener, tag, rect.height(), tile, {}), nTiledButton(tile, font, second),
      text(text ? text : "")
{}

void tiledKickButton::draw(CDrawContext* context)
{
    drawTiles(context, size, value != 0 ? activeTile : normalTile);
    drawLabel(context, size, text.c_str(), value != 0);
    setDirty(false);
}

// Matches labelColour except when disabled, where this uses a fixed colour of its own.
uint32_t tiledUndoRedoButton::textColourNow() const
{
    if (disabled) return 0xC854626Cu;
    if (midiLearn) return midiLearnColour;
    return value == 0 ? textColour(0x87, 0xa7, 0xbf) : textColour(0xcc, 0xcc, 0xcc);
}

void tiledUndoRedoButton::draw(CDrawContext* context)
{
    drawTiles(context, size, value != 0 ? activeTile : normalTile);
    if (font) {
        // The text is always drawn at size 16, raised 2 units from the bottom.
        const CRect label(size.left + 2, size.top, size.right, size.bottom - 2);
        drawTTString(context, label, font, text.c_str(), 1, true, 16, 0, textColourNow(), labelCache.get(), 0,
                     kNoOutline);
    }
    setDirty(false);
}

tiledMenuBase::tiledMenuBase(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                             const stbtt_fontinfo* font, CBitmap* second, int32_t style)
    : COptionMenu(rect, listener, tag, tile, tile, style), nTiledButton(tile, font, second)
{}

bool tiledMenuBase::hasFocus() const { return getFrame() && getFrame()->getFocusView() == this; }

bool tiledMenuBase::showsActiveTile() const { return isOpen() || hasFocus(); }

CMouseEventResult tiledMenuBase::openOnAnyClick()
{
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void tiledMenuBase::draw(CDrawContext* context)
{
    // The tiles swap when swapsTiles is true: an inverted tiledMenu shows the active tile while
    // closed and unfocused.
    const bool active = showsActiveTile() != swapsTiles();
    drawTiles(context, size, active ? activeTile : normalTile);
    // Menu labels always pass on as false, so they take the plain colour unless disabled or in
    // MIDI learn.
    drawLabel(context, size, currentLabel().c_str(), false);
    setDirty(false);
}

tiledMenu::tiledMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                     const stbtt_fontinfo* font, const char* text, bool invert)
    : tiledMenuBase(rect, listener, tag, tile, font, nullptr, kTileMenuStyle), invert(invert)
{
    // Entries and shownTexts grow together, so an entry index also indexes its upper-cased label.
    forEachEscapedLine(text ? text : "", [this](const char* line) {
        addEntry(line, -1, 0);
        shownTexts.push_back(upperCaseASCII(line));
    });
}

std::string tiledMenu::currentLabel() const
{
    // The modulo keeps an index past the list within range; with three texts, index 4 shows text
    // 1.
    return shownTexts.empty() ? std::string() : shownTexts[size_t(shownIndex()) % shownTexts.size()];
}

CMouseEventResult tiledMenu::onMouseDown(CPoint& where, int32_t buttons)
{
    if (isRightOrControlClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

tiledSOptionMenu::tiledSOptionMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                                   const stbtt_fontinfo* font, int32_t alternateTag, CBitmap* second)
    : tiledMenuBase(rect, listener, tag, tile, font, second, kTileMenuStyle), alternateTag(alternateTag)
{}

CMouseEventResult tiledSOptionMenu::onMouseDown(CPoint&, int32_t buttons)
{
    // Tags below 1 name no alternate (an unknown tag name reads as -1).
    if (isRightOrControlClick(buttons) && alternateTag > 0) {
        // The listener reads the control's tag while it is told, so the alternate tag is set only
        // for that call and then restored.
        const int32_t ownTag = tag;
        tag = alternateTag;
        if (listener) listener->valueChanged(this);
        tag = ownTag;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return openOnAnyClick();
}

tiledSCMenu::tiledSCMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                         const stbtt_fontinfo* font, bool withMIDI)
    : tiledMenuBase(rect, listener, tag, tile, font, nullptr, kTileMenuStyle)
{
    addEntry("Int");
    addEntry("Ext");
    if (withMIDI) addEntry("MIDI");
}

std::string tiledSCMenu::currentLabel() const
{
    static const char* const labels[3] = {"INT", "EXT", "MIDI"};
    // Without MIDI there are two entries, but the table keeps three labels, so indices 0 and 1
    // still map to "INT" and "EXT".
    return labels[shownIndex() % 3];
}

void tiledSCMenu::draw(CDrawContext* context)
{
    if (getCurrent() < 0) setCurrent(0);
    tiledMenuBase::draw(context);
}

tiledGraphMenu::tiledGraphMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                               const stbtt_fontinfo* font)
    : tiledMenuBase(rect, listener, tag, tile, font, nullptr, kTileMenuStyle)
{
    for (const char* entry : {"Freq", "Time", "History"}) addEntry(entry);
}

std::string tiledGraphMenu::currentLabel() const
{
    static const char* const labels[3] = {"FREQ", "TIME", "HISTORY"};
    return labels[shownIndex() % 3];
}

bool tiledGraphMenu::onWheel(const CPoint&, float distance, int32_t)
{
    if (distance == 0) return true;
    // Each wheel event moves one entry, clamped to the range 0 to entries − 1. With value 2 of
    // three entries, an upward step stays at 2. The listener is told even when the value did not
    // change.
    const float stepped = std::max(0.0f, value + (distance > 0 ? 1.0f : -1.0f));
    value = std::min(stepped, float(getNbEntries() - 1));
    setDirty();
    if (listener) {
        beginEdit();
        listener->valueChanged(this);
        endEdit();
    }
    // Dropping the focus lets the tile return to normal after a wheel change.
    if (hasFocus()) getFrame()->setFocusView(nullptr);
    return true;
}

tiledLockMenuButton::tiledLockMenuButton(const CRect& rect, CControlListener* outerListener, int32_t tag,
                                         CBitmap* tile, const stbtt_fontinfo* font)
    : tiledMenuBase(rect, nullptr, tag, tile, font, nullptr, kTileMenuStyle | 1), outerListener(outerListener)
{
    // The menu reports its choices to this object, and valueChanged passes them on to
    // outerListener.
    setListener(this);
    for (const char* entry : {"Gain", "HPF", "ISP", "Dither", "Clipper", "Limiter"}) addEntry(entry);
    setLockMask(1);
    // Set after setLockMask, this leaves the button off no matter what the menu's first entry
    // does.
    value = 0;  // off, not a menu entry
}

void tiledLockMenuButton::setLockMask(uint32_t mask)
{
    lockMask = mask;
    // Bit i checks entry i; any entry past bit 31 stays unchecked.
    for (int32_t i = 0; i < getNbEntries(); ++i) checkEntry(i, i < 32 && ((mask >> i) & 1));
}

void tiledLockMenuButton::draw(CDrawContext* context)
{
    const bool on = value != 0;
    drawTiles(context, size, on ? activeTile : normalTile);
    drawLabel(context, size, currentLabel().c_str(), on);
    setDirty(false);
}

CMouseEventResult tiledLockMenuButton::onMouseDown(CPoint&, int32_t buttons)
{
    if (buttons & kApple) return kMouseEventNotImplemented;
    // Any click other than left or kApple opens the lock menu and leaves the on/off value alone.
    if (!(buttons & kLButton)) return openOnAnyClick();
    beginEdit();
    value = 1 - value;
    setDirty();
    if (outerListener) outerListener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void tiledLockMenuButton::setValue(float v)
{
    // Keeps the value from before this call, which valueChanged puts back after a menu choice.
    savedValue = value;
    value = v;
    setDirty();
}

void tiledLockMenuButton::valueChanged(CControl*)
{
    int32_t index = -1;
    getLastItemMenu(index);
    value = savedValue;
    // getLastItemMenu gives the chosen entry. Choosing index 2 with mask 1 gives 1 ^ 4 = 5. With
    // no choice (-1), the mask stays, but the outer listener is still told.
    if (index >= 0) setLockMask(lockMask ^ (1u << (index % 32)));
    if (outerListener) outerListener->valueChanged(this);
}
