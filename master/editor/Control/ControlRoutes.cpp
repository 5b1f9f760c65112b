/*
 * Maps a control's tag to the route its change takes by testing tag ranges in a fixed order where
 * the first match wins, so the order of the tests is part of the mapping. creatorParameterOf uses
 * that route to choose which creator family base to subtract, splits the remainder into creator
 * and parameter, and accepts the pair only when creator, parameter and spec all exist. creatorSpec
 * expects a pair it returned.
 */
#include "master/editor/Control/ControlRoutes.h"

#include "master/editor/Control/TagRanges.h"

namespace rareri {

namespace {

bool inRange(int tag, int first, int last) { return tag >= first && tag <= last; }

// Each cell family spans from its step-1 tag to its tonic tag plus this many more.
constexpr int kLastCellOffset = kMaxTableSteps;

bool isTableCommand(int tag)
{
    switch (tag) {
        case 90005:
        case 90006:
        case 90008:
        case 90009:
        case 90011:
        case 90012: return true;
        default: return false;
    }
}

}  // namespace

ControlRoute controlRoute(int tag)
{
    if (inRange(tag, kStep1Ratio, kTonicRatio + kLastCellOffset) || inRange(tag, kStep1Freq, kTonicFreq + kLastCellOffset))
        return ControlRoute::ratioOrFrequencyCell;
    if (inRange(tag, kStep1Interval, kTonicInterval + kLastCellOffset)) return ControlRoute::intervalCell;
    if (inRange(tag, kStep1Log, kTonicLog + kLastCellOffset)) return ControlRoute::logCell;
    if (inRange(tag, 8, 299)) return ControlRoute::macroValue;
    // Bases are tested one after another, so a tag at or above kCreatorStepBase never counts as a
    // menu or value tag.
    if (tag >= kCreatorStepBase) return ControlRoute::creatorStep;
    if (tag >= kCreatorMenuBase) return ControlRoute::creatorMenu;
    if (tag >= kCreatorParamBase) return ControlRoute::creatorValue;
    if (tag >= kTonicFreq) {
        if (isTableCommand(tag)) return ControlRoute::tableCommand;
        return tag == kTonicFreq ? ControlRoute::tonicFrequency : ControlRoute::framework;
    }
    if (inRange(tag, 501, 821)) return ControlRoute::editorTag;
    if (tag == 2 || tag == 3) return ControlRoute::scaleSelector;
    return ControlRoute::framework;
}

std::optional<CreatorParameter> creatorParameterOf(int tag, const ScaleCreators& creators)
{
    int base = 0;
    switch (controlRoute(tag)) {
        case ControlRoute::creatorValue: base = kCreatorParamBase; break;
        case ControlRoute::creatorMenu: base = kCreatorMenuBase; break;
        case ControlRoute::creatorStep: base = kCreatorStepBase; break;
        default: return std::nullopt;
    }
    // For example, base + 2 * kCreatorStride + 5 gives creator 2, parameter 5.
    const int offset = tag - base;
    const int c = offset / kCreatorStride;
    const int p = offset % kCreatorStride;
    if (c >= creators.creatorCount() || !creators.creator(c) || p >= creators.parameterCount(c)) return std::nullopt;
    // Requiring a spec here is what lets creatorSpec dereference it unchecked.
    if (!creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p))) return std::nullopt;
    return CreatorParameter{c, p};
}

const CreatorParamSpec& creatorSpec(const ScaleCreators& creators, const CreatorParameter& parameter)
{
    // Precondition: parameter came from creatorParameterOf; otherwise spec may be null.
    return *creators.spec(creators.parameterGroupRow(parameter.creator, parameter.parameter),
                          creators.parameterGroupIndex(parameter.creator, parameter.parameter));
}

int creatorRatioDisplay(const ScaleCreators& creators, const CreatorParameter& parameter)
{
    const ScaleCreator* creator = creators.creator(parameter.creator);
    // A missing creator falls back to the plain ratio display.
    return creator ? creator->parameterEntry(parameter.parameter).ratioDisplay : kCreatorRatioPlain;
}

}  // namespace rareri
