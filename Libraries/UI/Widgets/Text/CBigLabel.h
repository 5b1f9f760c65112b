#pragma once
// CBigLabel: a large centred text whose font shrinks from 30 points down to
// 20 to fit the view, then is shortened with an ellipsis. While its value
// is not 0 it shows its on-text instead (when it has one). An editable label
// opens text entry on a double click (inside one edit gesture, as every text
// field); another label reports a click under its click tag.

#include "Libraries/UI/Widgets/Text/CTTText.h"

#include <string>

class CBigLabel : public CTTText {
public:
    static constexpr int kLargestSize = 30;
    static constexpr int kSmallestSize = 20;

    CBigLabel(const CRect& rect, int32_t tag, CControlListener* listener, VGEditor* editor, bool editable,
              const char* text, const char* onText, const stbtt_fontinfo* font, int32_t clickTag);

    // Takes the text (at most 255 bytes) and fits the font size to it.
    void setText(const char* text) override;
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    // The wheel is taken and does nothing.
    bool onWheel(const CPoint&, float, int32_t) override { return true; }
    using CTTText::onWheel;
    bool isTypeOf(std::string_view name) const override { return name == "CBigLabel" || CTTText::isTypeOf(name); }

    // The text drawn now and its size in points.
    const std::string& shownText() const;
    int getFittedSize() const { return fontSize; }

protected:
    std::string entryText() override { return getText(); }

private:
    std::string onText;
    std::string shortText;
    bool editable;
    int32_t clickTag;
};
