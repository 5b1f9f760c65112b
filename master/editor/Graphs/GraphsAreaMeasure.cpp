// The interval measure and the comma ratio menu: the engine's unit changes,
// and the value texts, the tables' headings and the graphs follow it.
#include "master/editor/Graphs/EditorPlug.h"
#include "master/editor/Graphs/GraphTooltip.h"
#include "master/editor/Graphs/GraphsArea.h"
#include "master/editor/Graphs/IntervalMeasureChoice.h"
#include "master/editor/Graphs/ViewTags.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/editor/PlugEd.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Buttons/TextValueButtons.h"

#include <algorithm>
#include <cctype>

namespace rareri {

bool GraphsArea::applyIntervalMeasure()
{
    Plug& plug = editorPlug(editor);
    if (editor.intervalMeasure == 0) {
        plug.setIntervalMeasure(centsMeasure());
        return false;
    }
    // Without a usable "Comma Ratio" the unit stays as it was.
    const JsonPtr comma = rareriPreferences().findValue("Comma Ratio");
    const std::optional<LIMConvert> commas = commaMeasure(comma.get());
    if (commas) plug.setIntervalMeasure(*commas);
    return commas.has_value();
}

void GraphsArea::laidOut()
{
    // The lists that show values in commas take them again.
    if (applyIntervalMeasure()) editorPlug(editor).editorQueue.enqueue(makePlainEntry(kEDLEditorNotice32));
    // A state read with the editor open may bring another measure or side
    // of the line graph's switch: the setup rows and the switch follow.
    refreshSetupMeasureRows();
    showMeasureToggle();
}

void GraphsArea::chooseIntervalMeasure(int choice)
{
    choice = std::clamp(choice, 0, 1);
    if (choice != editor.intervalMeasure) {
        editor.intervalMeasure = choice;
        applyIntervalMeasure();
    }
    refreshValueDisplay();
    refreshSetupMeasureRows();
}

void GraphsArea::refreshSetupMeasureRows()
{
    // The setup page's rows show the comma and the snap error in the unit.
    for (const int tag : {editor.snapPreferenceTags[4], editor.snapPreferenceTags[1]})
        if (tag >= 0) editor.setParameter(tag, editor.getTagValue(tag));
}

void GraphsArea::chooseCommaRatio(int item)
{
    const std::optional<Ratio> comma = menuComma(item);
    if (!comma) {
        // "Custom...": the preference row's own field takes the typed ratio.
        editor.setCustomCommaEntry(true);
        return;
    }
    VaneGlobalPreferences& prefs = rareriPreferences();
    const JsonPtr stored = prefs.findValue("Comma Ratio");
    if (cJSON_IsObject(stored.get()) && cJSON_HasObjectItem(stored.get(), "num") &&
        cJSON_HasObjectItem(stored.get(), "den")) {
        cJSON* ratio = cJSON_CreateObject();
        cJSON_AddNumberToObject(ratio, "num", comma->num);
        cJSON_AddNumberToObject(ratio, "den", comma->den);
        prefs.setJSON("Comma Ratio", ratio);
        prefs.save();
    }
    if (editor.intervalMeasure == 1) {
        editorPlug(editor).setIntervalMeasure(LIMConvert("commas", 1.0, comma->num, comma->den));
        refreshValueDisplay();
    }
    refreshSetupMeasureRows();
}

void GraphsArea::showMeasureToggle()
{
    // The line graph's harmonics / measure switch names the unit.
    std::string unit = editorPlug(editor).getLIMConvert().unitName;
    for (char& c : unit) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int i = editor.findNextIndexWithTag(kLineGraphShowMeasureTag, -1); i >= 0;
         i = editor.findNextIndexWithTag(kLineGraphShowMeasureTag, i))
        if (auto* toggle = dynamic_cast<CDashSeparatedTextValueButton*>(editor.getControl(i)))
            toggle->setSecondText(unit.c_str());
    editor.setParameter(kLineGraphShowMeasureTag, editor.showCentsScale ? 1.0f : 0.0f);
}

void GraphsArea::refreshValueDisplay()
{
    showMeasureToggle();
    // Every area that shows values (tables, lists, the scale information,
    // the generator list, the macro settings) takes them again on the
    // editor's notice; the engine re-reads the held chord's text.
    editorPlug(editor).editorQueue.enqueue(makePlainEntry(kEDLEditorNotice32));
    editor.displayModesChanged();
    editor.setParameter(kMacroTransposeDrift, 0.0f);
    // The layout titles the tables' value columns in the new display.
    editor.relayout();
    applySettings();
    invalidateAll(true);
    refreshTooltips();
}

}  // namespace rareri
