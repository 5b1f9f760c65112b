#pragma once
// Where the page layout puts the editor's boxes and which it shows, for a
// layout mode, page and display settings. Boxes are layout controls whose
// value shows (1) or hides (0) them; a box without a rectangle here keeps the
// one of the layout resource. The tuning-table frame and the small tuning
// line sit inside the tuning-table box, in its coordinates. The creator
// display switch is placed and shown with the boxes.

#include "Platform/kit/KitTypes.h"

#include <optional>
#include <vector>

namespace rareri {

struct BoxSettings {
    int layoutMode = 0;        // 0 full editor, 1 keyboard only
    int page = 0;              // 2 shows the graphs
    int tableMode = 0;         // non-zero: tall tuning table
    int graphDisplay = 0;      // 0 line graph, 1 circle graph
    int creatorDisplay = 0;    // 0 scale parameters, 1 tuning table
    bool creatorMode = false;  // the active scale is in creator mode
    bool smallTuningLine = true;
    bool midiFilesWaiting = false;
    int width = 992;
};

struct BoxPlacement {
    int tag;
    bool shown;
    std::optional<CRect> rect;
};

std::vector<BoxPlacement> placeBoxes(const BoxSettings& settings);

// The bottom edges a layout gives the tuning table's container, in the
// table frame's coordinates, and the table, in the container's. In the full
// editor the rows end at the small tuning line's top, take the line's room
// when it is off, and the tall table adds its height; keyboard-only mode,
// which hides the table, gives both 154, or 178 without the line.
struct TableBottoms {
    CCoord container;
    CCoord table;
};
TableBottoms tuningTableBottoms(int layoutMode, int tableMode, bool smallTuningLine);

// The editor's height for its layout mode, the help line and whether this
// effect is the registered master. An effect that is not the registered
// master keeps the editor's own height in every mode, help or not (it shows
// its notice at full size). For the registered master keyboard-only mode
// takes 446 off and has no help line; otherwise a shown help line adds its
// height.
struct HeightSettings {
    int layoutMode = 0;
    bool help = false;
    bool registeredMaster = true;
    int baseHeight = 702;
    int helpHeight = 48;
    int keyboardOnlySaving = 446;
};
int editorHeight(const HeightSettings& settings);
// Whether the help line shows: help is on and the full editor is shown.
bool helpLineShown(int layoutMode, bool help);

// The status line under the keyboard: (16, 656, width - 16, 703), 446
// higher in keyboard-only mode. Nothing covers it, the expanded table
// neither.
CRect statusLineRect(int layoutMode, int width);

}  // namespace rareri
