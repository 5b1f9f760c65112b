#pragma once
// The editor tags of the master's layout that are not host parameters: their
// numbers for code and their names for the layout and stored states. One list
// makes both, so a name can never stand for another number.

#include <string>

namespace rareri {

// X(name, number): the framework's shared tags, the page selector and the
// help strip's tags, the frame and the boxes the page layout shows and hides.
#define RARERI_EDITOR_TAGS(X)                                                                                          \
    X(kGUIMode, 500)                                                                                                   \
    X(kGUISetup, 501)                                                                                                  \
    X(kGUIAbout, 502)                                                                                                  \
    X(kGUISetupPage, 503)                                                                                              \
    X(kGUIPrefsChange, 504)                                                                                            \
    X(kGUIUIPrefsChange, 505)                                                                                          \
    X(kGUIUndo, 506)                                                                                                   \
    X(kGUIRedo, 507)                                                                                                   \
    X(kGUIResize, 508)                                                                                                 \
    X(kGUIResizeY, 509)                                                                                                \
    X(kGUIPresetPage, 510)                                                                                             \
    X(kGUIABMenu, 511)                                                                                                 \
    X(kGUIABMenuAlt, 512)                                                                                              \
    X(kGUICopyTo, 513)                                                                                                 \
    X(kGUIPresetBox, 514)                                                                                              \
    X(kGUIPresetPrev, 515)                                                                                             \
    X(kGUIPresetMenu, 516)                                                                                             \
    X(kDefaultPresetFolderMenu, 517)                                                                                   \
    X(kGUIPresetNext, 518)                                                                                             \
    X(kGUIPresetName, 519)                                                                                             \
    X(kGUISave, 520)                                                                                                   \
    X(kGUILoad, 521)                                                                                                   \
    X(kGUIPage, 764)                                                                                                   \
    X(kGUIDisableTooltips, 766)                                                                                        \
    X(kHideTooltips, 767)                                                                                              \
    X(kGUIMIDILearn, 768)                                                                                              \
    X(kCancelMIDILearn, 769)                                                                                           \
    X(kGUICreateSubsetFromMidi, 794)                                                                                   \
    X(kGUIConvertMidiFromScale, 795)                                                                                   \
    X(kGUIConvertMidiToScale, 796)                                                                                     \
    X(kGUICloseProcessMIDI, 798)                                                                                       \
    X(kGUIExportMidi, 799)                                                                                             \
    X(kGUIFrame, 802)                                                                                                  \
    X(kGUIUndoRedoBox, 803)                                                                                            \
    X(kGUIScaleListBox, 804)                                                                                           \
    X(kGUIScaleInfoBox, 805)                                                                                           \
    X(kGUIMacroListBox, 806)                                                                                           \
    X(kGUIMacroSettingsBox, 807)                                                                                       \
    X(kGUIScaleStatsBox, 808)                                                                                          \
    X(kGUIGeneratorListBox, 809)                                                                                       \
    X(kGUITuningTableBox, 810)                                                                                         \
    X(kGUITuningTableFrame, 811)                                                                                       \
    X(kGUILineGraphBox, 812)                                                                                           \
    X(kGUICircleGraphBox, 813)                                                                                         \
    X(kGUIScaleCreatorBox, 814)                                                                                        \
    X(kGUISmallTuningLineBox, 815)                                                                                     \
    X(kGUIKeyboardBox, 816)                                                                                            \
    X(kGUIProcessMIDIBox, 817)

#define RARERI_EDITOR_TAG_ENUM(name, number) name = number,
enum RareriEditorTag { RARERI_EDITOR_TAGS(RARERI_EDITOR_TAG_ENUM) };
#undef RARERI_EDITOR_TAG_ENUM

// ", kGUIMode=500, kGUISetup=501, ...": the names as the enum text adds them.
std::string rareriEditorTagNames();

}  // namespace rareri
