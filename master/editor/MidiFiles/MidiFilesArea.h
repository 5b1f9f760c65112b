#pragma once
// The editor's MIDI files: files dropped on the drop frame or chosen in a
// dialog are converted from one scale of the list to another, or give a new
// "subset" scale of the steps they play; the rewritten files go to an export
// folder from which the user drags or copies them. Scales are read through
// private copies; the new scale reaches the engine as records.

#include "master/editor/EditorArea.h"
#include "master/editor/MidiFiles/MidiExportFolder.h"
#include "master/engine/RareriEditorTags.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDropSource;
class COptionMenu;

namespace rareri {

class Plug;
class Scale;

// The control tags of the MIDI files; the layout's buttons are named in
// RareriEditorTags.h.
enum MidiFileTag {
    kConvertMidiFromMenu = 786,
    kConvertMidiToMenu = 787,
    kGUIMidiDrop = 797,
};

inline constexpr const char* kNoMappedNotesAlert = "No mapped notes found in the MIDI files.";
inline constexpr const char* kScaleListFullAlert =
    "The scale list is full (128 scales): remove a scale to make room for the subset scale.";

class MidiFilesArea : public EditorArea {
public:
    explicit MidiFilesArea(PlugEd& editor);

    void registerWidgets(WidgetRegistry& registry) override;
    bool controlChanged(int tag, float value) override;
    Views shownViews() const override { return {View::midiFilePickers}; }
    void refreshViews(Views stale) override;
    // The export buttons are active while there is an export to take, and
    // dimmed once it was dragged out or copied.
    void idle() override;
    // The convert-scale pickers step through the scales by the wheel.
    void viewsOpened() override;
    // The exported files, as file items of a drag out of the editor.
    void addDragFiles(CDropSource* source);

    // The files of a drop, waiting for a conversion or a subset.
    std::vector<std::string> droppedMidiFiles;
    const MidiExportFolder& exportFolder() const { return exported; }

    // Rewrites the notes of the files written for source so that they play
    // the same pitches in destination, and exports them.
    void convertMidiFiles(const Scale* destination, const Scale* source, const std::vector<std::string>& paths);
    // Builds the scale of the steps the files play in source, posts it as a
    // new scale after the active one and selects it, and exports the files
    // with their notes on the new scale's keys.
    void createSubsetScaleFromMidi(const Scale* source, const std::vector<std::string>& paths);

private:
    Plug& plug();
    // True while the list can take one more scale, else an alert says why.
    bool scaleListHasRoom();
    // Runs copy while the edit worker is held, so that the scales it copies
    // (macro lists included) stand still; false, with the alert, when the
    // engine stayed busy.
    bool whileHeld(const char* busyAlert, const std::function<void()>& copy);
    // A private copy of scale n (null out of range).
    std::unique_ptr<Scale> copyOfScale(int n);
    int activeIndex();
    // Clamps the pick to the list and off the active scale (-1 with one scale).
    void selectConvertScale(bool destination, int pick);
    // Each pick that is past the list, none while there are two scales or
    // more, or the active scale, is chosen again.
    void checkConvertPicks();
    // The stepping of the pick menus: -1 previous, -2 next, else the index.
    int steppedPick(int current, int value);
    // Opens the file dialog and converts the chosen files to (true) or from
    // the scale chosen in the menu, found again by identity when they come,
    // from or to the active scale as it was when the dialog opened.
    void convertChosenFiles(bool toScale, int chosen);
    // The dialog's answer: the files converted between the copy of the
    // active scale and the scale of that identity; nothing, with an alert,
    // when that one is gone or the engine busy.
    void convertFilesOfScale(bool toScale, uint64_t identity, const Scale& active,
                             const std::vector<std::string>& paths);
    // Asks for files ("Select files to import") and makes their subset scale.
    void createSubsetFromChosenFiles();
    // The kept pop-up menu of a tag, else the layout's menu control.
    COptionMenu* menuOf(int tag);
    std::string menuEntryTitle(int tag, int index);
    // Ends an export and shows its buttons.
    void finishExport();
    void markExportTaken();
    std::vector<std::string> scaleNames();
    // Fills the menu control of a tag by fill and pops it up, if it exists.
    template <class Fill>
    void popUpMenu(int tag, Fill fill);
    void relayout();

    MidiExportFolder exported;
    // What the export buttons show: active, taken; unset after opening.
    int shownExportState = -1;
};

// Reads the files one at a time and hands each that reads to use; a file's
// memory goes before the next is read. One alert names the files that could
// not be read, were too large, or did not fit in memory (there or in use).
// The number of files handed on.
size_t forEachMidiFile(const std::vector<std::string>& paths,
                       const std::function<void(const std::string&, MidiFile&)>& use);

}  // namespace rareri
