#include "master/editor/Graphs/GraphTooltip.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/Paint.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Platform/kit/CDrawContext.h"

#include <utility>

namespace rareri {

namespace {

constexpr uint32_t kValueColour = 0xffc6af8b;

}  // namespace

GraphTooltip::GraphTooltip(const CRect& rect, const stbtt_fontinfo* font, std::function<std::string(int)> text)
    : CControl(rect, nullptr, -1), font(font), text(std::move(text))
{
    setTransparency(true);
}

void GraphTooltip::setUnitLabel(const std::string& unitName)
{
    const std::string label = tooltipUnitLabel(unitName);
    if (label == unitLabel) return;
    unitLabel = label;
    setDirty(true);
}

void GraphTooltip::show(std::vector<TooltipField> fields)
{
    if (fields.size() == shown.size() &&
        std::equal(fields.begin(), fields.end(), shown.begin(),
                   [](const TooltipField& a, const TooltipField& b) { return a.tag == b.tag && a.label == b.label; }))
        return;
    shown = std::move(fields);
    setDirty(true);
}

void GraphTooltip::setRequestedStep(int s, int stepCount, bool macrosExist, bool creatorMode)
{
    requested = stepFields(s, stepCount, macrosExist, creatorMode, unitLabel);
}

void GraphTooltip::showRequestedStep()
{
    harmonicEntry = -1;
    step = -1;
    show(requested);
}

void GraphTooltip::showStep(int s, int stepCount, bool macrosExist, bool creatorMode)
{
    harmonicEntry = -1;
    step = s;
    show(stepFields(s, stepCount, macrosExist, creatorMode, unitLabel));
}

void GraphTooltip::showReferenceStep(int s, int referenceCount)
{
    harmonicEntry = -1;
    step = s;
    show(referenceStepFields(s, referenceCount, unitLabel));
}

void GraphTooltip::showHarmonic(const Harmonic& harmonic, int entry, int entryCount)
{
    harmonicEntry = entry;
    step = harmonic.step;
    show(harmonicFields(entry, entryCount));
}

void GraphTooltip::draw(CDrawContext* context)
{
    setDirty(false);
    if (!context || shown.empty()) return;
    const CPoint saved = context->offset;
    context->offset.offset(size.left, size.top);
    // STEP in the first 100 points, the rest in four equal columns.
    const float column = float(getWidth() - 100) / 4;
    const float size = float(smallFontSize);
    for (size_t i = 0; i < shown.size(); ++i) {
        const float left = i == 0 ? 0 : 100 + float(i - 1) * column;
        const float right = i == 0 ? 100 : left + column;
        const std::string label = shown[i].label + " :";
        const float labelWidth = textWidth(font, label.c_str(), size) + 6;
        paintText(context, font, label.c_str(), CRect(left, 2, left + labelWidth, 22), graph::kGrey, size);
        const std::string value = text ? text(shown[i].tag) : std::string();
        paintText(context, font, value.c_str(), CRect(left + labelWidth, 2, right - 4, 22),
                  shown[i].enabled ? kValueColour : graph::kGrey, size);
    }
    context->offset = saved;
}

}  // namespace rareri
