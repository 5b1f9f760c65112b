/*
 * Maps the layout type nKeyboard to a factory that builds the keyboard from the element's
 * rectangle, listener and tag.
 */
#include "Libraries/UI/Widgets/Keyboard/KeyboardWidgets.h"

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Keyboard/nKeyboard.h"

void registerKeyboardWidgets(WidgetRegistry& registry)
{
    registry.add("nKeyboard",
                 [](const LayoutElement& e) -> CView* { return new nKeyboard(e.rect, e.listener, e.tag); });
}
