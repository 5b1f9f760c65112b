/*
 * Registers the meter widgets with the layout registry by type name, each as a factory that builds
 * its view from a layout element. "CVU" and "CVUOut" share one factory. "CVUGR" adds the zoom tag
 * and a true final flag. "CTTVU" takes the TrueType font and the gainReduction flag. Every
 * pixel-font meter gets its own new CDIB of bitmap 101. Each trailing list gives the attribute
 * names its factory reads.
 */
#include "Libraries/UI/Widgets/Meters/MeterWidgets.h"

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Meters/CMeterText.h"
#include "Libraries/UI/Widgets/Meters/CTTVU.h"
#include "Libraries/UI/Widgets/Meters/CVU.h"

#include <cstdlib>

namespace {

constexpr int kPixelFontBitmap = 101;

CView* levelMeter(const LayoutElement& e) { return new CVU(e.rect, e.listener, e.tag, new CDIB(kPixelFontBitmap), 0, false); }

// A parameter name, or a number; 0 when absent.
int64_t zoomTagOf(const LayoutElement& e)
{
    const char* zoom = e.text("zoomtag");
    const int named = e.tagNamed("zoomtag");
    // A name that resolves to a tag wins over the text. Otherwise the text is read by atoll, so
    // "12" gives 12 and non-numeric text gives 0.
    return named >= 0 ? named : zoom ? std::atoll(zoom) : 0;
}

}  // namespace

void registerMeterWidgets(WidgetRegistry& registry)
{
    registry.add("CVU", levelMeter);
    registry.add("CVUOut", levelMeter);
    registry.add(
        "CVUGR",
        [](const LayoutElement& e) -> CView* {
            return new CVU(e.rect, e.listener, e.tag, new CDIB(kPixelFontBitmap), zoomTagOf(e), true);
        },
        {"zoomtag"});
    // The TrueType-labelled meter; "gainReduction" adds the reduction bars.
    registry.add(
        "CTTVU",
        [](const LayoutElement& e) -> CView* {
            return new CTTVU(e.rect, e.listener, e.tag, getTTFont("Montserrat-Bold"), zoomTagOf(e),
                             e.flag("gainReduction"));
        },
        {"zoomtag", "gainReduction"});
    registry.add("CMeterText",
                 [](const LayoutElement& e) -> CView* { return new CMeterText(e.rect, e.tag, new CDIB(kPixelFontBitmap)); });
}
