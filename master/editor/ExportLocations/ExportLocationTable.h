#pragma once
// The bulk export's locations as a table of the setup page: one row per
// entry of the preference "ExportLocations" (LOCATION, FORMAT, REMOVE).
// The table only reports requests to its listener: the add-row marker asks
// for a new location (774, value 0), a press on a row's REMOVE cell asks to
// remove that row (775, value the row); its format menus show the stored
// formats.

#include "Libraries/UI/Widgets/Tables/nTable.h"

class VaneGlobalPreferences;

namespace rareri {

class ExportLocationTable : public nTable {
public:
    static constexpr int kRowHeight = 22;

    ExportLocationTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener, VGEditor* editor,
                        const stbtt_fontinfo* font, VaneGlobalPreferences& preferences);

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onInsertMarkerClicked(const CPoint& where) override;
    // The rows, then each row's format from its stored entry.
    void refreshRows(bool rebuildCells) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "ExportLocationTable" || nTable::isTypeOf(name);
    }

private:
    void tell(int tag, float value);
    VaneGlobalPreferences& preferences;
};

// The number of stored locations (0 without the preference), at most 100.
int exportLocationCount(VaneGlobalPreferences& preferences);

}  // namespace rareri
