#pragma once
// The two prime tables of the editor (the selected Snap macro's and the
// Setup's "SNAP PRIMES"): their cell edits, resets and the macro's snap
// menu, all as records the engine applies.

#include "master/engine/RareriEditorTags.h"
#include "master/editor/EditorArea.h"
#include "master/editor/PrimeTables/PrimeCellEdits.h"
#include "master/model/Macro.h"
#include "master/model/Ratio.h"

#include <cstdint>
#include <vector>

namespace rareri {

class Plug;

// The exponent columns' tags are the model's parameter ids (Macro.h).
enum PrimeTableTag {
    kMacroSnapPrimeTableEnable = 704,
    kResetMacroPrimeTable = 708,
    kSetupPrimeTableEnable = 711,
};

// Exponent cells hold their bound linearly over -2048 .. 2048.
float exponentCellValue(int exponent);
int exponentOfCellValue(float value);

class PrimeTablesArea : public EditorArea {
public:
    explicit PrimeTablesArea(PlugEd& editor);

    bool controlChanged(int tag, float value) override;

    // Per table (0 the macro's, 1 the Setup's): the row last pressed (-1
    // none) and the rows of a multi-row edit with their values at its start.
    struct TableEdit {
        int currentRow = -1;
        std::vector<PrimeRowStart> rows;
    };
    TableEdit macroTable;
    TableEdit setupTable;

private:
    Plug& plug();
    int selectedMacroScale();
    int selectedMacroInList();
    // The snap settings of the Setup or of the selected macro, read while
    // the engine applies nothing.
    struct SnapSettings {
        int primeLimit = 0;
        Ratio maxError;
        double tenneyHeight = 0.0;
        int compoundLimit = 0;
        PrimeSettings table;
        bool found = false;
    };
    SnapSettings readSnapSettings(bool setup);
    void editCell(int tag, uint64_t tableTag, PrimeColumn column, float value);
    void copySetupIntoMacro();
};

}  // namespace rareri
