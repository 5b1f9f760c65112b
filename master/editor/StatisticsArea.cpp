#include "master/editor/StatisticsArea.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"

namespace rareri {

namespace {

constexpr uint32_t kGrey = textColour(128, 128, 128);

}  // namespace

int generatorRowsWanted(bool statisticsOff, bool analyserBusy, int analyserCount, int shownRows)
{
    if (statisticsOff) return 0;
    return analyserBusy ? shownRows : analyserCount;
}

void StatisticsArea::viewsOpened()
{
    // The analyser's results are shown, never typed: disabled, drawn grey
    // but for the interval, which keeps the disabled colour of every field
    // (its grey value colour shows only while it is enabled); the propriety
    // is a name, not a value with a unit.
    for (int tag : {kPrimeLimit, kMaxVariety, kMeanVariety, kPropriety, kInterval}) {
        for (int index = editor.findNextIndexWithTag(tag, -1); index >= 0;
             index = editor.findNextIndexWithTag(tag, index)) {
            auto* field = dynamic_cast<CTTText*>(editor.getControl(index));
            if (!field) continue;
            if (tag == kInterval)
                field->setValueColour(kGrey);
            else
                field->setDisabledColour(kGrey);
            if (tag == kPropriety) field->setSplitUnit(false);
            field->setDisabled(true);
        }
    }
    analyserWasBusy = editor.effect().statsBusy.load();
    refreshGeneratorList();
}

void StatisticsArea::refreshViews(Views stale)
{
    // The analyser started or ended, or the interval measure changed.
    if (stale.has(View::statistics)) refreshGeneratorList();
}

void StatisticsArea::idle()
{
    const bool busy = editor.effect().statsBusy.load();
    if (busy == analyserWasBusy) return;
    analyserWasBusy = busy;
    refreshGeneratorList();
}

void StatisticsArea::refreshGeneratorList()
{
    nTable* list = editor.views.table(TableBox::generatorList);
    if (!list) return;
    Plug& plug = editor.effect();
    const int rows = list->getRowCount();
    const int wanted = generatorRowsWanted(plug.statsOff.load(), plug.statsBusy.load(), plug.statsGeneratorCount(), rows);
    if (wanted != rows) {
        list->setRowCount(wanted);
        list->rebuild(false, false);
        return;
    }
    list->updateRows();
}

}  // namespace rareri
