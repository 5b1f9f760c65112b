/*
 * Registers four fader layout names with the widget registry. Each builder creates its fader from
 * a layout element's rect, listener, tag and named attributes, and the list after each builder
 * names the attributes that builder reads.
 */
#include "Libraries/UI/Widgets/Faders/FaderWidgets.h"

#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Faders/LineFader.h"

namespace {

// SLineFader reads its background as 0xAARRGGBB, so the top byte here gives every empty pixel full
// alpha.
constexpr uint32_t kLineFaderBackground = 0xff090b0d;
constexpr uint32_t kLineFaderFill = 0x50a1dd;

CView* lineFader(const LayoutElement& e, bool vertical)
{
    // Line faders get no markers text and no centre detent, and only "bipolar" is read from the
    // layout.
    return new SLineFader(e.rect, e.listener, e.tag, nullptr, kLineFaderBackground, vertical, e.flag("bipolar"),
                          kLineFaderFill, false);
}

}  // namespace

void registerFaderWidgets(WidgetRegistry& registry)
{
    registry.add(
        "nFader",
        [](const LayoutElement& e) -> CView* {
            return new nFader(e.rect, e.listener, e.tag, nullptr, e.bitmap("background"), true, false, true, nullptr);
        },
        {"background"});
    registry.add(
        "nFaderH",
        [](const LayoutElement& e) -> CView* { return new nFaderH(e.rect, e.listener, e.tag, e.bitmap("background")); },
        {"background"});
    registry.add("LineFader", [](const LayoutElement& e) { return lineFader(e, false); }, {"bipolar"});
    registry.add("VLineFader", [](const LayoutElement& e) { return lineFader(e, true); }, {"bipolar"});
}
