/*
 * Registers the factories that build the panel widgets from layout elements by name; each factory
 * reads the element's rect, listener and tag, and the list after it names the attribute the
 * factory reads beyond those.
 */
#include "Libraries/UI/Widgets/Panels/PanelWidgets.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Panels/GlyphControls.h"
#include "Libraries/UI/Widgets/Panels/bandGroup.h"

namespace {

constexpr int kLogoBitmap = 910, kLogoBitmapHighDensity = 911;

}  // namespace

void registerPanelWidgets(WidgetRegistry& registry)
{
    registry.add("nSCListenSelector", [](const LayoutElement& e) -> CView* {
        return new nSCListenSelector(e.rect, e.listener, e.tag, getTTFont("Montserrat-Bold"));
    });
    registry.add("nLogo",
                 [](const LayoutElement& e) -> CView* {
                     // Only the high-density bitmap is given drawScale 2; the normal one keeps its
                     // default, and nLogo chooses between them at draw time.
                     auto highDensity = std::make_unique<CDIB>(kLogoBitmapHighDensity);
                     highDensity->drawScale = 2;
                     return new nLogo(e.rect, e.listener, e.tag, e.integer("val"),
                                      std::make_unique<CDIB>(kLogoBitmap), std::move(highDensity));
                 },
                 {"val"});
    // The title colour is written 0xRRGGBB.
    registry.add("bandGroup",
                 [](const LayoutElement& e) -> CView* {
                     auto* group = new bandGroup(e.rect, e.listener, e.frame, e.tag);
                     // Without a colour attribute the group keeps kDefaultTitleColour.
                     if (e.has("colour")) group->setColour(e.kitColour("colour"));
                     return group;
                 },
                 {"colour"});
}
