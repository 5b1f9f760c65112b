#pragma once
// The collection of scale creators each master engine owns: the five
// parameter groups whose values every scale keeps, one instance of each of
// the six creators, and the operations through which scales and the editor
// reach them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master/creators/ScaleCreator.h"
#include "master/model/CreatorCatalog.h"

namespace rareri {

class EngineServices;

// Collection indexes of the six creators.
inline constexpr int kRank1Creator = 0;
inline constexpr int kRank2Creator = 1;
inline constexpr int kRank2MOSCreator = 2;
inline constexpr int kRank3Creator = 3;
inline constexpr int kRank3PBCreator = 4;
inline constexpr int kHarmonicSeriesCreator = 5;
inline constexpr int kCreatorCount = 6;

// Group rows.
inline constexpr int kGroupRank1 = 0;
inline constexpr int kGroupRank2MOS = 1;
inline constexpr int kGroupGenerators = 2;
inline constexpr int kGroupRank3PB = 3;
inline constexpr int kGroupHarmonicSeries = 4;

// Editor tag of creator parameter p of creator c: kCreatorTagBase + 1000 c + p.
inline constexpr int kCreatorTagBase = 100000;

class ScaleCreators : public CreatorCatalog {
public:
    explicit ScaleCreators(EngineServices& plug);
    virtual ~ScaleCreators();
    ScaleCreators(const ScaleCreators&) = delete;
    ScaleCreators& operator=(const ScaleCreators&) = delete;

    // Parameter groups.
    const std::vector<CreatorParamGroup>& parameterGroups() const { return groups; }
    int groupCount() const override { return static_cast<int>(groups.size()); }
    int groupSize(int row) const override;                             // 0 out of range
    int groupIndex(const std::string& id) const override;              // exact match, -1 when none
    const std::string& groupName(int row) const override;              // empty out of range
    const CreatorParamSpec* spec(int row, int column) const override;  // null out of range
    CreatorValue defaultValue(int row, int column) const override;
    bool isDefaultValue(int row, int column, const CreatorValue& cell) const override;

    // Creators.
    int creatorCount() const override { return static_cast<int>(creators.size()); }
    ScaleCreator* creator(int c) const;  // null out of range
    const std::string& creatorName(int c) const;
    int parameterCount(int c) const;
    bool takeParameterChanged(int c, int p);
    void clearParameterMarks(int c);
    int parameterGroupRow(int c, int p) const;
    int parameterGroupIndex(int c, int p) const;
    // The creator's text for parameter p of the current scale; empty for an
    // invalid creator. buffer holds 256 characters.
    void parameterText(int c, int p, char* buffer, bool alternate, int precision);
    void fillParameterMenu(int c, int p, ParameterMenu* menu);
    // The number the user typed for parameter p, by the creator's own rules;
    // 0 for an invalid creator.
    double parseParameterText(int c, int p, const char* text);

    // Runs creator c on the scale: the created ratios, walked with the scale's
    // mode pattern when usePattern is set, at most 2047 of them. generatorsOut
    // gets the creator's generators with their step spans.
    std::vector<Ratio> createSteps(LockedAccessPtr<Scale>& scale, int c, std::vector<GeneratorInfo>& generatorsOut,
                                   bool rescale, bool usePattern, bool reset) override;
    // Stores a value through the creator's own rules.
    void setParameterValue(LockedAccessPtr<Scale>& scale, int c, int p, const CreatorValue& value);
    // Stores a value through the base store only (undo and redo).
    void restoreParameterValue(LockedAccessPtr<Scale>& scale, int c, int p, const CreatorValue& value);

    // The scale the editor shows.
    LockedAccessPtr<Scale>& currentScale() const;

private:
    std::vector<CreatorParamGroup> groups;
    std::vector<std::unique_ptr<ScaleCreator>> creators;
    CurrentScaleAccessor currentScaleAccessor;
    EngineServices& plug;
};

// Walks created steps with a mode pattern: appends the taken ratios to out
// (at most maxRatios) and the exponents of every step taken to the
// generators' step spans, then sets each generator's maxSpan. Pattern
// entries below 1 count as 1.
void walkCreatedSteps(const std::vector<CreatorStep>& steps, const std::vector<int>& pattern,
                      std::vector<GeneratorInfo>& generators, std::vector<Ratio>& out, std::size_t maxRatios);

}  // namespace rareri
