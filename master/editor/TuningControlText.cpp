#include "master/editor/TuningControlText.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "master/editor/TuningTable/TuningCells.h"

namespace rareri {

namespace {

constexpr uint32_t kValueColour = textColour(139, 175, 198);
constexpr uint32_t kUnitColour = textColour(76, 160, 223);
constexpr uint32_t kDisabledColour = textColour(128, 128, 128);

template <class Cell = CTuningTTText>
Cell* tuningCell(const CRect& rect, CControlListener* listener, int32_t tag, VGEditor* editor,
                 const stbtt_fontinfo* font)
{
    auto* cell = new Cell(rect, listener, tag, editor, font, 0.1, 0.001, kLeftText, mediumFontSize, kValueColour,
                          kUnitColour, nullptr);
    cell->setDisabledColour(kDisabledColour);
    return cell;
}

// A dual row's cell: a reset click brings back what its row was given to
// bring back (the saved period, posted exactly), not a slider value that no
// one set; a row given nothing (a creator's generator) resets to the cell's
// own default.
class ResettableCell : public CTuningTTText {
public:
    using CTuningTTText::CTuningTTText;
    bool resetToDefault() override
    {
        if (!resetAction) return CTuningTTText::resetToDefault();
        resetAction();
        return true;
    }
    std::function<void()> resetAction;
};

// A cell without a tag: it shows the text it is given (the saved period's
// interval, made from the ratio itself, so that it rounds as the period's own
// text does) and takes no edits. A text wider than the cell ends in an
// ellipsis.
class GivenTextCell : public CTuningTTText {
public:
    using CTuningTTText::CTuningTTText;
    void show(float value, const std::string& text)
    {
        given = text;
        // Without an editor the value keeps the text set here.
        setText(given.c_str());
        setValue(value);
        invalid();
    }
    // The row moves and sizes the cell as the first cell's text changes: the
    // given text is fitted again.
    void setViewSize(const CRect& rect, bool invalidate = true) override
    {
        CTuningTTText::setViewSize(rect, invalidate);
        if (!given.empty()) show(getValue(), given);
    }

private:
    std::string given;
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
    if (tag >= 0) return tuningCell<ResettableCell>(rect, listener, tag, editor, font);
    auto* cell = tuningCell<GivenTextCell>(rect, nullptr, tag, nullptr, font);
    cell->setMouseEnabled(false);
    cell->setTextEntryDisabled(true);
    cell->setTruncate(true);
    return cell;
}

nVaneTuningControlText::nVaneTuningControlText(const CRect& rect, CControlListener* listener, int32_t tag,
                                               CFrame* frame, VGEditor* editor, const stbtt_fontinfo* font,
                                               const ValueRowSpec& spec)
    : nVaneControlText(rect, listener, tag, frame, editor, font, spec)
{
    // The base makes no value control for these kinds.
    // A value beside the saved one it may be reset to reads "now / saved"; two
    // forms of one value (a generator's ratio and size) read "a = b".
    if (kind == kDual)
        valueControl = new nDualCTuningTTText(valueRect(), listener, tag, spec.secondTag, frame, editor, font,
                                              spec.secondTag < 0 ? " / " : " = ");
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

void showPeriods(nVaneTuningControlText& row, const PeriodRow& shown)
{
    auto* pair = dynamic_cast<nDualCTTText*>(row.getValueControl());
    if (!pair) return;
    if (auto* first = dynamic_cast<ResettableCell*>(pair->getFirst())) {
        first->resetAction = shown.resetToSaved;
        first->setValue(shown.period);
        first->invalid();
    }
    if (auto* second = dynamic_cast<GivenTextCell*>(pair->getSecond())) second->show(shown.savedPeriod, shown.savedText);
}

}  // namespace rareri
