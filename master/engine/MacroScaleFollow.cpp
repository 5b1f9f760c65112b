/*
 * Walks the global macro list and each scale's list under their locks and turns every
 * position-valued setting that newPosition moves into a parameter record. It then applies those
 * records and collects their inverses as restores. pushWithRestores folds such restores into one
 * undo step together with the list edit's own undo.
 */
#include "master/engine/MacroScaleFollow.h"

#include "master/engine/Plug.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {

// The records that move every macro of one list onto the new positions.
void followUpsOfList(Macros& list, int32_t scale, const std::function<int32_t(int32_t)>& newPosition,
                     EDLEntryList& out)
{
    std::lock_guard<std::mutex> lock(list.mutex);
    for (size_t m = 0; m < list.macros.size(); ++m) {
        const Macro& macro = *list.macros[m];
        // Only a changed position makes a record, so a list that no move touches yields none.
        if (const int32_t morph = newPosition(macro.scaleIndex); morph != macro.scaleIndex)
            out.push_back(std::make_unique<MacroParamEDLEntry>(scale, int32_t(m), kMacroScaleMorphScale, morph));
        // Negative drift scales name no list position.
        if (macro.driftScale < 0) continue;
        if (const int32_t drift = newPosition(macro.driftScale); drift != macro.driftScale)
            out.push_back(std::make_unique<MacroParamEDLEntry>(scale, int32_t(m), kMacroTransposeDriftScale, drift));
    }
}

}  // namespace

EDLEntryList followMacroScales(Plug& plug, const std::function<int32_t(int32_t)>& newPosition)
{
    EDLEntryList followUps;
    // Scale -1 names the global macro list in these records.
    followUpsOfList(plug.macros, -1, newPosition, followUps);
    for (int i = 0; i < plug.scaleCount(); ++i) {
        ScaleHandle& scale = plug.scaleAt(i);
        std::lock_guard<Scale> lock(*scale);
        followUpsOfList(scale->macros, i, newPosition, followUps);
    }
    EDLEntryList restores;
    // Records are applied only after every list has been read and its lock released; each record's
    // inverse goes into restores.
    for (EDLEntryPtr& record : followUps) plug.applyEntry(record, restores);
    return restores;
}

void pushWithRestores(EDLEntryPtr undo, EDLEntryList restores, EDLEntryList& inverse)
{
    if (restores.empty()) {
        inverse.push_back(std::move(undo));
        return;
    }
    // An undo group applies its children from the last to the first.
    auto step = std::make_unique<EDLGroupUndoEntry>(false);
    // Pushed first, the undo runs last: children undo, r1, r2 apply as r2, then r1, then undo.
    step->children.push_back(std::move(undo));
    for (EDLEntryPtr& record : restores) step->children.push_back(std::move(record));
    inverse.push_back(std::move(step));
}

}  // namespace rareri
