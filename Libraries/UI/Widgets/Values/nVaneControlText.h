#pragma once
// A labelled value row: a right-aligned grey label ending in a colon, and a
// value control of a chosen kind beside it. The label spans the row up to
// colonX (half the width when 0); the value part starts 6 pixels further.
// A click on the label of a row with a setup tag goes to the listener's
// modifier-click handling, or else forms an edit gesture on that tag.
//
// Kinds (low byte of the kind; the next 16 bits are an option-menu style):
// 0, 1 value text (1 with the unit in the highlight colour); 2 on/off text
// button; 3, 14 option menu (14 with a triangle); 4 editable name text;
// 6 menu built on demand; 7 two value texts; 9 multi-line text; 10, 11 line
// fader (11 bipolar); 12 selector strip; 13 accidental selector; 15 stroked
// on/off button.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

class CControl;
class CControlListener;
class CStaticTextLabel;
class VGEditor;

struct ValueRowSpec {
    float snapStep = 0;
    int colonX = 0;
    const char* label = nullptr;
    int kind = 0;
    const char* text = nullptr;
    bool toggleDefault = false;
    // Step count; the line count for kind 9, the button count for kind 12.
    int steps = 0;
    // The build-menu tag for kind 6, the second field's tag for kind 7.
    int secondTag = -1;
    int setupTag = -1;
    int fontSize = 14;
};

class nVaneControlText : public CGViewContainer {
public:
    static constexpr CCoord kRowHeight = 20, kValueGap = 6;

    nVaneControlText(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                     const stbtt_fontinfo* font, const ValueRowSpec& spec);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: a child's is passed on, the
    // setup tag's gesture ends.
    void forgetPress() override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nVaneControlText" || CGViewContainer::isTypeOf(name);
    }

    CStaticTextLabel* getLabel() const { return label; }
    // The label's text colour (0xAARRGGBB); repainted only when it changes.
    void setLabelColour(uint32_t colour);
    CView* getValueControl() const { return valueControl; }
    // Forwarded to a value text (drag factor 1).
    void setSnap(float snapStep, int numSteps);
    // Where the value part starts (row coordinates).
    CCoord valueLeft() const;

protected:
    // The value part's rectangle for the current size.
    CRect valueRect() const;
    void placeChildren();

    CControlListener* listener;
    CStaticTextLabel* label = nullptr;
    CView* valueControl = nullptr;
    float colonX;
    int setupTag;
    int kind;
    int steps;
};

// The label text: the given text (its first 252 bytes, cut between
// characters), or the tag's parameter name in capitals; "  :" appended.
std::string rowLabelText(VGEditor* editor, int32_t tag, const char* text);
