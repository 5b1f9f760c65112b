#pragma once
// The two prime tables of the editor (the selected Snap macro's and the
// Setup's "SNAP PRIMES"): their cell edits, resets and the macro's snap
// menu, all as records the engine applies.

#include "master/editor/Control/EngineHold.h"
#include "master/engine/RareriEditorTags.h"
#include "master/editor/EditorArea.h"
#include "master/editor/PrimeTables/PrimeCellEdits.h"
#include "master/model/Macro.h"
#include "master/model/Ratio.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace rareri {

class Plug;
class PrimeTable;

// The exponent columns' tags are the model's parameter ids (Macro.h).
enum PrimeTableTag {
    kMacroSnapPrimeTableEnable = 704,
    kResetMacroPrimeTable = 708,
    kGUIMacroSnapMenu = 709,
    kSetupPrimeTableEnable = 711,
};

// Exponent cells hold their bound linearly over -2048 .. 2048.
float exponentCellValue(int exponent);
int exponentOfCellValue(float value);

class PrimeTablesArea : public EditorArea {
public:
    explicit PrimeTablesArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    // A typed exponent is the same edit as one dragged to that value.
    bool takeTypedText(int tag, const char* text) override;
    Views shownViews() const override { return {View::macroPrimeTable, View::setupPrimeTable}; }
    void refreshViews(Views stale) override;
    // A new snap prime limit of the shown macro: its table's rows start
    // again from the top.
    void recordApplied(const EDLEntry& entry) override;
    void viewsOpened() override;
    void viewsClosing() override;
    // The two tables' scroll positions in the view state.
    void readSettings(const cJSON* state) override;
    void writeSettings(cJSON* state) override;
    // Shows the current settings in the tables after a change.
    void idle() override;

    // Per table (0 the macro's, 1 the Setup's): the row last pressed (-1
    // none) and the rows of a multi-row edit with their values at its start.
    struct TableEdit {
        int currentRow = -1;
        std::vector<PrimeRowStart> rows;
        // Set by a press in the table: its selected rows and the settings
        // then, from which rows takes the edited column's start values.
        std::vector<int> pressedRows;
        PrimeSettings atPress;
    };
    TableEdit macroTable;
    TableEdit setupTable;

    // The two tables while the views are open (null otherwise).
    PrimeTable* macroPrimeTable = nullptr;
    PrimeTable* setupPrimeTable = nullptr;

private:
    Plug& plug();
    int selectedMacroScale();
    int selectedMacroInList();
    // The snap settings of the Setup or of the selected macro.
    struct SnapSettings {
        int primeLimit = 0;
        Ratio maxError;
        double tenneyHeight = 0.0;
        int compoundLimit = 0;
        PrimeSettings table;
        bool found = false;  // the macro exists (always for the Setup)
        bool read = false;   // false: the engine was busy, nothing was read
    };
    struct SnapSettingsPair {
        SnapSettings setup;
        SnapSettings macro;
        const SnapSettings& of(bool wantSetup) const { return wantSetup ? setup : macro; }
    };
    // Both read under one engine hold, so the UI thread waits at most the
    // hold's own bound.
    SnapSettingsPair readSnapSettings();
    void editCell(int tag, uint64_t tableTag, PrimeColumn column, float value);
    void copySetupIntoMacro();
    // The macro's snap values go to the Setup's preference controls, its
    // prime table into the Setup's (a preference change, not an edit).
    void copyMacroIntoSetup();
    // The macro's prime table into the Setup's, once the engine is held.
    void copyPrimesIntoSetup();
    struct PrimeCopy {
        int macro;
        int scale;
    };
    std::optional<PrimeCopy> pendingPrimeCopy;
    HoldSignal holdSignal;
    // A press or focus move reached row with the rows selected: the edit
    // set of the table, each row with its current value of every column.
    void rowReached(bool setup, int row, const std::vector<int>& selected);
    void refreshTables();

    bool settingsDirty = true;
    bool macroLimitChanged = false;
    // The active scale was loaded while its macros show: the macro's table
    // starts from the top.
    bool macroTableAfresh = false;
    int shownMacro = -2;
    // The scroll positions while the tables are closed (macro's, Setup's).
    float scrolls[2] = {0.0f, 0.0f};
};

}  // namespace rareri
