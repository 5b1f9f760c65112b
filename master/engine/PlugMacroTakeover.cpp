// Takeover of a global macro's value: a value the MIDI control or a macro
// edit left as the macro's takeover point holds until the host parameter
// passes it (or goes to its neutral value); a Priority adjuster meanwhile
// moves its step by the adjusters that are not held.
#include "master/engine/Plug.h"
#include "master/engine/EditorLink.h"
#include "master/model/Ratio.h"
#include "master/model/Scale.h"

#include <cmath>
#include <mutex>
#include <span>

namespace rareri {

namespace {

constexpr int32_t kTagTransposeDrift = 700;
constexpr int32_t kFirstStepTag = 2001;

// The normalised takeover rule of Priority adjusters and Randomise macros.
float takeNormalised(float s, float v, int32_t op)
{
    if (s == -1.0f) return s;
    if (op != 2) return v == 0.0f ? -1.0f : s;
    if (v == 0.5f) return -1.0f;
    if (s == 0.5f) return v;
    const bool crossed = (v < 0.5f && s >= 0.5f) || (v > 0.5f && s <= 0.5f);
    return crossed ? -1.0f : s;
}

// The factor by which adjuster P moves its step at normalised value x.
double adjusterFactor(const Macro& p, double x)
{
    const double r = p.adjusterRange.value();
    switch (p.macroOperator) {
        case 0: return std::pow(r, x);
        case 1: return std::pow(1.0 / r, x);
        case 2: return std::pow(r, 2.0 * x - 1.0);
        default: return 1.0;
    }
}

// A macro's takeover value against one value v of its parameter (key: v as
// a key, for Transpose and Reference frequency step macros); true when it
// reset a Transpose macro's drift.
bool followTakeover(Macro& macro, float v, int key)
{
    const float s = macro.lastControlValue.load();
    switch (macro.type) {
        case kMacroTypePriorityAdjuster: {
            const int step = macro.adjusterStep.load();
            if (step < 0 || step >= kMaxStepsPerPeriod) return false;
            macro.lastControlValue.store(
                macro.pickup != 0 && s != -1.0f ? -1.0f : takeNormalised(s, v, macro.macroOperator));
            return false;
        }
        case kMacroTypeRefFreqStep:
        case kMacroTypeTranspose: {
            if (s == -1.0f) return false;
            // The middle key ends the takeover; one held at the middle
            // takes the key; a key across the middle ends it.
            float next = s;
            if (key == 64)
                next = -1.0f;
            else if (s == 64.0f)
                next = static_cast<float>(key);
            else if ((key <= 63 && s >= 64.0f) || (key >= 65 && s <= 64.0f))
                next = -1.0f;
            macro.lastControlValue.store(next);
            if (next == -1.0f && macro.type == kMacroTypeTranspose && macro.transposeType >= 2 && macro.allowDrift &&
                macro.resetDriftTrigger == 1) {
                macro.lastTransposeSteps.store(0);
                macro.driftFactor.store(1.0);
                return true;
            }
            return false;
        }
        case kMacroTypeRandomise: {
            if (s == -1.0f) return false;
            const float next = takeNormalised(s, v, macro.macroOperator);
            macro.lastControlValue.store(next);
            if (next == -1.0f && macro.regenTrigger == 1) macro.redrawRandomValues();
            return false;
        }
        default: return false;
    }
}

}  // namespace

void Plug::setTakeover(Macro& macro, int scale, int m, float value)
{
    macro.lastControlValue.store(value);
    std::array<float, 2> earlier{};
    if (scale == -1 && m >= 0 && m < kNumMacros) passedValues[static_cast<size_t>(m)].take(earlier);
}

void Plug::macroTakeover(int n, float v, std::span<const float> passed)
{
    struct StepMove {
        int step = -1;
        double num = 0.0;
        double den = 1.0;
    } move;
    bool driftReset = false;
    {
        std::lock_guard<std::mutex> lock(macros.mutex);
        if (n < 0 || n >= macros.count()) return;
        Macro& macro = *macros.macros[static_cast<size_t>(n)];
        if (macro.bypass) return;
        const auto keyOf = [this](float x) {
            return static_cast<int>(std::lround(toPlain(kGlobalMacroParamOffset, x)));
        };
        // The values passed on the way first: a 0 or a crossing among them
        // ends the takeover as it would have when it came.
        for (const float x : passed) driftReset |= followTakeover(macro, x, keyOf(x));
        driftReset |= followTakeover(macro, v, keyOf(v));
        const int step = macro.adjusterStep.load();
        if (macro.type == kMacroTypePriorityAdjuster && step >= 0 && step < kMaxStepsPerPeriod &&
            !macro.adjusterTemporary) {
            Ratio held;
            {
                std::lock_guard<std::mutex> ratios(adjusterRatiosMutex);
                held = adjusterRatios[static_cast<size_t>(step)];
            }
            if (held.num / held.den == -1.0) return;  // no ratio held for the step yet
            double num = held.num;
            for (int p = 0; p < macros.count(); ++p) {
                const Macro& other = *macros.macros[static_cast<size_t>(p)];
                if (other.adjusterStep.load() != step || other.lastControlValue.load() != -1.0f) continue;
                num *= adjusterFactor(other, getParameter(kGlobalMacroParamOffset + p));
            }
            move = {step, num, held.den};
        }
    }
    if (driftReset && editorLink) editorLink->showTagValue(kTagTransposeDrift, 0.0f);
    if (move.step < 0) return;
    {
        ScaleHandle& active = activeScale();
        std::lock_guard<Scale> lock(*active);
        if (active->scaleCache) return;  // a scale creator owns the steps
        reduceRatio(move.num, move.den);
        active->setStepRatio(move.step, 1, move.num, move.den);
        if (editorLink)
            editorLink->showTagValue(kFirstStepTag + move.step, static_cast<float>(active->stepSliderValue(move.step)));
    }
}

}  // namespace rareri
