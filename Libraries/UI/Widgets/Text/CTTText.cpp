/*
 * Turns a parameter's display text into a drawn, draggable and typeable value field. The free
 * functions split a text into its number and unit, and pick what is offered for typing. The class
 * reads its text from the editor by tag on every setValue. Vertical drags, the wheel and reset
 * clicks change the value, either continuously or in snap steps. A double click runs
 * openTextEntry, then the kit's takeFocus, then endTextEntry, then applyTypedText. The dragging
 * and entryOpen flags keep each gesture to one beginEdit/endEdit pair.
 */
#include "Libraries/UI/Widgets/Text/CTTText.h"

#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// In a continuous drag, 400 pixels of vertical movement make one coarse or fine step. Divided by
// numSteps, it gives the pixels per snap step: 8 steps give 50 pixels each.
constexpr float kDragPixels = 400.0f;

// An editor's text from a 256-byte buffer, without a character that the
// buffer's end cut short.
std::string wholeCharacters(char (&buffer)[256])
{
    // Ends the string even when the editor filled all 256 bytes.
    buffer[255] = 0;
    std::string text = buffer;
    size_t end = text.size(), continuations = 0;
    // Walks back over trailing UTF-8 continuation bytes (10xxxxxx), counting them.
    while (end > 0 && (static_cast<unsigned char>(text[end - 1]) & 0xC0) == 0x80) {
        end--;
        continuations++;
    }
    if (end == 0) return text;
    const auto lead = static_cast<unsigned char>(text[end - 1]);
    // The lead byte tells how many continuation bytes it needs. For example, a text ending in 0xE2
    // 0x82 has one continuation where two are needed, so resize drops both bytes.
    const size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (continuations < needed) text.resize(end - 1);
    return text;
}

// Counts consecutive value characters from `from`. It is 0 when `from` is at the end or on a
// non-value character.
size_t valueRunLength(const std::string& text, size_t from, const ValueCharTest& isValueChar)
{
    size_t end = from;
    while (end < text.size() && isValueChar(text[end])) end++;
    return end - from;
}
}  // namespace

bool isPlainValueChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

ValueAndUnit splitValueAndUnit(const std::string& text, bool splitUnit, bool hideUnit,
                               const ValueCharTest& isValueChar)
{
    ValueAndUnit parts;
    // rfind at 0 is a prefix test, so texts starting with "1:" are never split. "440.00 Hz" gives
    // value "440.00" and unit " Hz".
    if (splitUnit && text.rfind("1:", 0) != 0) {
        const size_t n = valueRunLength(text, 0, isValueChar);
        parts.value = text.substr(0, n);
        if (!hideUnit) parts.unit = text.substr(n);
    } else {
        parts.value = text;
    }
    // "Off" has no leading value characters, so it moves into the value part and is drawn in the
    // value colour.
    if (parts.value.empty()) std::swap(parts.value, parts.unit);
    return parts;
}

std::string editableValueText(const std::string& text, bool splitUnit, const ValueCharTest& isValueChar)
{
    if (!splitUnit) return text;
    // "1:4" starts at 2 and offers "4".
    const size_t from = text.rfind("1:", 0) == 0 ? 2 : 0;
    return text.substr(from, valueRunLength(text, from, isValueChar));
}

// The kit gets no listener; listener calls go through textListener instead. numSteps 0 leaves
// pixelsPerStep at 0, so snapped drags never move.
CTTText::CTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                 const stbtt_fontinfo* font, double coarseStep, double fineStep, float snapStep, int alignment,
                 int fontSize, uint32_t valueColour, bool toggleDefault, uint32_t unitColour, int numSteps,
                 bool splitDraw)
    : CTextEdit(rect, nullptr, tag), editor(editor), font(font), textListener(listener), alignment(alignment),
      fontSize(fontSize), valueColour(valueColour), unitColour(unitColour), toggleDefault(toggleDefault),
      coarseStep(coarseStep), fineStep(fineStep), snapStep(snapStep),
      pixelsPerStep(numSteps ? kDragPixels / float(numSteps) : 0.0f), numSteps(numSteps), splitDraw(splitDraw)
{
    if (editor) {
        char text[256] = {};
        // The first text is the plain display text; alternateDisplay starts false, matching the 0
        // flag.
        editor->getDisplayText(tag, text, 0, -1);
        setText(wholeCharacters(text).c_str());
    }
    // The kit draws only the open text field: black on white, centred.
    setHoriAlign(kCenterText);
    setFontColor(kBlackCColor);
    setBackColor(kWhiteCColor);
    if (font) {
        float width = 0;
        int height = 0;
        // The width of "88" is the smallest auto-size mouse area, so a short or empty text stays
        // clickable.
        measureTTString(font, "88", &width, &height, float(fontSize));
        minTextWidth = width;
        minTextHeight = float(height);
    }
}

CTTText::~CTTText()
{
    // Frees the label bitmaps that drawTTString cached through the slots passed in draw.
    releaseStaticTextLabel(&valueBitmap);
    releaseStaticTextLabel(&unitBitmap);
}

float CTTText::measureWidth(const std::string& text) const
{
    float width = 0;
    // Without a font every width is 0.
    if (font) measureTTString(font, text.c_str(), &width, nullptr, float(fontSize));
    return width;
}

void CTTText::notifyListener()
{
    if (textListener) textListener->valueChanged(this);
}

void CTTText::setValue(float v)
{
    CTextEdit::setValue(v);
    if (editor) {
        char text[256] = {};
        editor->getDisplayText(tag, text, alternateDisplay, -1);
        // The text is re-read from the editor with the current alternate flag, so every value
        // change refreshes what is shown.
        setText(wholeCharacters(text).c_str());
    }
    if (autoSize) fitMouseArea();
}

void CTTText::fitMouseArea()
{
    float width = 0;
    int height = 0;
    if (font) measureTTString(font, getText().c_str(), &width, &height, float(fontSize));
    // Example: a centred field 100 wide with text 30 wide, over the "88" minimum, puts the area at
    // left + 35.
    const CCoord w = std::max(width, minTextWidth), h = std::max(float(height), minTextHeight);
    CCoord x = size.left;
    if (alignment == kCenterText) x = size.left + (size.width() - w) / 2;
    if (alignment == kRightText) x = size.right - w;
    const CCoord y = size.top + (size.height() - h) / 2;
    setMouseableArea(CRect(x, y, x + w, y + h));
}

void CTTText::setAutoSize(bool on)
{
    autoSize = on;
    if (on)
        fitMouseArea();
    else
        setMouseableArea(size);
}

void CTTText::setDragSteps(double coarse, double fine)
{
    coarseStep = coarse;
    fineStep = fine;
}

void CTTText::setSnap(float step, int steps, float factor)
{
    snapStep = step;
    numSteps = steps;
    dragFactor = factor;
    pixelsPerStep = steps ? kDragPixels / float(steps) : 0.0f;
}

void CTTText::setAlternateDisplay(bool on)
{
    alternateDisplay = on;
    // Re-reads the text in the newly chosen form.
    setValue(value);
    setDirty(true);
}

void CTTText::setDisabled(bool on)
{
    disabled = on;
    // A field disabled under a held press takes no more of it: its drag ends
    // here, not at a release it no longer handles.
    if (on) endDrag();
    setWantsFocus(!on);
    setDirty(true);
}

void CTTText::setMIDILearn(bool on)
{
    midiLearn = on;
    setDirty(true);
}

void CTTText::setLinked(bool on)
{
    linked = on;
    setDirty(true);
}

void CTTText::setValueColour(uint32_t colour)
{
    valueColour = colour;
    setDirty(true);
}

uint32_t CTTText::shownValueColour() const
{
    // The state colours take precedence in this order: disabled, then MIDI learn, then linked.
    if (disabled) return disabledColour;
    if (midiLearn) return midiLearnColour;
    if (linked) return linkedColour;
    return valueColour;
}

uint32_t CTTText::shownUnitColour() const
{
    // In any state the unit takes the value's state colour, so both parts look alike.
    if (disabled || midiLearn || linked) return shownValueColour();
    return unitColour;
}

bool CTTText::resetToDefault()
{
    beginEdit();
    const float before = value;
    // With toggleDefault, the first reset saves the value and goes to the default, and a reset at
    // the default returns to the saved one. Example: 0.7 with default 0.5 goes to 0.5, then back
    // to 0.7. A savedValue of -1 means nothing has been saved, so the value stays at the default.
    if (!toggleDefault) {
        value = defaultValue;
    } else if (value != defaultValue) {
        savedValue = value;
        value = defaultValue;
    } else {
        if (savedValue == -1) savedValue = defaultValue;
        value = savedValue;
    }
    setValue(value);
    // The listener hears only of a real change; the text is refreshed either way.
    if (value != before) notifyListener();
    endEdit();
    return true;
}

std::optional<CMouseEventResult> CTTText::handleClick(const CPoint& where, int32_t buttons)
{
    // A disabled field takes the press and asks for no moves or release.
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // In auto-size mode, presses outside the text's area are left unhandled.
    if (autoSize && !mouseableArea.pointInside(where)) return kMouseEventNotHandled;
    // Cleared so that a press which starts no drag reports no buttons.
    lastButtons = 0;
    mouseDownPoint = where;
    if (buttons & kApple) return kMouseEventNotImplemented;
    // All three keys are required. Checked before reset, this combination toggles the display even
    // when the reset modifiers include Shift or Control.
    if ((buttons & (kLButton | kShift | kControl)) == (kLButton | kShift | kControl)) {
        setAlternateDisplay(!alternateDisplay);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if ((buttons & kLButton) && (buttons & resetModifiers())) {
        resetToDefault();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // No shared click applied; the caller goes on to a double click or a drag.
    return std::nullopt;
}

CMouseEventResult CTTText::onMouseDown(CPoint& where, int32_t buttons)
{
    // A click into the open field stays with the field.
    if (entryOpen) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (auto result = handleClick(where, buttons)) return *result;
    return pressAfterClicks(where, buttons);
}

CMouseEventResult CTTText::pressAfterClicks(CPoint& where, int32_t buttons)
{
    // Entry needs a frame; without one a double click falls through to a drag.
    if ((buttons & kDoubleClick) && !textEntryDisabled && frame) {
        openTextEntry();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;

    // Every press restarts the drag's reference point, start value and accumulated distance.
    dragStartPoint = where;
    lastY = float(where.y);
    lastButtons = buttons;
    dragAccumulator = 0;
    dragStartValue = value;
    dragDistance = 0;
    // Another button pressed during the drag goes on in the drag's gesture:
    // one release ends it.
    if (!dragging) {
        dragging = true;
        beginEdit();
        setPointerVisible(false, true);
    }
    // A fine or right-button press waits for movement. A plain press goes through onMouseMoved at
    // the same point, where the distance is 0, so only the clamp and the text refresh apply.
    if ((buttons & fineModifier) || (buttons & kRButton)) return kMouseEventHandled;
    return onMouseMoved(where, buttons);
}

void CTTText::moveSnapped(int steps)
{
    // Position counts steps from vmin. Example: vmin 0, snap 0.25, value 0.6 and +1 gives position
    // 3.4 and value 0.85, keeping the 0.1 offset. With numSteps 4 the position is capped at 4, so
    // the value is at most 1.0.
    float position = (value - vmin) / snapStep + float(steps);
    position = std::clamp(position, 0.0f, float(numSteps));
    value = vmin + snapStep * position;
}

CMouseEventResult CTTText::onMouseMoved(CPoint& where, int32_t buttons)
{
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!dragging || !(buttons & (kLButton | kRButton))) return kMouseEventHandled;
    // A warped pointer's move is dropped, and lastY is reset to the drag start.
    if (keepPointerInside(where)) return kMouseEventHandled;

    // Moving down makes d positive, and the value is start minus distance, so dragging up raises
    // it. Example: coarse step 1, 40 pixels up gives d -0.1 and the value start + 0.1.
    const float d = (float(where.y) - lastY) / kDragPixels;
    lastY = float(where.y);
    lastButtons = buttons;
    const bool fine = (buttons & fineModifier) || (buttons & kRButton);
    const float before = value;
    if (d != 0) {
        if (snapStep == 0) {
            // From the value the drag started at, by the whole distance: no
            // rounding adds up over the moves, so the value lands on whole
            // steps of its resolution.
            dragDistance += double(d) * (fine ? fineStep : coarseStep);
            value = float(dragStartValue - dragDistance);
        } else if (numSteps > 0) {
            // A value without steps to move between (its minimum is its
            // maximum) stays where it is.
            dragAccumulator += std::fabs(dragFactor * d * (fine ? 100.0f : kDragPixels));
            const int direction = d < 0 ? 1 : -1;
            if (dragAccumulator > pixelsPerStep) {
                const int n = int(dragAccumulator / pixelsPerStep);
                dragAccumulator = 0;
                moveSnapped(direction * n);
            } else if (dragAccumulator == 0) {
                moveSnapped(direction);
            }
        }
    }
    if (value < vmin || value > vmax) {
        // Held at a bound, the drag goes on from there.
        bounceValue();
        // Restarting from the bound makes a reverse move act at once, instead of first undoing the
        // overshoot.
        dragStartValue = value;
        dragDistance = 0;
    }
    // No report while the pointer is still at the press point, as on the call from
    // pressAfterClicks.
    if (value != before && !(where == mouseDownPoint)) notifyListener();
    setValue(value);
    return kMouseEventHandled;
}

CMouseEventResult CTTText::onMouseUp(CPoint&, int32_t)
{
    // A release ends any drag, whatever became of the field meanwhile.
    endDrag();
    if (disabled) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return kMouseEventHandled;
}

void CTTText::endDrag()
{
    // Idempotent, so a release, disabling, forgetPress and removal can all call it and the gesture
    // ends once.
    if (!dragging) return;
    dragging = false;
    endEdit();
    setPointerVisible(true, true);
}

bool CTTText::keepPointerInside(const CPoint& where)
{
    if (!enabled || !frame) return false;
    const CPoint p = localToFrame(where);
    const CRect& frameSize = frame->getViewSize();
    // The pointer stays put anywhere inside the frame's own bounds, whose origin is 0,0.
    if (CRect(0, 0, frameSize.width(), frameSize.height()).pointInside(p)) return false;
    restorePointerPosition();
    lastY = float(dragStartPoint.y);
    return true;
}

bool CTTText::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    // Tested against the whole view, not the auto-size area.
    if (disabled || !size.pointInside(where)) return false;
    stepByWheel(distance, buttons);
    setValue(value);
    return true;
}

void CTTText::stepByWheel(float distance, int32_t buttons)
{
    const bool fine = buttons & fineModifier;
    const float before = value;
    if (snapStep == 0) {
        value += float(wheelInc * distance * (fine ? fineStep : coarseStep) * 0.01);
    } else {
        // A notch is one step, whatever the sensitivity: a stepped value has
        // nothing finer to move by, and a coarser step would pass values
        // over. Parts of a notch (a smooth-scrolling device) add up to whole
        // steps in one direction; a turn back drops what was left.
        if ((wheelAccumulator > 0) != (distance > 0)) wheelAccumulator = 0;
        wheelAccumulator += distance;
        // Truncation toward zero: 0.4 three times reaches 1.2, one step, with 0.2 kept. -1.5 gives
        // -1 and keeps -0.5.
        const int n = int(wheelAccumulator);
        wheelAccumulator -= float(n);
        if (n != 0) moveSnapped(n);
    }
    // Both paths are clamped to the range.
    bounceValue();
    if (value != before && textListener) {
        beginWheelEdit();
        textListener->valueChanged(this);
        endWheelEdit();
    }
}

std::string CTTText::editorEditText(int flag)
{
    if (!editor) return getText();
    char buffer[256] = {};
    editor->getEditText(tag, buffer, flag);
    return wholeCharacters(buffer);
}

std::string CTTText::entryText()
{
    // Offers the number in the form now shown: the alternate flag selects the editor's edit text.
    return editableValueText(editorEditText(alternateDisplay), splitUnit, [this](char c) { return isValueChar(c); });
}

ValueAndUnit CTTText::valueAndUnit(const std::string& text) const
{
    return splitValueAndUnit(text, splitUnit, hideUnit, [this](char c) { return isValueChar(c); });
}

bool CTTText::openTextEntry()
{
    // A second open while one is open is refused. The shown text is saved before it is replaced.
    if (entryOpen || textEntryDisabled) return false;
    textBeforeEntry = getText();
    // The kit's text holds at most 255 bytes, cut at a character boundary.
    setText(entryText().c_str());
    // Read back so that endTextEntry compares against the text the kit actually holds.
    offeredText = getText();
    entryOpen = true;
    // The gesture's start hands this view the focus, which opens the field;
    // a view that has the focus already opens it here.
    entryRequested = true;
    beginEdit();
    if (!isEditing()) CTextEdit::takeFocus();
    // Cleared so that later focus handoffs do not open the field.
    entryRequested = false;
    return true;
}

void CTTText::takeFocus()
{
    // Focus arriving without a request is ignored: a plain click opens no field.
    if (entryRequested) CTextEdit::takeFocus();
}

void CTTText::looseFocus() { endTextEntry(false); }

void CTTText::confirm() { endTextEntry(true); }

int32_t CTTText::onKeyDown(VstKeyCode& key)
{
    // -1 lets keys go on to other handlers when no entry is open.
    if (!entryOpen) return -1;
    switch (key.virt) {
        case VKEY_TAB:
            // Applied; the frame moves the focus on (the next cell of a table).
            endTextEntry(true);
            return -1;
        case VKEY_RETURN:
        case VKEY_ENTER: endTextEntry(true); return 1;
        case VKEY_ESCAPE: endTextEntry(false); return 1;
        default: return CTextEdit::onKeyDown(key);
    }
}

void CTTText::endTextEntry(bool commit)
{
    if (!entryOpen) return;
    entryOpen = false;
    setPointerVisible(true, true);
    // Read before cancel closes the field and its text.
    const std::string typed = getEditText();
    // Closing the field gives up the focus; looseFocus finds the entry ended.
    CTextEdit::cancel();
    // An unchanged text is not applied unless the field asks for it. With an editor the display
    // text is re-read, units included; otherwise the old text returns.
    if (commit && (typed != offeredText || commitsUnchangedText())) {
        applyTypedText(typed);
    } else if (editor) {
        setValue(value);
    } else {
        setText(textBeforeEntry.c_str());
    }
    // Pairs the beginEdit in openTextEntry. entryOpen was cleared first, so the looseFocus
    // triggered by cancel returns at once.
    endEdit();
    setDirty(true);
}

void CTTText::applyThroughEditor(const std::string& typed)
{
    editor->setParameterFromText(tag, typed.c_str(), alternateDisplay);
    // The value is taken back from the editor, so the field shows what the editor made of the
    // typed text.
    setValue(editor->getTagValue(tag));
}

void CTTText::applyTypedText(const std::string& typed)
{
    if (editor) {
        applyThroughEditor(typed);
    } else {
        setText(typed.c_str());
        notifyListener();
    }
}

bool CTTText::removed(CView* parent)
{
    // An entry is closed before a drag, each ending its own gesture.
    endTextEntry(false);
    endDrag();
    return CTextEdit::removed(parent);
}

void CTTText::draw(CDrawContext* context)
{
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    const ValueAndUnit parts = valueAndUnit(getText());
    const uint32_t valueInk = shownValueColour(), unitInk = shownUnitColour();
    const float points = float(fontSize);
    auto drawPart = [&](const std::string& text, const CRect& rect, int align, uint32_t ink, CDIB** slot) {
        return drawTTString(context, rect, font, text.c_str(), align, true, points, 0, ink, slot, 0, kTextShadowColour);
    };
    // Left: the unit follows the value's drawn width. Right: the value ends where the unit begins.
    if (alignment == kLeftText && splitDraw) {
        const float width = drawPart(parts.value, size, kLeftText, valueInk, &valueBitmap);
        CRect rest = size;
        drawPart(parts.unit, rest.offset(width, 0), kLeftText, unitInk, &unitBitmap);
    } else if (alignment == kRightText && splitDraw) {
        const float width = drawPart(parts.unit, size, kRightText, unitInk, &unitBitmap);
        CRect rest = size;
        drawPart(parts.value, rest.offset(-width, 0), kRightText, valueInk, &valueBitmap);
    } else if (!parts.unit.empty() && splitDraw) {
        const float valueWidth = measureWidth(parts.value), unitWidth = measureWidth(parts.unit);
        // The pair is centred together. Example: field 100 wide, value 30, unit 20 gives the value
        // at left + 25 and the unit at left + 55.
        const CCoord x = size.left + (size.width() - valueWidth - unitWidth) / 2;
        drawPart(parts.value, CRect(x, size.top, size.right, size.bottom), kLeftText, valueInk, &valueBitmap);
        drawPart(parts.unit, CRect(x + valueWidth, size.top, size.right, size.bottom), kLeftText, unitInk, &unitBitmap);
    } else {
        // Without a unit or split drawing, the whole value part takes the field's alignment.
        drawPart(parts.value, size, alignment, valueInk, &valueBitmap);
    }
    drawHighlight(context, size);
    setDirty(false);
}
