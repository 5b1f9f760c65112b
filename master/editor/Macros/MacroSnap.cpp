/*
 * Turns a macro step-list entry into the ratio that a snap or a chosen approximation would set.
 * setupSnapLimits copies the Setup's snap settings and, when the active scale's period is a
 * whole-number ratio, adds that period, reduced, as the comma. entryValue finds the ratio an entry
 * starts from. snappedEntryValue and entryApproximations pass that ratio and the limits to the
 * ratio snapper, and approximationChange turns one chosen approximation into a change. A result is
 * none when it would leave a set value as it is, so callers apply only real changes.
 */
#include "master/editor/Macros/MacroSnap.h"

#include "master/editor/Control/SetupSnapLimits.h"
#include "master/engine/Plug.h"
#include "master/model/RatioSnap.h"
#include "master/model/Scale.h"

#include <mutex>

namespace rareri {

namespace {

// Compares both terms exactly, so 2/1 and 4/2 count as different, and a snap that only rewrites a
// set value's form still counts as a change.
bool sameRatio(const Ratio& a, const Ratio& b) { return a.num == b.num && a.den == b.den; }

}  // namespace

MacroSnapLimits setupSnapLimits(Plug& plug)
{
    MacroSnapLimits limits{setupSnapSettings(plug)};
    // With no active scale the comma stays at -1/1, which means none.
    if (ScaleHandle& active = plug.activeScale()) {
        // The period is copied under the scale's lock, and the reduction then works on the copy,
        // not on the scale itself.
        std::lock_guard<Scale> lock(*active);
        Ratio period = active->definition.period;
        // A period that is not a whole-number ratio gives no comma.
        if (isIntegerRatio(period)) {
            reduceRatio(period.num, period.den);
            limits.comma = period;
        }
    }
    return limits;
}

std::optional<MacroEntryValue> entryValue(const MacroPageAccess& page, const MacroFacts& facts, int entry,
                                          bool discrete)
{
    // A negative entry, or one past the end of the list of its kind, has no value.
    if (entry < 0) return std::nullopt;
    const auto at = static_cast<size_t>(entry);
    if (!discrete) {
        if (at >= facts.stepMods.size()) return std::nullopt;
        return MacroEntryValue{facts.stepMods[at].amount, true};
    }
    if (at >= facts.discreteStepMods.size()) return std::nullopt;
    const DiscreteStepMod& mod = facts.discreteStepMods[at];
    // A Switch step holds one value per switch position, and the macro's current position picks
    // which one is used.
    const Ratio value = mod.values[static_cast<size_t>(page.switchPosition(facts.index))];
    // A numerator of -1 marks the value as unset.
    if (value.num != -1.0) return MacroEntryValue{value, true};
    // Unset: the step plays its own ratio, which is where the snap starts.
    Ratio own;
    // With no active scale, own stays a default Ratio and the result is still reported as unset.
    if (ScaleHandle& active = page.plug.activeScale()) {
        std::lock_guard<Scale> lock(*active);
        own = active->stepIndexRatio(mod.step);
    }
    return MacroEntryValue{own, false};
}

std::optional<Ratio> snappedEntryValue(const MacroEntryValue& from, bool discrete, const MacroSnapLimits& limits,
                                       std::string* failure)
{
    // A Bend amount that is already a whole-number ratio needs no snap; a Switch value always goes
    // on to the snapper.
    if (!discrete && isIntegerRatio(from.value)) return std::nullopt;
    // The snapper leaves its result in num and den, which are read only after a Snapped result.
    double num = from.value.num, den = from.value.den;
    const SnapResult result =
        snapToRatio(limits.primeLimit, limits.compoundLimit, limits.measure, num, den, limits.primeTable(),
                    from.value.value(), limits.maxErrorUnits, limits.maxTenneyHeight, limits.comma.num,
                    limits.comma.den, failure, limits.timeLimitMs);
    // Any result but Snapped gives none; the caller tells a failure apart by the text in *failure.
    if (result != SnapResult::Snapped) return std::nullopt;
    const Ratio snapped = makeClampedRatio(num, den);
    // An unset entry always takes the result, even when it equals the step's own ratio, so its
    // value becomes set.
    if (from.set && sameRatio(snapped, from.value)) return std::nullopt;
    return snapped;
}

std::vector<RatioApproximation> entryApproximations(const MacroEntryValue& from, const MacroSnapLimits& limits)
{
    // Uses the same limits and comma as the snap, starting from the entry's value as a decimal.
    return findBestApproximations(limits.primeLimit, limits.compoundLimit, limits.measure, limits.primeTable(),
                                  from.value.value(), limits.maxErrorUnits, limits.maxTenneyHeight, limits.comma.num,
                                  limits.comma.den);
}

std::optional<Ratio> approximationChange(const MacroEntryValue& from, const RatioApproximation& chosen)
{
    // Clamped the same way as a snap result, so both menu items compare and store their ratios
    // alike.
    const Ratio r = makeClampedRatio(chosen.num, chosen.den);
    if (from.set && sameRatio(r, from.value)) return std::nullopt;
    return r;
}

}  // namespace rareri
