#pragma once
// A host parameter or an editor value changed (automation, the engine, the
// echo of an edit): the values the framework shows on the controls of the
// tag, the other tags that show the same value, and the harmonics the graphs
// must recompute. The rows of the tuning table are its area's.

#include "master/editor/Control/HarmonicsRequests.h"

#include <utility>
#include <vector>

namespace rareri {

struct ParameterContext {
    int page = 0;          // the editor's page; 2 shows the graphs
    int stepCount = 12;    // steps per period of the active scale
    bool creatorBuilt = false;  // a scale creator made the active scale
};

struct ParameterReflection {
    float value = 0.0f;  // what the tag's own controls show
    std::vector<std::pair<int, float>> alsoShown;  // tag, normalised value
    std::vector<UpdateHarmonicsRequest> harmonics;
};

ParameterReflection reflectParameter(int tag, float value, const ParameterContext& context);

}  // namespace rareri
