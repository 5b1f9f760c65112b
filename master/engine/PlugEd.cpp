/*
 * Implements the engine-facing side of the editor object. On each idle step it frees retired scale
 * handles and drains the editor-bound queue. Small accessors keep context rows and tuning-table
 * context in atomics, and keep the tooltip harmonic behind a mutex, so that both the engine and
 * the editor threads can read them.
 */
#include "master/engine/PlugEd.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

namespace rareri {

PlugEd::PlugEd(Plug* effect, int numControlTags) : AEffEditor(effect), numControlTags(numControlTags), plug(effect) {}

PlugEd::~PlugEd() = default;

void PlugEd::idle()
{
    plug->retiredScales.freeAll();
    EDLEntryPtr entry;
    // Each dequeued record is counted and released here, on the editor's thread.
    while (plug->editorQueue.try_dequeue(entry)) {
        receivedEntries.fetch_add(1);
        entry.reset();
    }
}

void PlugEd::setContextRow(ContextTable table, int row)
{
    // ContextTable::count names no table, so it is ignored.
    if (table != ContextTable::count) contextRows[static_cast<size_t>(table)].store(row);
}

void PlugEd::setTuningTableContext(int index, int step)
{
    tuningContextIndex.store(index);
    tuningContextStep.store(step);
}

int PlugEd::primeTableContextRow(uint64_t tag) const
{
    if (tag == kGUIMacroPrimeTable) return contextRow(ContextTable::macroPrimeTable);
    if (tag == kGUISetupPrimeTable) return contextRow(ContextTable::setupPrimeTable);
    return -1;
}

PlugEd::GraphHarmonic PlugEd::graphTooltipHarmonic() const
{
    std::lock_guard<std::mutex> lock(harmonicMutex);
    return tooltipHarmonic;
}

void PlugEd::setGraphTooltipHarmonic(const GraphHarmonic& harmonic)
{
    std::lock_guard<std::mutex> lock(harmonicMutex);
    tooltipHarmonic = harmonic;
}

int PlugEd::selectedMacroScale() { return showsScaleMacros.load() ? plug->activeIndex.load() : -1; }

}  // namespace rareri
