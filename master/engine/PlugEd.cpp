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
    while (plug->editorQueue.try_dequeue(entry)) {
        receivedEntries.fetch_add(1);
        entry.reset();
    }
}

int PlugEd::selectedMacroScale() { return showsScaleMacros.load() ? plug->activeIndex.load() : -1; }

}  // namespace rareri
