#include "Libraries/UI/Widgets/Tables/TablePress.h"

#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Tables/nTableRow.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"

void cancelHeldPress(CView* holder)
{
    if (auto* field = dynamic_cast<CTTText*>(holder)) {
        field->forgetPress();
    } else if (auto* button = dynamic_cast<nKickButton*>(holder)) {
        if (button->getValue() != 0) {
            button->setValue(0);
            button->setDirty(true);
            button->endEdit();
        }
    } else if (auto* row = dynamic_cast<nTableRow*>(holder)) {
        row->abandonPress();
    } else if (holder) {
        // Any other cell (a fader, say) ends its drag as an alert ends it.
        holder->forgetPress();
    }
}
