/*
 * Draws a scale selector field whose text is fitted to the field's width. Each draw records
 * whether the text was shortened, and the header's wantsMouseoverTooltip reads that flag to offer
 * the whole name on hover. The file also registers the widget under its layout name.
 */
#include "master/editor/ScaleList/ScaleSelectorText.h"

#include "Libraries/TrueType/TextFitting.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"

namespace rareri {

std::string ScaleSelectorText::fittedText(bool* shortened) const
{
    bool cut = false;
    std::string fitted =
        shortenToFit(getText(), float(size.width()), [this](const std::string& t) { return measureWidth(t); }, &cut);
    if (shortened) *shortened = cut;
    return fitted;
}

void ScaleSelectorText::draw(CDrawContext* context)
{
    // While the field is being typed in, the plain CTTText drawing shows the unshortened text.
    if (isEditing()) {
        CTTText::draw(context);
        return;
    }
    bool shortened = false;
    const std::string fitted = fittedText(&shortened);
    // The flag is stored on every draw, so the tooltip follows the text last drawn.
    truncated.store(shortened);
    // The number in the value colour, the name after it in the unit colour.
    const ValueAndUnit parts = valueAndUnit(fitted);
    const float points = float(getFontSize());
    const float width = drawTTString(context, size, font, parts.value.c_str(), kLeftText, true, points, 0,
                                     shownValueColour(), nullptr, 0, kTextShadowColour);
    CRect rest = size;
    // The unit part starts where the value ended, at the width drawTTString returned.
    rest.left += width;
    drawTTString(context, rest, font, parts.unit.c_str(), kLeftText, true, points, 0, shownUnitColour(), nullptr, 0,
                 kTextShadowColour);
    drawHighlight(context, size);
    setDirty(false);
}

void registerScaleSelectorText(WidgetRegistry& registry)
{
    registry.add("ScaleSelectorText",
                 [](const LayoutElement& e) -> CView* {
                     const int steps = e.editor.stepsOfTag(e.tag);
                     // Snap is one step of the normalised range, so 8 steps give 0.125. A tag with
                     // no steps gets 0 and avoids a division by zero.
                     const float snap = steps ? 1.0f / float(steps) : 0.0f;
                     return new ScaleSelectorText(e.rect, e.listener, e.tag, &e.editor, getTTFont("Montserrat-Bold"),
                                                  1, 0.1, snap, kLeftText, largeFontSize, kFieldBlue, false, kUnitBlue,
                                                  steps, true);
                 });
}

}  // namespace rareri
