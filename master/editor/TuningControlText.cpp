#include "master/editor/TuningControlText.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "master/editor/PlugEd.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/engine/Plug.h"
#include "master/engine/TagTextFormat.h"
#include "master/model/Ratio.h"

namespace rareri {

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kUnitColour = textColour(76, 160, 223);
constexpr uint32_t kDisabledColour = textColour(128, 128, 128);

CTuningTTText* tuningCell(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                          const stbtt_fontinfo* font)
{
    auto* cell = new CTuningTTText(rect, listener, tag, editor, font, 0.1, 0.001, kLeftText, mediumFontSize,
                                   kValueColour, kUnitColour, nullptr);
    cell->setDisabledColour(kDisabledColour);
    return cell;
}

// A cell without a tag: no tag's text names its value, so it shows the value
// (a slider value) as an interval in the editor's measure, and takes no
// edits. The dual row's saved period is one.
class IntervalValueCell : public CTuningTTText {
public:
    using CTuningTTText::CTuningTTText;
    void setValue(float value) override
    {
        CTuningTTText::setValue(value);
        auto* plugEd = dynamic_cast<PlugEd*>(editor);
        if (!plugEd) return;
        const LIMConvert measure = plugEd->effect().getLIMConvert();
        setText((hertzValueText(measure.ratioToUnits(sliderValueToRatio(value)), -1) + " " + measure.unitName).c_str());
    }
};

CView* tuningRow(const LayoutElement& e, int kind, int secondTag)
{
    ValueRowSpec spec;
    spec.kind = kind;
    spec.secondTag = secondTag;
    spec.label = e.text("label");
    spec.colonX = e.integer("colonXPos");
    spec.fontSize = mediumFontSize;
    return new nVaneTuningControlText(e.rect, e.listener, e.tag, e.frame, &e.editor, getTTFont("Montserrat-Bold"),
                                      spec);
}

}  // namespace

nDualCTuningTTText::nDualCTuningTTText(const CRect& rect, CControlListener* listener, int32_t tag, int32_t secondTag,
                                       CFrame* frame, VGEditor* editor, const stbtt_fontinfo* font,
                                       const char* separator)
    : nDualCTTText(rect, frame, font)
{
    build(listener, tag, secondTag, editor, separator);
}

CTTText* nDualCTuningTTText::makeField(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor)
{
    if (tag >= 0) return tuningCell(rect, listener, tag, editor, font);
    auto* cell = new IntervalValueCell(rect, nullptr, tag, editor, font, 0.1, 0.001, kLeftText, mediumFontSize,
                                       kValueColour, kUnitColour, nullptr);
    cell->setMouseEnabled(false);
    cell->setTextEntryDisabled(true);
    return cell;
}

nVaneTuningControlText::nVaneTuningControlText(const CRect& rect, CControlListener* listener, int32_t tag,
                                               CFrame* frame, VGEditor* editor, const stbtt_fontinfo* font,
                                               const ValueRowSpec& spec)
    : nVaneControlText(rect, listener, tag, frame, editor, font, spec)
{
    // The base makes no value control for these kinds.
    if (kind == kDual)
        valueControl = new nDualCTuningTTText(valueRect(), listener, tag, spec.secondTag, frame, editor, font, " / ");
    else
        valueControl = tuningCell(valueRect(), listener, tag, editor, font);
    addView(valueControl);
}

void registerTuningControlTexts(WidgetRegistry& registry, std::function<void(nVaneTuningControlText*)> keepDual)
{
    registry.add(
        "TuningControlText",
        [](const LayoutElement& e) { return tuningRow(e, nVaneTuningControlText::kSingle, -1); },
        {"label", "colonXPos"});
    registry.add(
        "DualTuningControlText",
        [keepDual](const LayoutElement& e) -> CView* {
            auto* row = static_cast<nVaneTuningControlText*>(tuningRow(e, nVaneTuningControlText::kDual, e.tagNamed("tag2")));
            keepDual(row);
            return row;
        },
        {"label", "colonXPos", "tag2"});
}

void showPeriods(nVaneTuningControlText& row, float period, float savedPeriod)
{
    auto* pair = dynamic_cast<nDualCTTText*>(row.getValueControl());
    if (!pair) return;
    for (auto [field, value] : {std::pair{pair->getFirst(), period}, std::pair{pair->getSecond(), savedPeriod}}) {
        if (!field) continue;
        field->setValue(value);
        field->invalid();
    }
}

}  // namespace rareri
