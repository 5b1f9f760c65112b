#pragma once
// Where a control's change goes, by its tag, in the order the editor tests
// the tag ranges (the first match wins): the tuning table's cells, macro
// values, the scale creators' three tag families, the table
// commands and tonic frequency, the editor's own tags, and the scale selectors.

#include "master/creators/ScaleCreators.h"

#include <optional>

namespace rareri {

enum class ControlRoute {
    ratioOrFrequencyCell,
    intervalCell,
    logCell,
    macroValue,
    creatorStep,
    creatorMenu,
    creatorValue,
    tableCommand,
    tonicFrequency,
    editorTag,
    scaleSelector,
    framework,
};

ControlRoute controlRoute(int tag);

// Creator c's parameter p, named by a tag of one of the creator families.
struct CreatorParameter {
    int creator;
    int parameter;
};
// The parameter a creator tag names, when that creator and parameter exist;
// a tag of no family or naming neither gives nothing.
std::optional<CreatorParameter> creatorParameterOf(int tag, const ScaleCreators& creators);

// The spec of a parameter creatorParameterOf found.
const CreatorParamSpec& creatorSpec(const ScaleCreators& creators, const CreatorParameter& parameter);
// How the creator shows that parameter's ratio: kCreatorRatioPlain (as a
// ratio), kCreatorRatioTableCell (as the value display shows values) or
// kCreatorRatioSizeDisplay (as a size in the interval measure).
int creatorRatioDisplay(const ScaleCreators& creators, const CreatorParameter& parameter);

}  // namespace rareri
