#pragma once
// What the views last read of the engine's published tuning: its frequencies,
// the macros' step adjustments and the whole-tuning factor. A publication
// that repeats them (a host lane moving a macro that acts on no step) leaves
// every view drawn from them as it is.

#include "master/model/ScaleDefinition.h"

#include <array>
#include <utility>
#include <vector>

namespace rareri {

class Plug;

class ShownPublication {
public:
    // Reads the engine's publication: whether it differs from the one read
    // before (always, after forget()).
    bool changed(Plug& plug);
    // The views read the engine afresh: the next publication counts as new.
    void forget() { known = false; }

private:
    bool known = false;
    std::array<double, kNumKeys> table{};
    std::vector<std::pair<double, double>> adjustments;
    double referenceFactor = 1.0;
};

}  // namespace rareri
