#pragma once
// The master's editor as far as the engine relies on it: the fields the
// engine reads, the draining of the editor-bound queue and the freeing of
// retired scale handles. The editor lives in a layer above the engine, so the
// effect knows it only through this interface; the bundle hands the effect a
// maker that builds the drawn editor, and without one the effect installs a
// viewless editor (ViewlessEditor.h).

#include "Libraries/PlugBase/EDLEntry.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct cJSON;

namespace rareri {

class Plug;

class EditorLink {
public:
    explicit EditorLink(Plug* effect);
    virtual ~EditorLink();
    EditorLink(const EditorLink&) = delete;
    EditorLink& operator=(const EditorLink&) = delete;

    // Frees the retired scale handles and takes the applied records the
    // engine handed over (the editor's idle step, open or closed).
    void takeEngineRecords();
    // The same, freeing the records unreflected (for an editor that shows
    // nothing of them).
    void dropEngineRecords();
    // True between the editor's open and its close.
    virtual bool viewsOpen() = 0;
    // Any thread: the value the editor shows for one of its tags.
    virtual void showTagValue(int tag, float value) = 0;
    // Each record taken from the editor-bound queue, before it is freed.
    virtual void engineRecordTaken(const EDLEntry& /*entry*/) {}
    // The editor's part of the effect's saved state and of its presets, on
    // the thread that saves or loads it; a viewless editor keeps none.
    virtual void writeEditorState(cJSON* /*tree*/) {}
    virtual void readEditorState(cJSON* /*tree*/) {}

    // The page the open editor shows (2: the graphs' page with the
    // statistics; -1 while the setup page or the keyboard alone covers it).
    std::atomic<int> page{-1};
    // Set by the engine when it left an analysis for want of that page.
    std::atomic<int> statsStale{0};
    std::atomic<int> intervalDisplayMode{0};  // 0 ratios, 1 logarithmic units
    std::atomic<int> chordDisplayMode{0};
    std::atomic<int> scaleSelectLearn{0};  // 1 select, 2 next, 3 previous
    std::atomic<int> selectedMacro{-1};  // 0..145 global, 146..291 the active scale's, -1 none
    // The selection the page not shown keeps: an index in its list, -1 none.
    std::atomic<int> otherPageMacro{-1};
    std::atomic<bool> showsScaleMacros{false};
    std::atomic<int> macroListSelectedRow{-1};
    std::atomic<int> macroStepListSelectedRow{-1};
    std::atomic<int> macroDiscreteListSelectedRow{-1};
    std::atomic<int> discreteListCurrentRow{-1};
    std::atomic<int> primeTableSelectedRow{-1};
    std::atomic<int> tuningTableSelectedStep{-1};
    // The tuning table's row whose cells are being built (-1 outside).
    std::atomic<int> tuningTableSelectedIndex{-1};
    std::atomic<int> graphTooltipStep{-1};      // the step under the graph tooltip, -1 none
    std::atomic<int> noteNameOctaveOffset{-2};  // key 60 reads C3
    std::atomic<bool> showsAdjustmentsAlone{false};
    // Set when the engine read the global preferences: the editor reads its
    // own settings again on its next idle step.
    std::atomic<bool> preferencesToReread{false};
    std::atomic<int> creatorDisplay{0};  // 0 scale parameters, 1 tuning table
    std::atomic<int> graphType{0};       // 0 line graph, 1 circle graph
    // The scales the MIDI-file conversion maps to and from; -1 none (shown "-").
    std::atomic<int> convertMidiDestScale{-1};
    std::atomic<int> convertMidiSrcScale{-1};
    // Records taken from the editor-bound queue so far.
    std::atomic<uint64_t> receivedEntries{0};

    // -1 for the global macros, else the active scale's index.
    int selectedMacroScale();

    // The tables whose rows the effect's display texts can refer to.
    enum class ContextTable { macroList, macroStepList, macroDiscreteList, macroPrimeTable, setupPrimeTable, count };
    // A table names the row whose cells it is building (-1 when done), so the
    // texts of those cells refer to it.
    void setContextRow(ContextTable table, int row);
    // The tuning table names the table step of the row whose cells it builds.
    void setTuningTableContext(int step) { tuningContextStep.store(step); }
    // Each answers -1 outside a row's cell building.
    int macroListContextRow() const { return contextRow(ContextTable::macroList); }
    int macroStepListContextRow() const { return contextRow(ContextTable::macroStepList); }
    int macroDiscreteListContextRow() const { return contextRow(ContextTable::macroDiscreteList); }
    // Tag 818 (a macro's prime table) or 819 (the setup prime table).
    int primeTableContextRow(uint64_t tag) const;
    int tuningTableContextStep() const { return tuningContextStep.load(); }

    // The harmonic under the graph tooltip: its index (-1 none), the step it
    // belongs to, its ratio and whether it is a subharmonic.
    struct GraphHarmonic {
        int index = -1;
        int step = -1;
        double num = 1.0;
        double den = 1.0;
        bool subharmonic = false;
    };
    // While harmonics follow the macro adjustments, the ratio is that of the
    // step's adjusted harmonic (over 1).
    GraphHarmonic graphTooltipHarmonic() const;
    // The editor's "harmonicsFollowMacroAdjustments", as the graphs show it.
    std::atomic<bool> harmonicsFollowAdjustments{true};
    // What the graph tooltip shows: its harmonic's index (harmonic true) or
    // its step; -1 without a tooltip or without a harmonic.
    int graphTooltipIndex(bool harmonic) const;
    void setGraphTooltipHarmonic(const GraphHarmonic& harmonic);

    // The grid controller's three port menus, which the drawn editor builds:
    // the name each shows (empty for none), and selecting a port by name
    // (null for none) in the In (true) or Out (false) menu or in the MIDI Out
    // menu, true when the menu has that entry. Without menus: empty names
    // and false.
    virtual std::string gridInPortName() { return {}; }
    virtual std::string gridOutPortName() { return {}; }
    virtual std::string gridMidiOutPortName() { return {}; }
    virtual bool setGridControllerPortText(bool /*in*/, const char* /*name*/) { return false; }
    virtual bool setGridControllerMidiOutText(const char* /*name*/) { return false; }
    // Selects in the three menus the ports that the preferences name.
    virtual void selectGridControllerPorts() {}

private:
    int contextRow(ContextTable table) const { return contextRows[static_cast<size_t>(table)].load(); }

    Plug* linkedPlug;
    std::array<std::atomic<int>, static_cast<size_t>(ContextTable::count)> contextRows{-1, -1, -1, -1, -1};
    std::atomic<int> tuningContextStep{-1};
    mutable std::mutex harmonicMutex;
    GraphHarmonic tooltipHarmonic;
};

}  // namespace rareri
