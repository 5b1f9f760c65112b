#include "Libraries/UI/Widgets/Tables/TableWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Tables/TableCells.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kGrey = textColour(128, 128, 128);
constexpr uint32_t kBypassTextColour = textColour(199, 199, 199);

const stbtt_fontinfo* layoutFont() { return getTTFont("Montserrat-Bold"); }

}  // namespace

void registerTableWidgets(WidgetRegistry& registry)
{
    // A 25-pixel heading band, headings 4 pixels down, in red 22, green 46,
    // blue 64.
    registry.add("TableContainer", [](const LayoutElement& e) -> CView* {
        return new nTableContainer(e.rect, e.frame, e.tag, e.listener, layoutFont(), 25, 4, 0xff402e16);
    });
    // The glyph shows only while on; off and on fill in dark green and dark
    // blue; 18-point text.
    registry.add("nBypassButton", [](const LayoutElement& e) -> CView* {
        return new nBypassButton(e.rect, e.listener, e.tag, nullptr, nBypassButton::kBypassGlyph, layoutFont(), 1,
                                 kBypassTextColour, kBypassTextColour, 0xff134816, 0xff131348, 18);
    });
    registry.add("nLinkButton", [](const LayoutElement& e) -> CView* {
        return new nLinkIconButton(e.rect, e.listener, e.tag, layoutFont(), kValueColour, kGrey);
    });
}
