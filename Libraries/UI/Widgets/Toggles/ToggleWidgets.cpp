/*
 * Registers layout factories for three toggle widgets. Each lambda builds its view from a layout
 * element's rect, listener, tag and named attributes. The lists after the factories hold the
 * attribute names each one reads.
 */
#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/EditorTags.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Toggles/MuteButton.h"
#include "Libraries/UI/Widgets/Toggles/nResizeBoxXY.h"
#include "Libraries/UI/Widgets/Toggles/selectorTab.h"

void registerToggleWidgets(WidgetRegistry& registry)
{
    registry.add(
        "MuteButton",
        [](const LayoutElement& e) -> CView* {
            // No partner is passed, so a mute button made from a layout disables nothing; its text
            // is centred (alignment 1) at size 10.
            return new MuteButton(e.rect, e.listener, e.tag, e.text("text"), getTTFont("Montserrat-Bold"), nullptr, 1,
                                  10);
        },
        {"text"});
    registry.add("nResizeBoxXY", [](const LayoutElement& e) -> CView* {
        const VaneEdTags& tags = e.editor.editorTags();
        // The layout's tag is not used: both tags come from the editor's tag set.
        return new nResizeBoxXY(e.rect, e.listener, tags.resize, tags.resizeY);
    });
    // "side" 1 joins the strip's line at the tab's left corner, 0 at its right.
    registry.add(
        "selectorTab",
        [](const LayoutElement& e) -> CView* {
            // Any side value other than 1 becomes 0.
            return new selectorTab(e.rect, e.listener, e.tag, e.integer("side") == 1 ? 1 : 0, e.text("text"),
                                   getTTFont("Montserrat-Bold"));
        },
        {"side", "text"});
}
