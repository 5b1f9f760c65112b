#pragma once
// Small read-outs beside the meters.
// - loudnessMeterView: a number and its unit ("-23.0 LUFS"); loudness
//   numbers are tinted by how loud they are, other numbers are grey.
// - ReleaseLED: a dot that lights while its value is not 0.

#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"

#include <string>

class loudnessMeterView : public CStaticTextLabel {
public:
    // zeroText: shown as the number for the value 0 when there is no unit;
    // percent: the text size scale (0 = 100).
    loudnessMeterView(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                      const char* text, bool rightAligned, const char* zeroText, int percent);

    void draw(CDrawContext* context) override;
    void setValue(float v) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setText(const char* newText);
    // The number shown for the value 0 when there is no unit ("" for none).
    void setAltText(const char* alt);

    struct Parts {
        std::string number;
        std::string unit;
        float size;
        uint32_t numberColour;
        uint32_t unitColour;
    };
    // What the view shows now.
    Parts parts() const;

private:
    bool rightAligned;
    std::string zeroText;
    float scale;
    TextLabelSlot numberSlot, unitSlot;
};

class ReleaseLED : public CStaticTextLabel {
public:
    ReleaseLED(const CRect& rect, int32_t tag, const stbtt_fontinfo* font);
    void draw(CDrawContext* context) override;
};
