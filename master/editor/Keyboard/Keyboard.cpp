/*
 * The scrollable on-screen keyboard: it plays notes through player while a key is pressed, shows
 * each key's state for the active scale, offers the per-key context menu and accepts drops of
 * tuning-table rows or kbm files, posting every edit to plug as records. Layout is lazy: zoom,
 * size and scroll changes only set flags, and drawRect runs the relayout, the pending scroll and
 * the state refresh in that order before it paints the white keys under the black ones. The active
 * scale is copied under its lock, and everything after that works on the copy.
 */
#include "master/editor/Keyboard/Keyboard.h"

#include "master/editor/Graphs/Paint.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/ViewTags.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "master/editor/Keyboard/KeyboardDrop.h"
#include "master/editor/TuningTable/TuningDragData.h"
#include "master/engine/EditorLink.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Scale.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDragContainer.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace rareri {

namespace {

constexpr uint32_t kBackground = 0xff0d0b09;
constexpr uint32_t kReferenceBar = 0xff2e33c6;
constexpr uint32_t kOctaveLabel = 0xff808080;
constexpr float kTextSize = 14;

// A right click, or a left click with kApple held, opens the context menu.
bool isContextClick(int32_t buttons) { return (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple)); }

}  // namespace

Keyboard::Keyboard(const CRect& rect, CFrame* frame, CControlListener* listener, const stbtt_fontinfo* font,
                   Plug& plug)
    : nScrollBox(rect, frame, -1, listener, true, false), plug(plug), font(font),
      player([&plug](EDLEntryPtr entry) { plug.postEntry(std::move(entry)); },
             [&plug] { return plug.activeIndex.load(); })
{
    minimumThumb = 7.0f / 75.0f;
    metrics = keyMetrics(float(rect.width()));
    keyWidthsNow = keyWidths(metrics, zoom);
    // Both menus report to this view, and valueChanged tells them apart by pointer.
    menu = new COptionMenu(CRect(), this, kMenuTag);
    stepMenu = new COptionMenu(CRect(), this, kMapToStepTag);
}

Keyboard::~Keyboard()
{
    player.release(false);
    menu->forget();
    stepMenu->forget();
}

void Keyboard::setZoom(float z)
{
    // The zoom follows every change; the keys are laid out again once it is
    // more than 0.01 from the zoom they were laid out at (or reaches an end),
    // so a drag of small moves zooms as they add up.
    zoom = clampKeyZoom(z);
    // Reaching 0 or 1 always lays out, even by less than 0.01. Example: laid out at 0.3, a zoom of
    // 0.305 returns early, while 0.312 lays out and the threshold then counts from 0.312.
    const bool end = zoom != laidOutZoom && (zoom == 0 || zoom == 1);
    if (std::fabs(zoom - laidOutZoom) <= 0.01f && !end) return;
    laidOutZoom = zoom;
    // Only flags the work here; the next drawRect runs relayout.
    relayoutNeeded = true;
    setDirty(true);
}

void Keyboard::setKeyLit(int note, bool on)
{
    if (note < 0 || note > 127) return;
    // lit is a set, so a repeated on or off for a note changes nothing.
    if (on)
        lit.insert(note);
    else
        lit.erase(note);
    setDirty(true);
}

float Keyboard::updateContentWidth()
{
    contentWidth = keyboardContentWidth(keyWidthsNow);
    return contentWidth;
}

float Keyboard::contentOffset() const
{
    // Pixels scrolled: scrollX (0..1) times the width that lies beyond the view, or 0 when the
    // keys fit. With content 1500 and view 600, scrollX 0.5 gives 450.
    return std::max(0.0f, keyboardContentWidth(keyWidthsNow) - float(getWidth())) * scrollX;
}

void Keyboard::applyScrollX()
{
    if (!scrollXChanged.take()) return;
    // Acts only on a pending request. NaN becomes 0, and other values are clamped to 0..1.
    scrollX = std::clamp(std::isnan(requestedX.load()) ? 0.0f : requestedX.load(), 0.0f, 1.0f);
    setDirty(true);
}

void Keyboard::scrollToKey(int note)
{
    const float range = keyboardContentWidth(keyWidthsNow) - float(getWidth());
    if (range <= 0 || note < 0 || note > 127) return;
    // Puts the key's left edge at the view's left where the range allows. The fraction is that
    // edge over the scrollable width, clamped, so keys near the top end stop at scrollX 1.
    setScrollX(std::clamp(keySpan(note, keyWidthsNow).left / range, 0.0f, 1.0f));
}

void Keyboard::showDefaultView()
{
    setZoom(kDefaultZoom);
    // Scrolled for the widths of that zoom, not for those laid out before.
    keyWidthsNow = keyWidths(metrics, zoom);
    updateContentWidth();
    scrollToDefault();
}

void Keyboard::setViewSize(const CRect& rect, bool invalidate)
{
    nScrollBox::setViewSize(rect, invalidate);
    // Only the metrics change here; widths and images follow in the next relayout.
    metrics = keyMetrics(float(rect.width()));
    relayoutNeeded = true;
}

void Keyboard::relayout()
{
    // Keeps the scroll fraction across the new widths, taking a request not yet applied over the
    // current value.
    const float fraction = scrollXChanged.isSet() ? requestedX.load() : scrollX;
    keyWidthsNow = keyWidths(metrics, zoom);
    // Images are cached by size, so new widths leave the old ones unused.
    keyImages.clear();
    updateContentWidth();
    setScrollX(fraction);
    applyScrollX();
    // relayout sets this flag, so the drawRect that runs it also refreshes the states straight
    // after.
    refreshNeeded = true;
}

void Keyboard::refreshStates()
{
    KeyboardScale scale;
    {
        ScaleHandle& active = plug.activeScale();
        // Only the copy is made under the scale's lock; the macro offset and the state computation
        // run after it is released.
        std::lock_guard<Scale> lock(*active);
        scale = keyboardScaleOf(active->definition, 0);
    }
    // keyboardScaleOf was given 0; the macros' offset is set here, outside the lock.
    scale.keyOffset = plug.macroKeyOffset(false, true, nullptr);
    states = rareri::keyStates(scale);
    // Kept for the labelThreshold check in drawKey.
    statesMapSize = scale.mapSize;
    dropHighlight.clear();
    // The drop highlight follows the current drop key, the number of dragged steps and the Alt
    // choice, through dropKeys.
    if (dropKey >= 0 && !dragSteps.empty())
        for (int n : dropKeys(dropKey, int(dragSteps.size()), dropAlternate)) dropHighlight.insert(n);
}

int Keyboard::noteUnder(const CPoint& where) const
{
    // Points over a scroll bar hit no key.
    if (barAt(where) != Bar::none) return -1;
    // x becomes a content coordinate by adding the scroll offset; y is measured from the top of
    // the keys, kKeyTop below the view's top.
    const float x = float(where.x - size.left) + contentOffset();
    const float y = float(where.y - size.top) - kKeyTop;
    // Points left or right of the view, which drags can report, hit no key.
    if (float(where.x - size.left) < 0 || float(where.x - size.left) >= float(getWidth())) return -1;
    return noteAt(x, y, keyWidthsNow);
}

void Keyboard::drawKey(CDrawContext* context, int note, float offset)
{
    const KeySpan span = keySpan(note, keyWidthsNow);
    const bool black = isBlackKey(note);
    const KeyState& k = states[size_t(note)];
    // One pixel off each side leaves a gap between neighbouring keys. Keys wholly outside the
    // view, or 2 pixels wide or less, are skipped.
    const float left = span.left - offset + 1, right = span.right - offset - 1;
    if (right <= 0 || left >= float(getWidth()) || right <= left) return;
    // Keys cut by the view's edges are drawn whole and clipped there; their
    // labels stay in the part that shows.
    CRect body(left, kKeyTop, right, kKeyTop + span.bottom);
    if (black) {
        // A black key draws its shadow image first, then its face 2 pixels narrower on each side
        // and 2 pixels shorter, so a rim of the shadow shows.
        keyImages.draw(context, body, kBlackKeyShadow);
        body = CRect(left + 2, kKeyTop, right - 2, kKeyTop + span.bottom - 2);
    }
    // A key shows lit while it is played, while it is in the drop highlight, or while it is the
    // context key.
    const bool shownLit = lit.count(note) || dropHighlight.count(note) || note == contextKey();
    keyImages.draw(context, body, shownLit ? kLitKeyColour : k.base);
    // Labels appear only once black keys are wider than the threshold for this map size.
    if (keyWidthsNow.black > labelThreshold(statesMapSize)) {
        const float inset = black ? 3 : 1;
        const float labelLeft = std::max(0.0f, span.left - offset + inset);
        const float labelRight = std::min(float(getWidth()), span.right - offset - inset);
        // Black keys put the label in the lower part of the key, 80% of the black-key height;
        // white keys use the strip below the black keys.
        const float labelHeight = black ? std::floor(kBlackKeyHeight * 0.8f) : kWhiteKeyHeight - kBlackKeyHeight;
        const CRect label(labelLeft, body.bottom - labelHeight - 2, labelRight, body.bottom);
        const uint32_t colour = shownLit ? litLabelColour(k) : k.labelColour;
        // keyLabel gets the key's full width, not the clipped one.
        paintText(context, font, keyLabel(k.step, span.right - span.left).c_str(), label, colour, kTextSize);
    }
    // The reference key gets a bar in the 3 pixels above the keys.
    if (k.reference) {
        const float inset = black ? 3 : 1;
        paintRect(context, CRect(std::max(0.0f, span.left - offset + inset), kKeyTop - 3,
                                 std::min(float(getWidth()), span.right - offset - inset), kKeyTop),
                  kReferenceBar);
    }
}

void Keyboard::drawRect(CDrawContext* context, const CRect& /*updateRect*/)
{
    dropClosedMenu();
    // The order matters: relayout may set a new scroll and asks for a state refresh, and the
    // scroll has to be applied before contentOffset is read below.
    if (relayoutNeeded) {
        relayoutNeeded = false;
        relayout();
    }
    applyScrollX();
    if (refreshNeeded) {
        refreshNeeded = false;
        refreshStates();
    }
    const CPoint saved = context->offset;
    // Drawing below uses view-local coordinates; the saved offset is restored at the end.
    context->offset.offset(size.left, size.top);
    paintRect(context, CRect(0, 0, getWidth(), getHeight()), kBackground);
    const float offset = contentOffset();
    const CRect clip = context->getClipRect();
    CRect keys(0, 0, getWidth(), getHeight());
    keys.offset(context->offset.x, context->offset.y);
    // The key clip is the view's rectangle in context coordinates, intersected with the clip
    // already set, so keys cut at the view's edges are clipped there.
    context->setClipRect(keys.bound(clip));
    // White keys go first, so the black keys drawn after them lie on top.
    for (int note = 0; note < 128; ++note)
        if (!isBlackKey(note)) drawKey(context, note, offset);
    for (int note = 0; note < 128; ++note)
        if (isBlackKey(note)) drawKey(context, note, offset);
    context->setClipRect(clip);
    // Octaves numbered as the note names number them ("Octave Labelling
    // Start": the octave of key 0).
    const EditorLink* link = plug.editorObject();
    // Without an editor link, key 0's octave is numbered -2.
    const int firstOctave = link ? link->noteNameOctaveOffset.load() : -2;
    for (int i = 0; i <= 10; ++i) {
        // Octave i starts at white key 7i, and its number sits under that first white key.
        const float x = float(7 * i) * keyWidthsNow.white - offset;
        // Octaves wholly outside the view are skipped.
        if (x > float(getWidth()) || x + 7 * keyWidthsNow.white < 0) continue;
        const CRect box(x, kKeyTop + kWhiteKeyHeight, x + keyWidthsNow.white, kKeyTop + kWhiteKeyHeight + kLabelRow);
        paintText(context, font, std::to_string(i + firstOctave).c_str(), box, kOctaveLabel, kTextSize);
    }
    drawScrollBars(context);
    context->offset = saved;
    setDirty(false);
}

CMouseEventResult Keyboard::onMouseDown(CPoint& where, int32_t buttons)
{
    dropClosedMenu();
    // Each press starts a possible zoom drag afresh, measured from its y.
    zoomDrag = false;
    pressY = float(where.y);
    if (barAt(where) != Bar::none) {
        // Alt on a scroll bar jumps to the map start key read from the active scale.
        if (buttons & kAlt) {
            int start;
            {
                ScaleHandle& active = plug.activeScale();
                std::lock_guard<Scale> lock(*active);
                start = active->definition.tonickey;
            }
            scrollToKey(start);
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
        return nScrollBox::onMouseDown(where, buttons);
    }
    // A context click opens the menu for the key under the point. Off the keys it is still taken
    // and does nothing.
    if (isContextClick(buttons)) {
        const int note = noteUnder(where);
        if (note >= 0) openContextMenu(note, where);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // A left press takes the same path as a move, so the key under the press sounds at once.
    pressed = true;
    return onMouseMoved(where, buttons);
}

CMouseEventResult Keyboard::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (isDraggingThumb()) {
        const float dy = float(where.y) - pressY;
        // The move that starts a zoom drag only anchors it: zooming by the
        // distance that crossed the threshold would jump.
        if (!zoomDrag && std::fabs(dy) > float(scrollBarWidth)) {
            zoomDrag = true;
            pressY = float(where.y);
        } else if (zoomDrag) {
            // Vertical motion of the thumb zooms: 500 pixels span the whole range, and dragging up
            // 50 pixels raises zoom by 0.1.
            setZoom(zoom - dy / 500.0f);
            // Re-anchored after each step, so each pixel of motion counts only once.
            pressY = float(where.y);
        }
        // The thumb still scrolls sideways through the base class.
        return nScrollBox::onMouseMoved(where, buttons);
    }
    if (!pressed || !(buttons & kLButton)) return kMouseEventHandled;
    int note = noteUnder(where);
    // With unmapped notes filtered, an unmapped key is passed on as -1, the same as no key.
    if (note >= 0 && plug.filterUnmappedNotes.load() && plug.isUnmappedKey(note)) note = -1;
    player.moveTo(note, (buttons & kAlt) != 0);
    return kMouseEventHandled;
}

CMouseEventResult Keyboard::onMouseUp(CPoint& where, int32_t buttons)
{
    if (isDraggingThumb()) return nScrollBox::onMouseUp(where, buttons);
    // Only a press that began on the keys releases a note.
    if (pressed) player.release((buttons & kAlt) != 0);
    pressed = false;
    return kMouseEventHandled;
}

void Keyboard::forgetPress()
{
    nScrollBox::forgetPress();
    // A lost press still releases the player's note, as a mouse up would.
    if (pressed) player.release(false);
    pressed = false;
}

bool Keyboard::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    if (axis == kMouseWheelAxisY && (buttons & fineModifier)) {
        // Further zoom steps are swallowed until the previous one has been laid out by a draw.
        if (relayoutNeeded) return true;  // a zoom still waiting for its layout
        // One wheel unit moves zoom by 0.05; a positive distance zooms out.
        setZoom(zoom - 0.05f * distance);
        return true;
    }
    // Every other wheel scrolls the keys sideways, by the fine step while the
    // fine modifier is held.
    return nScrollBox::onWheel(where, kMouseWheelAxisX, distance, buttons);
}

// Copies all the menu and drop code reads under one hold of the scale's lock. The macro offset and
// the active index are read afterwards.
KeyMenuScale Keyboard::menuScale()
{
    KeyMenuScale s;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        s.keys = keyboardScaleOf(active->definition, 0);
        s.creatorBuilt = active->scaleCache != nullptr;
        s.autoMappingTag = active->autoMappingTag;
        s.tonicLinked = active->tonicLinked;
    }
    s.keys.keyOffset = plug.macroKeyOffset(false, true, nullptr);
    s.scaleIndex = plug.activeIndex.load();
    return s;
}

void Keyboard::postRecords(EDLEntryList records)
{
    for (EDLEntryPtr& record : records) plug.postEntry(std::move(record));
}

void Keyboard::openContextMenu(int note, const CPoint& where)
{
    const KeyMenuScale scale = menuScale();
    const KeyMenuItems items = keyMenuItems(scale, note);
    menu->removeAllEntry();
    stepMenu->removeAllEntry();
    if (items.mapToStep) {
        // Titles use shown step numbers; the chosen index reaches keyMenuRecords as shownStep.
        for (const std::string& title : mapToStepTitles(scale.keys.steps)) stepMenu->addEntry(title.c_str());
        menu->addEntry(stepMenu, "Map To Step...");
    }
    if (items.removeMapping) menu->addEntry("Remove mapping");
    if (items.setMapStart) menu->addEntry("Set map start");
    if (items.setReference)
        menu->addEntry("Set reference note", -1, items.referenceDisabled ? COptionMenu::kMenuDisabled : 0);
    // With no entries there is no menu, and the key does not light.
    if (menu->getNbEntries() == 0) return;
    // menuKey tells valueChanged which key the menu belongs to. It is cleared again if the menu is
    // not open once popupMenu returns.
    menuKey = note;
    setDirty(true);
    popupMenu(menu, where);
    if (!menu->isOpen()) menuKey = -1;
}

void Keyboard::valueChanged(CControl* control)
{
    // menuKey is taken and cleared first, so a second report from the same popup makes no edit.
    const int key = menuKey;
    menuKey = -1;
    setDirty(true);
    if (key < 0) return;
    const KeyMenuScale scale = menuScale();
    if (control == stepMenu) {
        postRecords(keyMenuRecords(scale, key, KeyMenuChoice::mapToStep, stepMenu->getCurrent()));
        return;
    }
    if (control != menu) return;
    const char* title = menu->getCurrentText();
    if (!title) return;
    // Entries are matched by title prefix, so these strings have to match the titles added in
    // openContextMenu.
    if (std::strncmp(title, "Remove", 6) == 0) {
        postRecords(keyMenuRecords(scale, key, KeyMenuChoice::removeMapping));
    } else if (std::strncmp(title, "Set reference", 13) == 0) {
        postRecords(keyMenuRecords(scale, key, KeyMenuChoice::setReference));
    } else if (std::strncmp(title, "Set map", 7) == 0 && listener) {
        // The editor's map-start handling moves the map (and its repair
        // records); the edit bracket makes it one undo step, as a drag of the
        // map start is.
        CFrame* frame = getFrame();
        if (frame) frame->beginEdit(kMapStartKeyTag);
        CTagUpdate update(CRect(), listener, kMapStartKeyTag);
        update.setValue(float(key));
        listener->valueChanged(&update);
        if (frame) frame->endEdit(kMapStartKeyTag);
    }
}

int32_t Keyboard::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    dragSteps.clear();
    dropKey = -1;
    // A kbm file answers 2 and highlights the surrounding box. Tuning rows answer 1 once at least
    // one step is accepted, and anything else answers 0.
    const DragKind kind = keyboardDragKind(drag, plug);
    if (kind == DragKind::kbmFile) {
        dragIsKbm = true;
        highlightBox(1.0f);
        return 2;
    }
    dragIsKbm = false;
    if (kind != DragKind::tuningRows) return 0;
    // A drag whose rows cannot be read counts as no rows and is refused.
    dragSteps = acceptedDragSteps(draggedTuningTableSteps(drag, plug).value_or(std::vector<int>{}), menuScale());
    if (dragSteps.empty()) return 0;
    // Running the move at once sets the drop key and the highlight before the first move event.
    onDragMove(drag, where);
    return 1;
}

int32_t Keyboard::onDragMove(CDragContainer* drag, const CPoint& where)
{
    if (dragIsKbm) return 2;
    if (dragSteps.empty()) return 0;
    const float half = keyWidthsNow.white / 2;
    const float x = float(where.x - size.left);
    // Within half a white key of either edge the view scrolls toward that edge, faster the closer
    // the pointer is: with half 20, a pointer 1 pixel from the edge moves scrollX by 0.2 per move,
    // and one 10 pixels away by 0.02.
    if (half > 0 && (x < half || x > float(getWidth()) - half)) {
        const float distance = std::max(1.0f, x < half ? x : float(getWidth()) - x);
        const float step = 0.01f * half / distance;
        setScrollX(std::clamp(scrollX + (x < half ? -step : step), 0.0f, 1.0f));
    }
    // Recomputed on every move; -1 off the keys, which lights no drop keys.
    dropKey = noteUnder(where);
    // With Alt the steps land on keys of the drop key's colour only.
    dropAlternate = drag && (drag->getModifiers() & kAlt);
    refresh();
    return 1;
}

void Keyboard::onDragLeave(CDragContainer* /*drag*/, const CPoint& /*where*/)
{
    dropKey = -1;
    dragSteps.clear();
    dragIsKbm = false;
    highlightBox(0.0f);
    refresh();
}

bool Keyboard::onDrop(CDragContainer* drag, const CPoint& where)
{
    // A kbm drop posts whatever kbmDropRecords builds for the active scale, without the key checks
    // below.
    if (dragIsKbm) {
        highlightBox(0.0f);
        dragIsKbm = false;
        postRecords(kbmDropRecords(drag, menuScale()));
        return true;
    }
    // The key comes from the drop point itself, not from the last move.
    dropKey = noteUnder(where);
    const int key = dropKey;
    dropKey = -1;
    refresh();
    if (key < 0 || dragSteps.empty()) return false;
    const bool alternate = drag && (drag->getModifiers() & kAlt);
    // dragSteps is moved into the call and cleared after it, so it ends empty whether or not
    // records come back.
    EDLEntryList records = keyboardDropRecords(menuScale(), key, alternate, std::move(dragSteps));
    dragSteps.clear();
    // No records, e.g. when an automatic mapping is present, reports the drop as not taken.
    if (records.empty()) return false;
    postRecords(std::move(records));
    return true;
}

void Keyboard::highlightBox(float value)
{
    // The highlight is a tagged value sent to the listener; without a listener nothing happens.
    if (!listener) return;
    CTagUpdate update(CRect(), listener, kKeyboardHighlightTag);
    update.setValue(value);
    listener->valueChanged(&update);
}

}  // namespace rareri

namespace rareri {

void Keyboard::writeViewState(cJSON* state) const
{
    cJSON* object = viewStateObject(state, "Keyboard", true);
    // A scroll request not yet applied is written in place of the current value, as relayout does,
    // so state written before the next draw keeps the request.
    setNumber(object, "scroll", scrollXChanged.isSet() ? requestedX.load() : scrollX);
    setNumber(object, "zoom", zoom);
}

void Keyboard::readViewState(const cJSON* state)
{
    const cJSON* object = viewStateObject(state, "Keyboard");
    // Without a stored keyboard object, the default zoom and scroll apply.
    if (!object) {
        showDefaultView();
        setDirty(true);
        return;
    }
    // A missing zoom keeps the current one, while a missing scroll falls back to the default
    // scroll.
    if (auto z = boundedNumber(object, "zoom", 0, 1, 0)) setZoom(float(*z));
    if (auto s = boundedNumber(object, "scroll", 0, 1, 0))
        setScrollX(float(*s));
    else
        scrollToDefault();
    setDirty(true);
}

}  // namespace rareri
