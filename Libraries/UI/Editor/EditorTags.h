#pragma once
// The editor tags every product shares, by name; each product numbers them
// in its own enumeration. The defaults are the master's numbers.

struct VaneEdTags {
    int mode = 500, setup = 501, about = 502, setupPage = 503, prefsChange = 504, uiPrefsChange = 505;
    int undo = 506, redo = 507, resize = 508, resizeY = 509, presetPage = 510, abMenu = 511;
    int abMenuAlt = 512, copyTo = 513, presetBox = 514, presetPrev = 515, presetMenu = 516;
    int defaultPresetFolderMenu = 517, presetNext = 518, presetName = 519, save = 520, load = 521;
    int disableTooltips = 766, hideTooltips = 767, midiLearn = 768, cancelMidiLearn = 769, frame = 802;
};
