#pragma once
// Tuning macros made from the steps selected in the tuning table: a new Bend
// or Switch macro, or an addition to an existing one, in the global list or
// the active scale's. A step edited away from its saved ratio moves its edit
// into the macro (as a bend amount, or as a switch value) and goes back to
// its saved ratio in the same undo step.

#include "master/engine/MasterEDLEntries.h"
#include "master/model/Ratio.h"

#include <memory>
#include <string>
#include <vector>

namespace rareri {

class Macro;
class Scale;

struct MacroStep {
    int index = 0;  // step index
    bool edited = false;
    Ratio current;
    Ratio saved;
    Ratio adjustment;  // current over saved, reduced
};

// The selected rows' steps (row order) apart from the tonic; the period is
// included. The caller holds the scale's lock.
std::vector<MacroStep> macroSteps(const Scale& scale, const std::vector<int>& selected);

// listScale: -1 the global list, else the active scale's index.
struct MacroTarget {
    int listScale = -1;
    int activeScale = 0;
};

// A new Bend or Switch macro at the end of a list of macroCount macros.
std::unique_ptr<EDLGroupEntry> createMacroGroup(bool bend, const MacroTarget& target, int macroCount,
                                                const std::vector<MacroStep>& steps);
// Bend items appended to macro m, which has stepModCount items now.
std::unique_ptr<EDLGroupEntry> addToBendGroup(const MacroTarget& target, int m, int stepModCount,
                                              const std::vector<MacroStep>& steps);
// The alert of count steps that a Bend macro m (list index) has no room
// for: a macro holds at most kMaxMacroDestinations groups.
std::string bendMacroFullNotice(int m, size_t count);
// Switch values at position p of macro m, whose items (step indexes, in
// order) are existingSteps.
std::unique_ptr<EDLGroupEntry> addToSwitchGroup(const MacroTarget& target, int m, int p,
                                                const std::vector<int>& existingSteps,
                                                const std::vector<MacroStep>& steps);

// The (k+1)-th macro of the list that is not bypassed and has the type; -1
// when there is none. The caller holds the list's lock.
int nthMacroOfType(const std::vector<const Macro*>& macros, int type, int k);

}  // namespace rareri
