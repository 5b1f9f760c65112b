/*
 * Registers three text widgets with the widget registry, each under its layout type name. Each
 * builder makes the widget from the element's rect, listener, tag and editor. The attribute names
 * listed after two of the builders are the ones those builders read.
 */
#include "Libraries/UI/Widgets/Text/TextWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"

namespace {
constexpr uint32_t kMiniBlue = 0xff4e9acc;
}  // namespace

void registerTextWidgets(WidgetRegistry& registry)
{
    registry.add("CTTText",
                 [](const LayoutElement& e) -> CView* {
                     // Stepped parameters drag by their steps.
                     const int steps = e.editor.stepsOfTag(e.tag);
                     const float snap = steps ? 1.0f / float(steps) : 0.0f;
                     return new CTTText(e.rect, e.listener, e.tag, &e.editor, getTTFont("Montserrat-Bold"), 1, 0.1,
                                        snap, e.integer("aligntype") + 1, largeFontSize, kFieldBlue, false,
                                        e.flag("isText") ? kFieldBlue : kUnitBlue, steps, true);
                 },
                 {"aligntype", "isText"});
    registry.add("CTTTextMini", [](const LayoutElement& e) -> CView* {
        // A fixed 10-point centred field whose unit is hidden.
        auto* field = new CTTText(e.rect, e.listener, e.tag, &e.editor, getTTFont("Montserrat-Bold"), 1, 0.1, 0,
                                  kCenterText, 10, kMiniBlue, false, kDarkUnitBlue, 0, true);
        field->setHideUnit(true);
        return field;
    });
    registry.add("TextParam",
                 [](const LayoutElement& e) -> CView* {
                     // A name field; align goes through unchanged, unlike CTTText's aligntype.
                     return new CNameTTText(e.rect, e.listener, e.tag, &e.editor, getTTFont("Montserrat-Bold"), 1, 0.1,
                                            0, e.integer("align"), mediumFontSize, kFieldBlue, false, kDarkUnitBlue, 0,
                                            true);
                 },
                 {"align"});
}
