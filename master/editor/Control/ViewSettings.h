#pragma once
// The master editor's display choices as the plug-in's state keeps them in
// its "settings" object. Numbers are read as integers (the fraction dropped),
// a value of another JSON kind as 0; a key that is missing, or whose integer
// lies outside its range (a menu index, a mode, a page), leaves the current
// value, so a damaged or hostile state cannot put the editor into a mode it
// does not have.

#include "master/editor/DisplayHarmonics.h"

#include <cJSON.h>

namespace rareri {

// The editor (PlugEd) is the one holder of these: it derives from this
// struct, so its members keep the names the state uses.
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
    DisplayHarmonics displayHarmonics = defaultDisplayHarmonics();

    bool operator==(const ViewSettings&) const = default;
};

// Reads the keys of a "settings" object (null: nothing). scaleCount bounds
// the MIDI-conversion scales.
void readViewSettings(const cJSON* settings, ViewSettings& into, int scaleCount);
// Adds every key, in the stored order.
void writeViewSettings(const ViewSettings& from, cJSON* settings);

}  // namespace rareri
