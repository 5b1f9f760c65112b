// The MIDI files' controls: conversion, subset scale and export.
#include "master/editor/MidiFiles/MidiFilesArea.h"

#include "master/editor/MasterFiles.h"

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Labels/StaticTextLabels.h"
#include "Libraries/UI/Statics/EditorDialogs.h"
#include "Libraries/UI/Widgets/Buttons/KickButtons.h"
#include "Libraries/UI/Widgets/Text/TextFieldVariants.h"
#include "Platform/kit/CDropSource.h"
#include "Platform/midifile/MidiFile.h"
#include "Platform/os/Alerts.h"
#include "master/editor/MidiFiles/MiddleBoxDragFrame.h"
#include "master/editor/MidiFiles/MidiNotes.h"
#include "master/editor/MidiFiles/MidiScaleMenus.h"
#include "Platform/kit/COptionMenu.h"
#include "master/editor/MidiFiles/SubsetScale.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/DisplayTexts.h"
#include "master/editor/PlugEd.h"
#include "master/editor/ScaleNames.h"
#include "master/editor/PopupMenus.h"
#include "master/engine/MasterEDLEntries.h"
#include "master/engine/Plug.h"
#include "master/model/Macros.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <new>
#include <string>

namespace rareri {

namespace {

constexpr const char* kAlertTitle = "Orvix Rareri";
constexpr const char* kConvertBusyAlert = "The files were not converted: the engine was busy. Please try again.";
constexpr const char* kSubsetBusyAlert = "The subset scale was not made: the engine was busy. Please try again.";
constexpr int kMaxScales = 128;
// The export buttons' text: bright while the newest export waits to be
// taken, dim once it was dragged out or copied.
constexpr uint32_t kExportWaitingColour = 0xFF8BAFC6;
constexpr uint32_t kExportTakenColour = 0xFF426F9B;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

size_t forEachMidiFile(const std::vector<std::string>& paths,
                       const std::function<void(const std::string&, MidiFile&)>& use)
{
    size_t read = 0, skipped = 0;
    std::vector<std::string> tooLarge, tooMany;
    for (const std::string& path : paths) {
        const std::string name = path.substr(path.find_last_of('/') + 1);
        // A file whose messages do not fit in memory is skipped like one
        // too large: the editor, and the host with it, go on.
        try {
            MidiFile file;
            std::string error;
            bool large = false;
            if (readMidiFile(path, file, error, &large)) {
                use(path, file);
                ++read;
            } else if (large) {
                tooLarge.push_back(name);
            } else {
                ++skipped;
            }
        } catch (const std::bad_alloc&) {
            tooMany.push_back(name);
        }
    }
    // One alert for the whole drop, however many files it could not read.
    std::string message;
    if (skipped > 0)
        message = std::to_string(skipped) + (skipped == 1 ? " MIDI file could not be read and was skipped"
                                                          : " MIDI files could not be read and were skipped");
    const auto list = [&message](const std::vector<std::string>& names, const std::string& why) {
        if (names.empty()) return;
        if (!message.empty()) message += ". ";
        for (size_t i = 0; i < names.size(); ++i) message += (i ? ", " : "") + names[i];
        message += names.size() == 1 ? " is" + why + " and was skipped" : " are" + why + " and were skipped";
    };
    list(tooLarge, " larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MB, more than any MIDI file,");
    list(tooMany, " too large to convert in the memory there is");
    if (!message.empty()) Alerts::post(kAlertTitle, message.c_str());
    return read;
}

MidiFilesArea::MidiFilesArea(PlugEd& editor) : EditorArea(editor) {}

Plug& MidiFilesArea::plug() { return *static_cast<Plug*>(editor.getEffect()); }

int MidiFilesArea::activeIndex() { return plug().activeIndex.load(); }

bool MidiFilesArea::whileHeld(const char* busyAlert, const std::function<void()>& copy)
{
    ControlArea* control = controlAreaOf(editor);
    if (!control) return false;
    EngineHold hold = control->gestures().hold();
    if (!hold.obtained()) {
        Alerts::post(kAlertTitle, busyAlert);
        return false;
    }
    copy();
    return true;
}

std::unique_ptr<Scale> MidiFilesArea::copyOfScale(int n)
{
    if (n < 0 || n >= plug().scaleCount()) return nullptr;
    ScaleHandle& handle = plug().scaleAt(n);
    std::lock_guard<Scale> lock(*handle);
    return std::make_unique<Scale>(*handle);
}

void MidiFilesArea::registerWidgets(WidgetRegistry& registry)
{
    registry.add(
        "MiddleBoxDragFrame",
        [this](const LayoutElement& e) -> CView* {
            MiddleBoxDragFrame::Questions questions;
            questions.scaleListFull = [this] { return plug().scaleCount() >= kMaxScales; };
            questions.exportFolder = [this] { return exported.path(); };
            auto* dropFrame =
                new MiddleBoxDragFrame(e.rect, e.frame, e.tag, e.kitColour("stroke"), e.kitColour("fill"),
                                       e.integer("flags"), e.integer("radius"), e.listener, std::move(questions));
            // The hint takes no pointer, so a drop on it reaches the frame.
            // The display centres its line in a band of its line height;
            // the band is centred on the strip however thin that is.
            if (const char* hint = e.text("text"); hint && *hint) {
                CRect place(0, 0, e.integerOr("textwidth", int(e.rect.width())), nTextDisplay::kLineHeight);
                place.offset(0, std::floor((e.rect.height() - nTextDisplay::kLineHeight) / 2));
                dropFrame->addView(new nTextDisplay(place, -1, hint, getTTFont("Montserrat-Bold"), 1,
                                                    float(e.integerOr("fontsize", mediumFontSize)), true,
                                                    textColour(128, 128, 128)));
            }
            return dropFrame;
        },
        {"stroke", "fill", "flags", "radius", "text", "textwidth", "fontsize"});
}

bool MidiFilesArea::controlChanged(int tag, float value)
{
    const int v = int(std::lround(value));
    // A drop on one of the editor's drop frames, whatever its tag.
    if (value == float(kGUIMidiDrop) && MiddleBoxDragFrame::dropping()) {
        MiddleBoxDragFrame::dropping()->collectMidiFiles(droppedMidiFiles);
        if (droppedMidiFiles.empty()) return true;
        // The box opens with scales to convert from and to that can be used.
        checkConvertPicks();
        relayout();
        return true;
    }
    // The kick buttons report their press (1) and then their release (0):
    // they act once, on the press.
    const bool buttonRelease = value == 0.0f;
    switch (tag) {
        case kConvertMidiFromMenu:
        case kConvertMidiToMenu:
            if (v >= 0 && v < plug().scaleCount()) convertChosenFiles(tag == kConvertMidiToMenu, v);
            return true;
        case kGUIBuildConvertMidiDestScaleSelectMenu:
        case kGUIBuildConvertMidiSrcScaleSelectMenu:
            popUpMenu(tag == kGUIBuildConvertMidiDestScaleSelectMenu ? kConvertMidiDestScaleSelectMenu
                                                                     : kConvertMidiSrcScaleSelectMenu,
                      [this](COptionMenu& menu) { fillScaleChooser(menu, scaleNames(), activeIndex()); });
            return true;
        case kGUIScaleParamsMenu:
            if (value != 0.0f)
                popUpMenu(kScaleParamsMenu, [this](COptionMenu& menu) {
                    fillScaleParamsMenu(menu, scaleNames(), activeIndex(), kMaxScales);
                });
            return true;
        case kScaleParamsMenu:
        case kTableMenu:
            // The tuning table's own actions of these menus went before.
            if (menuEntryTitle(tag, v).rfind("Create subset", 0) != 0) return false;
            createSubsetFromChosenFiles();
            return true;
        case kConvertMidiDestScaleSelectMenu:
            selectConvertScale(true, steppedPick(editor.midiConvertDestScale, v));
            return true;
        case kConvertMidiSrcScaleSelectMenu:
            selectConvertScale(false, steppedPick(editor.midiConvertSrcScale, v));
            return true;
        case kGUICreateSubsetFromMidi: {
            if (buttonRelease) return true;
            // The dropped files wait until there is room for their scale.
            if (!scaleListHasRoom()) return true;
            std::unique_ptr<Scale> source;
            if (!whileHeld(kSubsetBusyAlert, [&] { source = copyOfScale(activeIndex()); })) return true;
            if (!droppedMidiFiles.empty()) createSubsetScaleFromMidi(source.get(), droppedMidiFiles);
            droppedMidiFiles.clear();
            relayout();
            return true;
        }
        case kGUIConvertMidiFromScale:
        case kGUIConvertMidiToScale: {
            if (buttonRelease) return true;
            const bool toScale = tag == kGUIConvertMidiToScale;
            const int other = toScale ? editor.midiConvertDestScale : editor.midiConvertSrcScale;
            if (other < 0 || other >= plug().scaleCount()) return true;
            std::unique_ptr<Scale> active, picked;
            if (!whileHeld(kConvertBusyAlert, [&] {
                    active = copyOfScale(activeIndex());
                    picked = copyOfScale(other);
                }))
                return true;
            if (!droppedMidiFiles.empty()) {
                if (toScale) {
                    editor.setPlainValue(kParamScale, float(other));
                    convertMidiFiles(picked.get(), active.get(), droppedMidiFiles);
                } else {
                    convertMidiFiles(active.get(), picked.get(), droppedMidiFiles);
                }
            }
            droppedMidiFiles.clear();
            relayout();
            return true;
        }
        case kGUICloseProcessMIDI:
            if (buttonRelease) return true;
            droppedMidiFiles.clear();
            relayout();
            return true;
        case kGUIExportMidi:
            if (v == -1) markExportTaken();
            if (v != 0) return true;
            if (!exported.listFiles().empty())
                selectFolderDialog(
                    editor.getFrame(), "Choose MIDI export destination",
                    rememberedFolder(RememberedFolder::midiExport).c_str(),
                    [this](const std::string& chosen) {
                        std::string folder = chosen;
                        if (folder.back() != '/') folder += '/';
                        rememberFolder(RememberedFolder::midiExport, folder);
                        // A copy that failed leaves the export to be taken again.
                        if (exported.copyTo(folder)) markExportTaken();
                    },
                    [this] { markExportTaken(); });
            return true;
        default: return false;
    }
}

int MidiFilesArea::steppedPick(int current, int value)
{
    const int active = activeIndex();
    if (value == -1) return current - 1 == active ? current - 2 : current - 1;
    if (value == -2) return current + 1 == active ? current + 2 : current + 1;
    return value;
}

void MidiFilesArea::refreshViews(Views stale)
{
    // The list changed under the chosen scales, a scale was renamed or a
    // state read: each pick is checked again (it may now be past the list,
    // or the active scale) and the pickers name their scales again.
    if (!stale.has(View::midiFilePickers)) return;
    for (bool destination : {false, true})
        selectConvertScale(destination, destination ? editor.midiConvertDestScale : editor.midiConvertSrcScale);
}

void MidiFilesArea::checkConvertPicks()
{
    for (bool destination : {false, true}) {
        const int chosen = destination ? editor.midiConvertDestScale : editor.midiConvertSrcScale;
        if (midiConvertScaleChoice(chosen, plug().scaleCount(), activeIndex()) != chosen)
            selectConvertScale(destination, chosen);
    }
}

void MidiFilesArea::selectConvertScale(bool destination, int pick)
{
    pick = midiConvertScaleChoice(pick, plug().scaleCount(), activeIndex());
    (destination ? editor.midiConvertDestScale : editor.midiConvertSrcScale) = pick;
    (destination ? editor.convertMidiDestScale : editor.convertMidiSrcScale).store(pick);
    editor.setParameter(destination ? kGUIConvertMidiDestScaleSelectMenu : kGUIConvertMidiSrcScaleSelectMenu, float(pick));
}

void MidiFilesArea::convertChosenFiles(bool toScale, int chosen)
{
    // The other end of the conversion is the scale active when the item was
    // chosen, as it was then, whichever scale is active when the dialog
    // answers.
    std::shared_ptr<const Scale> active;
    if (!whileHeld(kConvertBusyAlert, [&] { active = copyOfScale(activeIndex()); }) || !active) return;
    openFilesDialog(editor.getFrame(), "Select files to convert", rememberedFolder(RememberedFolder::midiImport).c_str(),
                    [this, toScale, identity = plug().scaleAt(chosen)->identity,
                     active](const std::vector<std::string>& paths) {
                        rememberFolder(RememberedFolder::midiImport, folderOf(paths.front()));
                        convertFilesOfScale(toScale, identity, *active, paths);
                    });
}

void MidiFilesArea::convertFilesOfScale(bool toScale, uint64_t identity, const Scale& active,
                                        const std::vector<std::string>& paths)
{
    // The scale the menu chose, wherever the list moved it, and its copy,
    // taken while the edit worker is held: a list being replaced answers
    // the fallback scale.
    int other = -1;
    std::unique_ptr<Scale> picked;
    if (!whileHeld(kConvertBusyAlert, [&] {
            other = plug().indexOfScale(identity);
            if (other >= 0) picked = copyOfScale(other);
        }))
        return;
    if (other < 0) {
        Alerts::post(kAlertTitle, "The files were not converted: their scale was removed while the dialog was open.");
        return;
    }
    if (!picked) return;
    if (toScale) {
        editor.setPlainValue(kParamScale, float(other));
        convertMidiFiles(picked.get(), &active, paths);
    } else {
        convertMidiFiles(&active, picked.get(), paths);
    }
}

void MidiFilesArea::convertMidiFiles(const Scale* destination, const Scale* source,
                                     const std::vector<std::string>& paths)
{
    if (!destination || !source) return;
    ScaleDefinition from = source->definition;
    ScaleDefinition to = destination->definition;
    from.computeFrequencies();
    to.computeFrequencies();
    const std::array<int, 128> keyMap = conversionKeyMap(from.freqs, to.freqs);
    // One file at a time: each is converted and written before the next is
    // read. The export is replaced at the first file that reads.
    bool started = false;
    forEachMidiFile(paths, [&](const std::string& path, MidiFile& file) {
        convertNotes(file, keyMap);
        if (!started) started = exported.start();
        exported.add(path, file);
    });
    if (started) finishExport();
}

void MidiFilesArea::createSubsetScaleFromMidi(const Scale* source, const std::vector<std::string>& paths)
{
    // A full list would refuse the new scale while the selection and the
    // exported files went to a scale that does not exist.
    if (!source || !scaleListHasRoom()) return;
    ScaleDefinition from = source->definition;
    from.computeFrequencies();
    // The steps used are counted over all the files before any is rewritten:
    // each file is read once to count and once to rewrite, never all at once.
    std::vector<long> counts(size_t(std::max(from.octsize, 1)), 0);
    std::vector<std::string> readable;
    forEachMidiFile(paths, [&](const std::string& path, MidiFile& file) {
        countSubsetSteps(file, from, counts);
        readable.push_back(path);
    });
    if (readable.empty()) return;
    const std::optional<SubsetSteps> subset = subsetOf(counts);
    if (!subset) {
        Alerts::post(kAlertTitle, kNoMappedNotesAlert);
        return;
    }

    Plug& effect = plug();
    auto handle = std::make_unique<ScaleHandle>(new Scale([&effect] { return effect.getLIMConvert(); }, &effect,
                                                          kScaleMacroParamOffset, &effect.scaleCreators()));
    buildSubsetScale(**handle, from, *subset);

    // One undo step inserts the scale after the active one and selects it.
    const int active = activeIndex();
    effect.postEntry(makePlainEntry(kEDLAdjusterUpdateRequest));
    effect.beginEditGroup();
    auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
    insert->scale = active;
    insert->indices = {active + 1};
    insert->scales.push_back(std::move(handle));
    effect.postEntry(std::move(insert));
    // The parameter alone would be clamped to the list as it is before the
    // insertion is applied: the selection is a record after it, and the
    // parameter follows so that the host and undo see the new index.
    effect.postEntry(std::make_unique<ScaleEDLEntry>(active + 1, 0, false));
    editor.setPlainValue(kParamScale, float(active + 1));
    effect.endEditGroup();

    if (!exported.start()) return;
    forEachMidiFile(readable, [&](const std::string& path, MidiFile& file) {
        renumberForSubset(file, from, *subset);
        exported.add(path, file);
    });
    finishExport();
}

void MidiFilesArea::finishExport()
{
    exported.finish();
    editor.setParameter(kGUIExportMidi, 0.0f);
}

std::vector<std::string> MidiFilesArea::scaleNames() { return scaleNamesOf(plug()); }

COptionMenu* MidiFilesArea::menuOf(int tag)
{
    if (COptionMenu* kept = editor.popupMenu(tag)) return kept;
    const int index = editor.findNextIndexWithTag(tag, -1);
    return index >= 0 ? dynamic_cast<COptionMenu*>(editor.getControl(index)) : nullptr;
}

std::string MidiFilesArea::menuEntryTitle(int tag, int index)
{
    const COptionMenu* menu = menuOf(tag);
    const COptionMenu::Entry* entry = menu ? menu->getEntry(index) : nullptr;
    return entry ? entry->title : std::string();
}

bool MidiFilesArea::scaleListHasRoom()
{
    if (plug().scaleCount() < kMaxScales) return true;
    Alerts::post(kAlertTitle, kScaleListFullAlert);
    return false;
}

void MidiFilesArea::createSubsetFromChosenFiles()
{
    if (!scaleListHasRoom()) return;
    // The subset is of the scale as it is now, whatever changes while the
    // dialog is open.
    std::shared_ptr<const Scale> source;
    if (!whileHeld(kSubsetBusyAlert, [&] { source = copyOfScale(activeIndex()); })) return;
    openFilesDialog(editor.getFrame(), "Select files to import", rememberedFolder(RememberedFolder::midiImport).c_str(),
                    [this, source](const std::vector<std::string>& paths) {
                        rememberFolder(RememberedFolder::midiImport, folderOf(paths.front()));
                        createSubsetScaleFromMidi(source.get(), paths);
                    });
}

template <class Fill>
void MidiFilesArea::popUpMenu(int tag, Fill fill)
{
    COptionMenu* menu = menuOf(tag);
    if (!menu) return;
    fill(*menu);
    editor.popUpMenuAtPointer(menu);
}

void MidiFilesArea::markExportTaken() { exported.taken = true; }

void MidiFilesArea::idle()
{
    const int state = (exported.path().empty() ? 0 : 1) | (exported.taken ? 2 : 0);
    if (state == shownExportState) return;
    shownExportState = state;
    for (int index = editor.findNextIndexWithTag(kGUIExportMidi, -1); index >= 0;
         index = editor.findNextIndexWithTag(kGUIExportMidi, index))
        if (auto* button = dynamic_cast<nTTKickButton*>(editor.getControl(index))) {
            button->setActive(!exported.path().empty());
            button->setOnColour(exported.taken ? kExportTakenColour : kExportWaitingColour);
            button->invalid();
        }
}

void MidiFilesArea::viewsOpened()
{
    shownExportState = -1;
    const std::pair<int, int> pickers[] = {{kGUIConvertMidiSrcScaleSelectMenu, kConvertMidiSrcScaleSelectMenu},
                                           {kGUIConvertMidiDestScaleSelectMenu, kConvertMidiDestScaleSelectMenu}};
    for (const auto& [tag, wheelTag] : pickers)
        for (int index = editor.findNextIndexWithTag(tag, -1); index >= 0;
             index = editor.findNextIndexWithTag(tag, index))
            if (auto* picker = dynamic_cast<DynamicMenu*>(editor.getControl(index))) {
                picker->setWheelDisabled(false);
                picker->setWheelTag(wheelTag);
            }
}

void MidiFilesArea::addDragFiles(CDropSource* source)
{
    if (exported.path().empty()) return;
    for (const std::string& path : exported.listFiles())
        if (!path.empty()) source->add(path.c_str(), int32_t(path.size()), CDropSource::kFilePath);
}

void MidiFilesArea::relayout() { editor.relayout(); }

}  // namespace rareri
