/*
 * Drains the effect's editor-bound queue, keeps the context rows that display texts read, and
 * stores the graph tooltip's harmonic, which is copied whole under harmonicMutex so a reader never
 * sees it half set.
 */
#include "master/engine/EditorLink.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

namespace rareri {

EditorLink::EditorLink(Plug* effect) : linkedPlug(effect) {}

EditorLink::~EditorLink() = default;

void EditorLink::takeEngineRecords()
{
    linkedPlug->retiredScales.freeAll();
    EDLEntryPtr entry;
    // The loop runs until try_dequeue finds nothing. Each record goes to engineRecordTaken, and
    // reset frees it as soon as that returns, so an override must not keep a reference to it.
    while (linkedPlug->editorQueue.try_dequeue(entry)) {
        receivedEntries.fetch_add(1);
        if (entry) engineRecordTaken(*entry);
        entry.reset();
    }
}

void EditorLink::dropEngineRecords()
{
    linkedPlug->retiredScales.freeAll();
    EDLEntryPtr entry;
    while (linkedPlug->editorQueue.try_dequeue(entry)) entry.reset();
}

void EditorLink::setContextRow(ContextTable table, int row)
{
    // count is the number of tables, not a table; used as an index it would pass the end of the
    // array, so it is ignored.
    if (table != ContextTable::count) contextRows[static_cast<size_t>(table)].store(row);
}

int EditorLink::primeTableContextRow(uint64_t tag) const
{
    if (tag == kGUIMacroPrimeTable) return contextRow(ContextTable::macroPrimeTable);
    if (tag == kGUISetupPrimeTable) return contextRow(ContextTable::setupPrimeTable);
    return -1;
}

EditorLink::GraphHarmonic EditorLink::graphTooltipHarmonic() const
{
    GraphHarmonic shown;
    {
        std::lock_guard<std::mutex> lock(harmonicMutex);
        shown = tooltipHarmonic;
    }
    // The harmonic is returned as stored when there is none, when following is off, or when its
    // denominator is zero, which the division below would need.
    if (shown.index < 0 || !harmonicsFollowAdjustments.load() || shown.den == 0.0) return shown;
    const double factor = linkedPlug->stepMacroAdjustment(shown.step);
    if (factor != 1.0) {
        // The adjusted ratio becomes one number over 1: a factor of 1.5 on 5/4 gives 1.875/1.
        shown.num = factor * shown.num / shown.den;
        shown.den = 1.0;
    }
    return shown;
}

int EditorLink::graphTooltipIndex(bool harmonic) const
{
    return harmonic ? graphTooltipHarmonic().index : graphTooltipStep.load();
}

void EditorLink::setGraphTooltipHarmonic(const GraphHarmonic& harmonic)
{
    std::lock_guard<std::mutex> lock(harmonicMutex);
    tooltipHarmonic = harmonic;
}

int EditorLink::selectedMacroScale() { return showsScaleMacros.load() ? linkedPlug->activeIndex.load() : -1; }

}  // namespace rareri
