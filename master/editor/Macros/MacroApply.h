#pragma once
// Turning what the macros do into the scale itself: "Apply to scale and
// reset" rewrites the active scale and returns the included macros to their
// defaults, "Apply to new copy" (and "... and reset") inserts a changed copy
// after it. Step factors become step ratios and the reference factor the
// reference frequency; a per-note scale morph cannot be said in steps, so
// the scale is then rebuilt from the 128 published frequencies. Everything
// reaches the engine as records in one undo step.

#include "master/editor/Macros/MacroPoster.h"
#include "master/model/Ratio.h"
#include "master/model/ScaleDefinition.h"

#include <array>
#include <functional>
#include <optional>

namespace rareri {

class Plug;
class Scale;

// A step ratio times a factor: the numerator takes it while it stays whole,
// else the ratio becomes (num x a / den) / 1.
Ratio scaledStepRatio(Ratio r, double factor);

// which: 0 the global macros, 1 the scale's, 2 both.
struct MacroApplyScope {
    int which = 0;
    bool global() const { return which != 1; }
    bool scale() const { return which != 0; }
};

class MacroApplier {
public:
    // defaultValue: the parameter's default for the macro at that index of
    // its list (the macro menu's rule).
    MacroApplier(Plug& plug, MacroPoster& poster, std::function<float(int parameter, bool scaleList, int macro)> defaultValue)
        : plug(plug), poster(poster), defaultValue(std::move(defaultValue))
    {}
    void applyToScale(MacroApplyScope scope);
    void applyToCopy(MacroApplyScope scope, bool reset);

private:
    bool fullRetune(MacroApplyScope scope);
    double stepFactor(MacroApplyScope scope, int n);
    double referenceFactor(MacroApplyScope scope);
    void resetIncluded(MacroApplyScope scope);
    // The 128 published frequencies, or an alert and none while nothing has
    // been published yet.
    std::optional<std::array<double, kNumKeys>> publishedTuningOrAlert();
    // The active scale rebuilt from the published frequencies f.
    void retune(Scale& copy, const std::array<double, kNumKeys>& f, int stepUpdateMode, bool update);

    Plug& plug;
    MacroPoster& poster;
    std::function<float(int, bool, int)> defaultValue;
};

}  // namespace rareri
