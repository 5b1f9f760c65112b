#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Meters/CMeterText.h"
#include "Libraries/UI/Widgets/Meters/CVU.h"

#include <cstdlib>

namespace {

constexpr int kPixelFontBitmap = 101;

CView* levelMeter(const LayoutElement& e) { return new CVU(e.rect, e.listener, e.tag, new CDIB(kPixelFontBitmap), 0, false); }

}  // namespace

void registerMeterWidgets(WidgetRegistry& registry)
{
    registry.add("CVU", levelMeter);
    registry.add("CVUOut", levelMeter);
    registry.add(
        "CVUGR",
        [](const LayoutElement& e) -> CView* {
            // A parameter name, or a number.
            const char* zoom = e.text("zoomtag");
            const int named = e.tagNamed("zoomtag");
            const int64_t zoomTag = named >= 0 ? named : zoom ? std::atoll(zoom) : 0;
            return new CVU(e.rect, e.listener, e.tag, new CDIB(kPixelFontBitmap), zoomTag, true);
        },
        {"zoomtag"});
    registry.add("CMeterText",
                 [](const LayoutElement& e) -> CView* { return new CMeterText(e.rect, e.tag, new CDIB(kPixelFontBitmap)); });
}
