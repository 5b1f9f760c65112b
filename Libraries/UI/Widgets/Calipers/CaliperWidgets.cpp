/*
 * Registers layout factories for the caliper widgets. Each element name maps to a lambda that
 * reads the element's rectangle, listener, tag and attributes and builds the matching block or
 * slider. The list after a lambda gives the attribute names it uses. Every widget here draws its
 * text in the same bold font.
 */
#include "Libraries/UI/Widgets/Calipers/CaliperWidgets.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Calipers/CaliperSlider.h"
#include "Libraries/UI/Widgets/Calipers/ControlBlocks.h"

namespace {

const stbtt_fontinfo* blockFont() { return getTTFont("Montserrat-Bold"); }

// These are the style and tint passed to both caliper slider kinds; the tint is the 0xRRGGBB label
// colour a TintableCaliperSlider shows while tinted.
constexpr int kCaliperStyle = 66;
constexpr uint32_t kCaliperTint = 0x956f4b;

}  // namespace

void registerCaliperWidgets(WidgetRegistry& registry)
{
    registry.add("ControlBlock",
                 [](const LayoutElement& e) -> CView* {
                     // A stepped parameter's value field moves by one step of it.
                     const int steps = e.editor.stepsOfTag(e.tag);
                     // A parameter with 4 steps gives a step of 0.25, while 0 steps gives a step
                     // of 0, which means no stepping.
                     const float stepSize = steps ? 1.0f / float(steps) : 0.0f;
                     // The setup attribute times 4 becomes the flags, so setup 1 gives flags 4:
                     // the setup look with kind 0, which is a value field with a line fader below.
                     auto* block = new ControlBlock(e.rect, e.listener, e.tag, e.frame, &e.editor, 3, stepSize,
                                                    blockFont(), e.text("label"), 4 * e.integer("setup"),
                                                    e.text("text"), false, largeFontSize, steps);
                     block->addMarkers(e.text("markers"));
                     return block;
                 },
                 {"label", "setup", "text", "markers"});
    registry.add("FilterControlBlock", [](const LayoutElement& e) -> CView* {
        return new FilterControlBlock(e.rect, e.listener, e.tag, e.frame, &e.editor, 0, blockFont(), 0);
    });
    registry.add("FilterControlBlock2", [](const LayoutElement& e) -> CView* {
        return new FilterControlBlock2(e.rect, e.listener, e.tag, e.frame, &e.editor, blockFont());
    });
    // One loop registers both slider names, and the captured flag picks the class inside the
    // factory.
    for (const bool tintable : {false, true})
        registry.add(tintable ? "TintableCaliperSlider" : "CaliperSlider",
                     [tintable](const LayoutElement& e) -> CView* {
                         // The decibel range is read as the tag's plain values at 0 and at 1, so
                         // parameter value v maps to minDb + v (maxDb - minDb) decibels.
                         const float minDb = e.editor.plainValueOfTag(e.tag, 0);
                         const float maxDb = e.editor.plainValueOfTag(e.tag, 1);
                         const bool rtl = e.integer("rtl") != 0;
                         const int32_t zoomTag = e.tagNamed("zoomtag");
                         if (tintable)
                             return new TintableCaliperSlider(e.rect, e.listener, e.tag, &e.editor, blockFont(),
                                                              minDb, maxDb, rtl, e.text("label"), zoomTag,
                                                              kCaliperStyle, false, kCaliperTint);
                         return new CaliperSlider(e.rect, e.listener, e.tag, &e.editor, blockFont(), minDb, maxDb,
                                                  rtl, e.text("label"), zoomTag, kCaliperStyle, false);
                     },
                     {"rtl", "label", "zoomtag"});
}
