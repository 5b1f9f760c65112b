#pragma once
// CTTText: the framework's value field. A line such as "440.00 Hz" drawn
// with a TrueType font, the value part and the unit part in their own
// colours. The text always comes from the editor by tag; the user changes
// the value by dragging vertically (400 pixels move it by one coarse or fine
// step, or by whole snap steps), by the wheel, by a reset click, or by a
// double click that opens text entry, whose text goes back to the editor.
//
// Edit gestures: a drag, a reset and a text entry each form exactly one
// beginEdit/endEdit pair. A text entry begins its gesture when it opens and
// ends it when it closes, on every path: Return, Enter or Tab apply the
// typed text (Tab then moves the focus on, through the frame), and so do a
// click elsewhere in the frame and the window losing the keyboard (the frame
// confirms the entry); Escape, another view taking the focus, the view
// leaving its frame or the editor closing apply nothing and restore the
// text.
//
// The field keeps its own listener and passes none to the kit, so the kit's
// own listener calls do not reach it.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CTextEdit.h"

#include <optional>
#include <functional>
#include <string>
#include <utility>

class CDIB;
class VGEditor;

// The value part and the unit part of a display text.
struct ValueAndUnit {
    std::string value;
    std::string unit;
};

// Whether a character belongs to a field's number.
using ValueCharTest = std::function<bool(char)>;
// A plain field's value characters: '+', ',', '-', '.' and the ASCII digits.
bool isPlainValueChar(char c);
// With splitUnit and a text not beginning with "1:", the value part is the
// leading run of value characters and the unit part the rest (its leading
// blank included); hideUnit empties the unit part. Otherwise the whole text
// is the value part. An empty value part takes the unit part.
ValueAndUnit splitValueAndUnit(const std::string& text, bool splitUnit, bool hideUnit,
                               const ValueCharTest& isValueChar = isPlainValueChar);
// The text offered for typing: with splitUnit a leading "1:" is skipped and
// only the leading run of value characters of the rest kept ("-3.0 dB" gives
// "-3.0", "Off" gives ""); otherwise the text itself.
std::string editableValueText(const std::string& text, bool splitUnit,
                              const ValueCharTest& isValueChar = isPlainValueChar);

class CTTText : public CTextEdit,
                public CHighlightControl,
                public nControlMouse,
                public nCanDisable,
                public nCanMIDILearn,
                public nCanLink {
public:
    static constexpr uint32_t kDefaultDisabledColour = kDisabledRed;

    CTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor, const stbtt_fontinfo* font,
            double coarseStep, double fineStep, float snapStep, int alignment, int fontSize, uint32_t valueColour,
            bool toggleDefault, uint32_t unitColour, int numSteps, bool splitDraw);
    // Releases the cached text bitmaps.
    ~CTTText() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    using CTextEdit::onWheel;
    int32_t onKeyDown(VstKeyCode& key) override;
    // Opens the text field only when the field asked for an entry; the kit
    // hands the focus to a control at every gesture start.
    void takeFocus() override;
    // Cancels an open entry (another view taking the focus and the editor
    // closing end up here; a click elsewhere, the window losing the
    // keyboard and the wheel scrolling the field away confirm it first).
    void looseFocus() override;
    // Ends an open entry taking its text as Return does (the frame asks at
    // a click elsewhere, a scroll box before it scrolls).
    void confirm() override;
    // Stores the value and takes the editor's display text of the tag.
    void setValue(float value) override;
    // Leaving the frame ends an open entry or drag and its gesture.
    bool removed(CView* parent) override;
    CControlListener* getListener() const override { return textListener; }
    bool isTypeOf(std::string_view name) const override { return name == "CTTText" || CTextEdit::isTypeOf(name); }

    virtual bool resetToDefault();
    virtual void setHideUnit(bool on) { hideUnit = on; }
    virtual void setDragSteps(double coarse, double fine);
    // The steps a drag moves by, plain and with the fine modifier.
    std::pair<double, double> getDragSteps() const { return {coarseStep, fineStep}; }
    virtual void setSnap(float snapStep, int numSteps, float dragFactor);
    virtual void setAlternateDisplay(bool on);
    virtual bool getAlternateDisplay() const { return alternateDisplay; }
    // Disabling ends a drag in progress (its gesture, the hidden pointer).
    void setDisabled(bool on) override;
    virtual void setTextEntryDisabled(bool on) { textEntryDisabled = on; }
    virtual void setDisabledColour(uint32_t colour) { disabledColour = colour; }
    virtual void setSplitUnit(bool on) { splitUnit = on; }
    bool getSplitUnit() const { return splitUnit; }
    virtual void setAutoSize(bool on);
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;
    virtual void setValueColour(uint32_t colour);
    virtual int32_t getLastButtons() const { return lastButtons; }
    // An endless drag: outside the frame the pointer is warped back to where
    // the drag began; true when it was.
    virtual bool keepPointerInside(const CPoint& where);

    // Opens text entry on the editor's edit text of the tag, inside one edit
    // gesture; false when entry is not possible now.
    bool openTextEntry();
    bool isTextEntryOpen() const { return entryOpen; }
    // Neither disabled nor closed to typing: Tab may move into the field.
    bool acceptsTextEntry() const { return !disabled && !textEntryDisabled; }
    // A press abandoned by its container, or whose release will not come
    // (a modal view took the events): the drag ends as at a release
    // (pointer shown, gesture ended).
    void forgetPress() override { endDrag(); }
    bool isDragging() const { return dragging; }
    float getSnapStep() const { return snapStep; }
    int getNumSteps() const { return numSteps; }
    bool getHideUnit() const { return hideUnit; }
    bool getSplitDraw() const { return splitDraw; }
    int getAlignment() const { return alignment; }
    int getFontSize() const { return fontSize; }
    uint32_t getValueColour() const { return valueColour; }
    uint32_t getUnitColour() const { return unitColour; }
    // The colours the parts are drawn in now: the state colours win over the
    // field's (disabled over MIDI learn over linked).
    uint32_t shownValueColour() const;
    uint32_t shownUnitColour() const;
    // The characters of this field's number: one test decides both what is
    // drawn in the value colour and what is offered for typing.
    virtual bool isValueChar(char c) const { return isPlainValueChar(c); }
    // A text split into its number and its unit as this field draws it.
    ValueAndUnit valueAndUnit(const std::string& text) const;

protected:
    // The clicks every text field shares: disabled, outside the auto-size
    // area, Control key, alternate display and reset; none for the others.
    std::optional<CMouseEventResult> handleClick(const CPoint& where, int32_t buttons);
    // The modifiers of which any, with the left button, resets the value.
    virtual int32_t resetModifiers() const { return resetModifier; }
    // After those: a double click opens text entry, a left or right press
    // starts a drag.
    CMouseEventResult pressAfterClicks(CPoint& where, int32_t buttons);
    // One wheel step of the value (a stepped value moves one step a notch),
    // clamped, reported inside a wheel gesture when it changed; the text is
    // left as it is.
    void stepByWheel(float distance, int32_t buttons);
    // The text field closes; commit applies the typed text. Ends the entry's
    // gesture. Nothing when no entry is open.
    void endTextEntry(bool commit);
    // Applies a committed text: through the editor, else to the listener.
    virtual void applyTypedText(const std::string& typed);
    // Whether a committed entry is applied even when its text is the one
    // offered (a field that must report every commit).
    virtual bool commitsUnchangedText() const { return false; }
    // The editor's edit text of the tag (whole characters), or the shown
    // text without an editor.
    std::string editorEditText(int flag);
    // The editor reads the typed text; the value becomes the tag's.
    void applyThroughEditor(const std::string& typed);
    // The text offered for typing.
    virtual std::string entryText();
    void endDrag();
    void fitMouseArea();
    // Moves the value by n snap steps (up for positive n), clamped to the
    // step range; a value off the grid keeps its offset.
    void moveSnapped(int steps);
    void notifyListener();
    float measureWidth(const std::string& text) const;

    VGEditor* editor;
    const stbtt_fontinfo* font;
    CControlListener* textListener;
    int alignment;
    CDIB* valueBitmap = nullptr;
    CDIB* unitBitmap = nullptr;
    bool alternateDisplay = false;
    bool autoSize = false;
    int fontSize;
    uint32_t valueColour;
    uint32_t unitColour;
    uint32_t disabledColour = kDefaultDisabledColour;
    int32_t lastButtons = 0;
    bool hideUnit = false;
    bool splitUnit = true;
    bool toggleDefault;
    float savedValue = -1;
    float lastY = 0;
    double coarseStep;
    double fineStep;
    float snapStep;
    float dragAccumulator = 0;
    // A continuous drag: the value at its start and the distance moved since.
    double dragStartValue = 0;
    double dragDistance = 0;
    float wheelAccumulator = 0;
    float pixelsPerStep = 0;
    float dragFactor = 1;
    int numSteps;
    bool splitDraw;
    bool textEntryDisabled = false;
    CPoint mouseDownPoint;
    CPoint dragStartPoint;
    float minTextWidth = 10;
    float minTextHeight = 10;

private:
    bool entryRequested = false;
    bool entryOpen = false;
    bool dragging = false;
    // What the field offered for typing, and the text shown before.
    std::string offeredText;
    std::string textBeforeEntry;
};
