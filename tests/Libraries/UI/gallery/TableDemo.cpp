/*
 * Builds the gallery's demo table by hand. A container with column headings wraps a lazy table,
 * and four columns are added through the container. Then the sort column and the row count are set
 * and the table is rebuilt before the container joins the frame.
 */
#include "tests/Libraries/UI/gallery/TableDemo.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/CFrame.h"

void addTableDemo(CFrame* frame, CControlListener* listener, VGEditor* editor)
{
    const stbtt_fontinfo* font = getTTFont("OpenSans-Regular");
    auto* box = new nTableContainer(CRect(20, 20, 620, 680), frame, -1, listener, font, 28, 4, 0xff2a2018);
    auto* table = new nLazyTable(CRect(0, 30, 600, 660), frame, -1, listener, editor, 24, 2, font, 2049, false, 3,
                                 0xffffffff, 0xff4a3020, 0xff3a3a3a);
    table->setKeyboardEnabled(true);
    box->setTable(table);
    box->addView(table);
    box->addRowNumberColumn("Step", 0, false, -1, 0xffc6af8b, 2, 0, 4, 50);
    // The value column's tags start at kTableDemoFirstTag, which the header shares with the
    // gallery.
    box->addTextValueColumn("Cents", 1, kTableDemoFirstTag, true, true, -1, 0xffc6af8b, 0xff88622e, 80, 160, 0, true);
    box->addTextColumn("Note", 2, false, -1, 0xffc6af8b, 0, "A4", false, 260, 80);
    box->addOnOffColumn("On", 3, -1, false, false, -1, 0xffc6af8b, 1, 360, 40, false);
    box->setSortColumn(1, false);
    // This matches the 2049 given to the table's constructor. The rebuild follows once the
    // columns, the sort column and the row count are all in place.
    table->setRowCount(2049);
    table->rebuild(false, true);
    frame->addView(box);
}
