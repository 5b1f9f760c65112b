#include "master/editor/BoxLayout.h"

#include "master/engine/RareriEditorTags.h"

#include <array>

namespace rareri {

namespace {

constexpr int kTableBoxTop = 272;
constexpr int kTallTable = 176;
// The room of the small tuning line that the table takes when it is off.
constexpr int kSmallLineRoom = 24;
constexpr int kCreatorSwitchWidth = 164;
// From the editor's right edge to the left of the table heading's RESET.
constexpr int kTableButtonsWidth = 176;

// The first and second box of a page.
std::array<int, 2> pageBoxes(int page)
{
    if (page == 1) return {kGUIMacroListBox, kGUIMacroSettingsBox};
    if (page == 2) return {kGUIScaleStatsBox, kGUIGeneratorListBox};
    return {kGUIScaleInfoBox, kGUIScaleListBox};
}

void placeKeyboardOnly(const BoxSettings& s, std::vector<BoxPlacement>& out)
{
    out.push_back({kGUIUndoRedoBox, true, CRect(222, 0, 292, 33)});
    out.push_back({kGUIKeyboardBox, true, CRect(16, 49, s.width - 16, 209)});
    for (int tag : {kGUIScaleInfoBox, kGUIScaleListBox, kGUIScaleStatsBox, kGUIGeneratorListBox, kGUIMacroListBox,
                    kGUIMacroSettingsBox, kGUITuningTableBox, kGUIProcessMIDIBox, kGUILineGraphBox, kGUICircleGraphBox,
                    kGUIScaleCreatorBox})
        out.push_back({tag, false, std::nullopt});
    out.push_back({kGUISmallTuningLineBox, s.smallTuningLine, std::nullopt});
    out.push_back({kGUIShowCreatorDisplayMenu, false, std::nullopt});
}

void placeFullEditor(const BoxSettings& s, std::vector<BoxPlacement>& out)
{
    const int tall = s.tableMode ? kTallTable : 0;
    const bool graphs = s.page == 2;
    const bool creator = s.creatorMode && s.creatorDisplay == 0;
    out.push_back({kGUIUndoRedoBox, true, CRect(0, 0, 70, 33)});
    out.push_back({kGUIKeyboardBox, s.tableMode == 0 || creator || graphs || s.midiFilesWaiting,
                   CRect(16, 495, s.width - 16, 655)});

    const std::array<int, 2> shown = pageBoxes(s.page);
    for (int page = 0; page < 3; ++page)
        if (pageBoxes(page) != shown)
            for (int tag : pageBoxes(page)) out.push_back({tag, false, std::nullopt});
    CRect first(16, 49, 488, 256);
    CRect second = first;
    second.offset(488, 0);
    if (graphs && s.graphDisplay == 1) {
        first = CRect(504, 49, 976, 256);
        second = first;
        second.offset(0, 223);
    } else if (graphs) {
        first = CRect(16, 272, 488, 479);
        second = first;
        second.offset(488, 0);
    }
    out.push_back({shown[0], true, first});
    out.push_back({shown[1], true, second});

    const bool lowerFree = !graphs && !s.midiFilesWaiting;
    out.push_back(
        {kGUITuningTableBox, lowerFree && !creator, CRect(16, kTableBoxTop, s.width - 16, kTableBoxTop + 207 + tall)});
    out.push_back({kGUITuningTableFrame, true, CRect(0, 0, s.width - 32, 178 + tall)});
    out.push_back({kGUIScaleCreatorBox, lowerFree && creator, std::nullopt});
    out.push_back({kGUIProcessMIDIBox, s.midiFilesWaiting, std::nullopt});
    out.push_back({kGUILineGraphBox, graphs && s.graphDisplay == 0, std::nullopt});
    out.push_back({kGUICircleGraphBox, graphs && s.graphDisplay == 1, std::nullopt});
    out.push_back({kGUISmallTuningLineBox, s.smallTuningLine, CRect(0, 153 + tall, s.width - 32, 178 + tall)});
    // The switch between a creator's parameters and the tuning table sits at
    // the right of the heading of whichever of the two shows; in the table's,
    // left of its RESET and MENU buttons.
    const int switchRight = creator ? s.width - 24 : s.width - kTableButtonsWidth - 8;
    out.push_back({kGUIShowCreatorDisplayMenu, lowerFree && s.creatorMode,
                   CRect(switchRight - kCreatorSwitchWidth, kTableBoxTop + 4, switchRight, kTableBoxTop + 21)});
}

}  // namespace

std::vector<BoxPlacement> placeBoxes(const BoxSettings& s)
{
    std::vector<BoxPlacement> out;
    if (s.layoutMode == 1)
        placeKeyboardOnly(s, out);
    else
        placeFullEditor(s, out);
    return out;
}

TableBottoms tuningTableBottoms(int layoutMode, int tableMode, bool smallTuningLine)
{
    const CCoord lineRoom = smallTuningLine ? 0 : kSmallLineRoom;
    if (layoutMode == 1) return {154 + lineRoom, 154 + lineRoom};
    const CCoord tall = tableMode ? kTallTable : 0;
    return {154 + lineRoom + tall, 129 + lineRoom + tall};
}

int editorHeight(const HeightSettings& s)
{
    if (!s.registeredMaster) return s.baseHeight;
    if (s.layoutMode == 1) return s.baseHeight - s.keyboardOnlySaving;
    return s.baseHeight + (s.help ? s.helpHeight : 0);
}

bool helpLineShown(int layoutMode, bool help) { return help && layoutMode != 1; }

CRect statusLineRect(int layoutMode, int width)
{
    // Under the keyboard box (or the expanded table that covers it), the
    // width of the editor's boxes, to the editor's foot.
    CRect r(16, 656, width - 16, 703);
    if (layoutMode == 1) r.offset(0, -446);
    return r;
}

}  // namespace rareri
