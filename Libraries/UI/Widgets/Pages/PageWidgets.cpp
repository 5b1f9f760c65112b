/*
 * Registers page and layout types by name. Each factory builds its control from a layout element's
 * rectangle, frame or listener, and tag, plus the attributes named in its trailing list. Pages and
 * sections get the element's frame, while page selectors, overlays and the setup window get its
 * listener.
 */
#include "Libraries/UI/Widgets/Pages/PageWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Pages/SetupWindow.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"

void registerPageWidgets(WidgetRegistry& registry)
{
    registry.add("nPage",
                 [](const LayoutElement& e) -> CView* {
                     // A fill written as 0 (or none) leaves the page transparent.
                     const uint32_t fill = e.hex("fill") ? e.kitColour("fill") : 0u;
                     // No background bitmap is passed, so the page shows only its fill or stays
                     // transparent.
                     return new nPage(e.rect, e.frame, e.tag, e.integer("pagenumber"), nullptr, fill);
                 },
                 {"pagenumber", "fill"});
    registry.add(
        "nPageR",
        [](const LayoutElement& e) -> CView* { return new nPageR(e.rect, e.frame, e.tag, e.integer("pagenumber")); },
        {"pagenumber"});
    registry.add("nDraggablePage",
                 [](const LayoutElement& e) -> CView* {
                     // The draggable page tiles its background bitmap and starts with no fill
                     // colour.
                     return new nDraggablePageTiled(e.rect, e.frame, e.tag, e.integer("pagenumber"),
                                                    e.bitmap("background"));
                 },
                 {"pagenumber", "background"});
    registry.add(
        "nPageSelect",
        [](const LayoutElement& e) -> CView* { return new nPageSelect(e.rect, e.listener, e.tag, e.integer("val")); },
        {"val"});
    registry.add("Section",
                 [](const LayoutElement& e) -> CView* {
                     // The colour is read as an integer 0xRRGGBB, and auto layout is always off.
                     return new nSection(e.rect, e.frame, unsigned(e.integer("colour")), e.tag, false);
                 },
                 {"colour"});
    registry.add("Separator",
                 [](const LayoutElement& e) -> CView* { return new nSeparator(e.rect, unsigned(e.integer("colour"))); },
                 {"colour"});
    registry.add("nDarken",
                 [](const LayoutElement& e) -> CView* { return new nDarken(e.rect, e.tag, e.listener, 204, 0, true); });
    registry.add("RedLine", [](const LayoutElement& e) -> CView* {
        // Uses a fixed kit colour word; the marker has tag 0 and takes no clicks.
        auto* marker = new nVerticalMarker(e.rect, 0xff0c214a);
        marker->setTag(0);
        marker->setMouseEnabled(false);
        return marker;
    });
    registry.add("SetupWindow", [](const LayoutElement& e) -> CView* {
        // No tab text is passed, so the window shows its four default tabs.
        return new SetupWindow(e.rect, e.listener, e.tag, getTTFont("Montserrat-Bold"));
    });
}
