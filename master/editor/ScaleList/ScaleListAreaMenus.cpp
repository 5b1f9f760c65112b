// The scale-list area's header menus: the active scale's own menu and the
// list's MIDI menu, refilled before each opening, and their choices.
#include "master/editor/ScaleList/ScaleListArea.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/editor/ScaleList/ScaleMenus.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"
#include "master/engine/ScaleFileAlerts.h"

#include <mutex>

namespace rareri {

namespace {

// Items of the active scale's menu.
constexpr int kLoadItem = 0;
constexpr int kSaveFileItem = 1;
constexpr int kBulkExportItem = 3;

}  // namespace

COptionMenu* ScaleListArea::addMenu(int tag)
{
    // The frame shows a menu only when it holds it; it stays out of sight
    // until popped up.
    auto* menu = new COptionMenu(CRect(), this, tag);
    menu->setVisible(false);
    editor.getFrame()->addView(menu);
    return menu;
}

void ScaleListArea::openScaleMenu()
{
    if (!scaleMenu) return;
    fillScaleMenu(scaleMenu, this, *plug().activeScale());
    editor.popUpMenuAtPointer(scaleMenu);
}

void ScaleListArea::openListMenu()
{
    if (!listMenu) return;
    fillScaleListMenu(listMenu, this, select, editor.octaveLabellingStart);
    editor.popUpMenuAtPointer(listMenu);
}

void ScaleListArea::valueChanged(CControl* control)
{
    auto* menu = dynamic_cast<COptionMenu*>(control);
    if (!menu) return;
    int index = -1;
    COptionMenu* chosen = menu->getLastItemMenu(index);
    if (!chosen || index < 0) return;
    switch (const int tag = chosen->getTag()) {
        case kScaleMenu: scaleMenuChoice(index); break;
        case kScaleMenuSave: saveMenuChoice(index); break;
        case kScaleMenuExport:
            exportScaleWithDialog(editor.getFrame(), *plug().activeScale(), index);
            break;
        default: select.choose(tag, chosen, index); break;
    }
}

void ScaleListArea::scaleMenuChoice(int item)
{
    const int active = plug().activeIndex.load();
    switch (item) {
        case kLoadItem: importInto(active); break;
        case kSaveFileItem: saveScaleAs(active); break;  // a plain item only for a creator's scale
        case kBulkExportItem:
            if (auto locations = rareriPreferences().findValue("ExportLocations"))
                bulkExport(locations.get(), {plug().activeScale().get()});
            break;
        default: break;
    }
}

void ScaleListArea::saveMenuChoice(int item)
{
    const int active = plug().activeIndex.load();
    switch (item) {
        case kSaveToActive: saveOverActive(); break;
        case kSaveFile: saveScaleAs(active); break;
        default:
            // A full list takes no copy: one alert names it, as for every
            // insert into the full list.
            if (plug().scaleCount() >= PlugScaleList::kCapacity) {
                std::string name;
                {
                    ScaleHandle& scale = plug().scaleAt(active);
                    std::lock_guard<Scale> lock(*scale);
                    name = copiedScaleName(scale->definition.name);
                }
                postScaleFileErrors({scaleListFullNotice(1, "scale", name)});
            } else if (EDLEntryPtr group = makeSaveToNewScaleRecord(plug(), active, item)) {
                if (item != kSaveToNew) plug().postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
                plug().postEntry(std::move(group));
            }
            break;
    }
}

void ScaleListArea::saveOverActive()
{
    const int active = plug().activeIndex.load();
    if (active < 0 || active >= plug().scaleCount()) return;
    pendingSave = plug().scaleAt(active)->identity;
    letQueuedRecordsApply(plug());
    savePendingOverActive();
}

void ScaleListArea::savePendingOverActive()
{
    // The scale's saved state is the model's: written only while the edit
    // worker is held and no record waits for it; else the next idle step
    // tries again.
    ControlArea* control = controlAreaOf(editor);
    if (!pendingSave || !control) return;
    EngineHold hold = control->gestures().hold();
    if (!writesDirectly(plug(), hold)) return;
    const int index = plug().indexOfScale(*pendingSave);
    pendingSave.reset();
    if (index < 0) return;  // removed meanwhile: nothing to save
    Scale& scale = *plug().scaleAt(index);
    std::lock_guard<Scale> lock(scale);
    scale.restoreReference();
    plug().noteEdited();
    dirty = true;
    // No record follows a save: the list's changed marks, the table's edited
    // marks and saved values, and the scale information's saved period are
    // shown anew here.
    marksStale = true;
    editor.markStale({View::tableValues, View::scaleInfo});
}

}  // namespace rareri
