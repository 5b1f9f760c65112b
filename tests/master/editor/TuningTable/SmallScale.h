#pragma once
// A scale of given steps and period for the tuning-table tests, with its saved
// definition equal to it unless a test edits one of the two.

#include "tests/master/model/FakeEngine.h"

#include <vector>

struct SmallScale {
    // steps: the ratios below the period, in step order.
    SmallScale(const std::vector<Ratio>& steps, Ratio period = {2.0, 1.0}) : scale(makeScale(engine))
    {
        int k = 0;
        for (const Ratio& r : steps) scale.definition.steps[size_t(k++)].ratio = r;
        scale.definition.octsize = k + 1;
        scale.definition.period = period;
        scale.savedDefinition = scale.definition;
    }

    FakeEngine engine;
    Scale scale;
};
