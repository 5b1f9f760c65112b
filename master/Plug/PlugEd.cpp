/*
 * Editor side of the plug: each idle call frees retired scales, then drains the editor queue,
 * counting and releasing every entry it dequeues.
 */
#include "master/Plug/PlugEd.h"

#include "master/Plug/Plug.h"
#include "master/Plug/Scale.h"

PlugEd::PlugEd(Plug* effect, int numControlTags) : AEffEditor(effect), numControlTags(numControlTags), plug(effect) {}

PlugEd::~PlugEd() = default;

void PlugEd::idle()
{
    plug->retiredScales.freeAll();
    EDLEntryPtr entry;
    while (plug->editorQueue.try_dequeue(entry)) {
        receivedEntries.fetch_add(1);
        entry.reset();
    }
}

int PlugEd::selectedMacroScale() { return showsScaleMacros.load() ? plug->activeIndex.load() : -1; }
