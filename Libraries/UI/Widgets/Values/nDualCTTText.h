#pragma once
// Two value texts for two tags separated by a text such as " = ". The
// drawing re-flows the row as the first text changes width; while a button
// is held the first field only grows, so that a drag does not make the row
// jump. With one UI thread for events and drawing a click never meets a
// re-flow in progress, so the click path does not wait for one.

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CGViewContainer.h"

class CControlListener;
class CStaticTextLabel;
class CTTText;
class VGEditor;

class nDualCTTText : public CGViewContainer {
public:
    nDualCTTText(const CRect& rect, CFrame* frame, const stbtt_fontinfo* font);
    nDualCTTText(const CRect& rect, CControlListener* listener, int32_t tag, int32_t secondTag, CFrame* frame,
                 VGEditor* editor, const stbtt_fontinfo* font, const char* separator);

    virtual void build(CControlListener* listener, int32_t tag, int32_t secondTag, VGEditor* editor,
                       const char* separator);
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come (a modal view took it, the row was
    // hidden): the button no longer counts as held, and the field that took
    // the press lets go of it.
    void forgetPress() override;
    bool isTypeOf(std::string_view name) const override { return name == "nDualCTTText" || CGViewContainer::isTypeOf(name); }

    void setSnap(float snapStep, int numSteps);
    void setValue(float value);
    void setDefaultValue(float value);
    // Moves the separator and the second field after the first field's
    // text; true when anything moved.
    bool reflow();
    CTTText* getFirst() const { return firstField; }
    CTTText* getSecond() const { return secondField; }
    CStaticTextLabel* getSeparator() const { return separatorLabel; }

protected:
    virtual CTTText* makeField(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor);

    CStaticTextLabel* separatorLabel = nullptr;
    CTTText* firstField = nullptr;
    CTTText* secondField = nullptr;
    const stbtt_fontinfo* font;
    bool mouseActive = false;
};
