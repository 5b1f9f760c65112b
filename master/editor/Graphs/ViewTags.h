#pragma once
// The control tags the keyboard, the graphs and their menus send or answer.

namespace rareri {

enum ViewTag : int {
    kMapStartKeyTag = 567,
    kGraphMenuLabelsTag = 733,
    kGraphMenuRefLabelsTag = 734,
    kLineGraphShowMeasureTag = 735,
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
    kGraphTypeTag = 771,
    kDisplayMenuTag = 777,
    kValueDisplayButtonTag = 782,
    kValueDisplayTag = 783,
    kTonicRatioTag = 2000,
    kTonicLogTag = 5000,
    kTonicIntervalTag = 11000,
    kRefTonicRatioTag = 26000,
    kRefTonicLogTag = 29000,
    kRefTonicIntervalTag = 32000,
};

}  // namespace rareri
