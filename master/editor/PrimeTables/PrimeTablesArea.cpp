// The prime tables' controls.
#include "master/editor/PrimeTables/PrimeTablesArea.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/ValueCurves.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/Control/TypedRatio.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PrimeTables/PrimeTable.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Macro.h"
#include "master/model/Macros.h"

#include <algorithm>
#include <optional>
#include <cmath>

namespace rareri {

namespace {

constexpr int kCopyToSetup = 0, kCopyFromSetup = 1;

PrimeColumn columnOf(int tag)
{
    switch (tag) {
        case kMacroSnapPrimeTableEnable:
        case kSetupPrimeTableEnable: return PrimeColumn::enable;
        case kMacroSnapPrimeTableMinExp:
        case kSetupPrimeTableMinExp: return PrimeColumn::minExponent;
        default: return PrimeColumn::maxExponent;
    }
}

}  // namespace

namespace {

// The value a Setup control carries for a plain number: through the law of
// its entry for a number with a range, the number itself otherwise.
float preferenceControlValue(PlugEd& editor, int tag, double plain)
{
    VaneGlobalPreferences* preferences = editor.prefs();
    const int entry = editor.preferenceEntryOf(tag);
    if (!preferences || entry < 0 ||
        preferences->getItemDataType(entry) != EditorPreferenceRows::DataType::kDoubleEntry)
        return float(plain);
    return plainToNormalised(preferences->getItemLaw(entry), float(plain), float(preferences->getItemMinimum(entry)),
                             float(preferences->getItemMaximum(entry)));
}

}  // namespace

float exponentCellValue(int exponent) { return float(exponent + 2048) / 4096.0f; }
int exponentOfCellValue(float value) { return int(std::lround(double(value) * 4096.0 - 2048.0)); }

PrimeTablesArea::PrimeTablesArea(PlugEd& editor) : EditorArea(editor) {}

void PrimeTablesArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add("PrimeTable", [this](const LayoutElement& e) -> CView* {
        const bool setup = e.tag == kGUISetupPrimeTable;
        auto* table = new PrimeTable(e.rect, e.frame, setup ? kGUISetupPrimeTable : kGUIMacroPrimeTable, e.listener,
                                     &editor, setup ? 22.0f : 24.0f, getTTFont("Montserrat-Bold"), editor,
                                     [this, setup](int row, const std::vector<int>& selected) {
                                         rowReached(setup, row, selected);
                                     });
        // The Setup page's table keeps its rows clear of the page's edges.
        if (setup) table->setMargins(16, 2, 16, 2);
        (setup ? setupPrimeTable : macroPrimeTable) = table;
        putTableInto(editor.views, setup ? TableBox::setupPrimeTable : TableBox::macroPrimeTable, table);
        settingsDirty = true;
        return table;
    });
}

void PrimeTablesArea::refreshViews(Views stale)
{
    if (stale.anyOf({View::macroPrimeTable, View::setupPrimeTable})) settingsDirty = true;
}

void PrimeTablesArea::recordApplied(const EDLEntry& entry)
{
    if (entry.kind == kEDLScaleList) {
        const auto& e = static_cast<const ScaleListEDLEntry&>(entry);
        if (e.action == ScaleListEDLEntry::kLoad && e.scale == plug().activeIndex.load() && editor.showScaleMacros)
            macroTableAfresh = settingsDirty = true;
    }
    if (entry.kind != kEDLMacroParam) return;
    const auto& e = static_cast<const MacroParamEDLEntry&>(entry);
    if (e.tag == kMacroSnapPrimeLimit && e.scale == selectedMacroScale() && e.macro == selectedMacroInList())
        macroLimitChanged = true;
}

namespace {
const char* const kViewStateNames[2] = {"MacroPrimeTable", "SetupPrimeTable"};
}  // namespace

void PrimeTablesArea::viewsOpened()
{
    settingsDirty = true;
    PrimeTable* tables[2] = {macroPrimeTable, setupPrimeTable};
    for (int k = 0; k < 2; ++k)
        if (tables[k]) tables[k]->setScrollY(scrolls[k]);
}

void PrimeTablesArea::viewsClosing()
{
    PrimeTable* tables[2] = {macroPrimeTable, setupPrimeTable};
    for (int k = 0; k < 2; ++k)
        if (tables[k]) scrolls[k] = tables[k]->getScrollY();
    macroPrimeTable = setupPrimeTable = nullptr;
}

void PrimeTablesArea::readSettings(const cJSON* state)
{
    const cJSON* views = savedViewStates(state);
    PrimeTable* tables[2] = {macroPrimeTable, setupPrimeTable};
    for (int k = 0; k < 2; ++k) {
        // A loaded view state without a table's keeps nothing of the one
        // before it while the table is closed.
        if (const std::optional<float> scroll = readScrollState(views, kViewStateNames[k]))
            scrolls[k] = *scroll;
        else if (views && !tables[k])
            scrolls[k] = 0.0f;
        if (tables[k]) tables[k]->readViewState(views, kViewStateNames[k]);
    }
}

void PrimeTablesArea::writeSettings(cJSON* state)
{
    cJSON* views = viewStatesForWriting(state);
    PrimeTable* tables[2] = {macroPrimeTable, setupPrimeTable};
    for (int k = 0; k < 2; ++k) {
        if (!tables[k]) {
            writeScrollState(views, kViewStateNames[k], scrolls[k]);
            continue;
        }
        scrolls[k] = tables[k]->getScrollY();
        tables[k]->writeViewState(views, kViewStateNames[k]);
    }
}

void PrimeTablesArea::idle()
{
    copyPrimesIntoSetup();
    if (!macroPrimeTable && !setupPrimeTable) return;
    if (editor.selectedMacro != shownMacro) settingsDirty = true;
    if (!settingsDirty) return;
    settingsDirty = false;
    shownMacro = editor.selectedMacro;
    refreshTables();
}

void PrimeTablesArea::refreshTables()
{
    const struct {
        PrimeTable* table;
        bool setup;
    } tables[] = {{setupPrimeTable, true}, {macroPrimeTable, false}};
    const SnapSettingsPair both = readSnapSettings();
    for (const auto& [table, setup] : tables) {
        if (!table) continue;
        const SnapSettings& read = both.of(setup);
        if (!read.read) {
            // The engine is busy: the next frame shows the settings.
            settingsDirty = true;
            continue;
        }
        const int rows = read.found ? std::clamp(read.primeLimit - 1, 0, int(read.table.size())) : 0;
        // The position is kept for another macro's table, not for a new
        // prime limit (the Setup's changes only so).
        const bool afresh = !setup && macroTableAfresh;
        if (rows != table->getRowCount() || afresh) {
            table->setRowCount(rows);
            table->rebuild(!setup && !macroLimitChanged && !afresh, false);
        }
        if (!setup) macroLimitChanged = macroTableAfresh = false;
        table->showSettings(read.table);
    }
}

void PrimeTablesArea::rowReached(bool setup, int row, const std::vector<int>& selected)
{
    TableEdit& edit = setup ? setupTable : macroTable;
    const PrimeTable* table = setup ? setupPrimeTable : macroPrimeTable;
    edit.currentRow = row;
    edit.pressedRows = selected;
    edit.atPress = table ? table->shownSettings() : PrimeSettings();
}

Plug& PrimeTablesArea::plug() { return *static_cast<Plug*>(editor.getEffect()); }

int PrimeTablesArea::selectedMacroScale() { return editor.selectedMacroScale(); }

int PrimeTablesArea::selectedMacroInList() { return editor.selectedMacro < 0 ? -1 : editor.selectedMacro % kNumMacros; }

PrimeTablesArea::SnapSettingsPair PrimeTablesArea::readSnapSettings()
{
    // Read while no drain runs: a busy engine (the hold's bound passed)
    // leaves the settings unread. Records still queued are not in them yet.
    Plug& effect = plug();
    EngineHold hold(effect, holdSignal);
    SnapSettingsPair read;
    if (!hold.obtained()) return read;
    {
        std::lock_guard<std::recursive_mutex> lock(effect.setupSnapMutex);
        read.setup = {effect.primeLimit,    effect.maxError,     effect.maxTenneyHeight,
                      effect.compoundLimit, effect.primeSettings, true, true};
    }
    if (const int macro = selectedMacroInList(); macro >= 0) {
        const int scale = selectedMacroScale();
        Macros* list = &effect.macros;
        if (scale >= 0 && scale < effect.scaleCount()) list = &effect.scaleAt(scale)->macros;
        // macroAt takes the list's mutex; the hold keeps the macro unchanged.
        if (const Macro* found = macro < list->count() ? list->macroAt(macro) : nullptr) {
            const Macro& m = *found;
            read.macro = {m.primeLimit, m.convertError, m.tenneyHeight, m.compoundLimit, m.primeSettings.get(), true};
        }
    }
    read.macro.read = true;
    return read;
}

bool PrimeTablesArea::controlChanged(int tag, float value)
{
    switch (tag) {
        case kMacroSnapPrimeTableEnable:
        case kMacroSnapPrimeTableMinExp:
        case kMacroSnapPrimeTableMaxExp:
            editCell(tag, kGUIMacroPrimeTable, columnOf(tag), value);
            return true;
        case kSetupPrimeTableEnable:
        case kSetupPrimeTableMinExp:
        case kSetupPrimeTableMaxExp:
            editCell(tag, kGUISetupPrimeTable, columnOf(tag), value);
            return true;
        case kResetMacroPrimeTable:
            if (value != 0.0f && selectedMacroInList() >= 0)
                plug().postEntry(std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, selectedMacroScale(),
                                                                           selectedMacroInList()));
            return true;
        case kResetSetupPrimeTable:
            if (value != 0.0f)
                plug().postEntry(std::make_unique<ResetPrimeTableEDLEntry>(kGUISetupPrimeTable, -1, -1, false));
            return true;
        case kGUIMacroSnapMenu:
            if (value != 0.0f)
                editor.popUpMenuAtPointer(editor.popupMenu(kMacroSnapMenu));
            return true;
        case kMacroSnapMenu:
            if (selectedMacroInList() < 0) return true;
            if (int(std::lround(value)) == kCopyFromSetup)
                copySetupIntoMacro();
            else if (int(std::lround(value)) == kCopyToSetup)
                copyMacroIntoSetup();
            return true;
        default: return false;
    }
}

bool PrimeTablesArea::takeTypedText(int tag, const char* text)
{
    const bool setup = tag == kSetupPrimeTableMinExp || tag == kSetupPrimeTableMaxExp;
    if (!setup && tag != kMacroSnapPrimeTableMinExp && tag != kMacroSnapPrimeTableMaxExp) return false;
    const std::optional<double> typed = parseTypedNumber(text);
    // Text that is no number changes nothing, and says so; a number too
    // large is held at the table's end. The cell took the editor's value of
    // its tag on ending the entry (0: the lowest exponent): the tables show
    // the settings again at the idle step.
    if (!typed) {
        alertRefusedText(text ? text : "");
        settingsDirty = true;
        return true;
    }
    const int exponent = int(std::clamp(*typed, -2048.0, 2048.0));
    editCell(tag, setup ? kGUISetupPrimeTable : kGUIMacroPrimeTable, columnOf(tag), exponentCellValue(exponent));
    return true;
}

void PrimeTablesArea::editCell(int tag, uint64_t tableTag, PrimeColumn column, float value)
{
    const bool setup = tableTag == kGUISetupPrimeTable;
    TableEdit& edit = setup ? setupTable : macroTable;
    const int macro = setup ? -1 : editor.selectedMacro;
    if (!setup && macro < 0) return;
    // The engine's settings, or while it is busy those the table shows.
    const SnapSettings read = readSnapSettings().of(setup);
    const PrimeTable* shown = setup ? setupPrimeTable : macroPrimeTable;
    const PrimeSettings table = read.read ? read.table : shown ? shown->shownSettings() : PrimeSettings();
    const int plain = column == PrimeColumn::enable ? (value != 0.0f ? 1 : 0) : exponentOfCellValue(value);
    if (!edit.pressedRows.empty()) {
        // The edited column's values at the press: a drag moves every row
        // from where it started.
        edit.rows.clear();
        for (int r : edit.pressedRows)
            if (r >= 0 && size_t(r) < edit.atPress.size())
                edit.rows.push_back({r, primeCellValue(edit.atPress[size_t(r)], column)});
    }
    const auto edits = primeCellEdits(table, column, edit.currentRow, plain, edit.rows);
    if (edits.empty()) {
        plug().setParameterAutomated(tag, value);
        return;
    }
    // A Setup cell is a preference, no edit of the tuning: it leaves the redo
    // history as it is.
    auto entry = std::make_unique<PrimeTableParamEDLEntry>(tableTag, uint64_t(tag), setup ? -1 : selectedMacroScale(),
                                                           setup ? -1 : selectedMacroInList(), !setup);
    for (const auto& [row, stored] : edits) entry->paramChanges.push_back({row, double(stored)});
    const int stored = edits.front().second;
    plug().postEntry(std::move(entry));
    plug().setParameterAutomated(tag, column == PrimeColumn::enable ? float(stored) : exponentCellValue(stored));
}

void PrimeTablesArea::copySetupIntoMacro()
{
    const int scale = selectedMacroScale();
    const int macro = selectedMacroInList();
    const auto [setup, own] = readSnapSettings();
    // A busy engine left one of them unread: nothing is copied.
    if (!own.found || !setup.found) return;
    auto group = std::make_unique<EDLGroupEntry>();
    auto param = [&](int tag, double now, double wanted) {
        if (now != wanted) group->children.push_back(std::make_unique<MacroParamEDLEntry>(scale, macro, tag, wanted));
    };
    param(kMacroSnapPrimeLimit, own.primeLimit, setup.primeLimit);
    if ((setup.maxError.num != own.maxError.num || setup.maxError.den != own.maxError.den) &&
        std::fabs(setup.maxError.value() - own.maxError.value()) >= 1e-6)
        group->children.push_back(std::make_unique<MacroIntervalParamEDLEntry>(scale, macro, kMacroSnapError,
                                                                               setup.maxError.num, setup.maxError.den));
    param(kMacroSnapTenneyHeight, own.tenneyHeight, setup.tenneyHeight);
    param(kMacroSnapCompoundLimit, own.compoundLimit, setup.compoundLimit);
    const struct {
        int tag;
        PrimeColumn column;
    } columns[] = {{kMacroSnapPrimeTableEnable, PrimeColumn::enable},
                   {kMacroSnapPrimeTableMinExp, PrimeColumn::minExponent},
                   {kMacroSnapPrimeTableMaxExp, PrimeColumn::maxExponent}};
    for (const auto& [tag, column] : columns) {
        auto entry = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, uint64_t(tag), scale, macro);
        for (size_t r = 0; r < setup.table.size() && r < own.table.size(); ++r) {
            const int from = primeCellValue(setup.table[r], column), to = primeCellValue(own.table[r], column);
            if (from != to) entry->paramChanges.push_back({int(r), double(from)});
        }
        if (!entry->paramChanges.empty()) group->children.push_back(std::move(entry));
    }
    if (!group->children.empty()) plug().postEntry(std::move(group));
}

void PrimeTablesArea::copyMacroIntoSetup()
{
    // The macro as last edited, and found where it is: records still queued
    // (a cell, a macro removed above it) are applied before it is read.
    letQueuedRecordsApply(plug());
    const auto [setup, own] = readSnapSettings();
    // A busy engine left one of them unread: nothing is copied.
    if (!own.found || !setup.found) return;
    // Through the Setup's own controls: the preferences store and show them.
    auto set = [this](int tag, float value) {
        if (tag < 0) return;
        CTagUpdate control(CRect(), &editor, tag);
        control.setValue(value);
        editor.preferenceControlChanged(&control);
    };
    // A number as its control carries it (a height through its entry's law).
    auto setPlain = [this, &set](int tag, double plain) {
        if (tag >= 0) set(tag, preferenceControlValue(editor, tag, plain));
    };
    const auto& tags = editor.snapPreferenceTags;
    if (own.primeLimit != setup.primeLimit) setPlain(tags[0], own.primeLimit);
    if ((own.maxError.num != setup.maxError.num || own.maxError.den != setup.maxError.den) &&
        std::fabs(own.maxError.value() - setup.maxError.value()) >= 1e-6)
        set(tags[1], float((1200.0 * std::log2(own.maxError.value()) - 0.01) / 1199.99));
    if (own.tenneyHeight != setup.tenneyHeight) setPlain(tags[2], own.tenneyHeight);
    if (own.compoundLimit != setup.compoundLimit) setPlain(tags[3], own.compoundLimit);
    pendingPrimeCopy = {selectedMacroInList(), selectedMacroScale()};
    copyPrimesIntoSetup();
}

void PrimeTablesArea::copyPrimesIntoSetup()
{
    if (!pendingPrimeCopy) return;
    // The engine reads the Setup's primes as it applies: the copy waits for
    // a moment it is held with no record waiting, which could write a Setup
    // cell over the copy (the next frame tries again).
    Plug& effect = plug();
    EngineHold hold(effect, holdSignal);
    if (!writesDirectly(effect, hold)) return;
    effect.copyMacroPrimesToSetup(pendingPrimeCopy->macro, pendingPrimeCopy->scale);
    effect.applyGlobalPreferences();
    pendingPrimeCopy.reset();
    settingsDirty = true;
}

}  // namespace rareri
