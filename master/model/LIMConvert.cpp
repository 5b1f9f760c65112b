/*
 * Converts between ratios and a logarithmic unit fixed by a period ratio and a number of units per
 * period, and caches the period's value, its logarithm and two spellings of the unit name.
 * SharedIntervalMeasure hands out copies under a mutex, so a reader never sees a measure that is
 * only partly written.
 */
#include "master/model/LIMConvert.h"

#include <cctype>
#include <cmath>
#include <utility>

namespace rareri {

LIMConvert::LIMConvert(std::string unitName, double unitsPerPeriod, double periodNum, double periodDen)
    : unitsPerPeriod(unitsPerPeriod), periodNum(periodNum), periodDen(periodDen), unitName(std::move(unitName))
{
    update();
}

void LIMConvert::update()
{
    periodValue = periodNum / periodDen;
    logPeriod = std::log(periodValue);
    unitNameUpper = unitName;
    // toupper is given an unsigned char because passing a negative char to it is undefined
    // behaviour.
    for (char& c : unitNameUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    unitNameCapitalised = unitName;
    if (!unitNameCapitalised.empty())
        unitNameCapitalised[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(unitNameCapitalised[0])));
}

Ratio ratioPower(const LIMConvert& measure, double units)
{
    // Example: with 1 unit per 3/2 and units = -2, e = 2, a = 9, b = 4, giving 4/9. With 1200
    // cents per 2/1 this branch is skipped and 2^(units/1200) is used.
    if (measure.unitsPerPeriod == 1.0 && isIntegral(units) && isIntegral(measure.periodNum) &&
        isIntegral(measure.periodDen)) {
        // A negative power inverts the period, keeping both parts whole.
        const double e = std::fabs(units);
        const double a = std::pow(measure.periodNum, e);
        const double b = std::pow(measure.periodDen, e);
        // A power that overflows to infinity falls through to the floating formula below.
        if (std::isfinite(a) && std::isfinite(b)) return units < 0 ? Ratio{b, a} : Ratio{a, b};
    }
    return makeClampedRatio(std::pow(measure.periodValue, units / measure.unitsPerPeriod), 1.0);
}

LIMConvert SharedIntervalMeasure::get() const
{
    std::lock_guard<std::mutex> hold(mutex);
    return measure;
}

void SharedIntervalMeasure::set(const LIMConvert& m)
{
    // The copy is updated before the lock is taken, so the lock covers only the move.
    LIMConvert copy = m;
    copy.update();
    std::lock_guard<std::mutex> hold(mutex);
    measure = std::move(copy);
}

}  // namespace rareri
