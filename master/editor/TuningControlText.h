#pragma once
// Labelled rows of tuning values (ratios shown in the editor's interval
// units): "TuningControlText" holds one tuning cell, "DualTuningControlText"
// two, for a tag and a second tag, with " = " between them.

#include "Libraries/UI/Widgets/Values/nDualCTTText.h"
#include "Libraries/UI/Widgets/Values/nVaneControlText.h"

#include <functional>
#include <string>

class WidgetRegistry;

namespace rareri {

class nDualCTuningTTText : public nDualCTTText {
public:
    nDualCTuningTTText(const CRect& rect, CControlListener* listener, int32_t tag, int32_t secondTag, CFrame* frame,
                       VGEditor* editor, const stbtt_fontinfo* font, const char* separator);
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nDualCTuningTTText" || nDualCTTText::isTypeOf(name);
    }

protected:
    CTTText* makeField(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor) override;
};

class nVaneTuningControlText : public nVaneControlText {
public:
    static constexpr int kSingle = 5, kDual = 8;
    // spec.kind kSingle or kDual; spec.secondTag the second cell's tag.
    nVaneTuningControlText(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame,
                           VGEditor* editor, const stbtt_fontinfo* font, const ValueRowSpec& spec);
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nVaneTuningControlText" || nVaneControlText::isTypeOf(name);
    }
};

// keepDual receives each "DualTuningControlText" row as it is made.
void registerTuningControlTexts(WidgetRegistry& registry, std::function<void(nVaneTuningControlText*)> keepDual);
// What the dual period row shows: the period and the saved period as slider
// values, the saved period's text, and what a reset click on the period does.
struct PeriodRow {
    float period = 0.5f, savedPeriod = 0.5f;
    std::string savedText;
    std::function<void()> resetToSaved;
};
// The dual row's two cells show the current period and the saved one.
void showPeriods(nVaneTuningControlText& row, const PeriodRow& shown);

}  // namespace rareri
