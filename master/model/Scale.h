#pragma once
// One entry of the master's scale list: the tuning being edited together with
// everything the master keeps per scale (saved reference copy, creator state,
// generators, macros, table order, harmonic markers, chord memories, the
// automatic keyboard-mapping choice).
//
// Every read or write holds the scale's recursive mutex (the engine and the
// editor reach scales through LockedAccessPtr<Scale>); the operations below
// expect the caller to hold it.

#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "master/model/CreatorValue.h"
#include "master/model/EngineServices.h"
#include "master/model/GeneratorInfo.h"
#include "master/model/LIMConvert.h"
#include "master/model/Macros.h"
#include "master/model/Ratio.h"
#include "master/model/ScaleDefinition.h"

#include <atomic>
#include <cJSON.h>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rareri {

class CreatorCatalog;

// Table rows: the tonic, up to 2047 steps and the period, plus one spare.
inline constexpr int kDisplayOrderSize = 2050;
inline constexpr int kScaleVersion = 109;
inline constexpr int64_t kNoAutoMapping = -1;
inline constexpr int kChordBanks = 3;
inline constexpr int kChordsPerBank = 8;
// The most notes a chord memory holds: every MIDI note once (the grid records
// a chord as distinct notes, or as the notes of at most 64 held pads).
inline constexpr size_t kMaxChordNotes = 128;

// Binary search in an ascending array: the index of an element equal to x,
// else of the nearer of its two neighbours (the lower one on a tie); 0 below
// the first element. n must be at least 1.
int nearestSortedIndex(const double* values, int n, double x);

class Scale : public MacroController, public RecursiveLockable {
public:
    // Returns a copy of the effect's current interval measure.
    using MeasureSource = std::function<LIMConvert()>;

    Scale(MeasureSource intervalMeasure, EngineServices* owner, int64_t macroParamOffset, CreatorCatalog* creators);
    Scale(const Scale& other);
    Scale& operator=(const Scale&) = delete;
    ~Scale() override;

    // ---- Stored form and loading (ScaleJSON.cpp) ----
    // Reads a stored scale (a null node does nothing). A node that is not an
    // object, whose macro list cannot be used or whose tuning is damaged is
    // refused before anything changes: false, with the reason in *error. A
    // creator number this version does not know is brought into range and
    // said in *repaired.
    bool fromJSON(const cJSON* node, std::string* error = nullptr, std::string* repaired = nullptr);
    // The ".VaveviDudir" object; owned by the caller.
    cJSON* toJSON() const;
    // Loads a ".VaveviDudir" file or imports a tuning file; "defaultCreator"
    // only names the source. False (scale unchanged) when the file cannot be
    // read or recognised; the report then says why.
    bool load(const std::string& path, ModelError* report = nullptr);
    // One row of default values per parameter group of the creators.
    void resetCreatorValues();

    // ---- Steps, period and recomputation (ScaleSteps.cpp) ----
    void recompute(bool withRatios, bool withStats);
    void update();
    void updateSortedRatios();
    void updateStepsModifiedFlag();
    double nearestSortedFrequency(double frequency) const;
    double nearestSortedRatio(double value) const;
    // Stores makeClampedRatio(num, den) into target (a step's ratio or the
    // period) unless it already holds exactly num/den; a quotient that is no
    // number stores 1/1.
    void setRatio(Ratio& target, bool update, double num, double den);
    void setPeriod(bool update, double num, double den);
    // Step index i (slot; octsize - 1 is the period); other indexes of 2047
    // and above are ignored. A non-zero update mode recomputes.
    void setStepRatio(int i, int updateMode, double num, double den);
    void setPeriodFromSlider(bool update, bool rescaleSteps, float x);
    // Step index i from a cell value x (0..1 stands for 2^-20..2^20): the
    // last step sets the period without moving the others; another step
    // gets the ratio as value/1. Indexes past the slots and NaN change nothing.
    void setStepFromSlider(int i, bool update, float x);
    void insertStep(int slot, double num, double den);
    void insertStepMid(int slot, bool before, bool byMeasure);
    void deleteStep(int slot);
    // Both answer where each step index went: entry i is the new index of
    // the step that had index i (octsize - 1 is the period).
    // Puts the steps and the period in ascending order; a step below 1/1
    // becomes the tonic and every ratio is divided by it (its entry is -1:
    // no step holds it any more).
    std::vector<int32_t> sortStepsByPitch();
    // Table step s (1 .. octsize - 1) becomes the tonic: the steps turn
    // round within the period, the new tonic's index going to the period
    // (the new tonic a period up). Nothing moves for the tonic; a step out of
    // range changes nothing and answers an empty list.
    std::vector<int32_t> setModeFromStep(int s);
    void stepAdjustment(int slot, double& num, double& den) const;
    Ratio harmonic(int s, int n) const;
    Ratio subharmonic(int s, int n) const;
    Ratio harmonicInPeriod(int s, int n) const;
    Ratio subharmonicInPeriod(int s, int n) const;
    // Brings r into [1, P] (or [P, 1] for a period below 1); a ratio equal to
    // the period stays the period. Non-positive or infinite r is left alone.
    void reduceToPeriod(Ratio& r) const;
    bool hasDuplicateSteps() const;
    std::string fileSafeName() const;
    // The step count becomes count (1..2048), keeping the table order, the
    // harmonic marks and the mapping consistent.
    void setNumSteps(int count);
    void setRefFreq(bool update, double frequency);
    // Step index i: the ratio (period for octsize - 1, 1/1 above 2047).
    Ratio stepIndexRatio(int i) const;
    double stepSliderValue(int i) const;
    double stepRatioNormalised(int i) const;
    bool isStepIntegerRatio(int i) const;
    bool isStepAtReference(int i) const;
    // Frequency of table step n: the tonic for n <= 0 or above the count.
    double stepFrequency(int n) const;
    // Step count, period and step ratios back from the saved definition.
    void revertSteps();
    // The whole saved definition back.
    void revertToSaved();
    void setScaleCreatorMode(std::vector<int>& mode);
    // Adds the note to chord slot (page, position), kept ascending without
    // duplicates, or removes every copy of it. Out-of-range slots or notes
    // change nothing.
    void toggleChordMemoryNote(int page, int position, int note, bool remove);
    void clearHarmonicMarks();
    void setHarmonicShown(int i, bool on);

    // ---- Keyboard mapping (ScaleMapping.cpp) ----
    void updateMappedKeys();
    // Map positions, ascending, whose entry plays a step; the period (step =
    // step count) counts as step 0, and steps outside 0..count give none.
    std::vector<int> mapPositionsOfStep(int step) const;
    void rebuildMapping(bool recompute);
    void resetMapping();
    void autoMap(int tag, bool updateFlag);
    void applyAutoMapping(bool updateKeys);
    void updateModifiedFlag();
    void setTonicKey(int key, bool update);
    void setRefKey(int key, bool update);
    void setMapSize(int size);
    void setMappingEntry(int i, int step, bool update);
    // Only a list of exactly 128 entries is taken.
    void setMapping(const std::vector<int>& entries, bool update);

    // ---- Tuning-table order (ScaleOrder.cpp) ----
    void setSort(int mode, bool up);
    bool checkPitchSort();
    int tableRowCount() const;
    void insertIntoDisplayOrder(int oldCount, int newCount);

    // ---- Scale-creator link (ScaleCreatorLink.cpp) ----
    void createScaleCache(std::unique_ptr<ScaleDefinition> given = nullptr);
    void runScaleCreator(bool recompute, bool rescale, bool reset);
    // keep: the created steps stay and the cache is left for the engine to
    // take; otherwise the cached definition comes back.
    void restoreFromScaleCache(bool keep, int oldCount);
    void setScaleCreator(int index);
    // Cell (row, column) of creatorValues, or a shared empty cell when out of
    // range.
    CreatorValue& creatorParameterCell(int row, int column);
    // The saved (reference) state becomes the current one: nothing shows as
    // changed. Under the scale's lock.
    void restoreReference();

    // Tells this scale apart from every other made in the process (a copy
    // gets its own), so that an answer that comes later finds the scale it
    // was asked for wherever the list moved it, or finds it gone.
    const uint64_t identity;
    EngineServices* owner;
    ScaleDefinition definition;
    ScaleDefinition savedDefinition;
    std::unique_ptr<ScaleDefinition> scaleCache;
    std::string fileName = "default";
    MeasureSource intervalMeasure;
    bool stepsModified = false;
    bool mappingModified = false;
    // Counts the writes of what a scale's changed mark shows (stepsModified,
    // mappingModified, scaleCache) in every scale of the process, each after
    // its write: the scale list reads its marks again only when it moved.
    static uint64_t markInputWrites() { return markWrites.load(std::memory_order_acquire); }
    static void noteMarkInputs() { markWrites.fetch_add(1, std::memory_order_release); }
    static inline std::atomic<uint64_t> markWrites{0};
    bool tonicLinked = true;
    bool sortUp = false;
    std::array<double, kNumKeys> sortedFrequencies{};
    std::array<double, kMaxStepsPerPeriod + 1> sortedRatios{};
    std::vector<int> displayOrder;
    std::bitset<kMaxStepsPerPeriod> displayHarmonics;
    int sort = 1;
    std::vector<int> mappedKeys;
    bool suspendMappingUpdates = false;
    int64_t autoMappingTag = 614;
    int autoMappingNumOctaves = 0;
    std::array<std::array<std::vector<uint8_t>, kChordsPerBank>, kChordBanks> chordMem;
    int creatorIndex = 0;
    std::vector<std::vector<CreatorValue>> creatorValues;
    CreatorCatalog* creators;
    std::vector<int> creatorMode;
    std::vector<GeneratorInfo> generators;
    int overlapX = 1;
    int overlapY = 8;

private:
    // insertStep already listed its new step in the custom order, so the
    // step-count change that follows must not list it again.
    bool orderHasInsertedStep = false;

    void sortFrequencies();
    // The interval measure, or cents when the scale has no source.
    LIMConvert currentMeasure() const { return intervalMeasure ? intervalMeasure() : LIMConvert(); }
    // Ratio held in slot k (k = octsize - 1 is the period).
    Ratio& slotRatio(int k)
    {
        return k == definition.octsize - 1 ? definition.period : definition.steps[static_cast<size_t>(k)].ratio;
    }
    // Value of table step s (0 the tonic, octsize the period).
    double orderValue(int s) const { return definition.stepValue(s); }
    std::string tuningProblemIn(const cJSON* node) const;
    void readCreatorParams(const cJSON* params);
    cJSON* creatorParamsToJSON() const;
};

}  // namespace rareri
