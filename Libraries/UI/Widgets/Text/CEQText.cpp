/*
 * Draws a value text with a small bitmap pixel font into an offscreen canvas, split into a numeric
 * part and a unit part in separate colours. fitValueAndUnit decides how much of the unit fits the
 * width, shownParts chooses between split and whole display, and draw centres the result and shows
 * the canvas. setNameStyle switches the field to a one-colour name display that trims to fit,
 * strips a leading number for editing and notifies the listener on commit.
 */
#include "Libraries/UI/Widgets/Text/CEQText.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"

namespace {
// Anything other than a digit, minus sign or dot starts the unit, so "12.5 dB" splits into "12.5"
// and " dB".
bool isUnitStart(char c) { return !((c >= '0' && c <= '9') || c == '-' || c == '.'); }

// Draws text with the pixel font from x; answers the x after it.
int drawPixelText(const BitmapStripFont& font, CDIB* canvas, int x, int y, const std::string& text, uint32_t rgb)
{
    if (!canvas || !canvas->pixels) return x;
    for (char c : text)
        x += font.drawGlyph(canvas->pixels, canvas->rowBytes, canvas->height, x, y, c, 1.0f, rgb, false);
    canvas->markChanged();
    return x;
}
}  // namespace

// If the pair is too wide, the unit's leading space is dropped first; if it is still too wide, a
// unit starting with k is cut to "k". So "3.2 kHz" tries "3.2kHz", then "3.2k". fits tells whether
// the final pair is within width.
FittedValueAndUnit fitValueAndUnit(const std::string& text, int width,
                                   const std::function<int(const std::string&)>& measure)
{
    size_t split = 0;
    while (split < text.size() && !isUnitStart(text[split])) split++;
    FittedValueAndUnit fitted{text.substr(0, split), text.substr(split)};
    auto total = [&] { return measure(fitted.value) + measure(fitted.unit); };
    if (total() > width && !fitted.unit.empty() && fitted.unit[0] == ' ') fitted.unit.erase(0, 1);
    if (total() > width && !fitted.unit.empty() && fitted.unit[0] == 'k') fitted.unit = "k";
    fitted.fits = total() <= width;
    return fitted;
}

// Skips leading digits, spaces and minus signs, so "12 - Bass" becomes "Bass".
std::string stripNumberPrefix(const std::string& text)
{
    size_t from = 0;
    while (from < text.size() && ((text[from] >= '0' && text[from] <= '9') || text[from] == ' ' || text[from] == '-'))
        from++;
    return text.substr(from);
}

CEQText::CEQText(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* pixelFontBitmap, VGEditor* editor,
                 float snapStep, int, int numSteps)
    : CTTText(rect, listener, tag, editor, nullptr, 1, 0.1, snapStep, kCenterText, 0, 0xffffffff, false, 0xffffffff,
              numSteps, false),
      pixels(rect, nullptr), width(int(rect.width())), height(int(rect.height()))
{
    pixelFont.init(dynamic_cast<CDIB*>(pixelFontBitmap), 7, 9, 1);
    // Value display packs spaces to zero width; setNameStyle gives them 3 pixels.
    pixelFont.spaceWidth = 0;
}

void CEQText::setNameStyle(uint32_t colour)
{
    textColour = colour;
    splitDisplay = 0;
    shrinkToFit = true;
    notifyOnCommit = true;
    stripPrefixOnEdit = true;
    pixelFont.spaceWidth = 3;
    setDirty(true);
}

bool CEQText::onWheel(const CPoint& where, float distance, int32_t buttons)
{
    // Returning false when disabled or outside lets the wheel event go to other views.
    if (!getMouseEnabled() || !size.pointInside(where)) return false;
    stepByWheel(distance, buttons);
    return true;
}

std::string CEQText::entryText()
{
    const std::string text = editorEditText(0);
    return stripPrefixOnEdit ? stripNumberPrefix(text) : text;
}

// Typed text goes through the editor when there is one; the listener is told only in name style,
// after either path.
void CEQText::applyTypedText(const std::string& typed)
{
    if (editor)
        applyThroughEditor(typed);
    else
        setText(typed.c_str());
    if (notifyOnCommit) notifyListener();
}

CEQText::Shown CEQText::shownParts() const
{
    const std::string& text = getText();
    // Whole display removes characters from the end until the text fits, and only when shrinkToFit
    // is set. Split display drops the unit entirely if even the trimmed pair does not fit.
    if (splitDisplay == 0 || alternateDisplay) {
        std::string shown = text;
        while (shrinkToFit && !shown.empty() && textWidth(shown) > width) shown.pop_back();
        return {shown, ""};
    }
    FittedValueAndUnit fitted = fitValueAndUnit(text, width, [this](const std::string& t) { return textWidth(t); });
    if (!fitted.fits) fitted.unit.clear();
    return {fitted.value, fitted.unit};
}

void CEQText::draw(CDrawContext* context)
{
    if (isEditing()) {
        CTextEdit::draw(context);
        return;
    }
    // The canvas is cleared each time, because glyphs are drawn on top of whatever it held.
    pixels.clear();
    const Shown shown = shownParts();
    // Value and unit are centred together as one run, and the unit starts where the value's
    // drawing ended.
    const int x = (width - textWidth(shown.value) - textWidth(shown.unit)) / 2;
    const int y = (height - 7) / 2;
    const int afterValue = drawPixelText(pixelFont, pixels.canvas, x, y, shown.value, textColour);
    drawPixelText(pixelFont, pixels.canvas, afterValue, y, shown.unit, kUnitColour);
    pixels.show(context, size);
    drawHighlight(context, size);
    setDirty(false);
}
