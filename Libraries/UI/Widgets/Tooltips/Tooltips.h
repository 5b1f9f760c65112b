#pragma once
// Help and read-outs:
// - MouseoverTooltip: the hover box. The editor gives it the tag of the
//   control under the resting pointer and a value; it shows the tag's
//   display text wrapped in a black box with a white frame, just wide
//   enough for one line or as wide as the frame, beside the pointer and
//   kept inside the frame.
// - SliderTooltip: the value read-out above a dragged fader; size changes
//   are applied by its drawing.
// - nToolTips: the status line with an information icon; the editor sets
//   its text.
// The two tag-driven boxes take their text from the editor's display text
// of their tag whenever their value is set; they ignore the mouse.

#include <memory>
#include <string>
#include <vector>

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Widgets/Base/WidgetMixins.h"
#include "Libraries/PlugBase/AtomicFlag.h"

class VGEditor;

// A read-out of its tag's display text (the base of the two boxes).
class TagTextView : public CControl {
public:
    TagTextView(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                const stbtt_fontinfo* font, int alignment, float fontSize);

    // Stores the value and takes the tag's display text from the editor.
    void setValue(float value) override;
    const std::string& getText() const { return text; }

protected:
    VGEditor* editor;
    const stbtt_fontinfo* font;
    int alignment;
    float fontSize;
    uint32_t valueColour = 0xffffffff;
    std::string text;
    // Raised by setValue, taken by the drawing (which may run on the
    // drawing thread).
    AtomicFlag textChanged;
};

class MouseoverTooltip : public TagTextView, public nCanMouseoverTooltip {
public:
    static constexpr float kMargin = 4;

    MouseoverTooltip(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                     const stbtt_fontinfo* font, int alignment, float fontSize, int lineCount);

    void draw(CDrawContext* context) override;
    // The box shows another control's tag but is no control of it: lookups
    // by tag and the pointer help pass it by.
    int32_t getTag() const override { return -1; }
    // The tag whose text it shows.
    int32_t shownTag() const { return tag; }
    bool wantsMouseoverTooltip() override { return false; }
    long getMouseoverTooltipTag() override { return -1; }
    const std::vector<std::string>& getLines() const { return lines; }

private:
    // Wraps the text and places the box beside the pointer inside the frame.
    void layOut();

    std::unique_ptr<CDIB> background;
    int lineCount;
    std::vector<std::string> lines;
    std::vector<TextLabelSlot> lineBitmaps;
};

class SliderTooltip : public TagTextView {
public:
    static constexpr float kMargin = 4;

    SliderTooltip(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                  const stbtt_fontinfo* font);

    // The size is applied by the next drawing.
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    const CRect& getViewSize() const override { return pendingRect; }
    bool checkUpdate(const CRect& updateRect) const override;
    void draw(CDrawContext* context) override;

private:
    std::unique_ptr<CDIB> background;
    bool sizePending = false;
    CRect pendingRect;
    TextLabelSlot valueBitmap;
};

class nToolTips : public CStaticTextLabel {
public:
    static constexpr size_t kTextBytes = 516;

    // iconColour as a kit colour word (red in the low byte).
    nToolTips(const CRect& rect, int32_t tag, const stbtt_fontinfo* font, uint32_t textColour, uint32_t iconColour,
              bool framed);

    // Copies text (cut at a character boundary when it is too long) and
    // marks the view for drawing.
    void setText(const char* text);
    const char* getText() const { return text; }
    // The text's colour (packed text colour), from the next draw on.
    void setTextColour(uint32_t textColour);
    void setShowIcon(bool on);
    void setAlignment(int newAlignment);
    void setFontSize(int size);
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;

private:
    std::unique_ptr<CDIB> iconBitmap;
    TextLabelSlot glyphBitmap;
    uint32_t iconColour;
    bool framed;
    bool showIcon = true;
    char text[kTextBytes] = {};
};
