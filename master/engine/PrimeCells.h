#pragma once
// One cell of a prime table (a macro's or the Setup one): its columns' tags,
// and the read and write of a cell's value in a column.

#include "master/model/Primes.h"

#include <cstdint>

namespace rareri {

inline constexpr uint64_t kTagSnapPrimeTableEnable = 704;
inline constexpr uint64_t kTagSnapPrimeTableMinExp = 706;
inline constexpr uint64_t kTagSnapPrimeTableMaxExp = 707;
inline constexpr uint64_t kTagSetupPrimeTableEnable = 711;
inline constexpr uint64_t kTagSetupPrimeTableMinExp = 713;
inline constexpr uint64_t kTagSetupPrimeTableMaxExp = 714;

// The cell's value in a column (1 or 0 for the enable column).
inline double primeCell(const PrimeSetting& cell, uint64_t column, uint64_t enable, uint64_t minExp)
{
    if (column == enable) return cell.enabled ? 1.0 : 0.0;
    return column == minExp ? cell.minExponent : cell.maxExponent;
}

// False for a column the table does not have.
inline bool writePrimeCell(PrimeSetting& cell, uint64_t column, double value, uint64_t enable, uint64_t minExp,
                           uint64_t maxExp)
{
    if (column == enable)
        cell.enabled = value != 0.0;
    else if (column == minExp)
        cell.minExponent = static_cast<int32_t>(value);
    else if (column == maxExp)
        cell.maxExponent = static_cast<int32_t>(value);
    else
        return false;
    return true;
}

}  // namespace rareri
