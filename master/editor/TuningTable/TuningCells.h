#pragma once
// The value cells of the tuning table.
// - CTuningTTText: a tuning value (ratio, interval measure, frequency or
//   interval) on the ±20-octave axis. It drags like every CTTText, may cut a
//   text too wide for it to its start and an ellipsis (the full text then
//   shows as hover help), reads "3/2" as one number when typed, and hands its
//   typed texts and its gestures to the owner of the cells.
// - CNoteTTText: a note name field; disabled, it shows its whole text in its
//   value colour (a reference note that cannot be changed stays readable).
// - StepLabel: a step's name ("TONIC", "PERIOD", the number) with a "*"
//   while the step differs from its saved ratio.

#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"

#include <string>
#include <utility>

namespace rareri {

class CTuningTTText;

// Whoever handles the cells' typed texts and gestures (the tuning table).
class TuningCellOwner {
public:
    virtual ~TuningCellOwner() = default;
    // A typed text for the cell's tag; true when it was taken.
    virtual bool cellTextTyped(CTuningTTText& cell, const std::string& text) = 0;
    // A drag, wheel step, reset or text entry of a cell starts or ends.
    virtual void cellGesture(bool begin) = 0;
};

// The drag steps {coarse, fine} of a tuning value cell: 0.05 and 0.0005 of
// the ±20-octave axis, swapped while "Default Tuning Adjust" is "Fine".
std::pair<double, double> tuningDragSteps(bool fineAdjust);

// The digits and ',', '-', '.', '/': a ratio is one number, a '+' is not.
bool isTuningValueChar(char c);
// text cut to whole UTF-8 characters and an ellipsis until fits says yes, or
// the ellipsis alone.
template <typename Fits>
std::string shortenedText(const std::string& text, Fits fits);

class CTuningTTText : public CTTText, public nCanMouseoverTooltip {
public:
    CTuningTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                  const stbtt_fontinfo* font, double coarseStep, double fineStep, int alignment, int fontSize,
                  uint32_t valueColour, uint32_t unitColour, TuningCellOwner* owner);

    void setValue(float value) override;
    void beginEdit() override;
    void endEdit() override;
    bool isTypeOf(std::string_view name) const override { return name == "CTuningTTText" || CTTText::isTypeOf(name); }
    // A ratio such as 3/2 is one number, drawn and typed whole.
    bool isValueChar(char c) const override { return isTuningValueChar(c); }

    void setTruncate(bool on) { truncate = on; }
    // Another text size (a read-out that makes its texts smaller to show
    // them whole); the text is fitted again at the next value.
    void setFontSize(int size);
    // With it on, finishing a text entry commits even an unchanged text.
    void setForceCommit(bool on) { forceCommit = on; }
    bool isTextTruncated() const { return truncate && truncated; }
    // The text before any shortening.
    const std::string& fullText() const { return full; }
    bool wantsMouseoverTooltip() override { return isTextTruncated(); }
    long getMouseoverTooltipTag() override { return getTag(); }

protected:
    void applyTypedText(const std::string& typed) override;
    bool commitsUnchangedText() const override { return forceCommit; }

private:
    void fitText();

    TuningCellOwner* owner;
    bool forceCommit = false;
    bool truncate = false;
    bool truncated = false;
    std::string full;
};

class CNoteTTText : public CTTText {
public:
    using CTTText::CTTText;

    void draw(CDrawContext* context) override;
    // The whole note name: it has no number to split from a unit, so the
    // value part alone was empty and typing began in an empty field.
    std::string entryText() override { return editorEditText(getAlternateDisplay()); }
    bool isTypeOf(std::string_view name) const override { return name == "CNoteTTText" || CTTText::isTypeOf(name); }
};

class StepLabel : public nCellLabel {
public:
    StepLabel(const CRect& rect, const std::string& name, const stbtt_fontinfo* font, int alignment, int fontSize,
              uint32_t colour);
    void setName(const std::string& name);
    void setModified(bool modified);
    const std::string& shownText() const { return shown; }

private:
    void show(const std::string& text);

    std::string name;
    bool modified = false;
    std::string shown;
};

template <typename Fits>
std::string shortenedText(const std::string& text, Fits fits)
{
    static const std::string ellipsis = "\xe2\x80\xa6";
    if (fits(text)) return text;
    size_t end = text.size();
    while (end > 0) {
        // Back to the start of the previous whole character.
        do --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80);
        const std::string cut = text.substr(0, end) + ellipsis;
        if (fits(cut)) return cut;
    }
    return ellipsis;
}

}  // namespace rareri
