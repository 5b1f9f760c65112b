#include "master/editor/TuningTable/TuningTableArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/os/Alerts.h"
#include "master/editor/PlugEd.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TypedStepText.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"
#include "master/model/Scale.h"

#include <strings.h>

#include <cmath>
#include <mutex>

namespace rareri {

namespace {

constexpr float kHeaderHeight = 22;
constexpr double kFrequencyRange = 21999.999, kLowestFrequency = 0.001;
constexpr uint32_t kLabelColour = 0xff6c889e;
constexpr uint32_t kValueColour = 0xff8bafc6;
constexpr uint32_t kUnitColour = 0xff2e6288;
constexpr int kMacroAdjustmentDisplay = 591;

bool inRange(int tag, int base) { return tag > base && tag <= base + kMaxStepsPerPeriod; }

// Kinds of applied records after which the table shows the scale afresh.
bool changesTable(int32_t kind)
{
    return (kind >= kEDLScaleList && kind <= kEDLReset) || kind == kEDLTuningTable || kind == kEDLKeyboard ||
           kind == kEDLKeyboardMenu || kind == kEDLKeyboardDrop || kind == kEDLMacro || kind == kEDLMacroList ||
           kind == kEDLReorderScale || kind == kEDLSetMode || kind == kEDLScaleCreator || kind == kEDLLoadFromJSON ||
           kind == kEDLUndo || kind == kEDLRedo || kind == kEDLGroup || kind == kEDLGroupUndo;
}

}  // namespace

TuningTableArea::TuningTableArea(PlugEd& editor) : EditorArea(editor), plug(editor.effect())
{
    poster = [this](EDLEntryPtr entry) { plug.postEntry(std::move(entry)); };
}

TuningTableArea::~TuningTableArea() { cJSON_Delete(savedViewState); }

void TuningTableArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("TuningTable", [this](const LayoutElement& e) -> CView* {
        const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
        container = new nTableContainer(e.rect, e.frame, e.tag, e.listener, font, kHeaderHeight, 4, 0xff16120f);
        const CRect inner(0, kHeaderHeight, e.rect.width(), e.rect.height());
        table = new TuningTable(inner, e.frame, -1, e.listener, &e.editor, *this, font);
        container->addView(table);
        container->setTable(table);
        const float w = float(e.rect.width()) - 36;
        const float widths[] = {0.08f, 0.10f, 0.20f, 0.15f, 0.16f, 0.17f, 0.14f};
        float x = 0;
        auto next = [&](int i) {
            const float left = x;
            x += w * widths[i];
            return std::pair<float, float>{left, w * widths[i] - 4};
        };
        auto [x0, w0] = next(0);
        container->addTextColumn("STEP", 0, false, -1, kLabelColour, 0, "", false, x0, w0);
        const char* titles[] = {"KEY", "RATIO", nullptr, "FREQ", "INTERVAL", "MACRO ADJ"};
        const int bases[] = {kKeyTagBase, kRatioTagBase, kMeasureTagBase, kFreqTagBase, kIntervalTagBase,
                             kMacroAdjustmentTag};
        const std::string measureTitle = measure().unitNameUpper;
        for (int i = 0; i < 6; ++i) {
            auto [cx, cw] = next(i + 1);
            container->addTextValueColumn(titles[i] ? titles[i] : measureTitle.c_str(), i + 1, bases[i], false, false, -1,
                                          kValueColour, kUnitColour, cx, cw, 0, true);
        }
        table->rebuild(false, false);
        if (savedViewState) table->readViewState(savedViewState);
        return container;
    });
}

void TuningTableArea::viewsOpened()
{
    if (table) table->rebuild(true, false);
}

void TuningTableArea::viewsClosing()
{
    if (table) {
        cJSON_Delete(savedViewState);
        savedViewState = cJSON_CreateObject();
        table->writeViewState(savedViewState);
    }
    table = nullptr;
    container = nullptr;
}

void TuningTableArea::readSettings(const cJSON* state)
{
    const cJSON* ui = state ? cJSON_GetObjectItemCaseSensitive(state, "uiState") : nullptr;
    if (!cJSON_IsObject(ui) || !cJSON_GetObjectItemCaseSensitive(ui, "TuningTable")) return;
    cJSON_Delete(savedViewState);
    savedViewState = cJSON_Duplicate(ui, true);
    if (table) table->readViewState(savedViewState);
}

void TuningTableArea::writeSettings(cJSON* state)
{
    if (!state) return;
    cJSON* ui = cJSON_GetObjectItemCaseSensitive(state, "uiState");
    if (!ui) ui = cJSON_AddObjectToObject(state, "uiState");
    if (table)
        table->writeViewState(ui);
    else if (const cJSON* kept = savedViewState ? cJSON_GetObjectItemCaseSensitive(savedViewState, "TuningTable")
                                                : nullptr)
        cJSON_AddItemToObject(ui, "TuningTable", cJSON_Duplicate(kept, true));
}

void TuningTableArea::recordApplied(const EDLEntry& entry)
{
    if (!table || !changesTable(entry.kind)) return;
    const auto* tableEntry = entry.kind == kEDLTuningTable ? static_cast<const TuningTableEDLEntry*>(&entry) : nullptr;
    if (tableEntry && tableEntry->action == TuningTableEDLEntry::kInsertSingleTable && !tableEntry->selection.empty())
        table->revealStep(tableEntry->selection.front());
    else
        table->refreshValues();
}

StepSnapshot TuningTableArea::currentSteps()
{
    ScaleHandle& scale = activeScale();
    std::lock_guard<Scale> lock(*scale);
    return takeStepSnapshot(*scale);
}

std::vector<int> TuningTableArea::selectedSteps() const { return table ? table->selectedSteps() : std::vector<int>{}; }

void TuningTableArea::postChanges(const std::vector<StepChange>& changes)
{
    auto group = stepChangeGroup(activeScaleIndex(), changes);
    if (!group) return;
    post(adjusterNotice());
    post(std::move(group));
}

void TuningTableArea::editStep(
    int, const std::function<std::vector<StepChange>(const StepSnapshot&, std::vector<int>)>& edit)
{
    if (table) table->clearPendingClick();
    const StepSnapshot steps = gestureSteps ? *gestureSteps : currentSteps();
    postChanges(edit(steps, selectedSteps()));
}

bool TuningTableArea::controlChanged(int tag, float value)
{
    const double v = value;
    if (inRange(tag, kRatioTagBase) || inRange(tag, kFreqTagBase)) {
        const int s = tag - (tag > kFreqTagBase ? kFreqTagBase : kRatioTagBase) - 1;
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return ratioCellEdit(steps, s, v, selected);
        });
        return true;
    }
    if (inRange(tag, kIntervalTagBase)) {
        const int s = tag - kIntervalTagBase - 1;
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return intervalCellEdit(steps, s, v, selected);
        });
        return true;
    }
    if (inRange(tag, kMeasureTagBase)) {
        const int s = tag - kMeasureTagBase - 1;
        const LIMConvert m = measure();
        editStep(tag, [&](const StepSnapshot& steps, std::vector<int> selected) {
            return measureCellEdit(steps, m, s, v, selected);
        });
        return true;
    }
    if (tag == kFreqTagBase) {
        const double f = std::isnan(v) ? kDefaultRefFreq : std::clamp(v, 0.0, 1.0) * kFrequencyRange + kLowestFrequency;
        post(std::make_unique<RefFreqEDLEntry>(activeScaleIndex(), f, true));
        return true;
    }
    if (tag == kMacroAdjustmentDisplay) {
        editor.macroAdjustmentDisplayDifference = int(value) != 0;
        if (table) table->refreshValues();
        return true;
    }
    return false;
}

bool TuningTableArea::cellTextTyped(int tag, const std::string& text)
{
    const StepSnapshot steps = gestureSteps ? *gestureSteps : currentSteps();
    const std::vector<int> selected = selectedSteps();
    if (tag == kFreqTagBase) {
        const std::optional<Ratio> f = typedRatio(text);
        if (f) post(std::make_unique<RefFreqEDLEntry>(activeScaleIndex(), std::clamp(f->value(), kLowestFrequency,
                                                                                    kFrequencyRange + kLowestFrequency),
                                                      true));
        return true;
    }
    if (inRange(tag, kRatioTagBase)) {
        if (const std::optional<Ratio> r = typedRatio(text))
            postChanges(ratioStepEdit(steps, tag - kRatioTagBase - 1, *r, selected));
        return true;
    }
    if (inRange(tag, kFreqTagBase)) {
        double tonic = 0;
        {
            ScaleHandle& scale = activeScale();
            std::lock_guard<Scale> lock(*scale);
            tonic = scale->definition.tonicFreq;
        }
        if (const std::optional<Ratio> f = typedRatio(text); f && tonic > 0)
            postChanges(ratioStepEdit(steps, tag - kFreqTagBase - 1, {f->value() / tonic, 1.0}, selected));
        return true;
    }
    if (inRange(tag, kMeasureTagBase)) {
        const LIMConvert m = measure();
        if (const std::optional<double> units = typedNumber(text)) {
            const double v = ratioToSliderValue({m.unitsToValue(*units), 1.0});
            postChanges(measureCellEdit(steps, m, tag - kMeasureTagBase - 1, v, selected));
        }
        return true;
    }
    if (inRange(tag, kIntervalTagBase)) {
        const int s = tag - kIntervalTagBase - 1;
        if (const std::optional<Ratio> q = typedRatio(text))
            postChanges(intervalStepEdit(steps, s, steps.at(s - 1).value() * q->value(), selected));
        return true;
    }
    return false;
}

void TuningTableArea::cellGesture(bool begin)
{
    if (begin) {
        if (gestureDepth++ == 0) {
            gestureSteps = currentSteps();
            post(std::make_unique<EDLEntry>(kEDLGroupStart, false));
        }
        return;
    }
    if (gestureDepth == 0) return;
    if (--gestureDepth == 0) {
        gestureSteps.reset();
        post(std::make_unique<EDLEntry>(kEDLGroupEnd, false));
    }
}

ScaleHandle& TuningTableArea::activeScale() { return editor.activeScaleAccessor(); }
int TuningTableArea::activeScaleIndex() { return plug.activeIndex.load(); }
Macros& TuningTableArea::globalMacros() { return plug.macros; }

double TuningTableArea::macroPosition(int listScale, int macro)
{
    return plug.getPlain((listScale == -1 ? 8 : 154) + macro);
}

void TuningTableArea::post(EDLEntryPtr entry)
{
    if (entry && poster) poster(std::move(entry));
}

void TuningTableArea::updateAdjusters() { plug.updateAdjusterRatios(true, nullptr, false); }
LIMConvert TuningTableArea::measure() { return plug.getLIMConvert(); }

SnapLimits TuningTableArea::snapLimits()
{
    SnapLimits limits;
    limits.primeLimit = plug.primeLimit;
    limits.compoundLimit = plug.compoundLimit;
    limits.maxTenneyHeight = plug.maxTenneyHeight;
    limits.measure = measure();
    limits.maxErrorUnits = limits.measure.ratioToUnits(plug.maxError.value());
    limits.primes = plug.primeSettingsAreDefault() ? nullptr : &plug.primeSettings;
    return limits;
}

bool TuningTableArea::fineAdjustByDefault()
{
    const std::optional<std::string> adjust = rareriPreferences().getString("Default Tuning Adjust");
    return adjust && strcasecmp(adjust->c_str(), "Fine") == 0;
}

void TuningTableArea::setContextRow(int index, int step) { editor.setTuningTableContext(index, step); }
PlugBaseJSON& TuningTableArea::json() { return plug; }

void TuningTableArea::selectionChanged()
{
    if (!table) return;
    const std::vector<int> steps = table->selectedSteps();
    editor.tuningTableSelectedStep.store(steps.empty() ? -1 : steps.front());
}

void TuningTableArea::alert(const std::string& text) { Alerts::post("Orvix Rareri", text.c_str()); }

}  // namespace rareri
