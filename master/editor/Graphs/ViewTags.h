/*
 * Fixed integer control tags that the keyboard, the graphs and their menus share to name what they
 * send or answer. Most are single values between 567 and 797. The last six, from kTonicRatioTag
 * up, are widely spaced bases to which a step number is added.
 */
#pragma once
// The control tags the keyboard, the graphs and their menus send or answer.

namespace rareri {

enum ViewTag : int {
    kMapStartKeyTag = 567,
    kMacroAdjustmentDisplayTag = 591,
    kGraphMenuButtonTag = 723,
    kGraphMenuTag = 724,
    kGraphMenuSnapSourceTag = 725,
    kHarmonicsMenuTag = 726,
    kHarmonicTypeTag = 727,
    kHarmonicsShowStepsTag = 728,
    kHarmonicsShowTag = 729,
    kHarmonicsRangeTag = 730,
    kHarmonicsPrimeRangeTag = 731,
    kHarmonicsSelectTag = 732,
    kGraphMenuLabelsTag = 733,
    kGraphMenuRefLabelsTag = 734,
    kLineGraphShowMeasureTag = 735,
    kBuildRefScaleMenuTag = 737,
    kGraphTooltipStepTag = 739,
    kGraphTooltipRefStepTag = 740,
    kGraphTooltipMacroTag = 741,
    kGraphTooltipHarmonicStepTag = 742,
    kGraphTooltipHarmonicTag = 743,
    kGraphTooltipHarmonicRatioTag = 744,
    kCircleGraphInnerMenuTag = 746,
    kCircleGraphInnerTag = 747,
    kKeyboardHighlightTag = 751,
    kCreatorValueDisplayButtonTag = 760,
    kGraphTypeButtonTag = 770,
    kGraphTypeTag = 771,
    kDisplayMenuButtonTag = 776,
    kDisplayMenuTag = 777,
    kIntervalMeasureTag = 778,
    kValueDisplayButtonTag = 782,
    kValueDisplayTag = 783,
    kGUIMidiDropValue = 797,
    // TuningLine's marker drag sets the tag kTonicRatioTag + step, so step 3 becomes 2003.
    kTonicRatioTag = 2000,
    kTonicLogTag = 5000,
    kTonicIntervalTag = 11000,
    kRefTonicRatioTag = 26000,
    kRefTonicLogTag = 29000,
    kRefTonicIntervalTag = 32000,
};

}  // namespace rareri
