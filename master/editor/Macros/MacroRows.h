#pragma once
// The numbering every macro view shares: row r names global macro r
// (0..145) or macro r - 146 of the active scale (146..291); the host
// parameter of macro n is 8 + n (global) or 154 + n (scale). What a view
// reads of a macro it copies under the list's mutex into a MacroFacts, so no
// view keeps a pointer into a list the engine may change.

#include "master/engine/MasterEDLEntries.h"
#include "master/model/Macros.h"

#include <array>
#include <optional>
#include <vector>

namespace rareri {

class Plug;

inline constexpr int kMacroRowsPerPage = kNumMacros;

inline bool isScaleMacroRow(int row) { return row >= kMacroRowsPerPage; }
inline int macroOfRow(int row) { return isScaleMacroRow(row) ? row - kMacroRowsPerPage : row; }
inline int macroRow(int macro, bool scalePage) { return scalePage ? macro + kMacroRowsPerPage : macro; }
inline int macroParameter(int macro, bool scalePage)
{
    return static_cast<int>(scalePage ? kScaleMacroParamOffset : kGlobalMacroParamOffset) + macro;
}

// What the views show and the menus decide by, copied from one macro.
struct MacroFacts {
    int index = -1;
    bool bypass = false;
    int type = -1;
    int op = 0;
    int midiControl = 0;
    int midiCC = 0;
    int stepCC = -1;
    int randomMode = 0;
    int pickup = 0;
    int adjusterMode = 0;
    int morphType = 0;
    std::vector<StepMod> stepMods;
    std::vector<DiscreteStepMod> discreteStepMods;
    // The type the views treat it as: -1 while bypassed.
    int shownType() const { return bypass ? -1 : type; }
};

// One page of macros as the editor reaches it: the global list, or the
// active scale's list with that scale's index.
class MacroPageAccess {
public:
    MacroPageAccess(Plug& plug, bool scalePage) : plug(plug), scalePage(scalePage) {}

    // The scale a record names: -1 for the global list.
    int recordScale() const;
    int count() const;
    std::optional<MacroFacts> facts(int macro) const;
    // A copy of a macro as it plays (its random amounts kept); none for a
    // missing index.
    std::unique_ptr<Macro> copyOf(int macro) const;
    // A copy the user makes as a new macro ("Copy", "Copy of"): it draws
    // new random amounts.
    std::unique_ptr<Macro> newCopyOf(int macro) const;
    // The active scale's steps per period.
    int stepCount() const;
    // The rounded plain value 0..127 of the macro's host parameter.
    int switchPosition(int macro) const;
    int parameter(int macro) const { return macroParameter(macro, scalePage); }

    Plug& plug;
    const bool scalePage;
    // Whether the page's list combines its macros in parallel (read under
    // the list's lock: the edit worker switches it).
    bool parallel() const;

private:
    // Runs use with the page's list locked (and the active scale, for the
    // scale page); false when the page has no list.
    template <typename Use>
    bool withList(Use use) const;
};

}  // namespace rareri
