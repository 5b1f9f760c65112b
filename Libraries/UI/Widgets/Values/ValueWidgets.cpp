/*
 * Registers each value-row layout name with a factory that turns a LayoutElement into a row view,
 * together with the list of attributes that factory reads. Single rows go through row, which
 * builds an nVaneControlText from a ValueRowSpec whose kind picks the value control. Paired rows
 * go through dualRow and nVaneDualControlText. kindOf supplies the base spec, and row or dualRow
 * then add the label, the colon position and, for stepped rows, the step data from the effect.
 */
#include "Libraries/UI/Widgets/Values/ValueWidgets.h"

#include "Libraries/PlugBase/PlugBase.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"
#include "Libraries/UI/Widgets/Values/nVaneDualControlText.h"

namespace {

// Every row is built with this one font, looked up by name each time a row is made.
const stbtt_fontinfo* rowFont() { return getTTFont("Montserrat-Bold"); }

// The parameter's step count and the normalised size of one step.
std::pair<int, float> stepsOf(const LayoutElement& e)
{
    auto* plug = dynamic_cast<PlugBase*>(e.editor.getEffect());
    // An effect that is not a PlugBase, or a tag outside its parameter range, yields {0, 0}, and
    // the row is then not stepped.
    if (!plug || e.tag < 0 || e.tag >= plug->getNumParams()) return {0, 0.0f};
    const int steps = plug->getStepCount(e.tag);
    if (steps == 0) return {0, 0.0f};
    // The step size is the normalised position of one step above the minimum; if toNormalised maps
    // a 0 to 10 range linearly, a step of 1 gives 0.1.
    return {steps, plug->toNormalised(e.tag, plug->getMinimum(e.tag) + float(plug->getStepSize(e.tag)))};
}

CView* row(const LayoutElement& e, ValueRowSpec spec, bool stepped)
{
    // Unstepped rows keep whatever steps the caller put in the spec, which is how the multi-line
    // row passes its line count.
    if (stepped) {
        const auto [steps, stepSize] = stepsOf(e);
        spec.steps = steps;
        spec.snapStep = stepSize;
    }
    spec.label = e.text("label");
    spec.colonX = e.integer("colonXPos");
    // kindOf sets the font size to 0, so only a non-zero "fontsize" from a menu element overrides
    // the medium size.
    if (spec.fontSize == 0) spec.fontSize = mediumFontSize;
    return new nVaneControlText(e.rect, e.listener, e.tag, e.frame, &e.editor, rowFont(), spec);
}

CView* dualRow(const LayoutElement& e, DualRowSpec spec)
{
    const auto [steps, stepSize] = stepsOf(e);
    spec.steps = steps;
    spec.snapStep = stepSize;
    spec.label = e.text("label");
    spec.toggleDefault = e.integer("toggleoff") != 0;
    return new nVaneDualControlText(e.rect, e.listener, e.tag, e.frame, &e.editor, rowFont(), spec);
}

ValueRowSpec kindOf(int kind, const LayoutElement& e)
{
    ValueRowSpec spec;
    spec.kind = kind;
    spec.toggleDefault = e.integer("toggleoff") != 0;
    spec.fontSize = 0;
    return spec;
}

}  // namespace

void registerValueWidgets(WidgetRegistry& registry)
{
    // The kind comes straight from "unit", so the element chooses the kind number itself, 0 or 1
    // for a value text.
    registry.add(
        "ControlText", [](const LayoutElement& e) { return row(e, kindOf(e.integer("unit"), e), true); },
        {"label", "unit", "toggleoff", "colonXPos"});
    registry.add(
        "ControlNameText", [](const LayoutElement& e) { return row(e, kindOf(4, e), true); },
        {"label", "toggleoff", "colonXPos"});
    registry.add(
        "MultiLineControlNameText",
        [](const LayoutElement& e) {
            ValueRowSpec spec = kindOf(9, e);
            // kindOf read "toggleoff", but this name does not list it, so the default is forced
            // off.
            spec.toggleDefault = false;
            // steps carries the line count here, which is why row is called unstepped: stepsOf
            // would overwrite it.
            spec.steps = e.integer("lines");
            return row(e, spec, false);
        },
        {"label", "lines", "colonXPos"});
    registry.add(
        "ControlButton",
        [](const LayoutElement& e) {
            ValueRowSpec spec = kindOf(2, e);
            spec.text = e.text("text");
            return row(e, spec, true);
        },
        {"label", "text", "toggleoff", "colonXPos"});
    registry.add(
        "ControlMenu",
        [](const LayoutElement& e) {
            // The row's kind carries the menu style in its bits 8 to 23.
            ValueRowSpec spec = kindOf((e.integer("style") & 0xffff) << 8 | (e.flag("showTriangle") ? 14 : 3), e);
            // For example, style 5 with the triangle gives 5 << 8 | 14 = 1294, which
            // makeValueControl splits back into kind 14 and style 5; style bits above the
            // sixteenth are dropped by the mask.
            spec.text = e.text("text");
            // A fontsize of 0 falls back to the medium size in row.
            spec.fontSize = e.integer("fontsize");
            return row(e, spec, true);
        },
        {"label", "style", "showTriangle", "text", "fontsize", "toggleoff", "colonXPos"});
    registry.add(
        "DynamicControlMenu",
        [](const LayoutElement& e) {
            ValueRowSpec spec = kindOf(6, e);
            spec.text = e.text("text");
            spec.secondTag = e.tagNamed("buildMenuTag");
            return row(e, spec, true);
        },
        {"label", "text", "buildMenuTag", "toggleoff", "colonXPos"});
    registry.add(
        "ControlFader", [](const LayoutElement& e) { return row(e, kindOf(e.flag("bipolar") ? 11 : 10, e), true); },
        {"label", "bipolar", "toggleoff", "colonXPos"});
    registry.add(
        "DualControlText", [](const LayoutElement& e) { return dualRow(e, {}); }, {"label", "toggleoff"});
    registry.add(
        "LinkedControlText",
        [](const LayoutElement& e) {
            DualRowSpec spec;
            spec.linkTag = e.tagNamed("linktag");
            spec.single = e.flag("single");
            return dualRow(e, spec);
        },
        {"label", "toggleoff", "linktag", "single"});
    registry.add(
        "SnappedLinkedControlText",
        [](const LayoutElement& e) {
            DualRowSpec spec;
            spec.linkTag = e.tagNamed("linktag");
            spec.snapTag = e.tagNamed("snaptag");
            return dualRow(e, spec);
        },
        {"label", "toggleoff", "linktag", "snaptag"});
}
