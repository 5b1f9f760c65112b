// The subset scale of a piece.
#include "master/editor/MidiFiles/SubsetScale.h"

#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {
constexpr int kMapChromatically = 601;
}

void buildSubsetScale(Scale& scale, const ScaleDefinition& from, const SubsetSteps& subset)
{
    const int count = int(subset.steps.size());
    const Ratio lowest = from.stepRatio(subset.steps.front());

    std::lock_guard<Scale> lock(scale);
    scale.suspendMappingUpdates = true;
    scale.definition.name = from.name + " (subset)";
    scale.setNumSteps(count);
    scale.setPeriod(false, from.period.num, from.period.den);
    scale.update();
    for (int i = 0; i + 1 < count; ++i) {
        const Ratio r = from.stepRatio(subset.steps[size_t(i + 1)]);
        scale.setStepRatio(i, 1, r.num / lowest.num, r.den / lowest.den);
    }
    scale.setTonicKey(from.tonickey, false);
    scale.setMapSize(count);
    scale.setRefKey(from.tonickey, false);
    // The lowest used step becomes the tonic, on the source's tonic key and
    // at its frequency.
    scale.setRefFreq(false, from.tonicFreq);
    scale.autoMap(kMapChromatically, false);
    scale.suspendMappingUpdates = false;
    scale.rebuildMapping(true);
    // A new scale starts unchanged: its own definition is the reference and
    // nothing is marked changed.
    scale.restoreReference();
}

}  // namespace rareri
