/*
 * Sends the cancel to a holding table row, else to any non-null holder.
 */
#include "Libraries/UI/Widgets/Tables/TablePress.h"

#include "Libraries/UI/Widgets/Tables/nTableRow.h"

void cancelHeldPress(CView* holder)
{
    if (auto* row = dynamic_cast<nTableRow*>(holder))
        row->abandonPress();
    else if (holder)
        holder->forgetPress();
}
