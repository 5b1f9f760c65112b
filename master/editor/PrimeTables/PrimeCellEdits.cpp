// Prime-table cell edits.
#include "master/editor/PrimeTables/PrimeCellEdits.h"

#include <algorithm>

namespace rareri {

int primeCellValue(const PrimeSetting& row, PrimeColumn column)
{
    switch (column) {
        case PrimeColumn::enable: return row.enabled ? 1 : 0;
        case PrimeColumn::minExponent: return row.minExponent;
        case PrimeColumn::maxExponent: return row.maxExponent;
    }
    // Reached only by a column value outside the three enumerators, which then reads as 0.
    return 0;
}

int correctedPrimeCell(const PrimeSetting& row, PrimeColumn column, int value, bool movedAlong)
{
    // Only a row moved along, or a non-zero value, is held by the other bound. Typing 0 into the
    // edited row stores 0 (no bound), while a moved MAX that reaches 0 in a row with MIN at 2
    // becomes 2.
    const bool bounded = movedAlong || value != 0;
    switch (column) {
        case PrimeColumn::enable: return value != 0 ? 1 : 0;
        case PrimeColumn::minExponent:
            return bounded && row.maxExponent != 0 ? std::min(value, row.maxExponent) : value;
        case PrimeColumn::maxExponent:
            return bounded && row.minExponent != 0 ? std::max(value, row.minExponent) : value;
    }
    return value;
}

std::vector<std::pair<int, int>> primeCellEdits(const PrimeSettings& table, PrimeColumn column, int currentRow,
                                                int value, const std::vector<PrimeRowStart>& rows)
{
    std::vector<std::pair<int, int>> edits;
    auto inTable = [&table](int r) { return r >= 0 && r < int(table.size()); };
    if (!inTable(currentRow)) return edits;
    // The current row's entry comes first, and editCell takes edits.front() as the value its
    // control shows.
    const int stored = correctedPrimeCell(table[size_t(currentRow)], column, value);
    edits.emplace_back(currentRow, stored);
    const auto current = std::find_if(rows.begin(), rows.end(), [&](const PrimeRowStart& r) { return r.row == currentRow; });
    if (rows.size() < 2 || current == rows.end()) return edits;
    // The step is measured from the current row's own start. Started at 1 and stored at 3 gives a
    // step of 2, so a row that started at -1 moves to 1 before its bound applies.
    const int step = stored - current->start;
    for (const PrimeRowStart& r : rows) {
        if (r.row == currentRow || !inTable(r.row)) continue;
        const int moved = column == PrimeColumn::enable ? 1 - r.start : r.start + step;
        edits.emplace_back(r.row, correctedPrimeCell(table[size_t(r.row)], column, moved, true));
    }
    return edits;
}

}  // namespace rareri
