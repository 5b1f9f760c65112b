#include "master/editor/Graphs/GraphsArea.h"

#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/EditorPlug.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/MenuButton.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Scale.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <strings.h>

extern char** environ;

namespace rareri {

namespace {

constexpr int kGraphMenuTag = 724;
constexpr int kHarmonicsMenuTag = 726;
constexpr int kHarmonicTypeTag = 727;
constexpr int kHarmonicsShowTag = 729;
constexpr int kHarmonicsRangeTag = 730;
constexpr int kIntervalMeasureTag = 778;

std::string capitalised(std::string text)
{
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

void setHarmonicRange(DisplayHarmonics& bits, int count)
{
    for (int n = 0; n < int(bits.size()); ++n) bits[size_t(n)] = n < count;
}

}  // namespace

GraphsArea::GraphsArea(PlugEd& editor)
    : EditorArea(editor), selection([this] { return table; },
                                    [this] {
                                        for (TuningLine* view : lines) view->setDirty(true);
                                    }),
      cellOwner([this] { return table; })
{}

GraphsArea::~GraphsArea() { cJSON_Delete(savedState); }

template <class View>
View* GraphsArea::keep(View* view)
{
    // The steps the tuning table has selected are the ones the lines show
    // selected, change by clicks and remove on a right click.
    view->setSelection(&selection);
    lines.push_back(view);
    return view;
}

COptionMenu* GraphsArea::newMenu(int tag) { return new COptionMenu(CRect(), nullptr, tag); }

void GraphsArea::registerWidgets(WidgetRegistry& registry)
{
    const auto font = [] { return getTTFont("Montserrat-Bold"); };
    registry.add("TuningLine", [this, font](const LayoutElement& e) -> CView* {
        return keep(new TuningLine(e.rect, e.listener, e.tag, font(), editorPlug(editor), editor.labelWidths.data(),
                                   editor.labelHeight));
    });
    registry.add("ScaleCreatorTuningLine", [this, font](const LayoutElement& e) -> CView* {
        auto* view = keep(new TuningLine(e.rect, e.listener, e.tag, font(), editorPlug(editor),
                                         editor.labelWidths.data(), editor.labelHeight));
        view->setShowMacroAdjustments(false);
        return view;
    });
    registry.add("LineGraph", [this, font](const LayoutElement& e) -> CView* {
        line = keep(new LineGraph(e.rect, e.listener, e.tag, font(), editorPlug(editor), editor.labelWidths.data(),
                                  editor.labelHeight));
        line->readViewState(savedState);
        if (tooltip) line->setTooltip(tooltip);
        return line;
    });
    registry.add("CircleGraph", [this, font](const LayoutElement& e) -> CView* {
        circle = keep(new CircleGraph(e.rect, e.listener, e.tag, font(), editorPlug(editor), editor.labelWidths.data(),
                                      editor.labelHeight));
        circle->readViewState(savedState);
        return circle;
    });
    registry.add("GraphTooltip", [this, font](const LayoutElement& e) -> CView* {
        GraphTooltip::Links links;
        links.text = [this](int tag) {
            char text[256] = {};
            editor.getDisplayText(tag, text, 0, -1);
            return std::string(text);
        };
        links.stepValue = [this](int step) {
            ScaleHandle& scale = editorPlug(editor).activeScale();
            std::lock_guard<Scale> lock(*scale);
            if (step < 1 || step >= scale->definition.octsize) return std::pair<double, double>{0.5, 0.5};
            return std::pair<double, double>{scale->stepSliderValue(step - 1), scale->stepRatioNormalised(step - 1)};
        };
        // The tooltip's own texts (step, harmonic) are the engine's texts of
        // what it shows.
        links.shown = [this](int step, const Harmonic* h) {
            editor.graphTooltipIndex.store(step);
            EditorLink::GraphHarmonic shown;
            if (h) shown = {h->index, h->step, h->num, h->den, h->sub};
            editor.setGraphTooltipHarmonic(shown);
        };
        links.listener = e.listener;
        links.editor = &e.editor;
        links.owner = &cellOwner;
        tooltip = new GraphTooltip(e.rect, e.frame, font(), std::move(links));
        tooltip->setDragSteps(tooltipDragSteps(lastTuningAdjust));
        if (line) line->setTooltip(tooltip);
        return tooltip;
    });
    registry.add(
        "GraphMenuButton",
        [this, font](const LayoutElement& e) -> CView* {
            const std::string which = e.text("menu") ? e.text("menu") : "";
            const char* title = e.text("text") ? e.text("text") : "";
            if (which == "display")
                return new MenuButton(e.rect, font(), title, newMenu(kDisplayMenuTag),
                                      [this](COptionMenu& m) { buildDisplayMenu(m); }, &editor);
            if (which == "type")
                return new MenuButton(e.rect, font(), title, newMenu(kGraphTypeTag),
                                      [this](COptionMenu& m) { buildTypeMenu(m); }, &editor);
            if (which == "inner")
                return new MenuButton(e.rect, font(), title, newMenu(kCircleGraphInnerTag),
                                      [this](COptionMenu& m) { buildInnerMenu(m); }, &editor);
            return new MenuButton(e.rect, font(), title, newMenu(kGraphMenuTag),
                                  [this](COptionMenu& m) { buildGraphMenu(m); }, &editor);
        },
        {"menu", "text"});
}

HarmonicSettings GraphsArea::harmonicSettings() const
{
    HarmonicSettings s;
    for (size_t n = 0; n < s.numbers.size(); ++n) s.numbers[n] = editor.displayHarmonics[n];
    s.type = editor.harmonicType;
    s.periodReduced = editor.showHarmonicsOctaveReduced;
    s.followAdjustments = editor.harmonicsFollowMacroAdjustments;
    return s;
}

void GraphsArea::applySettings()
{
    const std::string adjust = rareriPreferences().getString("Default Tuning Adjust").value_or("");
    // "Fine" makes the fine drag the plain one, as in the tuning table.
    const bool fine = strcasecmp(adjust.c_str(), "Fine") == 0;
    lastTuningAdjust = adjust;
    for (TuningLine* view : lines) view->setFineByDefault(fine);
    if (tooltip) tooltip->setDragSteps(tooltipDragSteps(adjust));
    const HarmonicSettings harmonics = harmonicSettings();
    if (line) {
        line->setHarmonics(harmonics);
        line->setShowMeasureScale(editor.showCentsScale);
        line->setShowMacroAdjustments(editor.showMacroAdjustmentsInTuningLine);
    }
    if (circle) {
        circle->setHarmonics(harmonics);
        circle->setInnerCircleMode(editor.circleGraphInner);
        circle->setLabelModes(editor.labelDisplay, editor.refLabelDisplay, editor.valueDisplay != 0);
    }
}

void GraphsArea::invalidateAll(bool rescan)
{
    for (TuningLine* view : lines) view->invalidate(rescan);
}

void GraphsArea::viewsOpened()
{
    table = findTuningTable(editor.getFrame());
    applySettings();
}

void GraphsArea::viewsClosing()
{
    cJSON_Delete(savedState);
    savedState = cJSON_CreateObject();
    if (line) line->writeViewState(savedState);
    if (circle) circle->writeViewState(savedState);
    line = nullptr;
    circle = nullptr;
    tooltip = nullptr;
    table = nullptr;
    lines.clear();
    lastRequestedStep = -2;
}

void GraphsArea::readSettings(const cJSON* state)
{
    cJSON_Delete(savedState);
    savedState = cJSON_CreateObject();
    putViewState(savedState, "LineGraph", viewStateObject(state, "LineGraph"));
    putViewState(savedState, "CircleGraph", viewStateObject(state, "CircleGraph"));
    if (line) line->readViewState(state);
    if (circle) circle->readViewState(state);
}

void GraphsArea::writeSettings(cJSON* state)
{
    if (line)
        line->writeViewState(state);
    else
        putViewState(state, "LineGraph", viewStateObject(savedState, "LineGraph"));
    if (circle)
        circle->writeViewState(state);
    else
        putViewState(state, "CircleGraph", viewStateObject(savedState, "CircleGraph"));
}

void GraphsArea::recordApplied(const EDLEntry& entry)
{
    // Sounding keys and the table's selection only light steps; everything
    // else may have moved them.
    if (entry.kind == kEDLKeyboard || entry.kind == kEDLTableSelectionNotice) {
        for (TuningLine* view : lines) view->setDirty(true);
        return;
    }
    invalidateAll(true);
    if (tooltip) tooltip->refreshValues();
}

void GraphsArea::idle()
{
    if (!tooltip || !line) return;
    const int step = editor.tuningTableSelectedStep.load();
    if (step != lastRequestedStep) {
        lastRequestedStep = step;
        const GraphData& data = line->graphData();
        tooltip->setRequestedStep(step, data.own.count(), data.macrosExist, data.creatorMode);
        tooltip->showRequestedStep();
    }
    const std::string adjust = rareriPreferences().getString("Default Tuning Adjust").value_or("");
    if (adjust != lastTuningAdjust) applySettings();
}

void GraphsArea::buildTypeMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("Line graph");
    menu.addEntry("Circle graph");
    menu.checkEntry(editor.uiGraphDisplay, true);
}

void GraphsArea::buildInnerMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("Harmonics");
    menu.addEntry(capitalised(editorPlug(editor).getLIMConvert().unitName).c_str());
    menu.addEntry("Reference Scale");
    menu.checkEntry(editor.circleGraphInner, true);
}

void GraphsArea::buildDisplayMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("---VALUES---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Ratio");
    menu.addEntry(capitalised(editorPlug(editor).getLIMConvert().unitName).c_str());
    auto* measure = newMenu(kIntervalMeasureTag);
    measure->addEntry("Cents");
    measure->addEntry("Commas");
    measure->checkEntry(editor.intervalMeasure, true);
    menu.addEntry(measure, "Interval Measure");
    measure->forget();
    menu.addEntry("---GUI---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Keyboard only");
    menu.checkEntry(editor.valueDisplay + 1, true);
    menu.checkEntry(5, editor.uiLayoutMode == 1);
    if (editor.uiLayoutMode != 1) {
        menu.addEntry("Expand table");
        menu.checkEntry(6, editor.tableMode == 1);
    }
    menu.addEntry("---HELP---", -1, COptionMenu::kMenuTitle);
    menu.addEntry("Read manual...");
}

void GraphsArea::buildGraphMenu(COptionMenu& menu)
{
    menu.removeAllEntry();
    menu.addEntry("---DISPLAY---", -1, COptionMenu::kMenuTitle);
    auto* harmonics = newMenu(kHarmonicsMenuTag);
    harmonics->addEntry("Show harmonics period reduced");
    harmonics->addEntry("Harmonics follow macro adjustments");
    harmonics->checkEntry(0, editor.showHarmonicsOctaveReduced);
    harmonics->checkEntry(1, editor.harmonicsFollowMacroAdjustments);
    auto* type = newMenu(kHarmonicTypeTag);
    for (const char* t : {"Harmonics (blue)", "Sub-harmonics (red)", "Both"}) type->addEntry(t);
    type->checkEntry(editor.harmonicType, true);
    harmonics->addEntry(type, "Show harmonic type");
    type->forget();
    auto* show = newMenu(kHarmonicsShowTag);
    show->addEntry("None");
    show->addEntry("All");
    auto* range = newMenu(kHarmonicsRangeTag);
    for (int n = 2; n <= 99; ++n) range->addEntry(std::to_string(n).c_str());
    show->addEntry(range, "All from 1 to");
    range->forget();
    harmonics->addEntry(show, "Select harmonics to show");
    show->forget();
    menu.addEntry(harmonics, "Harmonics");
    harmonics->forget();
}

void GraphsArea::openManual()
{
    const std::string path = bundleResourcePath("manual", "pdf");
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        Alerts::post("Orvix Rareri", "The manual is not part of this installation.");
        return;
    }
    // The path is one argument of the opener: no shell ever reads it.
    char opener[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {opener, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        Alerts::post("Orvix Rareri", "The manual could not be opened.");
        return;
    }
    // xdg-open hands the file over and returns at once.
    int status = 0;
    waitpid(pid, &status, 0);
}

bool GraphsArea::controlChanged(int tag, float value)
{
    const int v = int(value);
    switch (tag) {
        case kGraphTypeTag:
            if (v != editor.uiGraphDisplay && v >= 0 && v <= 1) {
                editor.uiGraphDisplay = v;
                editor.graphType.store(v);
                editor.relayout();
            }
            return true;
        case kGraphMenuLabelsTag:
        case kGraphMenuRefLabelsTag:
            (tag == kGraphMenuLabelsTag ? editor.labelDisplay : editor.refLabelDisplay) = v;
            applySettings();
            return true;
        case kLineGraphShowMeasureTag:
            editor.showCentsScale = v != 0;
            if (editor.circleGraphInner < 2) editor.circleGraphInner = v != 0 ? 1 : 0;
            if (editor.snapSource != 2) editor.snapSource = v;
            applySettings();
            return true;
        case kCircleGraphInnerTag:
            if (v < 0 || v > 2) return true;
            editor.circleGraphInner = v;
            if (v < 2) editor.showCentsScale = v != 0;
            editor.snapSource = v;
            applySettings();
            invalidateAll(false);
            return true;
        case kHarmonicsMenuTag:
            if (v == 0) editor.showHarmonicsOctaveReduced = !editor.showHarmonicsOctaveReduced;
            if (v == 1) editor.harmonicsFollowMacroAdjustments = !editor.harmonicsFollowMacroAdjustments;
            applySettings();
            return true;
        case kHarmonicTypeTag:
            editor.harmonicType = std::clamp(v, 0, 2);
            applySettings();
            return true;
        case kHarmonicsShowTag:
            if (v != 0 && v != 1) return true;
            setHarmonicRange(editor.displayHarmonics, v == 1 ? 99 : 0);
            applySettings();
            return true;
        case kHarmonicsRangeTag:
            setHarmonicRange(editor.displayHarmonics, std::clamp(v + 2, 0, 99));
            applySettings();
            return true;
        case kDisplayMenuTag:
            if (v == 1 || v == 2) return controlChanged(kValueDisplayTag, float(v - 1));
            if (v == 5) {
                editor.uiLayoutMode = editor.uiLayoutMode == 1 ? 0 : 1;
                editor.relayout();
            } else if (v == 6) {
                editor.tableMode = editor.tableMode == 1 ? 0 : 1;
                editor.relayout();
            } else if (v >= 7) {
                openManual();
            }
            return true;
        case kCreatorValueDisplayButtonTag:
        case kValueDisplayButtonTag:
            if (v != 0) return controlChanged(kValueDisplayTag, editor.valueDisplay == 1 ? 0.0f : 1.0f);
            return true;
        case kValueDisplayTag:
            if (v != editor.valueDisplay && (v == 0 || v == 1)) {
                editor.valueDisplay = v;
                editor.intervalDisplayMode.store(v);
                applySettings();
            }
            return false;  // the tables follow the value display too
        case kIntervalMeasureTag:
            editor.intervalMeasure = std::clamp(v, 0, 1);
            return false;  // the measure itself is the engine's
        default: return false;
    }
}

}  // namespace rareri
