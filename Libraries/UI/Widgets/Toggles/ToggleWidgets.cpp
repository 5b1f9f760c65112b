#include "Libraries/UI/Widgets/Toggles/ToggleWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Toggles/MuteButton.h"
#include "Libraries/UI/Widgets/Toggles/nResizeBoxXY.h"

void registerToggleWidgets(WidgetRegistry& registry, ResizeTags tags)
{
    registry.add(
        "MuteButton",
        [](const LayoutElement& e) -> CView* {
            return new MuteButton(e.rect, e.listener, e.tag, e.text("text"), getTTFont("Montserrat-Bold"), nullptr, 1,
                                  10);
        },
        {"text"});
    registry.add("nResizeBoxXY",
                 [tags](const LayoutElement& e) -> CView* { return new nResizeBoxXY(e.rect, e.listener, tags.x, tags.y); });
}
