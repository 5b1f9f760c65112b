/*
 * Builds the parameter groups shared by reference with every creator, makes the six creators in a
 * fixed order and resolves each entry's group id to a row. Calls then go to a creator by its
 * index; an unknown index answers a neutral value (empty text, 0, -1, null). createSteps runs one
 * creator on a scale and walks its steps, optionally along the scale's mode pattern, to produce
 * the scale's ratios and each generator's exponent spans.
 */
#include "master/creators/ScaleCreators.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "master/model/EngineServices.h"
#include "master/creators/HarmonicSeriesScaleCreator.h"
#include "master/creators/Rank1ScaleCreator.h"
#include "master/creators/Rank2MOSScaleCreator.h"
#include "master/creators/Rank2ScaleCreator.h"
#include "master/creators/Rank3PBScaleCreator.h"
#include "master/creators/Rank3ScaleCreator.h"
#include "master/model/Scale.h"

namespace rareri {

namespace {

// The scale keeps at most this many created ratios (plus its period).

const std::string kEmptyText;

bool inRange(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }

// Shared settings of an integer spec: whole-number display, coarse step 1, fine step 0.1 and drag
// factor 0.1 unless given.
CreatorParamSpec intSpec(const char* name, int32_t minimum, int32_t maximum, int32_t defaultValue,
                         double dragFactor = 0.1)
{
    CreatorParamSpec spec;
    spec.valueType = kCreatorValueInt;
    spec.minimum = CreatorValue::fromInt(minimum);
    spec.maximum = CreatorValue::fromInt(maximum);
    spec.defaultValue = CreatorValue::fromInt(defaultValue);
    spec.name = name;
    spec.precision = 0;
    spec.altPrecision = 0;
    spec.coarseStep = 1.0;
    spec.fineStep = 0.1;
    spec.dragFactor = dragFactor;
    spec.curve = 4;
    return spec;
}

// Range 0 to 2 gives three choices; the item text lives in unit, which parameterText turns into
// the chosen item's name.
CreatorParamSpec menuSpec(const char* name, const char* items)
{
    CreatorParamSpec spec = intSpec(name, 0, 2, 0, 1.0);
    spec.unit = items;
    spec.displayKind = kCreatorDisplayOptionMenu;
    return spec;
}

CreatorParamSpec floatSpec(const char* name, float minimum, float maximum, float defaultValue, const char* unit = "")
{
    CreatorParamSpec spec;
    spec.valueType = kCreatorValueFloat;
    spec.minimum = CreatorValue::fromFloat(minimum);
    spec.maximum = CreatorValue::fromFloat(maximum);
    spec.defaultValue = CreatorValue::fromFloat(defaultValue);
    spec.name = name;
    spec.unit = unit;
    spec.precision = 2;
    spec.altPrecision = 2;
    spec.coarseStep = 1.0;
    spec.fineStep = 0.1;
    spec.dragFactor = 1.0;
    spec.curve = 0;
    return spec;
}

// Every ratio spec ranges from 1/2^20 to 2^20.
CreatorParamSpec ratioSpec(const std::string& name, double num, double den)
{
    CreatorParamSpec spec;
    spec.valueType = kCreatorValueRatio;
    spec.minimum = CreatorValue::fromRatio(1.0 / 1048576.0, 1.0);
    spec.maximum = CreatorValue::fromRatio(1048576.0, 1.0);
    spec.defaultValue = CreatorValue::fromRatio(num, den);
    spec.name = name;
    spec.precision = 3;
    spec.altPrecision = 2;
    spec.coarseStep = 0.05;
    spec.fineStep = 0.0005;
    spec.dragFactor = 1.0;
    spec.curve = 0;
    return spec;
}

// A group's position in this list is its row, the groupRow that entries resolve to.
std::vector<CreatorParamGroup> buildGroups()
{
    std::vector<CreatorParamGroup> groups;
    groups.push_back({"HalvaneRank1", {intSpec("DIVISIONS", 1, 2048, 12)}});

    CreatorParamSpec mosSize = intSpec("MOS SIZE", -2048, 2048, 2);
    mosSize.displayKind = kCreatorDisplayDynamicMenu;
    groups.push_back({"HalvaneRank2MOS",
                      {mosSize, intSpec("UP", 0, 2047, 1), intSpec("DOWN", 0, 2047, 0),
                       intSpec("SECONDARY MOS SIZE", 1, 2047, 0), intSpec("MODE", 1, 2048, 0)}});

    // Seven specs per generator, so field f of generator n sits in column 7n + f; the second
    // generator's UP is column 8.
    CreatorParamGroup generators{"HalvaneGenerators", {}};
    // Defaults are 3/2, 5/4 and 7/4, stacked up 4, 1 and 0 times.
    const double defaultNum[3] = {3.0, 5.0, 7.0};
    const double defaultDen[3] = {2.0, 4.0, 4.0};
    const int32_t defaultUp[3] = {4, 1, 0};
    for (int n = 0; n < 3; ++n) {
        const std::string prefix = std::to_string(n + 1) + " ";
        generators.specs.push_back(ratioSpec(prefix + "RATIO", defaultNum[n], defaultDen[n]));
        generators.specs.push_back(intSpec((prefix + "UP").c_str(), 0, 2047, defaultUp[n]));
        generators.specs.push_back(intSpec((prefix + "DOWN").c_str(), 0, 2047, 0));
        generators.specs.push_back(intSpec((prefix + "PERIOD DIV").c_str(), -2047, 2048, 1));
        generators.specs.push_back(intSpec((prefix + "PERIOD MULT").c_str(), -100, 100, 0, 1.0));
        generators.specs.push_back(intSpec((prefix + "LINK 1").c_str(), -2048, 2048, 0));
        generators.specs.push_back(intSpec((prefix + "LINK 2").c_str(), -2048, 2048, 0));
    }
    groups.push_back(std::move(generators));

    groups.push_back({"HalvaneRank3PB",
                      {floatSpec("POS1", -0.4999f, 0.4999f, 0.0f), floatSpec("POS2", -0.4999f, 0.4999f, 0.0f),
                       intSpec("MULT1", 1, 2048, 1), intSpec("MULT2", 1, 2048, 1),
                       menuSpec("SHAPE", "PARALLELOGRAM\\nHEXAGON +\\nHEXAGON -"),
                       menuSpec("TEMPER", "OFF\\nGENERATOR 1\\nGENERATOR 2"),
                       floatSpec("SKEW", 0.0f, 0.9999f, 0.5f, "%"), floatSpec("HEX POS", -0.4999f, 0.4999f, 0.0f)}});

    groups.push_back(
        {"HalvaneHarmonicSeries",
         {intSpec("UPPER", -1022, 1022, 18), intSpec("LOWER", -1022, 1022, 1), intSpec("DIVISOR", 1, 1022, 1)}});
    return groups;
}

}  // namespace

// The creators keep a reference to groups, so groups has to be built before them; the accessor
// reaches plug only when it is called.
ScaleCreators::ScaleCreators(EngineServices& owner)
    : groups(buildGroups()), currentScaleAccessor([this]() -> LockedAccessPtr<Scale>& { return plug.activeScale(); }),
      plug(owner)
{
    // Position in this list is the creator index c used by every dispatch method below.
    creators.push_back(std::make_unique<Rank1ScaleCreator>(groups, currentScaleAccessor));
    creators.push_back(std::make_unique<Rank2ScaleCreator>(groups, currentScaleAccessor));
    creators.push_back(std::make_unique<Rank2MOSScaleCreator>(groups, currentScaleAccessor));
    creators.push_back(std::make_unique<Rank3ScaleCreator>(groups, currentScaleAccessor));
    creators.push_back(std::make_unique<Rank3PBScaleCreator>(groups, currentScaleAccessor));
    creators.push_back(std::make_unique<HarmonicSeriesScaleCreator>(groups, currentScaleAccessor));
    // An id not found gives row -1, which cellOf and parameterSpec then treat as unresolved.
    for (auto& creator : creators)
        for (int m = 0; m < creator->parameterCount(); ++m)
            creator->setParameterGroupRow(m, groupIndex(creator->parameterEntry(m).groupId));
}

ScaleCreators::~ScaleCreators()
{
    // The accessor is dropped first so nothing reaches the engine through it, and the creators go
    // before the groups they refer to.
    currentScaleAccessor = nullptr;
    creators.clear();
    groups.clear();
}

// ---- groups ----------------------------------------------------------------

int ScaleCreators::groupSize(int row) const
{
    // An unknown row has size 0.
    return inRange(row, groups.size()) ? static_cast<int>(groups[row].specs.size()) : 0;
}

int ScaleCreators::groupIndex(const std::string& id) const
{
    // Linear search; the first group with the id wins, -1 when none matches.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].id == id) return static_cast<int>(i);
    return -1;
}

const std::string& ScaleCreators::groupName(int row) const
{
    return inRange(row, groups.size()) ? groups[row].id : kEmptyText;
}

const CreatorParamSpec* ScaleCreators::spec(int row, int column) const
{
    if (!inRange(row, groups.size()) || !inRange(column, groups[row].specs.size())) return nullptr;
    return &groups[row].specs[column];
}

CreatorValue ScaleCreators::defaultValue(int row, int column) const
{
    // A fresh value of the spec's type built from its default; an unknown row, column or type
    // gives an all-zero value.
    const CreatorParamSpec* s = spec(row, column);
    if (!s) return CreatorValue{};
    switch (s->valueType) {
        case kCreatorValueInt: return CreatorValue::fromInt(s->defaultValue.intValue);
        case kCreatorValueFloat: return CreatorValue::fromFloat(s->defaultValue.floatValue);
        case kCreatorValueRatio: return CreatorValue::fromRatio(s->defaultValue.ratio.num, s->defaultValue.ratio.den);
        default: return CreatorValue{};
    }
}

bool ScaleCreators::isDefaultValue(int row, int column, const CreatorValue& cell) const
{
    const CreatorParamSpec* s = spec(row, column);
    if (!s) return false;
    const CreatorValue& d = s->defaultValue;
    switch (s->valueType) {
        case kCreatorValueInt: return cell.intValue == d.intValue;
        case kCreatorValueFloat: return cell.floatValue == d.floatValue;
        case kCreatorValueRatio:
            // Ratios match by equal parts or by values within 1e-6, the same test ratioDiffers
            // uses; ints and floats must match exactly, so a NaN float is never the default.
            return (cell.ratio.num == d.ratio.num && cell.ratio.den == d.ratio.den) ||
                   std::fabs(cell.ratio.num / cell.ratio.den - d.ratio.num / d.ratio.den) < 1e-6;
        default: return false;
    }
}

// ---- creators ----------------------------------------------------------------

ScaleCreator* ScaleCreators::creator(int c) const { return inRange(c, creators.size()) ? creators[c].get() : nullptr; }

const std::string& ScaleCreators::creatorName(int c) const
{
    const ScaleCreator* sc = creator(c);
    return sc ? sc->name() : kEmptyText;
}

int ScaleCreators::parameterCount(int c) const
{
    const ScaleCreator* sc = creator(c);
    return sc ? sc->parameterCount() : 0;
}

bool ScaleCreators::takeParameterChanged(int c, int p)
{
    ScaleCreator* sc = creator(c);
    return sc && sc->takeParameterChanged(p);
}

void ScaleCreators::clearParameterMarks(int c)
{
    if (ScaleCreator* sc = creator(c)) sc->clearParameterMarks();
}

int ScaleCreators::parameterGroupRow(int c, int p) const
{
    const ScaleCreator* sc = creator(c);
    return sc ? sc->parameterGroupRow(p) : -1;
}

int ScaleCreators::parameterGroupIndex(int c, int p) const
{
    const ScaleCreator* sc = creator(c);
    return sc ? sc->parameterGroupIndex(p) : -1;
}

void ScaleCreators::parameterText(int c, int p, char* buffer, bool alternate, int precision)
{
    buffer[0] = '\0';
    if (ScaleCreator* sc = creator(c)) sc->parameterText(p, buffer, alternate, precision);
}

void ScaleCreators::fillParameterMenu(int c, int p, ParameterMenu* menu)
{
    if (ScaleCreator* sc = creator(c)) sc->fillParameterMenu(p, menu);
}

double ScaleCreators::parseParameterText(int c, int p, const char* text)
{
    ScaleCreator* sc = creator(c);
    // An unknown creator answers 0.0 here, not NaN.
    return sc ? sc->valueFromText(p, text) : 0.0;
}

void ScaleCreators::setParameterValue(LockedAccessPtr<Scale>& scale, int c, int p, const CreatorValue& value)
{
    // Goes through the creator's own setParameterValue rules.
    if (ScaleCreator* sc = creator(c)) sc->setParameterValue(scale, p, value);
}

void ScaleCreators::restoreParameterValue(LockedAccessPtr<Scale>& scale, int c, int p, const CreatorValue& value)
{
    // Uses the base store only, skipping the creator's rules while still clamping and setting the
    // changed bit.
    if (ScaleCreator* sc = creator(c)) sc->storeParameterValue(scale, p, value);
}

LockedAccessPtr<Scale>& ScaleCreators::currentScale() const { return currentScaleAccessor(); }

// ---- running a creator -----------------------------------------------------

std::vector<Ratio> ScaleCreators::createSteps(LockedAccessPtr<Scale>& scale, int c,
                                              std::vector<GeneratorInfo>& generatorsOut, bool rescale, bool usePattern,
                                              bool reset)
{
    std::vector<Ratio> result;
    ScaleCreator* sc = creator(c);
    // With no creator or no scale the result is empty and generatorsOut is left as it was.
    if (!sc || !scale) return result;
    // Wait for any other holder of the scale to finish before running.
    {
        // The lock is taken and released at once; it only waits out another holder, since each
        // access during the run takes its own lock.
        std::lock_guard<Scale> wait(*scale);
    }
    if (reset) sc->reset(0);
    const std::vector<CreatorStep> steps = sc->create(scale, rescale);
    // Generators are read after create, so they reflect any values create stored.
    generatorsOut = sc->generators(scale);
    std::vector<int> pattern;
    if (usePattern) {
        std::lock_guard<Scale> lock(*scale);
        // The pattern is copied under the lock so the walk runs without holding it.
        pattern = scale->creatorMode;
    }
    walkCreatedSteps(steps, pattern, generatorsOut, result, static_cast<std::size_t>(kStepSlots));
    return result;
}

void walkCreatedSteps(const std::vector<CreatorStep>& steps, const std::vector<int>& pattern,
                      std::vector<GeneratorInfo>& generators, std::vector<Ratio>& out, std::size_t maxRatios)
{
    // Both start at 0, so every span includes exponent 0; exponents 1 to 4 give a span of 4, and
    // -2 to 3 give 5.
    std::vector<int32_t> highest(generators.size(), 0);
    std::vector<int32_t> lowest(generators.size(), 0);
    const int64_t count = static_cast<int64_t>(steps.size());
    // Starting at -1 lets the first pattern entry count from a position before the first step;
    // pattern {2, 2, 1} over 7 steps takes steps 1, 3, 4 and 6.
    int64_t i = -1;
    std::size_t k = 0;
    while (i < count) {
        if (i >= 0) {
            // Every step taken counts towards the spans; the scale keeps the
            // first maxRatios.
            const CreatorStep& step = steps[static_cast<std::size_t>(i)];
            // Steps past the cap are still walked so the spans cover them.
            if (out.size() < maxRatios) out.push_back(step.ratio);
            // Exponents beyond the number of generators are ignored.
            for (std::size_t g = 0; g < step.exponents.size() && g < generators.size(); ++g) {
                const int32_t e = step.exponents[g];
                generators[g].stepSpans.push_back(e);
                highest[g] = std::max(highest[g], e);
                lowest[g] = std::min(lowest[g], e);
            }
        }
        // Pattern entries are step counts; an entry below 1 would stall the walk.
        const int64_t advance = pattern.empty() ? 1 : std::max(1, pattern[k % pattern.size()]);
        i += advance;
        ++k;
    }
    // A generator no step used keeps maxSpan 0.
    for (std::size_t g = 0; g < generators.size(); ++g) generators[g].maxSpan = highest[g] - lowest[g];
}

}  // namespace rareri
