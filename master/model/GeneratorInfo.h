#pragma once
// A generator of a scale as the creator that made the steps reports it; the
// scale statistics read it.

#include "master/model/Ratio.h"

#include <cJSON.h>
#include <vector>

namespace rareri {

struct GeneratorInfo {
    GeneratorInfo() = default;
    // The defaults, then the stored values of the node.
    explicit GeneratorInfo(const cJSON* node) { fromJSON(node); }

    // A null node does nothing; "stepSpans" is always rebuilt.
    void fromJSON(const cJSON* node);
    // "num", "den", "maxSpan", "maxPrime", "stepSpans", in that order.
    cJSON* toJSON() const;

    Ratio ratio{1.0, 1.0};
    int maxSpan = 0;
    int maxPrime = 1;
    std::vector<int> stepSpans;
};

}  // namespace rareri
