#pragma once
// Clickable text buttons.
// - CTextValueButton: a two-state text button; a click toggles between 0
//   and 1, or with toggle memory between 0 (1 with Alt) and the value it
//   had before; every wheel step toggles.
// - CTextValueKickButton: momentary; 1 while held over it, and the release
//   reports 1 (when over it) then 0.
// - CDashSeparatedTextValueButton: two choices shown as "A - B" (or
//   "A : B"), the current one in the active colour.
// - nStrokedTextValueButton: a button on a filled, framed background with
//   an optional marker bar.
// - VaneSelectorButtonStrip: a row of equal buttons, one of them selected.
// Text colours are 0xAARRGGBB; alignment 0 left, 1 centre, 2 right.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Widgets/Base/HandedText.h"
#include "Libraries/UI/Editor/DeferredResize.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Platform/kit/CControl.h"

// The bar colour of marked buttons (kit word: red 22, green 72, blue 19).
constexpr uint32_t kMarkerBarColour = 0xff134816;

class CTextValueButton : public CControl,
                         public CHighlightControl,
                         public nCanDisable,
                         public nCanMIDILearn,
                         public nCanLink {
public:
    // onText may be null (the off text shows in both states). The off colour
    // is onColour unless separateOffColour, then grey 132 when bright, else
    // offColour.
    CTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText,
                     const char* onText, const stbtt_fontinfo* font, bool bright, int xOffset, int alignment,
                     uint32_t onColour, bool separateOffColour, bool toggleMemory, uint32_t offColour);

    void setOffText(const char* text) { offText = text ? text : ""; }
    // The text colour of the state that onColour does not paint.
    void setOffColour(uint32_t colour) { offColour = colour; }
    void setOnText(const char* text);
    void setDisabled(bool on) override;
    void setMIDILearn(bool on) override;
    void setLinked(bool on) override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, float distance, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CTextValueButton" || CControl::isTypeOf(name);
    }

    // The text of the current state and its colour.
    const std::string& currentText() const;
    uint32_t currentColour() const;

protected:
    // A click: toggles the value and reports a change inside one edit.
    void toggle(int32_t buttons);

    std::string offText;
    std::optional<std::string> onText;
    const stbtt_fontinfo* font;
    int alignment;
    uint32_t onColour;
    uint32_t offColour;
    int xOffset;
    TextLabelSlot stateBitmaps[2];
    bool toggleMemory;
    float rememberedValue = 1;
};

class CTextValueKickButton : public CTextValueButton {
public:
    CTextValueKickButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText,
                         const char* onText, const stbtt_fontinfo* font, int alignment);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: the button lets go without a
    // click, its gesture ended.
    void forgetPress() override;
};

class CDashSeparatedTextValueButton : public CTextValueButton {
public:
    // alignment 0 left or 2 right.
    CDashSeparatedTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag,
                                  const stbtt_fontinfo* font, const char* prefix, float fontSize, const char* firstText,
                                  const char* secondText, bool altPalette, uint32_t activeColour,
                                  uint32_t inactiveColour, bool colonSeparator, int alignment);

    // Any thread: the next drawing shows text as the second choice; the
    // button is dirty until then.
    void setSecondText(const char* text);
    bool isDirty() const override { return CTextValueButton::isDirty() || pendingSecondText.waiting(); }
    void draw(CDrawContext* context) override;

private:
    TextLabelSlot pieceBitmaps[2];
    std::string secondText;
    bool altPalette;
    bool colonSeparator;
    float fontSize;
    uint32_t activeColour;
    uint32_t inactiveColour;
    int sideAlignment;
    HandedText pendingSecondText;
};

class nStrokedTextValueButton : public DeferredResize<CTextValueButton> {
public:
    // strokeRgb and fillRgb as 0xRRGGBB; sides: corner flags of the
    // background; marker 0 none, 1 bar at the bottom, 2 at the top. While
    // the value is 0 the text is in onColour, else in offColour (light grey
    // 204 with separateOffColour).
    nStrokedTextValueButton(const CRect& rect, CControlListener* listener, int32_t tag, const char* offText,
                            const char* onText, const stbtt_fontinfo* font, int xOffset, int alignment,
                            uint32_t onColour, bool separateOffColour, bool toggleMemory, int sides, uint32_t strokeRgb,
                            uint32_t fillRgb, int textYOffset, int marker, int fontSize);

    void draw(CDrawContext* context) override;

private:
    std::unique_ptr<CDIB> background;
    int sides;
    uint32_t strokeColour;
    uint32_t fillColour;
    int textYOffset;
    int fontSize;
    int marker;
};

class VaneSelectorButtonStrip : public DeferredResize<CControl> {
public:
    // names: one text cut at each backslash-n pair; missing names are
    // empty. offFillRgb and onFillRgb as 0xRRGGBB; marker below 0 none, 1
    // a bar at the top, other values at the bottom.
    VaneSelectorButtonStrip(const CRect& rect, CControlListener* listener, int32_t tag, int buttonCount,
                            const char* names, float textYOffset, const stbtt_fontinfo* font, uint32_t onTextColour,
                            uint32_t offTextColour, uint32_t offFillRgb, int marker, float fontSize,
                            uint32_t onFillRgb);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    const std::vector<std::string>& getNames() const { return names; }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "VaneSelectorButtonStrip" || CControl::isTypeOf(name);
    }

private:
    std::unique_ptr<CDIB> offBitmap, onBitmap;
    std::vector<TextLabelSlot> textBitmaps;
    int buttonCount;
    float fontSize;
    uint32_t onTextColour, offTextColour;
    uint32_t offFill, onFill;
    int marker;
    std::vector<std::string> names;
    const stbtt_fontinfo* font;
    float textYOffset;
};

// The pieces of text cut at each two-character sequence backslash n.
std::vector<std::string> splitAtLineBreaks(const std::string& text);
