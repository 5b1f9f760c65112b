#include "master/editor/Control/ParameterReflection.h"

#include "master/editor/Control/TagRanges.h"

#include <cmath>

namespace rareri {

namespace {

constexpr int kSendDump = 1;
constexpr int kMacroRefFreqRange = 655;
constexpr int kRangeHzUp = 656;
constexpr int kRangeHzDown = 657;
constexpr int kGraphsPage = 2;

}  // namespace

ParameterReflection reflectParameter(int tag, float value, const ParameterContext& context)
{
    ParameterReflection out;
    out.value = value;
    if (tag == kSendDump) {
        out.value = std::trunc(value);
        return out;
    }
    if (tag == kMacroRefFreqRange) {
        // The range shows as a ratio and as Hz above and below the reference.
        out.alsoShown = {{kRangeHzUp, value}, {kRangeHzDown, value}};
        return out;
    }
    const int step = stepIndexOfCell(tag, kTonicRatio);
    if (step < 0) return out;
    if (step == context.stepCount - 1) {
        // The period's ratio cell: the scale information shows it in both
        // forms, unless a creator made the scale (its own panel shows it).
        if (!context.creatorBuilt) out.alsoShown = {{kScaleInfoPeriod, value}, {kScaleInfoPeriodLog, value}};
        out.harmonics.push_back({kAllHarmonicNumbers, -1, kStepRatioChanged});
    } else if (context.page == kGraphsPage) {
        out.harmonics.push_back({-1, step + 1, kStepRatioChanged});
    }
    return out;
}

}  // namespace rareri
