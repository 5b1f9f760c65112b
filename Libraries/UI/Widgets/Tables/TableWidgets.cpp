#include "Libraries/UI/Widgets/Tables/TableWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"

namespace {

// A text colour 0xAARRGGBB from a layout colour 0xRRGGBB (opaque).
uint32_t textColourAttribute(const LayoutElement& e, const char* key, uint32_t fallback)
{
    return e.has(key) ? 0xff000000u | e.hex(key) : fallback;
}

}  // namespace

void registerTableWidgets(WidgetRegistry& registry)
{
    registry.add("TableContainer",
                 [](const LayoutElement& e) -> CView* {
                     const float headerHeight = e.has("headerHeight") ? float(e.integer("headerHeight")) : 24.0f;
                     return new nTableContainer(e.rect, e.frame, e.tag, e.listener, getTTFont("OpenSans-Regular"),
                                                headerHeight, float(e.integer("headingTop")),
                                                e.kitColour("headerColour"));
                 },
                 {"headerHeight", "headingTop", "headerColour"});
    registry.add("nBypassButton",
                 [](const LayoutElement& e) -> CView* {
                     return new nBypassButton(
                         e.rect, e.listener, e.tag, e.text("text"), e.text("onText"), getTTFont("OpenSans-Regular"),
                         e.has("align") ? e.integer("align") : 1, textColourAttribute(e, "colour", 0xffc8c8c8),
                         textColourAttribute(e, "offColour", 0xff808080), e.kitColour("offFill"), e.kitColour("onFill"),
                         e.has("fontSize") ? e.integer("fontSize") : mediumFontSize);
                 },
                 {"text", "onText", "align", "colour", "offColour", "offFill", "onFill", "fontSize"});
    registry.add("nLinkButton",
                 [](const LayoutElement& e) -> CView* {
                     return new nLinkIconButton(e.rect, e.listener, e.tag, getTTFont("OpenSans-Regular"),
                                                textColourAttribute(e, "colour", 0xff858132),
                                                textColourAttribute(e, "offColour", 0xff4a4a4a));
                 },
                 {"colour", "offColour"});
}
