#pragma once
// The columns each of the master's tables starts with, as data: the tables
// (and their tests) build from these lists, and the column layout of the
// idle step moves them later. A table gets its columns only while it has
// none, so a relayout never adds them twice.

#include <cstdint>
#include <string>
#include <vector>

class nTableContainer;

namespace rareri {

// The tables of the editor that sit in a container with headings.
enum class TableBox {
    scaleList,
    macroList,
    macroStepList,
    macroDiscreteList,
    macroPrimeTable,
    setupPrimeTable,
    tuningTable,
    generatorList,
    exportLocations,
    count
};

// One column and its heading. Cell types: 0 row number from 1, 2 fixed
// text, 3 name, 4 value text, 5 selector, 6 toggle, 8 option menu.
struct ColumnSpec {
    std::string title;
    int type = 4;
    int64_t tag = -1;  // -1: no cell tag
    float x = 0;
    float width = 0;
    bool readOnly = true;
    int alignment = 1;    // 0 left, 1 centre
    uint32_t colour = 0;  // text colours 0xAARRGGBB
    uint32_t colour2 = 0;
    int32_t headingTag = -1;
    bool headingActive = false;
    bool tagPlusRow = true;  // the cell of row r has tag + r
    // Fixed text (type 2) or menu items separated by the two characters "\\n" (type 8): a literal,
    // since the table keeps the pointer.
    const char* text = nullptr;
};

// The starting columns of a table; unitName is the interval measure's
// upper-case unit name, which titles the tuning table's measure column.
std::vector<ColumnSpec> columnsOf(TableBox table, const std::string& unitName = "CENTS");

// Adds the columns to the container's table and headings. Nothing without a
// table in the container.
void addColumns(nTableContainer& container, const std::vector<ColumnSpec>& columns);

}  // namespace rareri
