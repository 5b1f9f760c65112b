#pragma once
// The interval measure: a logarithmic unit defined by a number of units per
// period ratio (1200 "cents" per 2/1 by default), converting ratios to units
// and back.

#include "master/model/Ratio.h"

#include <cmath>
#include <mutex>
#include <string>

namespace rareri {

class LIMConvert {
public:
    LIMConvert(std::string unitName = "cents", double unitsPerPeriod = 1200.0, double periodNum = 2.0,
               double periodDen = 1.0);
    virtual ~LIMConvert() = default;
    LIMConvert(const LIMConvert&) = default;
    LIMConvert& operator=(const LIMConvert&) = default;

    // Recomputes the derived fields; call after changing any stored field.
    void update();

    // unitsPerPeriod * ln(r) / ln(periodValue).
    double ratioToUnits(double r) const { return unitsPerPeriod * std::log(r) / logPeriod; }
    // periodValue ^ (units / unitsPerPeriod).
    double unitsToValue(double units) const { return std::pow(periodValue, units / unitsPerPeriod); }

    double unitsPerPeriod;
    double periodNum;
    double periodDen;
    double periodValue = 0.0;  // derived
    double logPeriod = 0.0;    // derived
    std::string unitName;
    std::string unitNameUpper;        // derived
    std::string unitNameCapitalised;  // derived
};

// The interval of the given number of units: exact integer powers of the
// period's parts when the measure has 1 unit per whole-number period and the
// units are whole, else periodValue^(units / unitsPerPeriod) clamped over 1.
Ratio ratioPower(const LIMConvert& measure, double units);

// The effect's interval measure: the editor changes it while the edit worker
// and the statistics read it, so every access goes through a lock and readers
// get a copy.
class SharedIntervalMeasure {
public:
    LIMConvert get() const;
    // Stores a measure (its derived fields recomputed).
    void set(const LIMConvert& measure);

private:
    mutable std::mutex mutex;
    LIMConvert measure;
};

}  // namespace rareri
