// The export-location table.
#include "master/editor/ExportLocations/ExportLocationTable.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "master/editor/ExportLocations/ExportLocationsArea.h"

#include <cJSON.h>

#include <algorithm>

namespace rareri {

namespace {
// Kit words: selected text (204, 204, 204), selection (11, 23, 32),
// separators (16, 28, 38).
constexpr uint32_t kSelectedText = 0xffcccccc;
constexpr uint32_t kSelection = 0xff20170b;
constexpr uint32_t kSeparator = 0xff261c10;
// The REMOVE cell is the third column, index 2, after LOCATION and FORMAT. A press there is
// reported instead of being passed to the table.
constexpr size_t kRemoveColumn = 2;
}  // namespace

ExportLocationTable::ExportLocationTable(const CRect& rect, CFrame* frame, long tag, CControlListener* listener,
                                         VGEditor* editor, const stbtt_fontinfo* font,
                                         VaneGlobalPreferences& preferences)
    : nTable(rect, frame, tag, listener, editor, kRowHeight, 1, font, kMaxExportLocations, true, 0, kSelectedText,
             kSelection, kSeparator),
      preferences(preferences)
{
    setHorizontalScrolling(false);
    // Keeps the headings and rows clear of the box's border.
    setMargins(16, 2, 16, 2);
}

// Sends the request as a CTagUpdate to the listener, the same path a control change takes. With no
// listener the request is dropped.
void ExportLocationTable::tell(int tag, float value)
{
    CControlListener* to = getListener();
    if (!to) return;
    CTagUpdate update(CRect(), to, tag);
    update.setValue(value);
    to->valueChanged(&update);
}

CMouseEventResult ExportLocationTable::onMouseDown(CPoint& where, int32_t buttons)
{
    const CPoint local = toChild(where);
    // Presses on a bar go straight to the base table; only presses in the row area are checked
    // against REMOVE.
    nTableRow* row = barAt(where) == Bar::none ? rowAt(local) : nullptr;
    if (row && columns.size() > kRemoveColumn) {
        const TableColumn& remove = columns[kRemoveColumn];
        // Column positions are relative to the row. With a row left of 16, a local x of 300 gives
        // 284, which hits when remove.x <= 284 < remove.x + width.
        const CCoord x = local.x - row->getViewSize().left;
        if (x >= remove.x && x < remove.x + remove.width) {
            // The row number travels as the float value, and ExportLocationsArea rounds it back
            // with lround.
            tell(kExportTableRemove, float(row->getRowNumber()));
            // No moved or up events follow, so the base table starts no selection or drag from
            // this press.
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
        }
    }
    return nTable::onMouseDown(where, buttons);
}

CMouseEventResult ExportLocationTable::onInsertMarkerClicked(const CPoint&)
{
    tell(kAddExportLocation, 0.0f);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void ExportLocationTable::refreshRows(bool rebuildCells)
{
    // The base refresh runs first, so rowViews matches rowCount before the stored formats are
    // written.
    nTable::refreshRows(rebuildCells);
    JsonPtr stored = preferences.findValue("ExportLocations");
    if (!stored || !cJSON_IsArray(stored.get())) return;
    // The loop is bounded by both rowCount and rowViews. A stored array shorter than the table
    // yields no item, so cJSON_IsNumber fails and that row is left alone.
    for (int i = 0; i < rowCount && i < int(rowViews.size()); ++i) {
        const cJSON* format = cJSON_GetObjectItem(cJSON_GetArrayItem(stored.get(), i), "format");
        // Each row's format cell has its own tag, kExportTableFormat + row (row 3 gives 80103).
        // That tag is how controlChanged finds the row.
        if (cJSON_IsNumber(format)) rowViews[size_t(i)]->setCellValue(kExportTableFormat + i, float(format->valuedouble));
    }
}

int exportLocationCount(VaneGlobalPreferences& preferences)
{
    JsonPtr stored = preferences.findValue("ExportLocations");
    const int count = stored && cJSON_IsArray(stored.get()) ? cJSON_GetArraySize(stored.get()) : 0;
    // A preference with more than 100 entries shows only the first 100.
    return std::min(count, kMaxExportLocations);
}

}  // namespace rareri
