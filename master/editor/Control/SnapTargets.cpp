/*
 * Turns a snap target's ratio into a snapped whole-number ratio, into the titles of the best
 * approximations, or into the records that set a chosen ratio. Both searches take their prime and
 * compound limits, measure, prime table, error bound and Tenney height from one SnapLimits and
 * count compound limits modulo the target's period. snapRecords then builds the records for the
 * chosen ratio according to the target's kind.
 */
#include "master/editor/Control/SnapTargets.h"

#include "master/engine/MasterEDLEntries.h"
#include "master/model/RatioSnap.h"

#include <cmath>

namespace rareri {

bool isWholeRatio(const Ratio& r) { return std::floor(r.num) == r.num && std::floor(r.den) == r.den; }

std::optional<Ratio> snappedRatio(const SnapTarget& target, const SnapLimits& settings, std::string* failure)
{
    // A ratio whose two parts are already whole numbers is not snapped.
    if (isWholeRatio(target.ratio)) return std::nullopt;
    double num = 1.0, den = 1.0;
    const SnapResult result = snapToRatio(settings.primeLimit, settings.compoundLimit, settings.measure, num, den,
                                          settings.primeTable(), target.ratio.value(), settings.maxErrorUnits,
                                          settings.maxTenneyHeight, target.period.num, target.period.den, failure,
                                          settings.timeLimitMs);
    // Any result other than Snapped gives no ratio.
    if (result != SnapResult::Snapped) return std::nullopt;
    return makeClampedRatio(num, den);
}

std::vector<std::string> approximationTitles(const SnapTarget& target, const SnapLimits& settings)
{
    std::vector<std::string> titles;
    for (const RatioApproximation& a :
         findBestApproximations(settings.primeLimit, settings.compoundLimit, settings.measure, settings.primeTable(),
                                target.ratio.value(), settings.maxErrorUnits, settings.maxTenneyHeight,
                                target.period.num, target.period.den)) {
        std::string title = formatApproximation(a);
        while (!title.empty() && title.back() == '\n') title.pop_back();
        titles.push_back(std::move(title));
    }
    return titles;
}

std::vector<EDLEntryPtr> snapRecords(const SnapTarget& target, const Ratio& r)
{
    std::vector<EDLEntryPtr> records;
    // Choosing the ratio the target already holds posts nothing, e.g. 3/2 chosen for a period of
    // 3/2.
    if (r.num == target.ratio.num && r.den == target.ratio.den) return records;
    switch (target.kind) {
        case SnapTarget::Kind::period:
            // A period or creator change is preceded by an adjuster update request record; a macro
            // setting gets its own record alone.
            records.push_back(makePlainEntry(kEDLAdjusterUpdateRequest));
            records.push_back(std::make_unique<PeriodEDLEntry>(target.scale, r.num, r.den, true));
            break;
        case SnapTarget::Kind::creatorParameter: {
            records.push_back(makePlainEntry(kEDLAdjusterUpdateRequest));
            auto change =
                std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kParamChange, target.scale, target.tag);
            change->paramVal1 = r.num;
            change->paramVal2 = r.den;
            records.push_back(std::move(change));
            break;
        }
        case SnapTarget::Kind::macroSetting:
            records.push_back(
                std::make_unique<MacroIntervalParamEDLEntry>(target.scale, target.macro, target.tag, r.num, r.den));
            break;
    }
    return records;
}

}  // namespace rareri
