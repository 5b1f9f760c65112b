// The master editor: construction, teardown, opening and its idle step.
#include "master/editor/PlugEd.h"

#include "Libraries/GLDraw/EditorDrawing.h"
#include "Libraries/GLDraw/GLTextureCache.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/UiSettingsResource.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Menus/MidiPortMenus.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/midiport/MidiPort.h"
#include "Platform/os/BundleResources.h"
#include "Platform/os/Folders.h"
#include "master/editor/BoxLayout.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Creators/CreatorsArea.h"
#include "master/editor/DisplayTexts.h"
#include "master/editor/ExportLocations/ExportLocationsArea.h"
#include "master/editor/Graphs/BoxHighlight.h"
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Keyboard/KeyboardArea.h"
#include "master/editor/Macros/MacroArea.h"
#include "master/editor/MasterFiles.h"
#include "master/editor/MidiFiles/MidiFilesArea.h"
#include "master/editor/PianoKeys.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/PrimeTables/PrimeTablesArea.h"
#include "master/editor/ScaleInfo/ScaleInfoArea.h"
#include "master/editor/ScaleList/ScaleListArea.h"
#include "master/editor/ScaleList/ScaleSelectorText.h"
#include "master/editor/StatisticsArea.h"
#include "master/editor/Tooltips/MasterTooltips.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTableArea.h"
#include "master/engine/OrvixLink.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/engine/TagTextFormat.h"
#include "master/model/Macros.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <strings.h>
#include <tuple>

namespace rareri {

PlugEd::PlugEd(Plug* effect, VaneGlobalPreferences* preferences)
    : VaneEd(effect, kWidth, kHeight, kControlTags, kHelpHeight, preferences), EditorLink(effect),
      whiteKeys(pianoKeys().white), blackKeys(pianoKeys().black), uiPrefs(readUiSettingsResource()), master(effect)
{
    activeScaleAccessor = [this]() -> ScaleHandle& { return master->activeScale(); };
    registerMasterViews(widgets, *this);
    // Port lists only; a missing MIDI system leaves a lister null.
    const MidiPortFactory ports = systemMidiPortFactory();
    midiInLister = ports(MidiPort::Direction::input, "RtMidi Input Client");
    midiOutLister = ports(MidiPort::Direction::output, "RtMidi Output Client");
    measureStepLabels(getTTFont("Montserrat-Bold"));
    fillMasterFileTypes();
    setResourcesUpdating(true);
    addArea<ControlArea>();
    addArea<TuningTableArea>();
    addArea<ScaleInfoArea>();
    addArea<ScaleListArea>();
    addArea<MacroArea>();
    addArea<CreatorsArea>();
    addArea<PrimeTablesArea>();
    addArea<ExportLocationsArea>();
    addArea<MidiFilesArea>();
    addArea<KeyboardArea>();
    addArea<GraphsArea>();
    addArea<StatisticsArea>();
    // A save off the UI thread before the first idle step writes these.
    storeViewState();
}

PlugEd::~PlugEd()
{
    if (!closed) close();
    cJSON_Delete(uiPrefs);
    uiPrefs = nullptr;
    cJSON_Delete(uiState);
    uiState = nullptr;
    cJSON_Delete(storedSettings);
    storedSettings = nullptr;
    for (MidiPortSelectMenu*& menu : gridPortMenus)
        if (menu) menu->forget();
}

bool PlugEd::open(void* window)
{
    const auto step = claimUiThread();
    // The frame tells whether this effect is the master the clients hear,
    // and else whether the library shares one master across processes.
    const float frameState = master->masterRegistered.load() ? 0.0f : callHasIPC() ? 2.0f : 1.0f;
    setParameter(kGUIFrame, frameState);
    // The engine's value texts follow the display the editor's menus show,
    // also when no saved state has set it.
    displayModesChanged();
    const bool opened = VaneEd::open(window);
    if (opened) acceptFileDrops();
    setResourcesUpdating(false);
    if (opened) {
        shownPublication.forget();
        for (auto& area : areas) area->viewsOpened();
    }
    viewsAreOpen.store(opened);
    // The engine analyses the scale only for open views: asked before they
    // count as open, it could drop the request and leave the statistics
    // empty.
    if (opened) postToEngine(makePlainEntry(kEDLStatsRequest));
    return opened;
}

void PlugEd::acceptFileDrops()
{
    if (!frame) return;
    // Scales, TUN and Scala files, keyboard maps and MIDI files (not SysEx).
    frame->setDropActive(true);
    const std::vector<std::string>& accepted = frame->getDropFileExtensions();
    for (size_t type = 0; type + 1 < kMasterFileTypeCount; ++type) {
        const std::string& extension = masterFileTypes()[type].dosType;
        if (std::find(accepted.begin(), accepted.end(), extension) == accepted.end())
            frame->addDropFileExtension(extension);
    }
}

void PlugEd::close()
{
    const auto step = claimUiThread();
    if (closed) return;
    // The views' last states, for saves until the next idle step.
    storeViewState();
    // Held drags end while their areas can still take the end.
    endHeldGestures();
    viewsAreOpen.store(false);
    for (auto& area : areas) area->viewsClosing();
    views.containers = {};
    views.connectionInfoText = views.macroInfoText = nullptr;
    views.dualTuningControlText = nullptr;
    statusLine.forget();
    views.creatorPages.clear();
    popupMenus.clear();
    snapMaxErrorText = commaRatioText = nullptr;
    lineGraphStateRead = circleGraphStateRead = keyboardStateRead = false;
    VaneEd::close();
}

void PlugEd::buildProductUI()
{
    VaneEd::buildProductUI();
    if (!frame) return;
    const std::string unit = master->getLIMConvert().unitName;
    std::string capitalised = unit;
    if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z')
        capitalised[0] = char(capitalised[0] - 32);
    popupMenus = buildFixedMenus(this, capitalised);
    for (COptionMenu* menu : popupMenus) {
        menu->setVisible(false);
        frame->addView(menu);  // the frame owns it
    }
}

void PlugEd::postToEngine(EDLEntryPtr entry) { master->postEntry(std::move(entry)); }

COptionMenu* PlugEd::popupMenu(int tag) const
{
    for (COptionMenu* menu : popupMenus)
        if (menu->getTag() == tag) return menu;
    return nullptr;
}

void PlugEd::addDragFiles(CDropSource* source)
{
    for (auto& area : areas)
        if (auto* midi = dynamic_cast<MidiFilesArea*>(area.get())) midi->addDragFiles(source);
}

void PlugEd::displayModesChanged()
{
    const std::array<int, 3> modes{valueDisplay, intervalDisplay, intervalMeasure};
    intervalDisplayMode.store(valueDisplay);
    chordDisplayMode.store(intervalDisplay);
    showsAdjustmentsAlone.store(macroAdjustmentDisplayDifference);
    if (modes == postedDisplayModes) return;
    postedDisplayModes = modes;
    postToEngine(makePlainEntry(kEDLHeldNotesNotice));
}

void PlugEd::valueChanged(CControl* control)
{
    const int tag = control->getTag();
    const float value = control->getValue();
    const auto* text = dynamic_cast<const CTTText*>(control);
    changingButtons = text ? text->getLastButtons() : 0;
    if (tag == kGUIPage) return pageChosen(value);
    if (tag == kGUIPresetMenu) {
        if (ControlArea* area = controlAreaOf(*this)) area->presetMenuChosen(presetCommandOf(control));
        return VaneEd::valueChanged(control);
    }
    for (int k = 0; k < 3; ++k)
        if (control == gridPortMenus[size_t(k)]) return gridPortChosen(k);
    for (auto& area : areas)
        if (area->controlChanged(tag, value)) return;
    VaneEd::valueChanged(control);
}

void PlugEd::setParameter(int32_t index, float value)
{
    if (index == kGUISetup) setupLastSet.store(value != 0.0f);
    VaneEd::setParameter(index, value);
}

void PlugEd::pageChosen(float value)
{
    const int page = int(value);
    // SCALES, MACROS, GRAPHS.
    if (page < 0 || page > 2 || (page == uiPage && !setupPageShown())) return;
    uiPage = page;
    if (setupPageShown()) setParameter(kGUISetup, 0.0f);
    relayout();
}

void PlugEd::beginEdit(int32_t index)
{
    ControlArea* control = controlAreaOf(*this);
    if (!control) return VaneEd::beginEdit(index);
    ++gesturesOpen;
    control->gestures().beginEdit(index);
}

void PlugEd::endEdit(int32_t index)
{
    ControlArea* control = controlAreaOf(*this);
    if (!control) return VaneEd::endEdit(index);
    control->gestures().endEdit(index);
    updateUndoRedoButtons();
    if (gesturesOpen > 0) --gesturesOpen;
    tooltips.restartDelay();
}

void PlugEd::setParameterFromText(int tag, const char* text, bool alternate)
{
    ControlArea* control = controlAreaOf(*this);
    if (control && control->enterText(tag, text)) return;
    for (auto& area : areas)
        if (area->takeTypedText(tag, text)) return;
    VaneEd::setParameterFromText(tag, text, alternate);
}

bool PlugEd::controlModifierClicked(CControl* control, int32_t buttons)
{
    ControlArea* area = controlAreaOf(*this);
    if (control && area && area->contextClicked(int(control->getTag()), buttons)) return true;
    return VaneEd::controlModifierClicked(control, buttons);
}

void PlugEd::parameterChanged(int index, float value)
{
    if (ControlArea* area = controlAreaOf(*this)) value = area->parameterChanged(index, value);
    for (auto& area : areas) area->parameterShown(index, value);
    VaneEd::parameterChanged(index, value);
}

void PlugEd::updateMidiLearnMarks()
{
    VaneEd::updateMidiLearnMarks();
    if (ControlArea* area = controlAreaOf(*this)) area->markScaleSelectors();
    for (auto& area : areas)
        if (auto* list = dynamic_cast<ScaleListArea*>(area.get())) list->markLearnHeadings();
}

void PlugEd::collectLearnableControls(int tag)
{
    if (tag == kParamScale || tag == kParamMorphScale)
        for (int i = 0; i < getControlCount(); ++i)
            if (auto* selector = dynamic_cast<ScaleSelectorText*>(getControl(i)); selector && selector->getTag() == tag) {
                collectLearnableControl(selector);
                return;
            }
    VaneEd::collectLearnableControls(tag);
}

void PlugEd::learnArming(int tag)
{
    master->setMacroLearnTarget(-1);
    const bool selection = tag == kParamScale || tag == kParamMorphScale;
    scaleSelectLearn.store(selection ? scaleSelectionAsked : 0);
    scaleSelectionAsked = 0;
}

void PlugEd::learnEnded() { scaleSelectLearn.store(0); }

void PlugEd::learnScaleSelection(int parameter, int item, int menuMode)
{
    scaleSelectionAsked = item;
    requestMidiLearn(parameter, menuMode);
    CTagUpdate learn(CRect(), this, kGUIMIDILearn);
    learn.setValue(2.0f);
    valueChanged(&learn);
    scaleSelectionAsked = 0;
}

void PlugEd::engineRecordTaken(const EDLEntry& entry)
{
    // A publication that repeats what the views show (a macro moving that
    // acts on no step) leaves them as they are; the drift read-out follows
    // its macro's position, which may have moved.
    const bool publication = entry.kind == kEDLPublishRequest || entry.kind == kEDLForcedPublishRequest;
    if (publication && !shownPublication.changed(*master)) {
        markStale({View::transposeDrift});
        return;
    }
    markStale(viewsOf(entry, master->activeIndex.load()));
    for (auto& area : areas) area->recordApplied(entry);
}

void PlugEd::refreshStaleViews()
{
    const Views stale = staleViews.take();
    if (!stale.any()) return;
    for (auto& area : areas)
        if (stale.anyOf(area->shownViews())) area->refreshViews(stale);
}

void PlugEd::readSettings(cJSON* state)
{
    {
        std::lock_guard<std::mutex> guard(settingsMutex);
        const cJSON* settings = state ? cJSON_GetObjectItemCaseSensitive(state, "settings") : nullptr;
        if (!cJSON_IsObject(settings)) return;
        // Read from a copy of the editor's keys in which a name given twice
        // (older saves repeated the views' states) stands for its last
        // member; the loaded state stays as it came.
        const JsonPtr own(cJSON_CreateObject());
        copyEditorKeys(state, own.get());
        keepLastMembers(own.get());
        VaneEd::readSettings(own.get());
        // The editor's own keys are read by its control area, first of the areas.
        for (auto& area : areas) area->readSettings(own.get());
        displayModesChanged();
        relayoutPending = true;
    }
    // A save off the UI thread writes what was read from now on.
    storeViewState();
}

void PlugEd::writeEditorState(cJSON* tree)
{
    if (const auto step = onUiThread()) {
        writeSettings(tree);
    } else {
        std::lock_guard<std::mutex> guard(settingsMutex);
        copyEditorKeys(storedSettings, tree);
    }
    writePendingSettings(tree);
}

void PlugEd::writeSettings(cJSON* state)
{
    std::lock_guard<std::mutex> guard(settingsMutex);
    VaneEd::writeSettings(state);
    // The control area writes the kept view states first; the others then
    // replace their own parts, and the result is kept again.
    for (auto& area : areas) area->writeSettings(state);
    if (const cJSON* written = savedViewStates(state); written && written != uiState) {
        cJSON_Delete(uiState);
        uiState = cJSON_Duplicate(written, true);
    }
}

void PlugEd::storeViewState()
{
    cJSON* kept = cJSON_CreateObject();
    writeSettings(kept);
    // The written "uiprefs" refers to the editor's own, which a read of
    // settings changes: the kept settings get a copy of their own.
    cJSON* settings = cJSON_GetObjectItemCaseSensitive(kept, "settings");
    if (const cJSON* prefs = cJSON_GetObjectItemCaseSensitive(settings, "uiprefs"))
        cJSON_ReplaceItemInObjectCaseSensitive(settings, "uiprefs", cJSON_Duplicate(prefs, true));
    std::lock_guard<std::mutex> guard(settingsMutex);
    std::swap(kept, storedSettings);
    cJSON_Delete(kept);
}

void PlugEd::idle()
{
    const auto step = claimUiThread();
    // The preferences are the process's: every instance's editor takes them
    // as they change, whether or not it holds the tuning.
    if (preferencesToReread.exchange(false)) applyPreferences();
    const bool holdsTuning = master->masterRegistered.load();
    if (holdsTuning) {
        // Records dropped while another master held the tuning left the
        // views behind: they read the engine afresh.
        if (!heldTuning && viewsAreOpen.load()) {
            shownPublication.forget();
            for (auto& area : areas) area->viewsOpened();
            relayoutPending = true;
        }
        takeEngineRecords();
        applyGridPortRequests();
        if (preferencesDirty.take()) preferencesChanged();
        if (adjustStepsDirty.take()) adjustStepsChanged();
        refreshStaleViews();
        askForStaleStatistics();
        for (auto& area : areas) area->idle();
    } else {
        dropEngineRecords();
    }
    heldTuning = holdsTuning;
    showStatus();
    VaneEd::idle();
    storeViewState();
}

void PlugEd::preferencesChanged()
{
    // The trigger controls and the shown Expand/contract macros' host
    // parameters show their values anew (a preference may change their texts).
    for (int tag : {int(kMacroRandomRegenTrigger), int(kMacroTransposeResetDriftTrig)}) setParameter(tag, getTagValue(tag));
    const int listScale = selectedMacroScale();
    const int base = listScale < 0 ? kGlobalMacroParamOffset : kScaleMacroParamOffset;
    std::vector<int> expanders;
    {
        ScaleHandle& active = activeScaleAccessor();
        std::unique_lock<Scale> scaleLock;
        if (listScale >= 0 && active) scaleLock = std::unique_lock<Scale>(*active);
        Macros& list = listScale < 0 ? master->macros : active->macros;
        std::lock_guard<std::mutex> lock(list.mutex);
        for (size_t i = 0; i < list.macros.size(); ++i)
            if (list.macros[i]->type == kMacroTypeExpandContract) expanders.push_back(base + int(i));
    }
    for (int parameter : expanders) setParameter(parameter, master->getParameter(parameter));
    // Values, note names and their octave numbers read anew.
    markStale({View::tableValues, View::tableDerived, View::scaleInfo, View::keyboard, View::graphs, View::macroList,
               View::macroSettings});
}

void PlugEd::adjustStepsChanged()
{
    // Ratio fields step by the default adjustment; the snap errors, whose
    // range is smaller, by their own.
    const double coarse = fineAdjust ? 0.0005 : 0.05, fine = fineAdjust ? 0.05 : 0.0005;
    const double errorCoarse = fineAdjust ? 0.001 : 0.1, errorFine = fineAdjust ? 0.1 : 0.001;
    for (int i = 0; i < getControlCount(); ++i) {
        auto* field = dynamic_cast<CTuningTTText*>(getControl(i));
        if (!field) continue;
        const long tag = field->getTag();
        const bool error = tag == kMacroSnapError;
        field->setDragSteps(error ? errorCoarse : coarse, error ? errorFine : fine);
    }
    // The Setup's row is a plain text field, not a tuning one.
    if (snapPreferenceTags[1] >= 0) setSnapMaxErrorDragSteps(preferenceEntryOf(snapPreferenceTags[1]));
    // The table rows take theirs as they re-read their values.
    markStale({View::tableValues});
}

void PlugEd::showStatus()
{
    StatusFacts facts;
    facts.resourcesUpdating = resourcesUpdating();
    facts.registered = master->masterRegistered.load();
    facts.sharedAcrossProcesses = callHasIPC();
    if (facts.registered && !facts.resourcesUpdating) std::tie(facts.orvixClients, facts.midiClients) = clientCounts();
    facts.milliseconds = milliseconds();
    statusLine.show(views.connectionInfoText, facts);
    // The first MIDI client brings the dump button into the header, the
    // last one to go takes it away.
    if (views.connectionInfoText && !facts.resourcesUpdating && (facts.midiClients > 0) != (lastMidiClients > 0)) {
        lastMidiClients = facts.midiClients;
        setMidiClientLayout();
    }
}

std::pair<int, int> PlugEd::clientCounts() { return {callGetNumOrvixClients(), callGetNumMidiClients()}; }

void PlugEd::layout()
{
    if (!frame) return;
    // The framework adds the help line's height to its base height while
    // help is on; the base is set so that the sum is the layout's height.
    const bool help = prefs() && textIs(prefs()->getString("Mouseover Help"), "On");
    HeightSettings heights;
    heights.layoutMode = uiLayoutMode;
    heights.help = help;
    heights.registeredMaster = master->masterRegistered.load();
    heights.baseHeight = kHeight;
    heights.helpHeight = int(kHelpHeight);
    baseHeight = float(editorHeight(heights) - (help ? int(kHelpHeight) : 0));
    VaneEd::layout();
    for (auto& area : areas) area->laidOut();
    // No help line in keyboard-only mode.
    if (!helpLineShown(uiLayoutMode, help)) VGEditor::setParameter(kHideTooltips, 1.0f);
    placeBoxViews();
    giveTablesTheirColumns();
    if (views.connectionInfoText) {
        const CRect line = statusLineRect(uiLayoutMode, kWidth);
        views.connectionInfoText->setViewSize(line);
        views.connectionInfoText->setMouseableArea(line);
        views.connectionInfoText->invalid();
        // The take-over button stands at the left end of the line that says
        // another master holds the tuning.
        for (int index = findNextIndexWithTag(kReinitializeOrvix, -1); index >= 0;
             index = findNextIndexWithTag(kReinitializeOrvix, index)) {
            CView* row = getControl(index)->getParentView();
            if (!row) continue;
            const CRect at(line.left, line.top, line.left + row->getWidth(), line.bottom);
            row->setViewSize(at);
            row->setMouseableArea(at);
            row->invalid();
        }
    }
    setParameter(kGUIPage, setupShown ? -1.0f : float(uiPage));
    setParameter(kUIMode, float(uiLayoutMode));
    setMidiClientLayout();
    // The page the engine analyses the scale for: the graphs' page, unless
    // the setup page or the keyboard alone covers it.
    EditorLink::page.store(setupShown || uiLayoutMode == 1 ? -1 : uiPage);
    askForStaleStatistics();
}

void PlugEd::askForStaleStatistics()
{
    // The engine leaves the analysis while the statistics are not shown and
    // marks it stale: the graphs' page asks for it when it shows.
    if (EditorLink::page.load() == 2 && statsStale.exchange(0) != 0) postToEngine(makePlainEntry(kEDLStatsRequest));
}

void PlugEd::setMidiClientLayout()
{
    const bool clients = lastMidiClients > 0;
    setParameter(kHasMidiClients, clients ? 1.0f : 0.0f);
    const CRect box = clients ? CRect(490, 0, 924, 33) : CRect(524, 0, 958, 33);
    for (int index = findNextIndexWithTag(kGUIClutterBox, -1); index >= 0;
         index = findNextIndexWithTag(kGUIClutterBox, index)) {
        CControl* control = getControl(index);
        control->setViewSize(box);
        control->setMouseableArea(box);
        control->invalid();
    }
}

void PlugEd::placeBoxViews()
{
    BoxSettings settings;
    settings.layoutMode = uiLayoutMode;
    settings.page = uiPage;
    settings.tableMode = tableMode;
    settings.graphDisplay = uiGraphDisplay;
    settings.creatorDisplay = uiCreatorDisplay;
    settings.smallTuningLine = showSmallTuningLine;
    settings.creatorMode = activeScaleInCreatorMode();
    settings.width = kWidth;
    // Dropped MIDI files wait in their box until converted or closed.
    for (auto& area : areas)
        if (auto* midi = dynamic_cast<MidiFilesArea*>(area.get())) settings.midiFilesWaiting = !midi->droppedMidiFiles.empty();
    for (const BoxPlacement& box : placeBoxes(settings)) {
        const int index = findNextIndexWithTag(box.tag, -1);
        if (index < 0) continue;
        CControl* control = getControl(index);
        if (box.rect) {
            control->setViewSize(*box.rect);
            control->setMouseableArea(*box.rect);
        }
        control->setValue(box.shown ? 1.0f : 0.0f);
        control->invalid();
    }
    showRestingFrames(frame);
}

bool PlugEd::activeScaleInCreatorMode()
{
    ScaleHandle& active = activeScaleAccessor();
    std::lock_guard<Scale> lock(*active);
    // A scale is in creator mode while a creator built it (it keeps the
    // creator's cache); its mode pattern may be empty.
    return active->scaleCache != nullptr;
}

void PlugEd::giveTablesTheirColumns()
{
    const std::string unit = master->getLIMConvert().unitNameUpper;
    for (size_t b = 0; b < views.containers.size(); ++b) {
        nTableContainer* container = views.containers[b];
        if (!container || !container->getTable()) continue;
        const auto box = TableBox(b);
        if (container->getColumnCount() == 0)
            addColumns(*container, columnsOf(box, unit));
        else if (box == TableBox::tuningTable)
            container->setHeadingText(3, unit.c_str());
        // The value columns say whether they show ratios or the measure, in
        // the measure's unit.
        const char* valueTitle = box == TableBox::macroStepList       ? "RANGE"
                                 : box == TableBox::macroDiscreteList ? "VALUE"
                                 : box == TableBox::generatorList     ? "VALUE"
                                                                      : nullptr;
        if (valueTitle) container->setHeadingText(1, valueColumnHeading(valueTitle, valueDisplay, unit).c_str());
    }
}

void PlugEd::getEditText(int tag, char* text, int flag)
{
    // A discrete macro value is typed bare ("default (...)" is how an unset
    // one reads), for the row being edited.
    constexpr int kMacroDiscreteListVal = 654;
    if (tag == kMacroDiscreteListVal) {
        getDisplayText(tag, text, 1, -1);
        return;
    }
    VaneEd::getEditText(tag, text, flag);
}

void PlugEd::getDisplayText(int tag, char* text, int flag, int precision)
{
    if (tag == kCustomCommaRatio) {
        // The typed comma shows while it is being entered, else nothing.
        text[0] = '\0';
        if (customCommaActive && snapPreferenceTags[4] >= 0)
            getDisplayText(snapPreferenceTags[4], text, 0, kDisplayPrecision);
        return;
    }
    const int entry = preferenceEntryOf(tag);
    const std::optional<std::string> name = entry >= 0 && prefs() ? prefs()->getItemName(entry) : std::nullopt;
    if (name) {
        const auto value = prefs()->findValue(name->c_str());
        // The comma ratio shows the editor's precision, not its entry's.
        if (precision < 0) precision = tag == snapPreferenceTags[4] ? kDisplayPrecision : prefs()->getItemPrecision(entry);
        if (auto shown =
                masterPreferenceText(*name, value.get(), precision, master->getLIMConvert(), gridPortNames())) {
            copyTagText(text, *shown);
            return;
        }
    }
    VaneEd::getDisplayText(tag, text, flag, precision);
}

float PlugEd::getTagValue(int tag)
{
    const int entry = preferenceEntryOf(tag);
    const std::optional<std::string> name = entry >= 0 && prefs() ? prefs()->getItemName(entry) : std::nullopt;
    if (name && strcasecmp(name->c_str(), "Snap Max Error") == 0)
        return snapMaxErrorValue(prefs()->findValue(name->c_str()).get());
    return VaneEd::getTagValue(tag);
}

void PlugEd::showMouseoverHelp(int tag, int /*baseTag*/)
{
    auto* line = dynamic_cast<nToolTips*>(toolTipsView);
    if (closed || !line) return;
    int helpTag = tag;
    if (CPoint where; frame && frame->getCurrentMouseLocation(where)) {
        tag = controlHelpTagAt(frame, where, tag);
        helpTag = helpTagAt(frame, where, tag);
    }
    // A table cell without a help text of its own shows the table's.
    std::string text = masterTooltipText(*this, helpTag);
    if (text.empty() && helpTag != tag) text = masterTooltipText(*this, tag);
    if (text != line->getText()) line->setText(text.c_str());
}

std::string PlugEd::helpText() const
{
    const auto* line = dynamic_cast<const nToolTips*>(toolTipsView);
    return line ? line->getText() : "";
}

void PlugEd::measureStepLabels(const stbtt_fontinfo* font)
{
    labelHeight = 0.0f;
    for (int i = 0; i < kStepLabels; ++i) {
        const std::string label = i == 0 ? "T" : i == kStepLabels - 1 ? "P" : std::to_string(i);
        float width = 0.0f;
        int height = 0;
        if (font) measureTTString(font, label.c_str(), &width, &height, float(mediumFontSize));
        labelWidths[size_t(i)] = width;
        labelHeight = std::max(labelHeight, float(height));
    }
}

std::string PlugEd::presetSubFolder(const char* name)
{
    // Without the final '/': the callers add it where they need it.
    std::string folder;
    presets.presetFolderPath(folder, name);
    folder.pop_back();
    return folder;
}

std::string PlugEd::userFilesFolder(const char* name)
{
    // A preset folder of the user's own keeps its sub-folder. Else the
    // user's own folder for that kind of file, made on first use: the
    // machine's preset folder may not exist and is not the user's to write.
    // Without the final '/', as presetSubFolder.
    std::string chosen;
    const std::string product = userPresetFolder();
    if (prefs() && prefs()->getPreferenceString("PresetFolder", chosen) && !chosen.empty() &&
        withoutTrailingSlash(chosen) != withoutTrailingSlash(machinePresetFolder()) &&
        withoutTrailingSlash(chosen) != withoutTrailingSlash(product))
        return presetSubFolder(name);
    if (!product.empty() && makeFolders(product + name)) return product + name;
    return documentsFolder();
}

std::string PlugEd::scalesFolderName() { return userFilesFolder("Scales"); }
std::string PlugEd::mappingsFolderName() { return userFilesFolder("Mappings"); }
std::string PlugEd::mappingPresetsFolder() { return presetSubFolder("Mappings"); }
std::string PlugEd::macroPresetsFolderName() { return presetSubFolder("Macro Presets"); }

std::string& PlugEd::macroPresetsDialogFolder()
{
    // The dialogs start in the folder the macro file menu lists; the user's
    // own is made on first use (the machine's is not the user's to make).
    static std::string folder;
    if (folder.empty()) {
        folder = macroPresetsFolderName();
        const std::string own = userPresetFolder();
        if (!own.empty() && folder == own + "Macro Presets") makeFolders(folder);
    }
    return folder;
}

EditorLink* makeMasterEditor(Plug& plug)
{
    auto* editor = new PlugEd(&plug, &rareriPreferences());
    // The editor's widgets exist only as OpenGL drawing.
    setOpenGLFrameFactory(*editor, true);
    // Bitmaps drawn at another size than their own are smoothed.
    setBitmapTextureFilter(true);
    plug.setEditor(editor);
    return editor;
}

}  // namespace rareri
