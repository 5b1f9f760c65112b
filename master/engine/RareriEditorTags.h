/*
 * Gives the master editor's tags that are not host parameters as two X-macro lists, each entry a
 * name with its number, so one line feeds every place that needs the pair. RARERI_EDITOR_TAGS
 * expands once into the RareriEditorTag enum, which gives code the numbers. Both lists expand in
 * rareriEditorTagNames into ", name=number" text for the layout and stored states.
 * RARERI_MACRO_TAGS takes two expanders so a caller can treat the macro-model settings (M) apart
 * from the editor-only entries (X), and the names text passes the same expander for both. A line
 * added to RARERI_EDITOR_TAGS reaches both the enum and the text, while a line in
 * RARERI_MACRO_TAGS reaches only the text.
 */
#pragma once
// The editor tags of the master's layout that are not host parameters: their
// numbers for code and their names for the layout and stored states. One list
// makes both, so a name can never stand for another number.

#include <string>

namespace rareri {

// X(name, number): the framework's shared tags, the page selector and the
// help strip's tags, the frame and the boxes the page layout shows and hides,
// the statistics' display fields.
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
    X(kMacroSnapMenu, 710)                                                                                             \
    X(kScaleCreatorParamMenu, 759)                                                                                     \
    X(kCreatorDisplayMenu, 762)                                                                                        \
    X(kConvertMidiDestScaleSelectMenu, 790)                                                                            \
    X(kConvertMidiSrcScaleSelectMenu, 793)                                                                             \
    X(kResetSetupPrimeTable, 715)                                                                                      \
    X(kGUICreatorDisplayMenu, 761)                                                                                     \
    X(kGUIShowCreatorDisplayMenu, 763)                                                                                 \
    X(kScaleListMenuMidi, 538)                                                                                         \
    X(kGUIScaleListMenu, 536)                                                                                          \
    X(kGUIScaleMenu, 574)                                                                                              \
    X(kScaleMenuSave, 576)                                                                                             \
    X(kScaleMenuExport, 577)                                                                                           \
    X(kScaleListMenuMidiScale, 539)                                                                                    \
    X(kScaleListMenuMidiScaleNote, 540)                                                                                \
    X(kScaleListMenuMidiScaleNoteChannel, 541)                                                                         \
    X(kScaleListMenuMidiScaleNoteRangeLo, 542)                                                                         \
    X(kScaleListMenuMidiScaleNoteRangeHi, 543)                                                                         \
    X(kScaleListMenuMidiScaleCC, 544)                                                                                  \
    X(kScaleListMenuMidiScaleIncrement, 545)                                                                           \
    X(kScaleListMenuMidiScaleIncrementCC, 546)                                                                         \
    X(kScaleListMenuMidiScaleIncrementVal, 547)                                                                        \
    X(kScaleListMenuMidiScaleDecrement, 548)                                                                           \
    X(kScaleListMenuMidiScaleDecrementCC, 549)                                                                         \
    X(kScaleListMenuMidiScaleDecrementVal, 550)                                                                        \
    X(kScaleListMenuMidiMorphScale, 551)                                                                               \
    X(kScaleListMenuMidiMorphScaleNote, 552)                                                                           \
    X(kScaleListMenuMidiMorphScaleNoteChannel, 553)                                                                    \
    X(kScaleListMenuMidiMorphScaleNoteRangeLo, 554)                                                                    \
    X(kScaleListMenuMidiMorphScaleNoteRangeHi, 555)                                                                    \
    X(kScaleListMenuMidiMorphScaleCC, 556)                                                                             \
    X(kScaleListMenuMidiMorphScaleIncrement, 557)                                                                      \
    X(kScaleListMenuMidiMorphScaleIncrementCC, 558)                                                                    \
    X(kScaleListMenuMidiMorphScaleIncrementVal, 559)                                                                   \
    X(kScaleListMenuMidiMorphScaleDecrement, 560)                                                                      \
    X(kScaleListMenuMidiMorphScaleDecrementCC, 561)                                                                    \
    X(kScaleListMenuMidiMorphScaleDecrementVal, 562)                                                                   \
    X(kScaleName, 563)                                                                                                 \
    X(kScaleInfo, 564)                                                                                                 \
    X(kSteps, 565)                                                                                                     \
    X(kMapSize, 566)                                                                                                   \
    X(kMapStartKey, 567)                                                                                               \
    X(kMapSizeSnap, 568)                                                                                               \
    X(kRefKey, 569)                                                                                                    \
    X(kRefFreq, 570)                                                                                                   \
    X(kScaleInfoPeriod, 571)                                                                                           \
    X(kScaleInfoPeriodLog, 572)                                                                                        \
    X(kLinkTonicKey, 573)                                                                                              \
    X(kResetTable, 586)                                                                                                \
    X(kGUITableMenu, 588)                                                                                              \
    X(kGUIKeyboardFileMenu, 596)                                                                                       \
    X(kKeyboardFileMenu, 597)                                                                                          \
    X(kKeyboardFileMenuSub, 598)                                                                                       \
    X(kGUIKeyboardMenu, 599)                                                                                           \
    X(kKeyboardMenu, 600)                                                                                              \
    X(kKeyboardMenuMapChromatic, 601)                                                                                  \
    X(kKeyboardMenuMapChromaticRestart, 602)                                                                           \
    X(kKeyboardMenuMapChromaticDivide, 603)                                                                            \
    X(kKeyboardMenuMapChromaticSpread, 604)                                                                            \
    X(kKeyboardMenuMapWhite, 605)                                                                                      \
    X(kKeyboardMenuMapWhiteRestart, 606)                                                                               \
    X(kKeyboardMenuMapWhiteDivide, 607)                                                                                \
    X(kKeyboardMenuMapWhiteSpread, 608)                                                                                \
    X(kKeyboardMenuMapBlack, 609)                                                                                      \
    X(kKeyboardMenuMapBlackRestart, 610)                                                                               \
    X(kKeyboardMenuMapBlackDivide, 611)                                                                                \
    X(kKeyboardMenuMapBlackSpread, 612)                                                                                \
    X(kAutoMapMenu, 613)                                                                                               \
    X(kAutoMapMenuChromatic, 614)                                                                                      \
    X(kAutoMapMenuChromaticRestart, 615)                                                                               \
    X(kAutoMapMenuChromaticDivide, 616)                                                                                \
    X(kAutoMapMenuChromaticSpread, 617)                                                                                \
    X(kAutoMapMenuWhite, 618)                                                                                          \
    X(kAutoMapMenuWhiteRestart, 619)                                                                                   \
    X(kAutoMapMenuWhiteDivide, 620)                                                                                    \
    X(kAutoMapMenuWhiteSpread, 621)                                                                                    \
    X(kAutoMapMenuBlack, 622)                                                                                          \
    X(kAutoMapMenuBlackRestart, 623)                                                                                   \
    X(kAutoMapMenuBlackDivide, 624)                                                                                    \
    X(kAutoMapMenuBlackSpread, 625)                                                                                    \
    X(kResetMapping, 626)                                                                                              \
    X(kGUIAutoMapMenu, 627)                                                                                            \
    X(kGUIScaleInfoHighlight, 748)                                                                                     \
    X(kGUITuningLine, 593)                                                                                             \
    X(kGUIScaleCreatorTuningLine, 757)                                                                                 \
    X(kScaleCreatorMode, 758)                                                                                          \
    X(kGUILineGraph, 722)                                                                                              \
    X(kGUICircleGraph, 745)                                                                                            \
    X(kGUIScaleList, 527)                                                                                              \
    X(kGUIScaleListSteps, 528)                                                                                         \
    X(kGUIScaleListMorph, 529)                                                                                         \
    X(kGUIScaleListInsert, 530)                                                                                        \
    X(kGUIScaleListEDL, 531)                                                                                           \
    X(kGUIScaleListFileMenu, 532)                                                                                      \
    X(kScaleListFileMenu, 533)                                                                                         \
    X(kScaleListMenuImport, 534)                                                                                       \
    X(kScaleListMenuExport, 535)                                                                                       \
    X(kSaveScale, 579)                                                                                                 \
    X(kSaveSelectedScales, 580)                                                                                        \
    X(kGUIPage, 764)                                                                                                   \
    X(kGUIDisableTooltips, 766)                                                                                        \
    X(kHideTooltips, 767)                                                                                              \
    X(kGUIMIDILearn, 768)                                                                                              \
    X(kCancelMIDILearn, 769)                                                                                           \
    X(kLineGraphShowLIMScale, 735)                                                                                     \
    X(kRefScale, 736)                                                                                                  \
    X(kGUIBuildRefScaleMenu, 737)                                                                                      \
    X(kGUIGraphTypeMenu, 770)                                                                                          \
    X(kGUIExportLocationTable, 772)                                                                                    \
    X(kGUIDisplayMenu, 776)                                                                                            \
    X(kUIMode, 779)                                                                                                    \
    X(kHasMidiClients, 780)                                                                                            \
    X(kGUIClutterBox, 781)                                                                                             \
    X(kCustomCommaRatio, 785)                                                                                          \
    X(kGUIBuildConvertMidiDestScaleSelectMenu, 788)                                                                    \
    X(kGUIConvertMidiDestScaleSelectMenu, 789)                                                                         \
    X(kGUIBuildConvertMidiSrcScaleSelectMenu, 791)                                                                     \
    X(kGUIConvertMidiSrcScaleSelectMenu, 792)                                                                          \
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
    X(kGUIProcessMIDIBox, 817)                                                                                         \
    X(kResetScale, 820)                                                                                                \
    X(kReinitializeOrvix, 821)                                                                                         \
    X(kGUIScaleParamsMenu, 800)                                                                                        \
    X(kGUIMidiDropFrame, 822)                                                                                          \
    X(kPrimeLimit, 716)                                                                                                \
    X(kMaxVariety, 717)                                                                                                \
    X(kMeanVariety, 718)                                                                                               \
    X(kPropriety, 719)                                                                                                 \
    X(kInterval, 720)                                                                                                  \
    X(kCalculatingStats, 721)

// The macro views' tags. X(name, number): names only the editor uses;
// M(name, number): settings the macro model already names (MacroParamId in
// master/model/Macro.h) and the macro prime table's tags (named beside the
// engine and the prime tables), listed here for their layout names only.
#define RARERI_MACRO_TAGS(X, M)                                                                                        \
    X(kGUIMacroList, 628)                                                                                              \
    X(kGUIMacroListInsert, 629)                                                                                        \
    X(kGUIMacroType, 630)                                                                                              \
    X(kMacroListType, 631)                                                                                             \
    X(kMacroListOperator, 632)                                                                                         \
    X(kMacroListMIDI, 633)                                                                                             \
    X(kMacroListPage, 634)                                                                                             \
    X(kMacroParallel, 635)                                                                                             \
    X(kGUIMacroMenu, 636)                                                                                              \
    X(kMacroMenu, 637)                                                                                                 \
    X(kMacroMenuReset, 638)                                                                                            \
    X(kMacroMenuBypass, 639)                                                                                           \
    X(kMacroMenuUnbypass, 640)                                                                                         \
    X(kMacroMenuApply, 641)                                                                                            \
    X(kMacroMenuApplyCopy, 642)                                                                                        \
    X(kMacroMenuApplyCopyReset, 643)                                                                                   \
    X(kGUIMacroFileMenu, 644)                                                                                          \
    X(kMacroFileMenu, 645)                                                                                             \
    X(kMacroFileMenuSub, 646)                                                                                          \
    X(kMacroInfo, 647)                                                                                                 \
    X(kGUIMacroStepList, 648)                                                                                          \
    X(kGUIMacroStepListInsert, 649)                                                                                    \
    X(kMacroStepListSteps, 650)                                                                                        \
    X(kMacroStepListAmt, 651)                                                                                          \
    X(kGUIMacroDiscreteList, 652)                                                                                      \
    X(kMacroDiscreteListSteps, 653)                                                                                    \
    X(kMacroDiscreteListVal, 654)                                                                                      \
    M(kMacroRefFreqRange, 655)                                                                                         \
    X(kMacroRefFreqRangeHzUp, 656)                                                                                     \
    X(kMacroRefFreqRangeHzDn, 657)                                                                                     \
    M(kMacroRefFreqStep, 658)                                                                                          \
    M(kMacroPAdjPriority, 659)                                                                                         \
    M(kMacroPAdjPriorityNum, 660)                                                                                      \
    M(kMacroPAdjRange, 661)                                                                                            \
    X(kMacroPAdjPickupBuildMenu, 662)                                                                                  \
    M(kMacroPAdjPickup, 663)                                                                                           \
    M(kMacroPAdjMode, 664)                                                                                             \
    M(kMacroScaleMorphType, 665)                                                                                       \
    M(kMacroScaleMorphMode, 666)                                                                                       \
    M(kMacroScaleMorphShift, 667)                                                                                      \
    M(kMacroScaleMorphFixedScale, 668)                                                                                 \
    M(kMacroScaleMorphScale, 669)                                                                                      \
    M(kMacroRandomRange, 670)                                                                                          \
    X(kMacroRandomRegenTrigger, 671)                                                                                   \
    X(kMacroRandomRegenTriggerMenu, 672)                                                                               \
    M(kMacroRandomMode, 673)                                                                                           \
    X(kMacroRandomSteps, 674)                                                                                          \
    X(kMacroRandomStepsMenu, 675)                                                                                      \
    X(kGUIBuildMacroRandomStepMenu, 676)                                                                               \
    X(kGUIBuildMacroRandomRegenTrigMenu, 677)                                                                          \
    X(kMacroRandomRegenMidiMenu, 678)                                                                                  \
    X(kMacroRandomRegenMidiMenuNote, 679)                                                                              \
    X(kMacroRandomRegenMidiMenuCC, 680)                                                                                \
    X(kMacroRandomRegenMidiMenuChannel, 681)                                                                           \
    X(kRandomRegnerate, 682)                                                                                           \
    M(kMacroExpandRange, 683)                                                                                          \
    M(kMacroCollapseRange, 684)                                                                                        \
    X(kMacroECPage, 685)                                                                                               \
    M(kMacroSnapPrimeLimit, 686)                                                                                       \
    M(kMacroSnapError, 687)                                                                                            \
    M(kMacroSnapTenneyHeight, 688)                                                                                     \
    M(kMacroSnapCompoundLimit, 689)                                                                                    \
    M(kMacroTransposeType, 690)                                                                                        \
    M(kMacroTransposeAdaptive, 691)                                                                                    \
    M(kMacroTransposeAllowDrift, 692)                                                                                  \
    X(kMacroTransposeResetDriftTrig, 693)                                                                              \
    X(kGUIBuildMacroTransposeResetDriftTrigMenu, 694)                                                                  \
    X(kMacroTransposeResetDriftTrigMenu, 695)                                                                          \
    X(kMacroTransposeResetDriftMidiMenu, 696)                                                                          \
    X(kMacroTransposeResetDriftMenuNote, 697)                                                                          \
    X(kMacroTransposeResetDriftMenuCC, 698)                                                                            \
    X(kMacroTransposeResetDriftMenuChannel, 699)                                                                       \
    X(kMacroTransposeDrift, 700)                                                                                       \
    M(kMacroTransposeDriftScale, 701)                                                                                  \
    X(kGUIBuildMacroTransposeDriftScaleMenu, 702)                                                                      \
    X(kResetDrift, 703)                                                                                                \
    X(kGUIMacroListHighlight, 749)                                                                                     \
    X(kGUIMacroSettingsHighlight, 750)                                                                                 \
    M(kResetMacroPrimeTable, 708)                                                                                      \
    M(kGUIMacroSnapMenu, 709)                                                                                          \
    M(kGUIMacroPrimeTable, 818)

// Each entry becomes "name = number,", and C++ accepts the comma left after the last enumerator.
// Every value is written out, so an entry's place in the list never sets its number, and lines can
// be moved freely. Their order shows only in the names text, where kGUIMode comes first. The
// compiler rejects a name given twice, but two names sharing one number both compile, so keeping
// the numbers distinct rests on the list itself. The helper macro is undefined right after use,
// which leaves its name free for other expansions.
#define RARERI_EDITOR_TAG_ENUM(name, number) name = number,
// Only the first list is expanded here, so the entries of RARERI_MACRO_TAGS get no enumerator in
// this header and appear in it only through the text rareriEditorTagNames builds. The enum is
// unscoped, so its names sit directly in namespace rareri and convert implicitly to integers,
// letting a tag be compared with or passed as a plain number. Its largest value, 822
// (kGUIMidiDropFrame), fits easily in the underlying type. Because the names share the namespace,
// a new entry whose name is already declared in rareri will not compile.
enum RareriEditorTag { RARERI_EDITOR_TAGS(RARERI_EDITOR_TAG_ENUM) };
#undef RARERI_EDITOR_TAG_ENUM

// ", kGUIMode=500, kGUISetup=501, ...": the names as the enum text adds them.
std::string rareriEditorTagNames();

}  // namespace rareri
