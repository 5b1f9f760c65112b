/*
 * Connects the graph views to the editor. The widget factories build the tuning lines, the line
 * and circle graphs, the read-out tooltips and the menu buttons during layout, and keep pointers
 * to them in lines, tuningLines and tooltips. viewsOpened then finds the tuning table and installs
 * the gesture hooks, and applySettings pushes the editor's options into every kept view. idle
 * polls for harmonic changes, the selected step and preference changes. viewsClosing saves the
 * graphs' view states into savedState and drops every pointer, so the next layout restores them.
 * controlChanged handles the graph, harmonic and display tags and returns false for tags it leaves
 * to the editor.
 */
#include "master/editor/Graphs/GraphsArea.h"

#include "master/editor/Control/ControlArea.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/Graphs/CircleGraph.h"
#include "master/editor/Graphs/EditorPlug.h"
#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/MenuButton.h"
#include "master/editor/Graphs/ViewState.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/model/Primes.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/model/Scale.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Statics/ProductManual.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"

#include <algorithm>
#include <strings.h>

namespace rareri {

namespace {

// Uses trial division up to the square root. For example, 9 fails at d = 3, and 7 passes because
// the loop stops after d = 2 (3 * 3 > 7).
bool isPrimeNumber(int n)
{
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Sets the first count flags and clears the rest. A count of 0 clears them all; a count at or
// above the size sets them all.
void setHarmonicRange(DisplayHarmonics& bits, int count)
{
    for (int n = 0; n < int(bits.size()); ++n) bits[size_t(n)] = n < count;
}

}  // namespace

// Both helpers read table when they are called, not when they are built, so they see the table
// that viewsOpened found, or null before that. A change of selection marks every kept line for
// redrawing.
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
    // Being in lines is what lets invalidateAll, applySettings and refreshViews reach this view.
    lines.push_back(view);
    return view;
}

void GraphsArea::registerWidgets(WidgetRegistry& registry)
{
    // The font is looked up afresh for each widget the factories make.
    const auto font = [] { return getTTFont("Montserrat-Bold"); };
    registry.add("TuningLine", [this, font](const LayoutElement& e) -> CView* {
        auto* view = keep(new TuningLine(e.rect, e.listener, e.tag, font(), editorPlug(editor),
                                         editor.labelWidths.data(), editor.labelHeight));
        // Also kept in tuningLines, because applySettings sets the macro-adjustment option only on
        // these views.
        tuningLines.push_back(view);
        return view;
    });
    registry.add("ScaleCreatorTuningLine", [this, font](const LayoutElement& e) -> CView* {
        auto* view = keep(new TuningLine(e.rect, e.listener, e.tag, font(), editorPlug(editor),
                                         editor.labelWidths.data(), editor.labelHeight));
        // applySettings later sets this option again on every view in tuningLines, from the
        // editor's own setting.
        view->setShowMacroAdjustments(false);
        tuningLines.push_back(view);
        return view;
    });
    registry.add("LineGraph", [this, font](const LayoutElement& e) -> CView* {
        line = keep(new LineGraph(e.rect, e.listener, e.tag, font(), editorPlug(editor), editor.labelWidths.data(),
                                  editor.labelHeight));
        // Restores the zoom and view state that viewsClosing or readSettings stored.
        line->readViewState(savedState);
        // The graph shows the editor's harmonic records only when a control area exists to compute
        // them.
        if (controlAreaOf(editor)) line->setHarmonicSource([this] { return editorHarmonics; });
        line->setGestureOpen([this] { return editor.isGestureActive(); });
        // Clearing the last seen change count makes the next followHarmonics push the lit steps
        // and harmonics to this new graph.
        harmonicsFollowed.reset();
        // A GraphTooltip laid out after this graph attaches to it.
        lastGraph = line;
        return line;
    });
    registry.add("CircleGraph", [this, font](const LayoutElement& e) -> CView* {
        circle = keep(new CircleGraph(e.rect, e.listener, e.tag, font(), editorPlug(editor), editor.labelWidths.data(),
                                      editor.labelHeight));
        circle->readViewState(savedState);
        lastGraph = circle;
        harmonicsFollowed.reset();
        if (controlAreaOf(editor)) circle->setHarmonicSource([this] { return editorHarmonics; });
        circle->setGestureOpen([this] { return editor.isGestureActive(); });
        CControlListener* listener = e.listener;
        VGEditor* owner = &e.editor;
        // A typed value on the circle opens the shared entry cell (see openCircleEntry), using the
        // listener and editor of this layout element.
        circle->setValueEntry([this, font, listener, owner](const CRect& box, int tag, double value, double saved) {
            return openCircleEntry(font(), listener, owner, box, tag, value, saved);
        });
        return circle;
    });
    registry.add("GraphTooltip", [this, font](const LayoutElement& e) -> CView* {
        GraphTooltip::Links links;
        links.text = [this](int tag) {
            // The buffer is zeroed, so it stays a valid empty string if getDisplayText writes
            // nothing.
            char text[256] = {};
            editor.getDisplayText(tag, text, 0, -1);
            return std::string(text);
        };
        links.stepValue = [this](int step) {
            ScaleHandle& scale = editorPlug(editor).activeScale();
            std::lock_guard<Scale> lock(*scale);
            // Steps 1..N: step N is the period, whose values are the scale's period.
            if (step < 1 || step > scale->definition.octsize) return std::pair<double, double>{0.5, 0.5};
            // The scale indexes its steps from 0, so step 1 reads entry 0.
            return std::pair<double, double>{scale->stepSliderValue(step - 1), scale->stepRatioNormalised(step - 1)};
        };
        // The tooltip's own texts (step, harmonic) are the engine's texts of
        // what it shows.
        links.shown = [this](int step, const Harmonic* h) {
            editor.graphTooltipStep.store(step);
            EditorLink::GraphHarmonic shown;
            // With no harmonic, the default GraphHarmonic is published.
            if (h) shown = {h->index, h->step, h->num, h->den, h->sub};
            editor.setGraphTooltipHarmonic(shown);
        };
        links.listener = e.listener;
        links.editor = &e.editor;
        links.owner = &cellOwner;
        auto* tooltip = new GraphTooltip(e.rect, e.frame, font(), std::move(links));
        // Uses the preference text that applySettings last stored.
        tooltip->setDragSteps(tooltipDragSteps(lastTuningAdjust));
        // Binds the tooltip to the most recent graph laid out before it; with no graph yet, it
        // stays unbound.
        if (lastGraph) lastGraph->setTooltip(tooltip);
        tooltips.push_back(tooltip);
        return tooltip;
    });
    registry.add(
        "GraphMenuButton",
        [this, font](const LayoutElement& e) -> CView* {
            const std::string which = e.text("menu") ? e.text("menu") : "";
            const char* title = e.text("text") ? e.text("text") : "";
            // The button carries the tag its help text is under.
            int tag = kGraphMenuTag, helpTag = kGraphMenuButtonTag;
            CControlListener* target = &graphMenuChoices;
            std::function<void(COptionMenu&)> build = [this](COptionMenu& m) { buildGraphMenu(m); };
            // Only the graph menu's choices go to graphMenuChoices, which can pass macro choices
            // to the table; every other menu's choices go to the editor.
            if (which != "graph") target = &editor;
            if (which == "display") {
                tag = kDisplayMenuTag;
                helpTag = kDisplayMenuButtonTag;
                build = [this](COptionMenu& m) { buildDisplayMenu(m); };
            } else if (which == "type") {
                // For the type menu, the menu tag and the help tag are the same tag.
                tag = helpTag = kGraphTypeTag;
                build = [this](COptionMenu& m) { buildTypeMenu(m); };
            } else if (which == "inner") {
                tag = kCircleGraphInnerTag;
                helpTag = kCircleGraphInnerMenuTag;
                build = [this](COptionMenu& m) { buildInnerMenu(m); };
            }
            auto* button = new MenuButton(e.rect, font(), title, newMenu(tag), std::move(build), target);
            button->setTag(helpTag);
            return button;
        },
        {"menu", "text"});
}

HarmonicSettings GraphsArea::harmonicSettings() const
{
    HarmonicSettings s;
    // Copies the per-number display flags one by one, as many as HarmonicSettings holds.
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
    // Kept so that idle can tell when the preference text has changed.
    lastTuningAdjust = adjust;
    for (TuningLine* view : lines) view->setFineByDefault(fine);
    for (GraphTooltip* tooltip : tooltips) tooltip->setDragSteps(tooltipDragSteps(adjust));
    const HarmonicSettings harmonics = harmonicSettings();
    // Published to an atomic so that readers outside this object see the current choice.
    editor.harmonicsFollowAdjustments.store(harmonics.followAdjustments);
    // The setting is the tuning lines' own; the graphs always show them.
    for (TuningLine* view : tuningLines) view->setShowMacroAdjustments(editor.showMacroAdjustmentsInTuningLine);
    if (line) {
        line->setHarmonics(harmonics);
        line->setShowMeasureScale(editor.showCentsScale);
    }
    if (circle) {
        circle->setHarmonics(harmonics);
        circle->setInnerCircleMode(editor.circleGraphInner);
        circle->setLabelModes(editor.labelDisplay, editor.refLabelDisplay, editor.valueDisplay != 0);
    }
}

bool GraphsArea::openCircleEntry(const stbtt_fontinfo* font, CControlListener* listener, VGEditor* owner,
                                 const CRect& box, int tag, double value, double saved)
{
    // The entry cell is added to the circle's parent container; without a circle or such a parent,
    // no entry opens.
    auto* parent = circle ? dynamic_cast<CViewContainer*>(circle->getParentView()) : nullptr;
    if (!parent) return false;
    // One cell is made on first use and reused afterwards. Each call moves it to the new box and
    // sets its tag, default value and current value.
    if (!circleEntry) {
        // The table's own cell kind: its typed texts and drags edit the step
        // as the table's row would.
        circleEntry = new CTuningTTText(box, listener, tag, owner, font, 1, 0.1, kCenterText, smallFontSize,
                                        graph::kLightBlue, graph::kHarmonicBlue, &cellOwner);
        circleEntry->setDisabledColour(graph::kGrey);
        circleEntry->setSplitUnit(false);
        parent->addView(circleEntry);
    }
    circleEntry->setViewSize(box, false);
    circleEntry->setMouseableArea(box);
    circleEntry->setTag(tag);
    circleEntry->setDefaultValue(float(saved));
    circleEntry->setValue(float(value));
    circleEntry->setVisible(true);
    // Returns whether the text entry opened. idle hides the cell again once the entry closes.
    return circleEntry->openTextEntry();
}

void GraphsArea::refreshTooltips()
{
    for (GraphTooltip* tooltip : tooltips) tooltip->refreshValues();
}

void GraphsArea::invalidateAll(bool rescan)
{
    for (TuningLine* view : lines) view->invalidate(rescan);
}

void GraphsArea::viewsOpened()
{
    table = findTuningTable(editor.getFrame());
    // The rows that move with an edit and the harmonics of selected steps
    // follow the table's selection (the table counts the tonic as step 0).
    if (ControlArea* control = controlAreaOf(editor))
        control->gestures().isStepSelected = [this](int stepIndex) {
            // Gesture step indices start at 0 for the first step after the tonic, so index 0 asks
            // the table about its step 1.
            return table && table->isStepSelected(stepIndex + 1);
        };
    if (ControlArea* control = controlAreaOf(editor))
        control->gestures().markerSnap = [this](int s, double r) { return snapDraggedMarker(s, r); };
    // Clearing the flag makes followHarmonics rebuild the harmonic list the first time it sees the
    // graphs' page.
    harmonicsPage = false;
    applySettings();
    showMeasureToggle();
}

MarkerMove GraphsArea::snapDraggedMarker(int s, double r)
{
    // Prefers the line graph when it is dragging a step, and otherwise uses the circle graph; with
    // neither dragging, there is no snap.
    LineGraph* dragging = line && line->draggedStep() > 0 ? line : circle && circle->draggedStep() > 0 ? circle : nullptr;
    ControlArea* control = controlAreaOf(editor);
    // A snap happens only when the Alt state differs from alwaysSnap. With alwaysSnap on, a plain
    // drag snaps and an Alt drag does not; with it off, only an Alt drag snaps. An empty
    // MarkerMove means no snap.
    if (!dragging || !control || ((dragging->dragButtons() & kAlt) != 0) == editor.alwaysSnap) return {};
    Plug& plug = editorPlug(editor);
    MarkerSnapContext context;
    // Values outside 0..2 are clamped onto the three sources.
    context.source = SnapSource(std::clamp(editor.snapSource, 0, 2));
    // Harmonics belong to table steps (the tonic is 0, step index s is s + 1).
    context.editedStep = s + 1;
    switch (context.source) {
        case SnapSource::harmonics:
            // The harmonics are the tuning table's: none without it.
            if (!table) return {};
            context.harmonics = &control->harmonics().records();
            // Passes the table's selection, so the snap context can tell which table steps move
            // with this edit.
            context.moves = [this](int tableStep) { return table->isStepSelected(tableStep); };
            break;
        case SnapSource::measureGrid:
            context.measure = plug.getLIMConvert();
            context.tickUnits = dragging->ticks().step;
            break;
        case SnapSource::referenceScale: {
            const int named = plug.referenceIndex.load();
            // Index -1 means no reference scale. Index -2 means the morph scale, which counts only
            // while morphIndex is set.
            if (named == -1 || (named == -2 && plug.morphIndex.load() == -1)) return {};
            ScaleHandle& reference = plug.referenceScale();
            std::lock_guard<Scale> lock(*reference);
            // The ratio list starts with the tonic's 1/1 and then holds each of the reference's
            // steps in order.
            std::vector<Ratio> steps{Ratio{1.0, 1.0}};
            for (int i = 0; i < reference->definition.octsize; ++i) steps.push_back(reference->stepIndexRatio(i));
            context.reference = std::move(steps);
            break;
        }
    }
    return {true, snapMarker(r, context)};
}

void GraphsArea::viewsClosing()
{
    // Builds a fresh object each time, so the saved states are only those of the graphs open at
    // this close.
    cJSON_Delete(savedState);
    savedState = cJSON_CreateObject();
    if (line) line->writeViewState(savedState);
    if (circle) circle->writeViewState(savedState);
    line = nullptr;
    circle = nullptr;
    // Every pointer to a view is dropped here, so no later call touches the closed views.
    circleEntry = nullptr;
    graphMenu = nullptr;
    tooltips.clear();
    lastGraph = nullptr;
    if (ControlArea* control = controlAreaOf(editor)) {
        control->gestures().isStepSelected = nullptr;
        control->gestures().markerSnap = nullptr;
    }
    table = nullptr;
    lines.clear();
    tuningLines.clear();
    // Resets the last step, so idle compares the selected step afresh once the views reopen.
    lastRequestedStep = -2;
}

void GraphsArea::readSettings(const cJSON* state)
{
    // Only a view container replaces the graphs' views and kept states.
    if (savedViewStates(state)) {
        // Keeps a copy of the restored states, so writeSettings can write them back even while no
        // graph is open; graphs that are open read them at once.
        cJSON_Delete(savedState);
        savedState = cJSON_CreateObject();
        putViewState(savedState, "LineGraph", viewStateObject(state, "LineGraph"));
        putViewState(savedState, "CircleGraph", viewStateObject(state, "CircleGraph"));
        if (line) line->readViewState(state);
        if (circle) circle->readViewState(state);
    }
    // The restored "intervalMeasure" is the engine's unit again, and the
    // graphs take the restored harmonics, measure scale, inner circle and
    // label options.
    applyIntervalMeasure();
    applySettings();
}

void GraphsArea::writeSettings(cJSON* state)
{
    // An open graph writes its live state; otherwise the kept copy is written back unchanged.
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
    // The harmonics a record asks for name the steps it moved or pins.
    Plug& plug = editorPlug(editor);
    HarmonicsContext context;
    context.activeScale = plug.activeIndex.load();
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        // Reads the step count under the scale's lock.
        context.stepCount = active->definition.octsize;
    }
    context.showPlayed = editor.showPlayedHarmonics;
    context.showSelected = editor.showSelectedHarmonics;
    // The selection counts steps from the first after the tonic.
    if (ControlArea* control = controlAreaOf(editor); control && control->gestures().isStepSelected)
        context.selected = [control](int step) { return control->gestures().isStepSelected(step - 1); };
    context.sounding = [&plug](int step) { return plug.isStepSounding(step); };
    // Each request the entry yields goes through requestHarmonics, which drops it when the graphs'
    // page is not shown.
    for (const UpdateHarmonicsRequest& r : harmonicsRequestsOf(entry, context)) requestHarmonics(r.a, r.b, r.kind);
}

void GraphsArea::refreshViews(Views stale)
{
    // Sounding keys and the table's selection only light steps on the
    // tuning lines.
    if (stale.anyOf({View::sounding, View::tableSelection}))
        for (TuningLine* view : lines) view->setDirty(true);
    // Another scale: the line graph shows it whole again.
    if (stale.has(View::tableReset) && line) line->resetView();
    // A rebuilt scale (a creator's, say) may have moved every step: the
    // steps shown are judged again and their harmonics recomputed.
    if (stale.has(View::tableDerived)) requestHarmonics(kAllHarmonicNumbers, -1, kReevaluateSteps);
    // The remaining redraw and tooltip refresh run only when the graphs themselves are stale.
    if (!stale.has(View::graphs)) return;
    invalidateAll(true);
    refreshTooltips();
}

void GraphsArea::requestHarmonics(int a, int b, int kind)
{
    ControlArea* control = controlAreaOf(editor);
    // Requests are made only on page 2, the graphs' page.
    if (control && editor.uiPage == 2) control->harmonics().request(a, b, kind);
}

void GraphsArea::followHarmonics()
{
    ControlArea* control = controlAreaOf(editor);
    if (!control) return;
    // Coming to the graphs' page: the list is made afresh from the scale.
    const bool page = editor.uiPage == 2;
    // Entering the page rebuilds the whole list; staying on it does not.
    if (page && !harmonicsPage) requestHarmonics(kAllHarmonicNumbers, -1, kRebuild);
    harmonicsPage = page;
    // The records and the lit steps move only when the requests changed
    // them; new graphs take them at once.
    const uint64_t changes = control->harmonics().changeCount();
    // Nothing moves unless the harmonic list has changed since the last call.
    if (harmonicsFollowed == changes) return;
    harmonicsFollowed = changes;
    std::vector<Harmonic> now;
    for (const HarmonicRecord& h : control->harmonics().records()) now.push_back({h.n, h.step, h.num, h.den, h.subharmonic});
    const auto same = [](const Harmonic& a, const Harmonic& b) {
        return a.index == b.index && a.step == b.step && a.num == b.num && a.den == b.den && a.sub == b.sub;
    };
    // The steps whose harmonics show light their triangles on both graphs.
    const std::vector<int>& steps = control->harmonics().shownSteps();
    // The circle graph is handled as a LineGraph here, so both graphs take the same lit steps.
    for (LineGraph* graph : {line, static_cast<LineGraph*>(circle)})
        if (graph) graph->setHighlightedSteps(steps);
    // The lit steps are updated even when the harmonic list itself is unchanged; the graphs redraw
    // only when the list differs element by element.
    if (std::equal(now.begin(), now.end(), editorHarmonics.begin(), editorHarmonics.end(), same)) return;
    editorHarmonics = std::move(now);
    if (line) line->invalidate(false);
    if (circle) circle->invalidate(false);
}

void GraphsArea::idle()
{
    followHarmonics();
    // The circle graph's typed entry shows only while it is open.
    if (circleEntry && circleEntry->isVisible() && !circleEntry->isTextEntryOpen()) {
        circleEntry->setVisible(false);
        if (circle) circle->invalidate(true);
    }
    // Without a tooltip or a graph, only the harmonic and entry upkeep above runs.
    if (tooltips.empty() || (!line && !circle)) return;
    const int step = editor.tuningTableSelectedStep.load();
    // The active scale's own step count, macros and creator mode: the line
    // graph hidden under the circle keeps the picture it last drew. Macros
    // coming or going add or take away the step's adjustment field; the
    // creator opening or closing locks or frees its cells.
    const ActiveScaleFacts facts = readActiveScaleFacts(editorPlug(editor));
    // The tooltips move only when the selected step or the scale facts change, so an unchanged
    // step is not shown again every idle.
    if (step != lastRequestedStep || facts != lastFacts) {
        lastRequestedStep = step;
        lastFacts = facts;
        for (GraphTooltip* tooltip : tooltips) {
            tooltip->setRequestedStep(step, facts.steps, facts.macrosExist, facts.creatorMode);
            tooltip->showRequestedStep();
        }
    }
    // The preference is looked up only when some preference changed.
    const uint64_t changes = rareriPreferences().changeCount();
    // The change counter spares a preference lookup on most idles.
    if (changes == preferenceChangesSeen) return;
    preferenceChangesSeen = changes;
    const std::string adjust = rareriPreferences().getString("Default Tuning Adjust").value_or("");
    // A changed tuning-adjust preference reapplies every setting, including the drag steps.
    if (adjust != lastTuningAdjust) applySettings();
}

void GraphsArea::openManual() { openProductManual("Orvix Rareri"); }

int GraphsArea::referenceOfItem(int item) const
{
    // Item 0 or below means no reference, which is -1.
    if (item <= 0) return -1;
    if (referenceMenuHasMorph && item == 1) return -2;
    // Named scales start at item 3 when the menu has a morph entry and at item 2 otherwise. With
    // the morph entry, item 3 gives scale 0; without it, item 2 gives scale 0.
    return item - (referenceMenuHasMorph ? 3 : 2);
}

void GraphsArea::popUp(int menuTag, void (GraphsArea::*build)(COptionMenu&))
{
    // Does nothing when the editor has no menu for this tag.
    COptionMenu* menu = editor.popupMenu(menuTag);
    if (!menu) return;
    (this->*build)(*menu);
    // Choices in sub-menus arrive with their own tags.
    if (menuTag == kGraphMenuTag)
        menu->setListener(&graphMenuChoices);
    else
        menu->setListener(&editor);
    editor.popUpMenuAtPointer(menu);
}

bool GraphsArea::graphMenuChosen(int item)
{
    // An item outside the stored titles is taken as handled and does nothing.
    if (item < 0 || item >= int(graphMenuItems.size())) return true;
    const std::string& title = graphMenuItems[size_t(item)];
    if (title == "Enable snap") {
        editor.alwaysSnap = !editor.alwaysSnap;
    } else if (title == "Circumference is period" && editor.uiGraphDisplay == 1 && circle) {
        circle->setCircumferenceIsPeriod(!circle->circumferenceIsPeriod());
    } else if (title != "Circumference is period") {
        forwardToTableMenu(item);
    }
    return true;
}

void GraphsArea::GraphMenuChoices::valueChanged(CControl* control)
{
    // Passes the menu item's tag and the chosen index.
    area.graphMenuChoice(int(control->getTag()), int(control->getValue()));
}

void GraphsArea::graphMenuChoice(int tag, int index)
{
    // Macro choices in this tag range go straight to the table, and are dropped when there is no
    // table.
    if (tag >= kCreateBendTag && tag <= kScaleSwitchTag) {
        if (table) table->tableMacroChosen(tag, index);
        return;
    }
    COptionMenu* tableMenu = editor.popupMenu(kTableMenu);
    // Copies the graph menu's entries into the table menu, so the editor's table-menu handling
    // sees the same items. Plain entries are copied with tag -1 and keep their flags.
    if (tableMenu && graphMenu) {
        tableMenu->removeAllEntry();
        for (int32_t i = 0; i < graphMenu->getNbEntries(); ++i) {
            const COptionMenu::Entry* entry = graphMenu->getEntry(i);
            if (entry->subMenu)
                tableMenu->addEntry(entry->subMenu, entry->title.c_str());
            else
                tableMenu->addEntry(entry->title.c_str(), -1, entry->flags);
        }
    }
    CTagUpdate update(CRect(), &editor, tag);
    update.setValue(float(index));
    editor.valueChanged(&update);
}

void GraphsArea::forwardToTableMenu(int item)
{
    // The table menu holds the graph menu's items now (graphMenuChoice).
    if (!editor.popupMenu(kTableMenu) || forwardingGraphMenu) return;
    // The flag stops re-entry: if valueChanged leads back here during the call, that nested
    // forward is skipped.
    forwardingGraphMenu = true;
    CTagUpdate update(CRect(), &editor, kTableMenu);
    update.setValue(float(item));
    editor.valueChanged(&update);
    forwardingGraphMenu = false;
}

bool GraphsArea::controlChanged(int tag, float value)
{
    const int v = int(value);
    // Highlight tags map to a box index; tags that are not box tags give a negative index and fall
    // through to the switch.
    if (const int box = boxOfHighlightTag(tag); box >= 0) {
        // A drop on the box is the MIDI files' (their value); anything else
        // lights the box's frame or puts it out.
        if (value == float(kGUIMidiDropValue)) return false;
        if (BoxHighlight* highlight = editor.getFrame() ? boxHighlight(editor.getFrame(), box) : nullptr)
            highlight->setLit(value != 0);
        return true;
    }
    switch (tag) {
        // The buttons open on their press, not on their release.
        case kGraphMenuButtonTag:
            if (value != 0) popUp(kGraphMenuTag, &GraphsArea::buildGraphMenu);
            return true;
        case kGraphTypeButtonTag:
            if (value != 0) popUp(kGraphTypeTag, &GraphsArea::buildTypeMenu);
            return true;
        case kDisplayMenuButtonTag:
            if (value != 0) popUp(kDisplayMenuTag, &GraphsArea::buildDisplayMenu);
            return true;
        case kCircleGraphInnerMenuTag:
            if (value != 0) popUp(kCircleGraphInnerTag, &GraphsArea::buildInnerMenu);
            return true;
        case kBuildRefScaleMenuTag:
            if (COptionMenu* menu = editor.popupMenu(kRefScale)) {
                buildReferenceMenu(*menu);
                editor.popUpMenuAtPointer(menu);
            }
            return true;
        case kGraphMenuTag: return graphMenuChosen(v);
        case kGraphMenuSnapSourceTag:
            // Only sources 0..2 are accepted; other values are ignored.
            if (v >= 0 && v <= 2) editor.snapSource = v;
            return true;
        case kRefScale: {
            // Only the graph's reference changes: no undo step of its own.
            const int reference = referenceOfItem(v);
            // An index past the last scale is ignored. Negative indices (none, morph) are posted
            // like any other.
            if (reference >= editorPlug(editor).scaleCount()) return true;
            editorPlug(editor).postEntry(std::make_unique<ScaleEDLEntry>(reference, 2, false));
            return true;
        }
        case kHarmonicsShowStepsTag:
            if (v != 0)
                editor.showSelectedHarmonics = !editor.showSelectedHarmonics;
            else
                editor.showPlayedHarmonics = !editor.showPlayedHarmonics;
            // Only the shown steps are judged again here; the harmonic ratios stay as they are.
            requestHarmonics(-1, -1, kReevaluateSteps);
            return true;
        case kHarmonicsPrimeRangeTag: {
            // The chosen prime is entry v + 2 of primeTable, and an index past the table's end is
            // ignored.
            if (v < 0 || size_t(v) + 2 >= primeTable.size()) return true;
            const int prime = primeTable[size_t(v) + 2];
            for (int n = 0; n < int(editor.displayHarmonics.size()); ++n) {
                const int h = n + 1;
                // Harmonic h = n + 1 stays on when it is at most the prime and is 1, 2, 3 or a
                // prime. For a chosen prime of 7, harmonics 1, 2, 3, 5 and 7 stay on.
                editor.displayHarmonics[size_t(n)] = n < prime && (h <= 3 || isPrimeNumber(h));
            }
            applySettings();
            requestHarmonics(kAllHarmonicNumbers, -1, kStepRatioChanged);
            return true;
        }
        case kHarmonicsSelectTag:
            if (v < 0 || v >= int(editor.displayHarmonics.size())) return true;
            // Toggles a single harmonic and requests only that one again.
            editor.displayHarmonics[size_t(v)] = !editor.displayHarmonics[size_t(v)];
            applySettings();
            requestHarmonics(v, -1, kStepRatioChanged);
            return true;
        case kReinitializeOrvix:
            // The button's release only.
            if (value != 0) return true;
            // Sets the kGUIFrame parameter to 0 before posting the reinitialise request.
            editor.setParameter(kGUIFrame, 0.0f);
            editorPlug(editor).postEntry(std::make_unique<EDLEntry>(kEDLReinitialiseRequest, false));
            return true;
        case kGraphTypeTag:
            // Only types 0 and 1 are accepted, and only a change triggers the relayout.
            if (v != editor.uiGraphDisplay && v >= 0 && v <= 1) {
                editor.uiGraphDisplay = v;
                editor.graphType.store(v);
                editor.setParameter(kGraphTypeTag, float(v));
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
            // The inner circle follows the measure-scale toggle only while it is in mode 0 or 1.
            // The snap source follows it unless the source is the reference scale (2).
            if (editor.circleGraphInner < 2) editor.circleGraphInner = v != 0 ? 1 : 0;
            if (editor.snapSource != 2) editor.snapSource = v;
            applySettings();
            return true;
        case kCircleGraphInnerTag:
            if (v < 0 || v > 2) return true;
            editor.circleGraphInner = v;
            // Inner modes 0 and 1 also switch the measure scale, and every mode becomes the snap
            // source.
            if (v < 2) editor.showCentsScale = v != 0;
            editor.snapSource = v;
            applySettings();
            invalidateAll(false);
            return true;
        case kHarmonicsMenuTag:
            if (v == 0) editor.showHarmonicsOctaveReduced = !editor.showHarmonicsOctaveReduced;
            if (v == 1) editor.harmonicsFollowMacroAdjustments = !editor.harmonicsFollowMacroAdjustments;
            applySettings();
            requestHarmonics(kAllHarmonicNumbers, -1, kStepRatioChanged);
            return true;
        case kHarmonicTypeTag:
            editor.harmonicType = std::clamp(v, 0, 2);
            applySettings();
            requestHarmonics(kAllHarmonicNumbers, -1, kStepRatioChanged);
            return true;
        case kHarmonicsShowTag:
            if (v != 0 && v != 1) return true;
            // Value 1 turns on the first 99 harmonics, and value 0 turns them all off.
            setHarmonicRange(editor.displayHarmonics, v == 1 ? 99 : 0);
            applySettings();
            requestHarmonics(kAllHarmonicNumbers, -1, kStepRatioChanged);
            return true;
        case kHarmonicsRangeTag:
            // v + 2 harmonics are shown, limited to 0..99, so v = 0 shows harmonics 1 and 2.
            setHarmonicRange(editor.displayHarmonics, std::clamp(v + 2, 0, 99));
            applySettings();
            requestHarmonics(kAllHarmonicNumbers, -1, kStepRatioChanged);
            return true;
        case kDisplayMenuTag:
            // Items 1 and 2 choose value display 0 and 1. Items 5, 6 and 7 or above toggle the
            // layout, toggle the table mode or open the manual; other items do nothing.
            if (v == 1 || v == 2) return controlChanged(kValueDisplayTag, float(v - 1));
            if (v == 5) {
                // Keyboard only: the setup page closes with the rest.
                editor.uiLayoutMode = editor.uiLayoutMode == 1 ? 0 : 1;
                editor.setParameter(kUIMode, float(editor.uiLayoutMode));
                if (editor.setupPageShown()) editor.setParameter(kGUISetup, 0.0f);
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
            // The button flips the value display between 0 and 1 on its press, through
            // kValueDisplayTag.
            if (v != 0) return controlChanged(kValueDisplayTag, editor.valueDisplay == 1 ? 0.0f : 1.0f);
            return true;
        case kValueDisplayTag:
            // Only values 0 and 1 are accepted, and only a change refreshes the display.
            if (v != editor.valueDisplay && (v == 0 || v == 1)) {
                editor.valueDisplay = v;
                editor.intervalDisplayMode.store(v);
                refreshValueDisplay();
            }
            return false;  // the framework shows the value
        case kIntervalMeasureTag: chooseIntervalMeasure(v); return true;
        case kCommaRatioMenu: chooseCommaRatio(v); return true;
        default: return false;
    }
}

}  // namespace rareri
