/*
 * Builds the generic editor. For each parameter of the effect it adds a name label, a line dial
 * and a value text, steps them along a grid, then pushes the effect's current values into the new
 * controls. The background and the pixel-font strip come from the shared bitmap cache.
 */
#include "Libraries/UI/Editor/CGFrame.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/Generic/GenericEditorControls.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/vst2/AudioEffectX.h"

namespace {

// The bundle bitmap of the pixel-font strip.
constexpr int kPixelFontStripId = 101;
constexpr int kParametersPerRow = 12;
constexpr CCoord kColumnStep = 50;
constexpr CCoord kRowStep = 100;

}  // namespace

bool VGEditor::openGeneric(void* window, int backgroundBitmapId)
{
    AEffGUIEditor::open(window);
    setKnobMode(kLinearMode);
    frame = new CGFrame(CRect(0, 0, rect.right, rect.bottom), window, this, nullptr);
    const int count = effect ? effect->getNumParams() : 0;
    if (count > 0) {
        CBitmap* background = getBitmap(backgroundBitmapId);
        CBitmap* strip = getBitmap(kPixelFontStripId);
        CRect name(10, 10, 50, 20), dial(10, 20, 50, 60), value(10, 70, 50, 80);
        for (int i = 0; i < count; ++i) {
            // Wraps to a new row every 12 parameters. Example: at i = 12 the name's left is 10 +
            // 12 × 50 = 610, so back = -600, which returns the three rects to x = 10 and moves
            // them 100 pixels down.
            if (i > 0 && i % kParametersPerRow == 0) {
                const CCoord back = 10 - name.left;
                for (CRect* r : {&name, &dial, &value}) r->offset(back, kRowStep);
            }
            const float current = effect->getParameter(i);
            frame->addView(new CParamName(name, this, i, strip, background, this));
            auto* knob = new CLineDial(dial, this, i);
            // Each dial and text takes the parameter's value at opening as its default.
            knob->setDefaultValue(current);
            frame->addView(knob);
            auto* text = new CText(value, i, strip, background, this);
            text->setDefaultValue(current);
            frame->addView(text);
            for (CRect* r : {&name, &dial, &value}) r->offset(kColumnStep, 0);
        }
    }
    buildProductUI();
    // Indexes the views just added, so the setParameter calls below can reach them by tag.
    afterLayoutBuilt();
    // effect is known to be set whenever count is above zero.
    for (int i = 0; i < count; ++i) setParameter(i, effect->getParameter(i));
    return true;
}
