#pragma once
// Blocks that group a parameter's name, value and fader.
// - ControlBlock: a name label (unless flag 8) over a value field (kinds 0
//   and 1), an on/off button (kind 2) or a menu (kind 3; kind 11, flag 8
//   with 3, is the larger menu without label), with a line fader below for
//   kind 0. The kind is the flags without 4. Flag 4 is the setup look: smaller, the value 60
//   pixels from the right, the name as written.
// - FilterControlBlock: a filter's on/off button (tag t) with its frequency
//   field and fader (t + 1) and its slope field (t + 2).
// - FilterControlBlock2: the same with a slope menu in place of the field.
// - ScalableLFControlBlock: the name over a right-aligned value field, with
//   a line fader along the bottom whose travel scales.
// The children are made with the block and belong to it.

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/TrueType/StbTrueType.h"

class CControl;
class CControlListener;
class CStaticTextLabel;
class CTTText;
class SLineFader;
class VGEditor;

class ControlBlock : public CGViewContainer {
public:
    static constexpr int kSetupStyle = 4, kNoLabel = 8;

    ControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                 float travelScale, float dragScale, const stbtt_fontinfo* font, const char* label, int flags,
                 const char* dataText, bool toggleDefault, int faderHeight, int steps);

    // Marker lines across the fader, when there is one.
    void addMarkers(const char* text);
    // The value field's snap step and step count (drag factor 1), when the
    // value control is a field.
    void setValueSnap(float step, int count);

    CStaticTextLabel* getLabel() const { return label; }
    CControl* getValueControl() const { return valueControl; }
    SLineFader* getFader() const { return fader; }

private:
    CStaticTextLabel* label = nullptr;
    CControl* valueControl = nullptr;
    SLineFader* fader = nullptr;
};

class FilterControlBlock : public CGViewContainer {
public:
    FilterControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                       float dragScale, const stbtt_fontinfo* font, int steps);

    CControl* getToggle() const { return toggle; }
    CTTText* getFrequencyText() const { return frequencyText; }
    CTTText* getSlopeText() const { return slopeText; }
    SLineFader* getFader() const { return fader; }

protected:
    FilterControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                       float dragScale, const stbtt_fontinfo* font, int steps, bool withSlopeText);

private:
    CControl* toggle;
    CTTText* frequencyText;
    CTTText* slopeText = nullptr;
    SLineFader* fader;
};

class FilterControlBlock2 : public FilterControlBlock {
public:
    FilterControlBlock2(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                        const stbtt_fontinfo* font);
    CControl* getSlopeMenu() const { return slopeMenu; }

private:
    CControl* slopeMenu;
};

class ScalableLFControlBlock : public CGViewContainer {
public:
    ScalableLFControlBlock(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                           VGEditor* editor, float travelScale, float dragScale, const stbtt_fontinfo* font,
                           const char* label, const char* markersText, int steps);
    // Marker lines across the fader.
    void addMarkers(const char* text);

    CStaticTextLabel* getLabel() const { return label; }
    CTTText* getValueText() const { return valueText; }
    SLineFader* getFader() const { return fader; }

private:
    CStaticTextLabel* label;
    CTTText* valueText;
    SLineFader* fader;
};
