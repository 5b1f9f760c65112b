/*
 * Implements the tuning table's value cells and step labels. CTuningTTText keeps its whole text
 * apart from the text it shows, and shortens it to the cell's width after each value. It hands
 * typed texts and edit gestures to its TuningCellOwner, before or instead of the base text field.
 * CNoteTTText draws a disabled note name plainly, and StepLabel adds a "*" while its step is
 * modified.
 */
#include "master/editor/TuningTable/TuningCells.h"

#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CDrawContext.h"

namespace rareri {

std::pair<double, double> tuningDragSteps(bool fineAdjust)
{
    // Fine adjust swaps the pair, giving {0.0005, 0.05} instead of {0.05, 0.0005}.
    return fineAdjust ? std::pair{0.0005, 0.05} : std::pair{0.05, 0.0005};
}

bool isTuningValueChar(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '-' || c == '.' || c == '/'; }

CTuningTTText::CTuningTTText(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                             const stbtt_fontinfo* font, double coarseStep, double fineStep, int alignment,
                             int fontSize, uint32_t valueColour, uint32_t unitColour, TuningCellOwner* owner)
    : CTTText(rect, listener, tag, editor, font, coarseStep, fineStep, 0, alignment, fontSize, valueColour, false,
              unitColour, 0, true),
      owner(owner)
{}

void CTuningTTText::setValue(float v)
{
    CTTText::setValue(v);
    // The base text is saved before fitting, so fitText always shortens from the whole text and
    // fullText() stays whole for the hover help.
    full = getText();
    fitText();
    setDirty(true);
}

void CTuningTTText::setFontSize(int size)
{
    // An unchanged size does not mark the cell for redrawing.
    if (size == fontSize) return;
    fontSize = size;
    setDirty(true);
}

void CTuningTTText::fitText()
{
    truncated = false;
    // The text is left whole while typing, so the entry edits the full value; truncated stays
    // false then.
    if (!truncate || !font || isTextEntryOpen()) return;
    const float room = float(getWidth());
    const std::string shown = shortenedText(full, [&](const std::string& t) { return measureWidth(t) <= room; });
    // shortenedText returns the text itself when it already fits.
    if (shown == full) return;
    truncated = true;
    setText(shown.c_str());
}

void CTuningTTText::beginEdit()
{
    // The owner's gesture opens before the base edit and closes after it, so it brackets the whole
    // edit.
    if (owner) owner->cellGesture(true);
    CTTText::beginEdit();
}

void CTuningTTText::endEdit()
{
    CTTText::endEdit();
    if (owner) owner->cellGesture(false);
}

void CTuningTTText::applyTypedText(const std::string& typed)
{
    // A text the owner takes never reaches the base parser.
    if (owner && owner->cellTextTyped(*this, typed)) return;
    CTTText::applyTypedText(typed);
}

void CNoteTTText::draw(CDrawContext* context)
{
    if (!disabled || isEditing()) {
        CTTText::draw(context);
        return;
    }
    drawTTString(context, size, font, getText().c_str(), alignment, true, float(fontSize), 0, valueColour, &valueBitmap, 0,
                 kTextShadowColour);
    // Cleared after drawing, so the plain text is not redrawn until something marks the cell dirty
    // again.
    setDirty(false);
}

StepLabel::StepLabel(const CRect& rect, const std::string& name, const stbtt_fontinfo* font, int alignment,
                     int fontSize, uint32_t colour)
    : nCellLabel(rect, "", font, alignment, fontSize, 0, 0, colour), name(name)
{
    show(name);
}

void StepLabel::setName(const std::string& newName)
{
    name = newName;
    // A renamed step keeps its "*" while it is still modified.
    show(modified ? name + "*" : name);
}

void StepLabel::setModified(bool on)
{
    modified = on;
    show(on ? name + "*" : name);
}

void StepLabel::show(const std::string& text)
{
    // The same text again causes no setText, and so no redraw.
    if (text == shown) return;
    shown = text;
    setText(shown.c_str());
}

}  // namespace rareri
