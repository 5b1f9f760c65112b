/*
 * Registers "nGrey" as a bypass overlay with a fixed font, colour word and "BYPASSED" text, and
 * reads no attributes.
 */
#include "Libraries/UI/Widgets/Overlays/OverlayWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Overlays/BypassOverlay.h"

void registerOverlayWidgets(WidgetRegistry& registry)
{
    registry.add("nGrey", [](const LayoutElement& e) -> CView* {
        return new nBypassOverlay(e.rect, e.tag, getTTFont("Montserrat-Bold"), 0xff481313, "BYPASSED");
    });
}
