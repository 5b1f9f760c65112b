#include "master/editor/ScaleList/ScaleListArea.h"
#include "master/editor/Control/EngineHold.h"
#include "master/editor/ScaleList/ScaleSelectorText.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Statics/PresetFolders.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/CFrame.h"
#include "Platform/os/Alerts.h"
#include "master/editor/MasterFiles.h"
#include "master/editor/PlugEd.h"
#include "master/editor/PopupMenus.h"
#include "master/editor/ScaleList/ScaleExport.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/editor/ScaleList/ScaleListRecords.h"
#include "master/editor/TableColumns.h"
#include "master/engine/Plug.h"
#include "master/engine/PlugScaleList.h"
#include "master/engine/RareriEditorTags.h"
#include "master/engine/RareriPreferences.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace rareri {

namespace {

constexpr const char* kAlertTitle = "Orvix Rareri";
// The dialogs' file type of a scale file (the first of masterFileTypes).
constexpr int kScaleFileType = 0;

bool hasDropExtension(CFrame* frame, const char* extension)
{
    const auto& known = frame->getDropFileExtensions();
    return std::find(known.begin(), known.end(), extension) != known.end();
}

}  // namespace

ScaleListArea::ScaleListArea(PlugEd& editor)
    : EditorArea(editor), select(*static_cast<Plug*>(editor.getEffect()), editor)
{}

Plug& ScaleListArea::plug() const { return *static_cast<Plug*>(editor.getEffect()); }

void ScaleListArea::registerWidgets(WidgetRegistry& registry)
{
    registerScaleSelectorText(registry);
    registry.add("ScaleListContainer", [this](const LayoutElement& e) -> CView* {
        const stbtt_fontinfo* font = getTTFont("Montserrat-Bold");
        auto* box = new nTableContainer(e.rect, e.frame, -1, e.listener, font, 25, 4, 0xff402e16);
        const CRect inside(0, 25, e.rect.width(), e.rect.height());
        auto* table = new ScaleList(inside, e.frame, e.tag, e.listener, &e.editor, font, plug());
        table->presetsFolder = [this] { return editor.scalesFolderName(); };
        box->setTable(table);
        box->addView(table);
        addColumns(*box, columnsOf(TableBox::scaleList));
        // The "#" and MORPH headings carry the Scale and Morph Scale tags
        // for their MIDI-learn marks only: a press on them chooses nothing.
        // The NAME heading ignores presses too.
        for (const int32_t learnTag : {kParamScale, kParamMorphScale})
            if (nTableHeading* heading = box->findHeading(learnTag)) heading->setLocked(true);
        if (box->getHeadings().size() > 2) box->getHeadings()[2]->setLocked(true);
        container = box;
        morphShown = false;
        list = table;
        dirty = true;
        scrollRead = true;
        return box;
    });
}

void ScaleListArea::viewsOpened()
{
    // The list takes scale files of any case; it checks each itself. The
    // framework opens a frame with drops off.
    if (CFrame* frame = editor.getFrame()) {
        frame->setDropActive(true);
        if (!hasDropExtension(frame, "*")) frame->addDropFileExtension("*");
    }
    // On opening the active row is marked where the list's kept scroll
    // leaves it: the list is not scrolled to it.
    shownActive = -1;
    // Made once per opening (a master that regains the tuning opens its
    // views again on the same frame).
    if (editor.getFrame() && !scaleMenu) {
        scaleMenu = addMenu(kScaleMenu);
        listMenu = addMenu(kScaleListMenu);
    }
    dirty = true;
}

void ScaleListArea::viewsClosing()
{
    // A save still waiting for the worker is made now, or said not to be:
    // no idle step of these views comes to make it.
    if (pendingSave) {
        letQueuedRecordsApply(plug());
        savePendingOverActive();
        if (pendingSave) {
            pendingSave.reset();
            Alerts::post("Orvix Rareri", "The scale was not saved: the engine was busy. Please try again.");
        }
    }
    container = nullptr;
    scaleMenu = listMenu = nullptr;
    if (list && !scrollRead && !scrollHanded) scroll = list->getScrollY();
    list = nullptr;
}

void ScaleListArea::readSettings(const cJSON* state)
{
    const cJSON* fraction = cJSON_GetObjectItemCaseSensitive(savedViewState(state, "ScaleList"), "scroll");
    if (!cJSON_IsNumber(fraction)) {
        // A loaded view state without the list's leaves nothing of the state
        // before it to keep while the window is closed.
        if (savedViewStates(state) && !list) {
            scroll = 0.0f;
            scrollRead = false;
        }
        return;
    }
    scroll = std::clamp(float(fraction->valuedouble), 0.0f, 1.0f);
    scrollRead = true;
}

void ScaleListArea::writeSettings(cJSON* state)
{
    // A scroll read but not drawn yet is still the one to keep.
    if (list && !scrollRead && !scrollHanded) scroll = list->getScrollY();
    if (cJSON* view = freshViewState(state, "ScaleList")) cJSON_AddNumberToObject(view, "scroll", scroll);
}

std::vector<int32_t> rowsSelectedBy(const ScaleListEDLEntry& entry)
{
    if (entry.action == ScaleListEDLEntry::kSelect) return entry.indices;
    if (entry.action != ScaleListEDLEntry::kMove) return {};
    // Where each moved scale went: the position whose old index it was.
    std::vector<int32_t> rows;
    const std::vector<int32_t>& order = entry.indices;
    for (int32_t x : entry.selection) {
        const auto at = x >= 0 && size_t(x) < order.size() && order[size_t(x)] == x ? order.begin() + x
                                                                                    : std::find(order.begin(), order.end(), x);
        rows.push_back(int32_t(at - order.begin()));
    }
    return rows;
}

void ScaleListArea::recordApplied(const EDLEntry& entry)
{
    // Any record may change or save a scale: the marks are read again.
    marksStale = true;
    // Another active scale and a state read select the active row; the
    // active scale named again keeps the rows the user selected.
    if ((entry.kind == kEDLScale && static_cast<const ScaleEDLEntry&>(entry).whichScale == 0 &&
         static_cast<const ScaleEDLEntry&>(entry).update) ||
        entry.kind == kEDLEditorStateNotice)
        selectActive = true;
    // The rows a list record selects, and whether it brings the active row
    // into view. A record that changes which scales there are, or selects
    // none by name, selects the active row; a load keeps the selection.
    if (entry.kind != kEDLScaleList) return;
    const auto& e = static_cast<const ScaleListEDLEntry&>(entry);
    rowsToSelect = rowsSelectedBy(e);
    if (rowsToSelect.empty() && e.action != ScaleListEDLEntry::kLoad) selectActive = true;
    revealActive = revealActive || (e.action == ScaleListEDLEntry::kSelect && e.reveal);
}

void ScaleListArea::refreshViews(Views stale)
{
    if (stale.has(View::scaleList)) dirty = true;
}

void ScaleListArea::idle()
{
    savePendingOverActive();
    if (!list) return;
    list->setKeyboardEnabled(editor.acceptKeyboardInput);
    if (scrollRead) {
        list->setScrollY(scroll);
        list->invalid();
        scrollRead = false;
        scrollHanded = true;
    } else if (scrollHanded && std::abs(list->getScrollY() - list->reachedFractionY(scroll)) < 1e-4f) {
        scrollHanded = false;
    }
    // The MORPH column shows while a Scale morph macro can follow the morph scale.
    if (const bool morph = plug().hasActiveType4Macro(); morph != morphShown && container) {
        morphShown = morph;
        container->setColumnPosition(2, 128, morph ? 176 : 240);
        container->setColumnPosition(3, morph ? 296 : 368, 72);
        container->setColumnPosition(4, morph ? 368 : 440, morph ? 72 : 0);
        dirty = true;
    }
    // The marks are read again after records and saves, and when any
    // scale's mark inputs were written (an undo may change a scale that is
    // not active without a record reaching the editor). The count is read
    // before the marks are.
    if (const uint64_t writes = Scale::markInputWrites(); marksStale || writes != markWritesSeen) {
        if (list->updateChangedMarks()) {
            marksStale = false;
            markWritesSeen = writes;
        }
    }
    const int count = plug().scaleCount();
    const int active = plug().activeIndex.load();
    const int morphScale = plug().morphIndex.load();
    if (!dirty && count == shownCount && active == shownActive && morphScale == shownMorph) return;
    dirty = false;
    // Another active scale is marked where the list is scrolled; only a
    // select notice asking for it (the engine's, as it switches the active
    // scale) brings the active row into view.
    const bool reveal = revealActive;
    if (rowsToSelect.empty() && (selectActive || active != shownActive)) rowsToSelect = {active};
    shownCount = count;
    shownActive = active;
    shownMorph = morphScale;
    list->follow(count, active, std::move(rowsToSelect), reveal);
    rowsToSelect.clear();
    revealActive = false;
    selectActive = false;
}

void ScaleListArea::markLearnHeadings()
{
    if (!container) return;
    for (const int32_t tag : {kParamScale, kParamMorphScale}) {
        nTableHeading* heading = container->findHeading(tag);
        if (!heading) continue;
        bool marked = false;
        for (int i = 0; i < editor.getControlCount() && !marked; ++i) {
            CControl* control = editor.getControl(i);
            const auto* learnable = dynamic_cast<const nCanMIDILearn*>(control);
            marked = learnable && control->getTag() == tag && learnable->isMIDILearn();
        }
        if (heading->isMIDILearn() == marked) continue;
        heading->setMIDILearn(marked);
        heading->invalid();
    }
}

std::vector<Scale*> ScaleListArea::allScales() const
{
    std::vector<Scale*> scales;
    for (int i = 0; i < plug().scaleCount(); ++i) scales.push_back(plug().scaleAt(i).get());
    return scales;
}

bool ScaleListArea::controlChanged(int tag, float value)
{
    switch (tag) {
        case kGUIScaleList: editor.setPlainValueGrouped(kParamScale, value); return true;
        case kGUIScaleListEDL: postListEntry(); return true;
        case kGUIScaleListFileMenu:
            // The menu opens at the pointer, on the FILE button pressed.
            if (CPoint pointer; value != 0 && list && editor.getFrame() &&
                                editor.getFrame()->getCurrentMouseLocation(pointer))
                list->openFileMenu(pointer);
            return true;
        case kScaleListFileMenu: fileMenuChoice(int(value)); return true;
        case kScaleListMenuImport: importInto(int(value)); return true;
        case kScaleListMenuExport: exportAll(int(value)); return true;
        case kSaveScale: saveScaleAs(int(value)); return true;
        case kSaveSelectedScales: saveSelected(); return true;
        case kGUIScaleMenu:
            if (value != 0) openScaleMenu();
            return true;
        case kGUIScaleListMenu:
            if (value != 0) openListMenu();
            return true;
        default: return false;
    }
}

void ScaleListArea::postListEntry()
{
    if (!list) return;
    std::unique_ptr<ScaleListEDLEntry> entry = list->takeEntry();
    if (!entry || entry->action == ScaleListEDLEntry::kNone) return;
    plug().postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    if (entry->action == ScaleListEDLEntry::kRemove) {
        auto group = std::make_unique<EDLGroupEntry>();
        group->children = macroIndexFollowUps(plug(), entry->indices);
        group->children.push_back(std::move(entry));
        plug().postEntry(std::move(group));
        return;
    }
    // Into a full list the new scale goes alone: the engine's alert refuses
    // it, and no creator is chosen for the scale already at its row.
    if (entry->action == ScaleListEDLEntry::kInsertDefaultCreator && plug().scaleCount() < PlugScaleList::kCapacity) {
        const int32_t scale = entry->scale;
        const int32_t creator = entry->a;
        auto group = std::make_unique<EDLGroupEntry>();
        group->children.push_back(std::move(entry));
        auto select = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, scale, creator);
        select->update = true;
        auto enter = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, scale, -1);
        enter->update = true;
        group->children.push_back(std::move(select));
        group->children.push_back(std::move(enter));
        plug().postEntry(std::move(group));
        return;
    }
    plug().postEntry(std::move(entry));
}

void ScaleListArea::fileMenuChoice(int item)
{
    switch (item) {
        case 0: loadFolder(); break;
        case 1: saveAll(); break;
        case 3:
            if (auto locations = rareriPreferences().findValue("ExportLocations"))
                bulkExport(locations.get(), allScales());
            break;
        default: break;
    }
}

// The dialogs below answer later, while the list may have changed: what they
// write is taken when they open (copies of the scales), and a load goes to
// the scale it was asked for wherever that is by then, or nowhere when it is
// gone.

void ScaleListArea::loadFolder()
{
    std::string& start = ScaleList::importFolder();
    if (start.empty()) start = folderWithSlash(editor.scalesFolderName());
    selectFolderDialog(editor.getFrame(), "Select folder to import", start.c_str(), [this](const std::string& chosen) {
        ScaleList::importFolder() = folderWithSlash(chosen);
        const std::vector<std::string> files = scaleFilesOfFolder(chosen);
        if (!files.empty()) plug().postEntry(makeLoadFolderRecord(plug(), files));
    });
}

void ScaleListArea::saveAll()
{
    std::string& start = ScaleList::importFolder();
    if (start.empty()) start = folderWithSlash(editor.scalesFolderName());
    selectFoldersDialog(
        editor.getFrame(), "Choose destination", start.c_str(),
        [frame = editor.getFrame(), scales = snapshotsOf(allScales())](const std::vector<std::string>& folders) {
            writeExportAsking(frame, planExport(folders.front(), scalesOf(scales), ExportFormat::scale), scales);
            ScaleList::importFolder() = folderWithSlash(folders.front());
        });
}

void ScaleListArea::exportAll(int item)
{
    if (item < 0 || item > 2) return;
    const RememberedFolder remembered = item == 0 ? RememberedFolder::tunExport : RememberedFolder::scalaExport;
    selectFoldersDialog(editor.getFrame(), "Choose destination", rememberedFolder(remembered).c_str(),
                        [frame = editor.getFrame(), scales = snapshotsOf(allScales()), item,
                         remembered](const std::vector<std::string>& folders) {
                            writeExportAsking(frame, planExport(folders.front(), scalesOf(scales), ExportFormat(item)),
                                              scales);
                            rememberFolder(remembered, folderWithSlash(folders.front()));
                        });
}

void ScaleListArea::importInto(int scale)
{
    if (scale < 0 || scale >= plug().scaleCount()) return;
    std::string& start = ScaleList::importFolder();
    if (start.empty()) start = folderWithSlash(editor.scalesFolderName());
    openFileDialog(editor.getFrame(), "Select file to import", start.c_str(), scaleFileExtensions(),
                   [this, identity = plug().scaleAt(scale)->identity](const std::string& path) {
                       ScaleList::importFolder() = directoryOfPath(path);
                       // The scale the dialog was opened for, wherever the list moved it.
                       const int now = plug().indexOfScale(identity);
                       if (now < 0)
                           Alerts::post(kAlertTitle, "The file was not loaded: its scale was removed while the "
                                                     "dialog was open.");
                       else
                           importFileInto(now, path);
                   });
}

void ScaleListArea::importFileInto(int scale, const std::string& path)
{
    if (scale < 0 || scale >= plug().scaleCount()) return;
    if (!pathWithinLimits(path)) {
        Alerts::post(kAlertTitle, "Load error: a file name or path is too long to open.");
        return;
    }
    if (!isScaleFilePath(path)) {
        Alerts::post(kAlertTitle, "File type not recognised.");
        return;
    }
    plug().postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    auto group = std::make_unique<EDLGroupEntry>();
    {
        ScaleHandle& target = plug().scaleAt(scale);
        std::lock_guard<Scale> lock(*target);
        if (target->scaleCache) {
            auto cancel = std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kExitScaleCreatorCancel, scale, -1);
            cancel->update = true;
            group->children.push_back(std::move(cancel));
        }
    }
    auto load = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kLoad);
    load->scale = scale;
    load->files = {path};
    group->children.push_back(std::move(load));
    plug().postEntry(std::move(group));
}

void ScaleListArea::saveScaleAs(int scale)
{
    if (scale < 0 || scale >= plug().scaleCount()) return;
    std::string& start = ScaleList::importFolder();
    if (start.empty()) start = folderWithSlash(editor.scalesFolderName());
    const std::string suggested = start + scaleFileName(*plug().scaleAt(scale)) + ".VaveviDudir";
    // Always a scale file: the dialog gives a name without the extension
    // its ".VaveviDudir", and asks before it replaces that file.
    fileSelectorWithExtension(
        editor.getFrame(), 1, "Choose destination filename", suggested.c_str(), "VaveviDudir", kScaleFileType,
        [frame = editor.getFrame(), saved = snapshotsOf({plug().scaleAt(scale).get()})](const std::string& chosen) {
            ExportPlan plan;
            plan.files.push_back({chosen, ExportFormat::scale, false, saved.front().get()});
            if (!pathWithinLimits(chosen)) plan.overLimit.push_back(chosen);
            writeExportAsking(frame, plan, saved, chosen);
            ScaleList::importFolder() = directoryOfPath(chosen);
        });
}

void ScaleListArea::saveSelected()
{
    if (!list) return;
    std::string& start = ScaleList::importFolder();
    if (start.empty()) start = folderWithSlash(editor.scalesFolderName());
    selectFoldersDialog(editor.getFrame(), "Choose destination", start.c_str(),
                        [frame = editor.getFrame(), scales = snapshotsOf(list->scalesOfRows(list->selectedRows()))](
                            const std::vector<std::string>& folders) {
                            writeExportAsking(frame, planExport(folders.front(), scalesOf(scales), ExportFormat::scale),
                                              scales);
                            ScaleList::importFolder() = folderWithSlash(folders.front());
                        });
}

}  // namespace rareri
