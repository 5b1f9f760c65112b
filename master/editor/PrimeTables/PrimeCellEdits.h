#pragma once
// Edits of prime-table cells: the exponent bounds kept in order, and one
// edit spread over several selected rows by the same integer step.

#include "master/model/Primes.h"

#include <vector>

namespace rareri {

enum class PrimeColumn { enable, minExponent, maxExponent };

// A row of the edit and the value its edited column had when the edit began.
struct PrimeRowStart {
    int row;
    int start;
};

// The value of a column of a row (enable as 1 or 0).
int primeCellValue(const PrimeSetting& row, PrimeColumn column);

// The edited column's new value of a row: an exponent p, kept on its side
// of a non-zero other bound (0 stays 0, no bound, in the row edited; a row
// moved along with it is held to its bound whatever it reaches); enable as 1
// or 0.
int correctedPrimeCell(const PrimeSetting& row, PrimeColumn column, int value, bool movedAlong = false);

// The new values of the edited column, row by row (row, value): the current
// row takes value; with two or more rows in the set (the current one among
// them) every other row moves from its start value by the current row's
// step, or toggles its own start value (enable). Rows outside the table are
// left out.
std::vector<std::pair<int, int>> primeCellEdits(const PrimeSettings& table, PrimeColumn column, int currentRow,
                                                int value, const std::vector<PrimeRowStart>& rows);

}  // namespace rareri
