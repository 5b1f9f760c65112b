#pragma once
// The master editor's display choices as the plug-in's state keeps them in
// its "settings" object. Reading takes only what fits: a key that is missing,
// of another JSON kind, not a whole number, or outside its range (a menu
// index, a mode, a page) leaves the current value, so a damaged or hostile
// state cannot put the editor into a mode it does not have.

#include "master/editor/DisplayHarmonics.h"

#include <cJSON.h>

#include <string>

namespace rareri {

// Every setting, by the name the editor and the stored state share.
#define RARERI_VIEW_SETTINGS(X)                                                                                         \
    X(selectedMacro) X(valueDisplay) X(intervalDisplay) X(intervalMeasure) X(macroAdjustmentDisplayDifference)          \
    X(showScaleMacros) X(showMacroAdjustmentsInTuningLine) X(showPrimeGenerators) X(showSmallTuningLine)                \
    X(uiLayoutMode) X(lastUILayoutMode) X(tableMode) X(uiPage) X(uiGraphDisplay) X(uiCreatorDisplay) X(labelDisplay)   \
    X(refLabelDisplay) X(snapSource) X(showPlayedHarmonics) X(showSelectedHarmonics) X(showHarmonicsOctaveReduced)     \
    X(harmonicsFollowMacroAdjustments) X(harmonicType) X(showCentsScale) X(circleGraphInner) X(alwaysSnap)             \
    X(midiConvertSrcScale) X(midiConvertDestScale) X(displayHarmonics)

struct ViewSettings {
    int selectedMacro = -1;  // 0..145 global, 146..291 the active scale's, -1 none
    int valueDisplay = 1;
    int intervalDisplay = 2;
    int intervalMeasure = 0;
    bool macroAdjustmentDisplayDifference = false;
    bool showScaleMacros = false;
    bool showMacroAdjustmentsInTuningLine = true;
    bool showPrimeGenerators = true;
    bool showSmallTuningLine = true;
    int uiLayoutMode = 0;
    int lastUILayoutMode = 0;
    int tableMode = 0;
    int uiPage = 0;
    int uiGraphDisplay = 0;
    int uiCreatorDisplay = 0;
    int labelDisplay = 0;
    int refLabelDisplay = 0;
    int snapSource = 2;
    bool showPlayedHarmonics = false;
    bool showSelectedHarmonics = false;
    bool showHarmonicsOctaveReduced = true;
    bool harmonicsFollowMacroAdjustments = true;
    int harmonicType = 0;
    bool showCentsScale = false;
    int circleGraphInner = 0;
    bool alwaysSnap = false;
    int midiConvertSrcScale = -1;
    int midiConvertDestScale = -1;
    DisplayHarmonics displayHarmonics;
};

// Copies every setting between two holders of them (the editor, ViewSettings).
template <class From, class To>
void copyViewSettings(const From& from, To& to)
{
#define RARERI_COPY_SETTING(name) to.name = from.name;
    RARERI_VIEW_SETTINGS(RARERI_COPY_SETTING)
#undef RARERI_COPY_SETTING
}

// Reads the keys of a "settings" object (null: nothing). scaleCount bounds
// the MIDI-conversion scales.
void readViewSettings(const cJSON* settings, ViewSettings& into, int scaleCount);
// Adds every key, in the stored order.
void writeViewSettings(const ViewSettings& from, cJSON* settings);

// The stored text of the harmonics set: 99 characters '0' or '1', the first
// for harmonic number 98, the last for 0.
std::string storedDisplayHarmonics(const DisplayHarmonics& harmonics);
// A text of at most 99 characters '0' and '1' (a shorter one leaves the high
// numbers off); false for anything else, the set unchanged.
bool readStoredDisplayHarmonics(const char* text, DisplayHarmonics& into);

}  // namespace rareri
