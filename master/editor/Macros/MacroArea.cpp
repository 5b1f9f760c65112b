#include "master/editor/Macros/MacroArea.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CFrame.h"
#include "Platform/os/Alerts.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/DisplayTexts.h"
#include "Libraries/UI/Widgets/Tooltips/Tooltips.h"
#include "master/editor/Macros/MacroPresetFiles.h"
#include "master/editor/Macros/MacroSnap.h"
#include "master/editor/TuningTable/TuningCells.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/Macros/MacroSettings.h"
#include "master/editor/Macros/MacroStepDragPage.h"
#include "master/editor/Macros/MacroTriggerMenu.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleNames.h"
#include "master/editor/PopupMenus.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"
#include "master/engine/MacroMidiWords.h"
#include "master/engine/Plug.h"
#include "master/engine/TransposeTypeNames.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/macros/MacroPresets.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace rareri {

namespace {

constexpr const char* kPresetExtension = "DorireZariri";
constexpr uint32_t kDriftGrey = 0xff808080;
constexpr int kPresetFileType = 3;
const char* const kPageItems[3] = {"All global macros", "All scale macros", "All macros"};
const char* const kApplyItems[3] = {"Global macros only", "Scale macros only", "All macros"};

Plug& plugOf(PlugEd& editor) { return *static_cast<Plug*>(editor.getEffect()); }

}  // namespace

MacroArea::MacroArea(PlugEd& editor)
    : EditorArea(editor), plug(plugOf(editor)), globalEdits(MacroPageAccess(plug, false), *this),
      scaleEdits(MacroPageAccess(plug, true), *this), globalContext{globalEdits, plug.noteNaming(), -2},
      scaleContext{scaleEdits, plug.noteNaming(), -2}, macroMenu(this, kMacroMenu), fileMenu(this, kMacroFileMenu), settingsMenu(this, kMacroRandomStepsMenu),
      triggerMenu(this, kMacroRandomRegenTriggerMenu),
      applier(plug, *this,
              [this](int parameter, bool scaleList, int macro) {
                  const auto f = (scaleList ? scaleEdits : globalEdits).page.facts(macro);
                  return f ? defaultValue(parameter, *f) : 0.0f;
              })
{}

// ---- Posting ----

void MacroArea::post(EDLEntryPtr entry) { plug.postEntry(std::move(entry)); }
void MacroArea::beginGroup() { plug.beginEditGroup(); }
void MacroArea::endGroup() { plug.endEditGroup(); }
void MacroArea::setParameterGesture(int parameter, float normalised)
{
    editor.setValueWithGesture(parameter, normalised);
}
float MacroArea::normalisedOf(int parameter, float plain) { return plug.toNormalised(parameter, plain); }
int MacroArea::learnTarget() { return plug.macroLearn(); }

void MacroArea::setLearnTarget(int target)
{
    if (target >= 0) {
        // A learn of a host parameter armed before ends first.
        CTagUpdate cancel(CRect(), nullptr, kCancelMIDILearn);
        editor.valueChanged(&cancel);
    }
    plug.setMacroLearnTarget(target);
}

// On the UI thread the controls of the area's tags take a value at once.
void MacroArea::show(int tag, float value) { editor.VGEditor::setParameter(tag, value); }

void MacroArea::tellEditor(int tag, float value)
{
    CTagUpdate update(CRect(), nullptr, tag);
    update.setValue(value);
    editor.valueChanged(&update);
}

// ---- Pages and selection ----

bool MacroArea::scalePage() const { return editor.showScaleMacros; }
int MacroArea::selectedRow() const { return editor.selectedMacro; }
MacroEdits& MacroArea::edits() { return scalePage() ? scaleEdits : globalEdits; }

void MacroArea::cancelTriggerLearn()
{
    // A learn armed for one macro's trigger would land on the macro shown next.
    // Only this editor's learn: another instance's stays armed.
    const int learning = MidiMap::instance().learnOf(editor.getEffect()).parameter();
    if (learning != kMacroRandomRegenTrigger && learning != kMacroTransposeResetDriftTrig) return;
    tellEditor(kCancelMIDILearn, 0.0f);  // the editor's cancel ends the learn and its blink
}

void MacroArea::publishSelection()
{
    // The engine fills a Delete's selection from these.
    auto& link = static_cast<EditorLink&>(editor);
    link.showsScaleMacros.store(scalePage());
    link.selectedMacro.store(editor.selectedMacro);
    link.otherPageMacro.store(otherPageMacro);
}

bool MacroArea::takeSelectedMacro(int row)
{
    if (row == editor.selectedMacro) return false;
    editor.selectedMacro = row;
    cancelTriggerLearn();
    publishSelection();
    return true;
}

void MacroArea::selectMacro(int row)
{
    if (takeSelectedMacro(row)) refreshViews();
}

void MacroArea::showPage(bool scale)
{
    if (scale == scalePage()) return;
    cancelTriggerLearn();
    const int leaving = editor.selectedMacro;
    const float scroll = list ? list->getScrollY() : 0.0f;
    std::vector<int> leavingRows = list ? list->selectedMacros() : std::vector<int>{};
    editor.showScaleMacros = scale;
    int macro = otherPageMacro;
    float restoredScroll = otherPageScroll;
    std::vector<int> restoredRows = std::move(otherPageRows);
    otherPageMacro = leaving >= 0 ? leaving % kNumMacros : -1;
    otherPageScroll = scroll;
    otherPageRows = std::move(leavingRows);
    // The first visit of a page with macros selects its first macro.
    if (macro < 0 && edits().page.count() > 0) {
        macro = 0;
        restoredScroll = 0.0f;
        restoredRows = {0};
    }
    editor.selectedMacro = macro < 0 ? -1 : macroRow(macro, scale);
    publishSelection();
    refreshViews();
    if (!list) return;
    // The page's selected rows come back with its selected macro.
    for (int r : restoredRows)
        if (r >= 0 && r < list->getRowCount()) list->setRowSelected(r, true);
    list->setScrollY(restoredScroll);
}

void MacroArea::refreshViews()
{
    MacroEdits& e = edits();
    const int row = editor.selectedMacro;
    // The engine's texts name the selected macro's settings (a state read
    // sets the selection without a press).
    publishSelection();
    const auto facts = row >= 0 ? e.page.facts(macroOfRow(row)) : std::nullopt;
    if (list) {
        std::vector<int> types;
        for (int i = 0, n = e.page.count(); i < n; ++i) {
            const auto f = e.page.facts(i);
            types.push_back(f ? f->type : -1);
        }
        list->showPage(scalePage(), types, facts ? facts->index : -1);
    }
    if (steps) steps->showMacro(facts ? row : -1);
    if (discrete) discrete->showMacro(facts ? row : -1);
    show(kGUIMacroType, facts ? float(facts->shownType()) : -1.0f);
    show(kMacroListPage, scalePage() ? 1.0f : 0.0f);
    // SERIAL or PARALLEL as the list shown combines its macros.
    show(kMacroParallel, shownListParallel() ? 1.0f : 0.0f);
    refreshSettings();
    refreshMacroInfo(facts);
}

bool MacroArea::shownListParallel() { return edits().page.parallel(); }

void MacroArea::refreshMacroInfo(const std::optional<MacroFacts>& facts)
{
    nToolTips* line = editor.views.macroInfoText;
    if (!line) return;
    const std::string text = facts ? macroInfoLine(editor.selectedMacro, facts->type, facts->bypass) : std::string();
    if (text == line->getText()) return;
    line->setText(text.c_str());
    line->invalid();
}

void MacroArea::refreshMorphScaleMenus()
{
    // The morph scale menu offers every scale as "n : name" and shows the
    // shown macro's target; the macro plays it while FIXED SCALE is on, and
    // a choice made meanwhile waits for that.
    const std::vector<std::string> names = scaleNamesOf(plug);
    const int row = editor.selectedMacro;
    const std::unique_ptr<Macro> macro = row >= 0 ? edits().page.copyOf(macroOfRow(row)) : nullptr;
    for (int index = editor.findNextIndexWithTag(kMacroScaleMorphScale, -1); index >= 0;
         index = editor.findNextIndexWithTag(kMacroScaleMorphScale, index)) {
        auto* menu = dynamic_cast<nOptionMenu*>(editor.getControl(index));
        if (!menu) continue;
        buildScaleChooserMenu(menu, {}, names, -1);
        editor.setTextEntryMode(menu, true, false);
        menu->setValue(macro ? float(macro->scaleIndex) : 0.0f);
        menu->setDisabled(!macro);
        menu->invalid();
    }
}

void MacroArea::refreshSettings()
{
    // Its entries name the scales as they are now (renamed, moved).
    refreshMorphScaleMenus();
    // The drift read-out names the shown macro's drift scale, if any.
    show(kMacroTransposeDrift, 0.0f);
    const int row = editor.selectedMacro;
    std::unique_ptr<Macro> macro = row >= 0 ? edits().page.copyOf(macroOfRow(row)) : nullptr;
    if (!macro) {
        // No macro: every setting shows its neutral value, no trigger is set.
        for (int tag : macroSettingTags()) show(tag, float(macroSettingOf(tag)->neutral()));
        for (int tag : {int(kMacroRefFreqRangeHzUp), int(kMacroRefFreqRangeHzDn)}) show(tag, 0.5f);
        for (int tag : {int(kMacroRandomRegenTrigger), int(kMacroTransposeResetDriftTrig), int(kMacroRandomSteps),
                        int(kMacroRandomRegenTriggerMenu), int(kMacroTransposeResetDriftTrigMenu)})
            show(tag, 0.0f);
        show(kMacroECPage, 0.0f);
        return;
    }
    for (int tag : macroSettingTags()) {
        const MacroSetting s = *macroSettingOf(tag);
        const Ratio* r = macro->ratioParamPtr(tag);
        const float v = float(r ? s.controlOfRatio(*r) : s.controlOf(macro->getParam(tag)));
        show(tag, v);
    }
    // The trigger menus offer off and at zero; a MIDI trigger shows neither.
    show(kMacroRandomRegenTriggerMenu, macro->regenTrigger <= 1 ? float(macro->regenTrigger) : -1.0f);
    show(kMacroTransposeResetDriftTrigMenu, macro->resetDriftTrigger <= 1 ? float(macro->resetDriftTrigger) : -1.0f);
    // The trigger read-outs take their texts afresh.
    show(kMacroRandomRegenTrigger, float(macro->regenTrigger));
    show(kMacroTransposeResetDriftTrig, float(macro->resetDriftTrigger));
    show(kMacroRandomSteps, 0.0f);
    show(kMacroRefFreqRangeHzUp, float(ratioToSliderValue(macro->refFreqRange)));
    show(kMacroRefFreqRangeHzDn, float(ratioToSliderValue(macro->refFreqRange)));
    // An Expand/contract macro's page of ranges: expand, contract or both,
    // as its operator uses them.
    show(kMacroECPage, float(std::clamp(macro->macroOperator, 0, 2)));
}

// ---- Controls ----

bool MacroArea::controlChanged(int tag, float value)
{
    // A macro's value moved by a drag that began on a selected row: the press
    // was no plain click, so the list keeps its selection at the release.
    if (tag >= int(kGlobalMacroParamOffset) && tag < int(kScaleMacroParamOffset) + kNumMacros) {
        if (list) list->clearPendingClick();
        return false;
    }
    if (tag < kGUIMacroList || tag > kResetDrift) return false;
    switch (tag) {
        case kGUIMacroList: selectMacro(int(value)); return true;
        case kMacroListPage: showPage(value != 0.0f); return true;
        case kMacroParallel:
            if ((value != 0.0f) != shownListParallel()) edits().setParallel(value != 0.0f);
            return true;
        case kMacroListOperator:
            if (list) {
                const int macro = list->operatorMacro() >= 0 ? list->operatorMacro() : macroOfRow(selectedRow());
                const auto facts = edits().page.facts(macro);
                if (facts && macroTypeHasOperator(facts->type)) edits().setOperator(macro, (facts->op + 1) % 3);
            }
            return true;
        case kGUIMacroMenu:
            if (value != 0.0f) editor.popUpMenuAtPointer(buildMacroMenu().root());
            return true;
        case kGUIMacroFileMenu:
            if (value != 0.0f) editor.popUpMenuAtPointer(buildFileMenu().root());
            return true;
        case kMacroStepListAmt:
        case kMacroDiscreteListVal: {
            MacroStepList* view = tag == kMacroStepListAmt ? steps : discrete;
            const int row = selectedRow();
            if (!view || row < 0 || view->editedEntry() < 0) return true;
            const Ratio r = makeClampedRatio(sliderValueToRatio(value), 1.0);
            if (tag == kMacroStepListAmt)
                edits().setAmount(macroOfRow(row), view->editedEntry(), r);
            else
                edits().setDiscreteValue(macroOfRow(row), view->editedEntry(), r);
            return true;
        }
        default: return settingChanged(tag, value);
    }
}

void MacroArea::typedTransposeType(const char* text)
{
    const int row = selectedRow();
    if (row < 0 || !text) return;
    // The type's number or its name, as the field shows it.
    std::optional<int> chosen = transposeTypeOfName(text);
    if (!chosen)
        if (const std::optional<double> number = parseTypedNumber(text))
            chosen = int(std::clamp(std::trunc(*number), 0.0, 4.0));
    if (!chosen) {
        alertRefusedText(text);
        refreshViews();
        return;
    }
    const int macro = macroOfRow(row);
    MacroEdits& e = edits();
    std::unique_ptr<Macro> current = e.page.copyOf(macro);
    if (current && current->transposeType != *chosen) e.setParam(macro, kMacroTransposeType, *chosen);
}

bool MacroArea::takeTypedText(int tag, const char* text)
{
    if (tag == kMacroTransposeType) {
        typedTransposeType(text);
        return true;
    }
    if (tag != kMacroStepListAmt && tag != kMacroDiscreteListVal) return false;
    MacroStepList* view = tag == kMacroStepListAmt ? steps : discrete;
    const int row = selectedRow();
    if (!view || row < 0) return true;
    const int macro = macroOfRow(row), entry = view->editedEntry();
    MacroEdits& e = edits();
    const auto facts = e.page.facts(macro);
    const auto before = facts ? entryValue(e.page, *facts, entry, view->isDiscrete()) : std::nullopt;
    if (!before) return true;
    std::optional<Ratio> typed;
    Ratio own;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        typed = typedIntervalOrAlert(text, *active, editor.valueDisplay, plug.getLIMConvert(), true);
        if (view->isDiscrete()) own = active->stepIndexRatio(facts->discreteStepMods[size_t(entry)].step);
    }
    if (!typed) {
        // Refused: the cell shows the value it holds.
        refreshViews();
        return true;
    }
    if (tag == kMacroStepListAmt) {
        e.setAmount(macro, entry, *typed);
        return true;
    }
    // The step's own ratio: the value follows the scale.
    const bool followsScale = typed->num == own.num && typed->den == own.den;
    e.setDiscreteValue(macro, entry, followsScale ? Ratio{-1.0, 1.0} : *typed);
    return true;
}

bool MacroArea::settingChanged(int tag, float value)
{
    const int row = selectedRow();
    const int m = row >= 0 ? macroOfRow(row) : -1;
    MacroEdits& e = edits();
    const auto facts = m >= 0 ? e.page.facts(m) : std::nullopt;
    switch (tag) {
        case kRandomRegnerate:
            if (facts && value != 0.0f) e.macroAction(m, MacroEDLEntry::kRandomSeed, 0, 0, false);
            return true;
        case kResetDrift:
            if (facts && value != 0.0f) e.macroAction(m, MacroEDLEntry::kResetDrift, 0, 0, false);
            return true;
        case kMacroRefFreqRangeHzUp:
        case kMacroRefFreqRangeHzDn: tag = kMacroRefFreqRange; break;
        case kGUIBuildMacroRandomStepMenu:
        case kMacroPAdjPickupBuildMenu:
            if (facts && value != 0.0f) editor.popUpMenuAtPointer(buildSettingsMenu(tag).root());
            return true;
        case kGUIBuildMacroTransposeDriftScaleMenu:
            // Asked by the DRIFT read-out's click, which carries no value.
            if (facts) editor.popUpMenuAtPointer(buildSettingsMenu(tag).root());
            return true;
        case kGUIBuildMacroRandomRegenTrigMenu:
        case kGUIBuildMacroTransposeResetDriftTrigMenu:
            if (facts && value != 0.0f) editor.popUpMenuAtPointer(buildTriggerMenu(tag).root());
            return true;
        case kMacroRandomRegenMidiMenu:
        case kMacroTransposeResetDriftMidiMenu:
            if (facts) toggleTriggerLearn(tag == kMacroRandomRegenMidiMenu ? kMacroRandomRegenTrigger
                                                                          : kMacroTransposeResetDriftTrig);
            return true;
        default:
            if (facts && triggerChanged(tag, int(value), m)) return true;
            break;
    }
    const auto setting = macroSettingOf(tag);
    if (!setting) return false;
    if (setting->kind == MacroSettingKind::ratio || setting->kind == MacroSettingKind::snapError) {
        const Ratio r = setting->ratioOf(value);
        if (facts) e.setRatioParam(m, tag, r);
        // The control snaps to what is stored (a clamped ratio moves it back).
        show(tag, float(setting->controlOfRatio(r)));
        return true;
    }
    if (!facts) return true;
    const double plain = setting->plainOf(value);
    std::unique_ptr<Macro> macro = e.page.copyOf(m);
    const double current = macro ? macro->getParam(tag) : plain;
    switch (tag) {
        case kMacroPAdjPriority:
        case kMacroPAdjPriorityNum:
        case kMacroScaleMorphScale:
        case kMacroTransposeType:
        case kMacroTransposeDriftScale:
            if (plain != current) e.setParam(m, tag, plain);
            break;
        case kMacroPAdjPickup:
            // "OFF" needs the adjuster's mode.
            if (!(plain == 2 && facts->adjusterMode == 0)) e.setParam(m, tag, plain);
            break;
        case kMacroPAdjMode: e.setAdjusterMode(m, plain != 0.0); break;
        default: e.setParam(m, tag, plain); break;
    }
    return true;
}

bool MacroArea::triggerChanged(int tag, int item, int m)
{
    const bool triggerTag = (tag >= kMacroRandomRegenTriggerMenu && tag <= kMacroRandomRegenMidiMenuChannel) ||
                            (tag >= kMacroTransposeResetDriftTrigMenu && tag <= kMacroTransposeResetDriftMenuChannel);
    std::unique_ptr<Macro> macro = triggerTag ? edits().page.copyOf(m) : nullptr;
    if (!macro) return false;
    const bool regen = tag == kMacroRandomRegenTriggerMenu || tag == kMacroRandomRegenMidiMenuNote ||
                       tag == kMacroRandomRegenMidiMenuCC || tag == kMacroRandomRegenMidiMenuChannel;
    const int action = regen ? MacroEDLEntry::kRandomRegen : MacroEDLEntry::kResetDriftMidi;
    const int trigger = regen ? macro->regenTrigger : macro->resetDriftTrigger;
    const auto word = static_cast<uint32_t>(regen ? macro->regenMidi : macro->resetDriftMidi);
    const auto number = static_cast<uint32_t>(std::clamp(item, 0, 0xFFFF));
    // A choice of the trigger ends its learn; a channel keeps it running.
    const int learnTag = regen ? kMacroRandomRegenTrigger : kMacroTransposeResetDriftTrig;
    const bool channel = tag == kMacroRandomRegenMidiMenuChannel || tag == kMacroTransposeResetDriftMenuChannel;
    MidiMap& map = MidiMap::instance();
    if (const MidiMap::Learn learn = map.learnOf(editor.getEffect()); !channel && learn.parameter() == learnTag)
        map.endLearn(learn);
    switch (tag) {
        case kMacroRandomRegenTriggerMenu:
        case kMacroTransposeResetDriftTrigMenu: edits().macroAction(m, action, item, word); return true;
        case kMacroRandomRegenMidiMenuNote:
        case kMacroTransposeResetDriftMenuNote:
        case kMacroRandomRegenMidiMenuCC:
        case kMacroTransposeResetDriftMenuCC: {
            const bool note = tag == kMacroRandomRegenMidiMenuNote || tag == kMacroTransposeResetDriftMenuNote;
            edits().macroAction(m, action, note ? 2 : 3, int32_t((word & ~0xFFFFu) | number));
            return true;
        }
        case kMacroRandomRegenMidiMenuChannel:
        case kMacroTransposeResetDriftMenuChannel:
            edits().macroAction(m, action, trigger, int32_t((std::min(number, 16u) << 16) | (word & 0xFFFFu)));
            return true;
        default: return false;
    }
}

void MacroArea::toggleTriggerLearn(int learnTag)
{
    if (MidiMap::instance().learnOf(editor.getEffect()).parameter() == learnTag) {
        tellEditor(kCancelMIDILearn, 0.0f);
        return;
    }
    // One learn at a time: the editor's learn ends a parameter's and a
    // macro's own, and makes the trigger's read-out blink.
    editor.learnMidiFor(learnTag);
}

MenuActions& MacroArea::buildTriggerMenu(int tag)
{
    const bool regen = tag == kGUIBuildMacroRandomRegenTrigMenu;
    const int m = macroOfRow(selectedRow());
    std::unique_ptr<Macro> macro = selectedRow() >= 0 ? edits().page.copyOf(m) : nullptr;
    const int learnTag = regen ? kMacroRandomRegenTrigger : kMacroTransposeResetDriftTrig;
    // Without a macro the entries stay, none marked and without a learn.
    const TriggerMenuState state =
        macro ? TriggerMenuState{regen ? macro->regenTrigger : macro->resetDriftTrigger,
                                 regen ? macro->regenMidi : macro->resetDriftMidi,
                                 MidiMap::instance().learnOf(editor.getEffect()).parameter() == learnTag}
              : TriggerMenuState{};
    fillTriggerMenu(triggerMenu, regen ? regenerationTriggerTags() : driftResetTriggerTags(), state,
                     plug.noteNaming(), editor.octaveLabellingStart,
                     [this, m](int choice, int item) { triggerChanged(choice, item, m); },
                     [this, learnTag] { toggleTriggerLearn(learnTag); });
    return triggerMenu;
}

MenuActions& MacroArea::buildSettingsMenu(int tag)
{
    settingsMenu.clear();
    const int m = macroOfRow(selectedRow());
    std::unique_ptr<Macro> macro = edits().page.copyOf(m);
    if (!macro) return settingsMenu;
    COptionMenu* root = settingsMenu.root();
    MacroEdits& e = edits();
    if (tag == kGUIBuildMacroRandomStepMenu) {
        const int count = e.page.stepCount();
        for (int k = 0; k < count; ++k) {
            const std::string title = k + 1 < count ? "Step " + std::to_string(k + 1) : std::string("Period");
            const bool on = std::find(macro->randomModSteps.begin(), macro->randomModSteps.end(), k) !=
                            macro->randomModSteps.end();
            settingsMenu.add(root, title.c_str(), [&e, m, k] { e.macroAction(m, MacroEDLEntry::kRandomStep, k, 0); },
                             {on, false});
        }
    } else if (tag == kMacroPAdjPickupBuildMenu) {
        const bool modeOn = macro->getParam(kMacroPAdjMode) != 0.0;
        const char* const names[] = {"AT ZERO", "MOVED", "OFF"};
        for (int k = 0; k < (modeOn ? 3 : 2); ++k)
            settingsMenu.add(root, names[k], [&e, m, k] { e.setParam(m, kMacroPAdjPickup, k); },
                             {macro->pickup == k, false});
    } else {
        // The drift follows the active, the morph or the graph's reference
        // scale, or a scale of the list; each choice is an undo step.
        const int current = macro->driftScale;
        const auto choose = [&e, m, current](int scale) {
            if (scale != current) e.setParam(m, kMacroTransposeDriftScale, scale);
        };
        settingsMenu.add(root, "Active scale", [choose] { choose(-3); }, {current == -3, false});
        if (plug.hasActiveType4Macro())
            settingsMenu.add(root, "Morph scale", [choose] { choose(-2); }, {current == -2, false});
        settingsMenu.add(root, "Graph ref scale", [choose] { choose(-1); }, {current == -1, false});
        settingsMenu.separator(root);
        for (int i = 0; i < plug.scaleCount(); ++i) {
            ScaleHandle& scale = plug.scaleAt(i);
            std::string name;
            {
                std::lock_guard<Scale> lock(*scale);
                name = std::to_string(i + 1) + " : " + scale->definition.name;
            }
            settingsMenu.add(root, name.c_str(), [choose, i] { choose(i); }, {current == i, false});
        }
    }
    return settingsMenu;
}

void MacroArea::valueChanged(CControl* control)
{
    for (MenuActions* menu : {&macroMenu, &fileMenu, &settingsMenu, &triggerMenu})
        if (menu->runChoice(control)) break;
}

// ---- The macro menu ----

float MacroArea::defaultValue(int parameter, const MacroFacts& f)
{
    if (f.type == kMacroTypeTranspose || f.type == kMacroTypeRefFreqStep) return plug.toNormalised(parameter, 64.0f);
    const bool bipolar = f.type == kMacroTypeBend || f.type == kMacroTypeRandomise || f.type == kMacroTypeRefFreqBend ||
                         f.type == kMacroTypeExpandContract || f.type == kMacroTypePriorityAdjuster ||
                         f.type < 1 || f.type > 9;
    return bipolar && f.op == 2 ? 0.5f : 0.0f;
}

MenuActions& MacroArea::buildMacroMenu()
{
    macroMenu.clear();
    // Per page (global, scale): a macro on, off (bypassed), moved from its
    // default, and what "Apply" would change.
    bool on[2] = {}, off[2] = {}, moved[2] = {}, changes[2] = {};
    const int stepCount = globalEdits.page.stepCount();
    for (int n = 1; n <= stepCount; ++n) {
        changes[0] = changes[0] || plug.stepGlobalMacroAdjustment(n) != 1.0;
        changes[1] = changes[1] || plug.stepScaleMacroAdjustment(n) != 1.0;
    }
    for (int page = 0; page < 2; ++page) {
        MacroEdits& e = page ? scaleEdits : globalEdits;
        for (int i = 0, n = e.page.count(); i < n; ++i) {
            const auto f = e.page.facts(i);
            if (!f) continue;
            (f->shownType() == -1 ? off : on)[page] = true;
            if (plug.getParameter(e.page.parameter(i)) == defaultValue(e.page.parameter(i), *f)) continue;
            moved[page] = true;
            const bool frequencies = f->shownType() == kMacroTypeRefFreqBend ||
                                     (f->shownType() == kMacroTypeScaleMorph && f->morphType == 1);
            changes[page] = changes[page] || frequencies;
        }
    }
    const bool applies[2] = {changes[0] || moved[0], changes[1] || moved[1]};
    COptionMenu* root = macroMenu.root();
    const auto addPageItems = [&](const char* title, int tag, const char* const(&items)[3], const bool (&enabled)[2],
                                  auto action) {
        COptionMenu* sub = macroMenu.subMenu(root, title, tag);
        const bool states[3] = {enabled[0], enabled[1], enabled[0] && enabled[1]};
        for (int which = 0; which < 3; ++which)
            macroMenu.add(sub, items[which], [action, which] { action(which); }, {false, !states[which]});
    };
    addPageItems("Reset macro values", kMacroMenuReset, kPageItems, moved, [this](int which) { resetValues(which); });
    addPageItems("Bypass macros", kMacroMenuBypass, kPageItems, on, [this](int which) { setBypass(which, true); });
    addPageItems("Unbypass macros", kMacroMenuUnbypass, kPageItems, off,
                 [this](int which) { setBypass(which, false); });
    addPageItems("Apply to scale and reset", kMacroMenuApply, kApplyItems, applies,
                 [this](int which) { applier.applyToScale({which}); });
    addPageItems("Apply to new copy", kMacroMenuApplyCopy, kApplyItems, applies,
                 [this](int which) { applier.applyToCopy({which}, false); });
    addPageItems("Apply to new copy and reset", kMacroMenuApplyCopyReset, kApplyItems, applies,
                 [this](int which) { applier.applyToCopy({which}, true); });
    return macroMenu;
}

void MacroArea::resetValues(int which)
{
    plug.beginUndoGroup();
    std::vector<std::pair<int, float>> changes;
    for (int page = 0; page < 2; ++page) {
        if ((page == 0 && which == 1) || (page == 1 && which == 0)) continue;
        MacroEdits& e = page ? scaleEdits : globalEdits;
        for (int i = 0, n = e.page.count(); i < n; ++i)
            if (const auto f = e.page.facts(i)) changes.emplace_back(e.page.parameter(i), defaultValue(e.page.parameter(i), *f));
    }
    for (const auto& [parameter, value] : changes) plug.beginEdit(parameter);
    for (const auto& [parameter, value] : changes)
        if (plug.getParameter(parameter) != value) plug.setParameterAutomated(parameter, value);
    for (const auto& [parameter, value] : changes) plug.endEdit(parameter);
    plug.endUndoGroup();
}

void MacroArea::setBypass(int which, bool bypass)
{
    auto group = std::make_unique<EDLGroupEntry>();
    for (int page = 0; page < 2; ++page) {
        if ((page == 0 && which == 1) || (page == 1 && which == 0)) continue;
        MacroEdits& e = page ? scaleEdits : globalEdits;
        for (int i = 0, n = e.page.count(); i < n; ++i) {
            const auto f = e.page.facts(i);
            if (!f || (f->shownType() == -1) == bypass) continue;
            auto entry = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kType, e.page.recordScale(), i);
            entry->stepModIndex = 0;
            entry->value = bypass ? -1 : f->type;
            entry->value2 = f->midiCC;
            entry->midiControl = f->midiControl;
            group->children.push_back(std::move(entry));
        }
    }
    if (!group->children.empty()) post(std::move(group));
}

// ---- Macro preset files ----

MenuActions& MacroArea::buildFileMenu()
{
    fileMenu.clear();
    COptionMenu* root = fileMenu.root();
    fileMenu.add(root, "Load macros...", [this] { loadPresetFromDialog(); });
    fileMenu.add(root, "Save macros...", [this] { savePresetFromDialog(); }, {false, edits().page.count() == 0});
    fileMenu.separator(root);
    fileMenu.addPresetFiles(root, editor.macroPresetsFolderName() + "/", kMacroFileMenuSub, kPresetExtension,
                            [this](const std::string& path) {
                                loadMacroPreset(plug, edits().page.recordScale(), *this, path);
                            });
    if (root->getNbEntries() == 3) root->removeEntry(2);
    return fileMenu;
}

// The page the dialog was opened from takes its answer, whichever page shows
// by then; on the scale page, the scale shown then, wherever the list has
// moved it meanwhile.
void MacroArea::loadPresetFromDialog()
{
    MacroEdits* page = &edits();
    std::optional<uint64_t> identity;
    if (page->page.scalePage) {
        const int active = plug.activeIndex.load();
        if (active < 0 || active >= plug.scaleCount()) return;
        identity = plug.scaleAt(active)->identity;
    }
    fileSelectorWithExtension(
        editor.getFrame(), 0, "Select preset file", editor.macroPresetsDialogFolder().c_str(), kPresetExtension,
        kPresetFileType, [this, identity](const std::string& path) {
            const int scale = identity ? plug.indexOfScale(*identity) : -1;
            if (identity && scale < 0) {
                Alerts::post("Orvix Rareri",
                             "The macros were not loaded: their scale was removed while the dialog was open.");
                return;
            }
            loadMacroPreset(plug, scale, *this, path);
            editor.macroPresetsDialogFolder() = std::filesystem::path(path).parent_path().string();
        });
}

void MacroArea::savePresetFromDialog()
{
    const std::string suggested =
        (std::filesystem::path(editor.macroPresetsDialogFolder()) /
         (std::string(scalePage() ? "Scale" : "Global") + " Macros." + kPresetExtension))
            .string();
    MacroEdits* page = &edits();
    // The scale page saves the macros and values it shows as the dialog
    // opens: by the answer another scale may be active, and the scale macro
    // parameters then belong to that one.
    std::shared_ptr<const MacroPresetContent> shown;
    if (page->page.scalePage && !(shown = takeMacroPreset(page->page))) return;
    fileSelectorWithExtension(editor.getFrame(), 1, "Choose destination filename", suggested.c_str(), kPresetExtension,
                              kPresetFileType, [this, page, shown](const std::string& path) {
                                  const auto content = shown ? shown : takeMacroPreset(page->page);
                                  if (content) saveMacroPreset(*content, path);
                                  editor.macroPresetsDialogFolder() = std::filesystem::path(path).parent_path().string();
                              });
}

// ---- Records, idle and views ----

void MacroArea::recordApplied(const EDLEntry& entry)
{
    if (discrete) discrete->recordsCameIn();
    // A state read: the list not shown keeps nothing of the old state, and
    // the selected macro is the one read, of the active scale read with it.
    if (entry.kind == kEDLEditorStateNotice) {
        resetOtherPage();
        followedScale = plug.activeIndex.load();
        activeScaleReplaced = false;
    }
    // The active scale refreshed: another scale may now stand at the same
    // index (the active one removed, or one inserted at its place).
    if (entry.kind == kEDLScale) {
        const auto& e = static_cast<const ScaleEDLEntry&>(entry);
        if (e.whichScale == 0 && e.update) activeScaleReplaced = true;
    }
    if (entry.kind == kEDLScaleList) {
        const auto& e = static_cast<const ScaleListEDLEntry&>(entry);
        if (e.action == ScaleListEDLEntry::kLoad && e.scale == plug.activeIndex.load()) followActiveScale(true);
    }
    // A macro list record names the macro and the rows that become selected.
    if (entry.kind != kEDLMacroList) return;
    const auto& e = static_cast<const MacroListEDLEntry&>(entry);
    followListRecord(e);
    noteInsertedRows(e);
}

void MacroArea::refreshViews(Views stale)
{
    if (!stale.anyOf({View::macroList, View::macroSettings})) return;
    // Another active scale: while its macros show, its first macro is the
    // selected one.
    if (const int active = plug.activeIndex.load(); active != followedScale || activeScaleReplaced) {
        followedScale = active;
        activeScaleReplaced = false;
        followActiveScale();
    }
    refreshViews();
    if (list && listScrollRead) {
        list->setScrollY(listScroll);
        listScrollRead = false;
    }
    if (list && !rowsToSelect.empty()) {
        list->selectOnly(-1);
        for (int32_t row : rowsToSelect)
            if (row >= 0 && row < list->getRowCount()) list->setRowSelected(row, true);
    }
    rowsToSelect.clear();
}

void MacroArea::followListRecord(const MacroListEDLEntry& entry)
{
    // A macro inserted, copied in or pasted into the list shown becomes the
    // selected one; a removal selects what its record names (an undone
    // insertion: the macro selected before it, else none).
    const bool boundList = entry.scale < 0 || entry.scale == plug.activeIndex.load();
    if (!boundList) return;
    if ((entry.scale >= 0) != scalePage()) {
        // The other page's list: its kept selection becomes what the record
        // names, the rows inserted or the record's macro alone.
        if (entry.action == MacroListEDLEntry::kNone || entry.action == MacroListEDLEntry::kPresetLoadedNotice)
            return;
        const bool insert = entry.action == MacroListEDLEntry::kInsertSingle ||
                            entry.action == MacroListEDLEntry::kInsert || entry.action == MacroListEDLEntry::kInsertCopy;
        otherPageMacro = entry.macro;
        if (insert && !entry.indices.empty())
            otherPageRows.assign(entry.indices.begin(), entry.indices.end());
        else if (entry.macro >= 0)
            otherPageRows = {entry.macro};
        else
            otherPageRows.clear();
        publishSelection();
        return;
    }
    switch (entry.action) {
        case MacroListEDLEntry::kInsertSingle:
        case MacroListEDLEntry::kInsert:
        case MacroListEDLEntry::kInsertCopy:
        case MacroListEDLEntry::kPaste:
        case MacroListEDLEntry::kRemove: break;
        default: return;
    }
    takeSelectedMacro(entry.macro < 0 ? -1 : macroRow(entry.macro, entry.scale >= 0));
}

void MacroArea::followActiveScale(bool afresh)
{
    // Another active scale: while its macros show, its first macro is the
    // selected one (none without macros); while the global ones show, its
    // page keeps its first macro selected, and shows it when next shown.
    if (!scalePage()) {
        resetOtherPage();
        return;
    }
    const int row = edits().page.count() > 0 ? macroRow(0, true) : -1;
    if (!takeSelectedMacro(row) && !afresh) return;
    if (list) {
        list->selectOnly(row < 0 ? -1 : 0);
        list->setScrollY(0.0f);
    }
    if (!afresh) return;
    for (MacroStepList* view : {steps, discrete})
        if (view) view->setScrollY(0.0f);
    stepsScroll = discreteScroll = 0.0f;
}

void MacroArea::resetOtherPage()
{
    const bool any = (scalePage() ? globalEdits : scaleEdits).page.count() > 0;
    otherPageMacro = any ? 0 : -1;
    otherPageRows = any ? std::vector<int>{0} : std::vector<int>{};
    otherPageScroll = 0.0f;
    publishSelection();
}

void MacroArea::noteInsertedRows(const MacroListEDLEntry& entry)
{
    // Macros put back together (an undone removal) come back selected, as
    // they were when they went.
    if (entry.action != MacroListEDLEntry::kInsert || !entry.select || entry.indices.empty()) return;
    if ((entry.scale >= 0) != scalePage()) return;
    rowsToSelect = entry.indices;
}

void MacroArea::freeRetiredMacros()
{
    // Macros the engine took out of a list are freed here, where no view
    // can still be reading them: the global list's and every scale's (an
    // undone edit or a load may have parked them in any scale).
    plug.macros.drainParkedMacros();
    for (int n = 0, count = plug.scaleCount(); n < count; ++n) {
        ScaleHandle& scale = plug.scaleAt(n);
        if (!scale) continue;
        std::lock_guard<Scale> lock(*scale);
        scale->macros.drainParkedMacros();
    }
}

void MacroArea::idle()
{
    // Parked macros are looked for (every scale locked) only when some
    // were parked since the last look; the count is read before the look,
    // so a macro parked meanwhile is found at the next step.
    if (const uint64_t parked = Macros::parkedCount(); parked != parkedSeen) {
        parkedSeen = parked;
        freeRetiredMacros();
    }
    for (MacroStepList* view : {steps, discrete})
        if (view) view->setAdjustSteps(tuningDragSteps(editor.fineAdjust));
    if (editor.fineAdjust != preparedFineAdjust || editor.valueDisplay != preparedValueDisplay)
        prepareSettingControls();
    if (discrete) discrete->followSwitchValues();
    if (list) {
        list->followValues(plug.parameterWriteCount(), [this](int parameter) { return plug.getParameter(parameter); });
        list->markLearnRow(macroLearnBlinkRow(plug.macroLearn(), editor.clockMilliseconds()));
    }
}

void MacroArea::parameterShown(int tag, float /*value*/)
{
    // Step index s's ratio cell is the ratio column's tag plus s + 1.
    const int s = tag - kRatioTagBase - 1;
    if (discrete && s >= 0 && s < kMaxStepsPerPeriod) discrete->followStepRatio(s);
}

void MacroArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("MacroListContainer", [this](const LayoutElement& e) -> CView* {
        return makeMacroListContainer(
            e.rect, e.frame, e.tag, e.listener, &e.editor, editor,
            [this]() -> MacroListMenuContext& {
                MacroListMenuContext& c = scalePage() ? scaleContext : globalContext;
                c.naming = plug.noteNaming();
                c.octaveStart = editor.octaveLabellingStart;
                return c;
            },
            [this](int row) { selectMacro(row); },
            [this](int tag, float value) { tellEditor(tag, value); }, list);
    });
    for (const bool isDiscrete : {false, true}) {
        registry.add(isDiscrete ? "MacroDiscreteListContainer" : "MacroStepListContainer",
                     [this, isDiscrete](const LayoutElement& e) -> CView* {
                         CView* box = makeMacroStepListContainer(
                             e.rect, e.frame, e.tag, e.listener, &e.editor, editor, isDiscrete,
                             [this]() -> MacroEdits& { return edits(); }, [this] { return editor.valueDisplay == 0; },
                             [this](int tag, float value) { tellEditor(tag, value); }, isDiscrete ? discrete : steps);
                         // The editor titles its value column by the value display.
                         editor.views.container(isDiscrete ? TableBox::macroDiscreteList : TableBox::macroStepList) =
                             dynamic_cast<nTableContainer*>(box);
                         return box;
                     });
    }
    registry.add(
        "MacroStepDragPage",
        [this](const LayoutElement& e) -> CView* {
            return new MacroStepDragPage(
                e.rect, e.frame, e.tag, e.integer("pagenumber"), e.has("fill") ? e.kitColour("fill") : 0, plug,
                [this]() -> MacroEdits& { return edits(); }, [this] { return selectedRow(); },
                [this](bool on) { tellEditor(kGUIMacroSettingsHighlight, on ? 1.0f : 0.0f); });
        },
        {"fill", "pagenumber"});
}

void MacroArea::laidOut() { prepareSettingControls(); }

void MacroArea::viewsOpened()
{
    prepareSettingControls();
    // The trigger read-outs only show; their menus change them.
    for (int tag : {int(kMacroRandomRegenTrigger), int(kMacroTransposeResetDriftTrig)})
        for (int index = editor.findNextIndexWithTag(tag, -1); index >= 0;
             index = editor.findNextIndexWithTag(tag, index))
            editor.getControl(index)->setMouseEnabled(false);
    // The menus the area pops up open over the frame they belong to: hidden
    // in it, with a reference of the frame's own (it forgets its views).
    if (CFrame* frame = editor.getFrame())
        for (MenuActions* menu : {&macroMenu, &fileMenu, &settingsMenu, &triggerMenu}) {
            menu->root()->setVisible(false);
            if (frame->addView(menu->root())) menu->root()->remember();
        }
    publishSelection();
    followedScale = plug.activeIndex.load();
    // A gesture on a macro's value takes the other selected rows along.
    if (ControlArea* control = controlAreaOf(editor))
        control->gestures().selectedMacroRows = [this] { return list ? list->selectedMacros() : std::vector<int>{}; };
    refreshViews();
    // A read scroll handed to the list is the list's from here on: the
    // user's own scroll is then the one saved and kept.
    if (list) {
        list->setScrollY(listScroll);
        listScrollRead = false;
    }
    if (steps) steps->setScrollY(stepsScroll);
    if (discrete) discrete->setScrollY(discreteScroll);
}

void MacroArea::prepareSettingControls()
{
    // Whole-number and ratio settings drag by their own steps; ratios show
    // their unit apart while the measure is shown.
    preparedFineAdjust = editor.fineAdjust;
    preparedValueDisplay = editor.valueDisplay;
    std::vector<std::pair<int, MacroSetting>> controls;
    for (int tag : macroSettingTags()) controls.emplace_back(tag, *macroSettingOf(tag));
    // The reference frequency range's fields in hertz up and down edit the
    // range itself.
    for (int tag : {int(kMacroRefFreqRangeHzUp), int(kMacroRefFreqRangeHzDn)})
        controls.emplace_back(tag, *macroSettingOf(kMacroRefFreqRange));
    for (const auto& [tag, s] : controls) {
        const bool ratio = s.kind == MacroSettingKind::ratio || s.kind == MacroSettingKind::snapError;
        for (int index = editor.findNextIndexWithTag(tag, -1); index >= 0;
             index = editor.findNextIndexWithTag(tag, index))
            if (auto* text = dynamic_cast<CTTText*>(editor.getControl(index))) {
                text->setDragSteps(s.coarse(editor.fineAdjust), s.fine(editor.fineAdjust));
                // A whole-number setting moves by whole steps: a wheel notch
                // is one, and a drag passes each in turn.
                // The prime limit's 1228 steps pass at a tenth of the pace.
                if (s.kind == MacroSettingKind::integer) {
                    const int steps = int(s.hi - s.lo);
                    text->setSnap(1.0f / float(steps), steps, tag == kMacroSnapPrimeLimit ? 0.1f : 1.0f);
                }
                text->setDefaultValue(float(s.neutral()));
                if (ratio) text->setSplitUnit(editor.valueDisplay != 0);
                text->invalid();
            }
    }
    // The transposition's drift is shown, never typed: a grey read-out.
    for (int index = editor.findNextIndexWithTag(kMacroTransposeDrift, -1); index >= 0;
         index = editor.findNextIndexWithTag(kMacroTransposeDrift, index))
        if (auto* drift = dynamic_cast<DynamicMenu*>(editor.getControl(index))) {
            drift->setSplitUnit(editor.valueDisplay != 0);
            drift->setValueColour(kDriftGrey);
            drift->setDisabledColour(kDriftGrey);
            drift->setDisabled(true);
        }
}

void MacroArea::viewsClosing()
{
    if (ControlArea* control = controlAreaOf(editor)) control->gestures().selectedMacroRows = nullptr;
    if (list && !listScrollRead) listScroll = list->getScrollY();
    if (steps) stepsScroll = steps->getScrollY();
    if (discrete) discreteScroll = discrete->getScrollY();
    list = nullptr;
    steps = nullptr;
    discrete = nullptr;
}

void MacroArea::readSettings(const cJSON* state)
{
    publishSelection();  // the editor's settings name its page and selection
    const cJSON* saved = savedViewState(state, "MacroList");
    const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(saved, "scroll");
    const cJSON* views = savedViewStates(state);
    if (cJSON_IsNumber(scroll) && std::isfinite(scroll->valuedouble)) {
        listScroll = float(std::clamp(scroll->valuedouble, 0.0, 1.0));
        listScrollRead = true;
    } else if (views && !list) {
        // A loaded view state without the list's: nothing of the one before
        // it is kept while the window is closed.
        listScroll = 0.0f;
        listScrollRead = false;
    }
    // The step lists keep theirs in the same way.
    for (auto [view, kept, name] : stepListStates()) {
        if (const std::optional<float> saved = readScrollState(views, name))
            *kept = *saved;
        else if (views && !view)
            *kept = 0.0f;
        if (view) view->readViewState(views, name);
    }
}

void MacroArea::writeSettings(cJSON* state)
{
    if (list && !listScrollRead) listScroll = list->getScrollY();
    if (cJSON* saved = freshViewState(state, "MacroList")) cJSON_AddNumberToObject(saved, "scroll", listScroll);
    cJSON* views = viewStatesForWriting(state);
    for (auto [view, kept, name] : stepListStates()) {
        if (!view) {
            writeScrollState(views, name, *kept);
            continue;
        }
        *kept = view->getScrollY();
        view->writeViewState(views, name);
    }
}

std::array<std::tuple<MacroStepList*, float*, const char*>, 2> MacroArea::stepListStates()
{
    return {{{steps, &stepsScroll, "MacroStepList"}, {discrete, &discreteScroll, "MacroDiscreteList"}}};
}

}  // namespace rareri
