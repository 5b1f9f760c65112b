#pragma once
// Base of the scale creators: a creator fills a scale's steps from a few
// musical parameters. The parameter values live in each scale (one row of
// cells per parameter group); the creator only describes its parameters,
// reads and writes the cells, and produces steps.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "master/model/CreatorValue.h"

namespace rareri {

class LIMConvert;
class Scale;
struct GeneratorInfo;

struct CreatorParamGroup {
    std::string id;
    std::vector<CreatorParamSpec> specs;  // position = column
};

// Layout kinds and ratio displays of a parameter entry.
inline constexpr int32_t kCreatorLayoutRow = 0;
inline constexpr int32_t kCreatorLayoutGeneratorRow = 1;
inline constexpr int32_t kCreatorLayoutTableCell = 2;
inline constexpr int32_t kCreatorRatioPlain = 0;
inline constexpr int32_t kCreatorRatioTableCell = 1;
inline constexpr int32_t kCreatorRatioSizeDisplay = 2;

// One parameter as a creator presents it; its index in the creator's list is
// the creator parameter index.
struct CreatorParamEntry {
    std::string groupId;
    int32_t column = 0;
    float x = 0, y = 0, width = 0, height = 0, labelWidth = 0;
    int32_t layoutKind = kCreatorLayoutRow;
    int32_t ratioDisplay = kCreatorRatioPlain;
    uint8_t followsEnabled = 0;
    int32_t tableRow = -1;
    int32_t tableColumn = -1;
    std::string name;
    std::string description;
    int32_t groupRow = 0;  // resolved by the collection
};

// A created step: its ratio and its exponent of each generator.
struct CreatorStep {
    Ratio ratio;
    std::vector<int32_t> exponents;
};

// One column of the creator table as the widget library's table takes it.
struct CreatorTableColumn {
    int32_t type = 0;  // 0 row number label, 4 numeric value cell
    float x = 0;
    float width = 0;
    int64_t parameterBase = -1;  // -1: no tag; a row's cell uses base + row
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    uint8_t firstFlag = 0;
    int32_t textStyle = 0;
    const char* menuText = nullptr;
    uint8_t addRowToTag = 0;
};

// The table a rank-3 creator shows: one row per generator.
struct CreatorTableLayout {
    uint32_t rowCount = 0;
    std::vector<CreatorTableColumn> columns;
    std::vector<int32_t> headerTags;
    std::vector<std::string> headerLabels;
    float x = 0, y = 0, width = 0, height = 0;
    uint8_t flag = 0;
};

// The option menu a creator fills with choices for one parameter.
class ParameterMenu {
public:
    virtual ~ParameterMenu() = default;
    virtual void removeAllEntries() = 0;
    virtual void addEntry(const std::string& title) = 0;
};

// Bits shared between the edit worker (sets) and the editor (reads, clears).
class CreatorBits {
public:
    void assign(std::size_t count, bool value);
    std::size_t size() const { return count; }
    bool test(int index) const;
    void set(int index, bool value = true);
    bool take(int index);  // answers the bit and clears it
    void clearAll();

private:
    std::unique_ptr<std::atomic<bool>[]> bits;
    std::size_t count = 0;
};

// Returns the scale the editor shows (the engine's active scale).
using CurrentScaleAccessor = std::function<LockedAccessPtr<Scale>&()>;

class ScaleCreator {
public:
    ScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);
    virtual ~ScaleCreator();
    ScaleCreator(const ScaleCreator&) = delete;
    ScaleCreator& operator=(const ScaleCreator&) = delete;

    // The steps for the scale; never 1/1 or the period.
    virtual std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) = 0;
    // One record per generator, with empty stepSpans and maxSpan 0.
    virtual std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale);
    // Stores a value with the creator's consistency rules (base: clamped store).
    virtual void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value);
    virtual const std::vector<CreatorParamEntry>& parameterEntries() const { return entries; }
    // Text of the current scale's value of entry index; buffer holds 256 chars.
    virtual void parameterText(int index, char* buffer, bool alternate, int precision);
    virtual int parameterCount() const { return static_cast<int>(entries.size()); }
    virtual int parameterGroupIndex(int index) const;
    virtual int parameterGroupRow(int index) const;
    virtual const CreatorParamEntry& parameterEntry(int index) const;
    virtual void setParameterGroupRow(int index, int row);
    // The number typed for entry index; NaN for text that is not one number
    // alone ("nan", letters, "12/2", "3abc"), which the editor refuses;
    // infinite for one too large.
    virtual double valueFromText(int index, const char* text);
    virtual void fillParameterMenu(int index, ParameterMenu* menu);
    virtual bool isParameterEnabled(int index, bool notSelected);
    virtual void reset(int value);

    // The base store only: clamping and changed bit, no creator rules.
    void storeParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value);
    // A copy of the cell of entry index in the scale (all zero when unresolved).
    CreatorValue parameterValue(LockedAccessPtr<Scale>& scale, int index) const;
    bool takeParameterChanged(int index);
    void clearParameterMarks();
    // Sorts by value (descending for a period below 1), drops duplicates, the
    // period at the end and 1/1 at the start.
    void sortAndPruneSteps(LockedAccessPtr<Scale>& scale, std::vector<CreatorStep>& steps) const;

    const std::string& name() const { return creatorName; }
    const CreatorTableLayout* tableLayout() const { return layout.get(); }
    // The spec of entry index, or null when unresolved.
    const CreatorParamSpec* parameterSpec(int index) const;

protected:
    // Called by subclass constructors once the entries are in place.
    void finishEntries();
    Scale* shownScale() const;
    bool isCurrentScale(const Scale* scale) const;
    // Sets the changed bit of entry index when the scale is the one on show.
    void markChanged(const Scale* scale, int index);

    // Scale access, each under the scale's recursive mutex.
    static Ratio scalePeriod(Scale* scale);
    // The ratio brought into the scale's period; unchanged when the period
    // cannot reduce anything (1/1, not finite) or the ratio is not positive.
    static Ratio reduceIntoPeriod(Scale* scale, Ratio ratio);
    static LIMConvert scaleMeasure(Scale* scale);
    static std::vector<int> scaleModePattern(Scale* scale);

    CreatorValue cellOf(Scale* scale, int index) const;
    // Entry values brought into their spec's range for use; the stored cell
    // stays as it is.
    int32_t intForUse(Scale* scale, int index) const;
    float floatForUse(Scale* scale, int index) const;
    Ratio ratioForUse(Scale* scale, int index) const;
    // The generators held in the ratio entries first .. first + count - 1,
    // for use, with their prime limits (no spans).
    std::vector<GeneratorInfo> ratioGenerators(Scale* scale, int first, int count) const;
    void storeInt(LockedAccessPtr<Scale>& scale, int index, int32_t value);
    void storeRatio(LockedAccessPtr<Scale>& scale, int index, const Ratio& value);
    // Stores the ratio of a size in the measure's units, when the size gives
    // a usable ratio and (with onlyWhenDiffers) the ratio differs.
    void storeRatioOfSize(LockedAccessPtr<Scale>& scale, const LIMConvert& measure, int index, double units,
                          bool onlyWhenDiffers);

    std::vector<CreatorParamEntry> entries;
    CurrentScaleAccessor currentScale;
    const std::vector<CreatorParamGroup>& groups;
    std::string creatorName;
    CreatorBits changedBits;
    CreatorBits enabledBits;
    std::unique_ptr<CreatorTableLayout> layout;
};

// A computed ratio differs from a stored one unless the parts are equal or
// the values are within 1e-6.
bool ratioDiffers(const Ratio& computed, const Ratio& stored);

// The shared post-processing of created steps for a scale with the given
// period: drops steps without a positive finite value, sorts by value
// (descending for a period below 1), drops duplicates (equal parts or values
// within 1e-6), then the steps equal to the period at the end and those
// within 1e-6 of 1/1 at the start.
void pruneCreatedSteps(std::vector<CreatorStep>& steps, const Ratio& period);

// The largest prime in an integral ratio (1 for 1/1), -1 for a ratio that is
// not integral or has a part of 2^63 or more.
int32_t ratioPrimeLimit(const Ratio& ratio);

}  // namespace rareri
