/*
 * Builds and copies scales and makes small per-scale edits. Each construction, copies included,
 * draws a fresh process-wide identity. The constructor derives the sorted tables, the table order,
 * the mapped keys and the creator defaults before naming the scale. restoreReference makes the
 * current definition the saved one and then bumps the shared mark-write counter. Chord memories
 * stay ascending and distinct, and nearestSortedIndex finds the nearest entry of an ascending
 * table.
 */
#include "master/model/Scale.h"

#include "master/model/CreatorCatalog.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace rareri {

namespace {

uint64_t nextScaleIdentity()
{
    static std::atomic<uint64_t> last{0};
    // Pre-increment makes the first identity 1, and the atomic keeps identities distinct across
    // threads.
    return ++last;
}

}  // namespace

Scale::Scale(MeasureSource measure, EngineServices* owner, int64_t macroParamOffset, CreatorCatalog* creators)
    : MacroController(owner, macroParamOffset), identity(nextScaleIdentity()), owner(owner),
      intervalMeasure(std::move(measure)),
      displayOrder(kDisplayOrderSize), creators(creators)
{
    updateSortedRatios();
    sortFrequencies();
    // The table order starts as 0, 1, 2 … kDisplayOrderSize - 1.
    std::iota(displayOrder.begin(), displayOrder.end(), 0);
    setSort(1, false);
    updateMappedKeys();
    resetCreatorValues();
    definition.name = savedDefinition.name = "New scale";
    definition.description.clear();
    savedDefinition.description.clear();
}

// The copy gets its own identity and its own mutex, and it deep-copies the cache so that neither
// scale owns the other's.
Scale::Scale(const Scale& other)
    : MacroController(other), RecursiveLockable(), identity(nextScaleIdentity()), owner(other.owner),
      definition(other.definition),
      savedDefinition(other.savedDefinition),
      scaleCache(other.scaleCache ? std::make_unique<ScaleDefinition>(*other.scaleCache) : nullptr),
      fileName(other.fileName), intervalMeasure(other.intervalMeasure), tonicLinked(other.tonicLinked),
      sortUp(other.sortUp), sortedFrequencies(other.sortedFrequencies), sortedRatios(other.sortedRatios),
      displayOrder(other.displayOrder), displayHarmonics(other.displayHarmonics), sort(other.sort),
      mappedKeys(other.mappedKeys), suspendMappingUpdates(other.suspendMappingUpdates),
      autoMappingTag(other.autoMappingTag), autoMappingNumOctaves(other.autoMappingNumOctaves),
      chordMem(other.chordMem), creatorIndex(other.creatorIndex), creatorValues(other.creatorValues),
      creators(other.creators), creatorMode(other.creatorMode), generators(other.generators), overlapX(other.overlapX),
      overlapY(other.overlapY)
{}

Scale::~Scale() = default;

void Scale::restoreReference()
{
    savedDefinition = definition;
    stepsModified = mappingModified = false;
    // The counter moves only after the flags are written, so a reader that sees the new count also
    // sees the cleared flags.
    noteMarkInputs();
}

void Scale::resetCreatorValues()
{
    creatorValues.clear();
    // Without a catalog, no creator values exist.
    if (!creators) return;
    for (int g = 0; g < creators->groupCount(); ++g) {
        std::vector<CreatorValue> row;
        for (int j = 0; j < creators->groupSize(g); ++j) row.push_back(creators->defaultValue(g, j));
        creatorValues.push_back(std::move(row));
    }
}

void Scale::sortFrequencies()
{
    sortedFrequencies = definition.freqs;
    sortAscending(sortedFrequencies.data(), sortedFrequencies.data() + sortedFrequencies.size());
}

std::string Scale::fileSafeName() const
{
    std::string safe = definition.name;
    for (char& c : safe)
        if (c == '/') c = '_';
    return safe;
}

void Scale::clearHarmonicMarks() { displayHarmonics.reset(); }

void Scale::setHarmonicShown(int i, bool on)
{
    if (i < 0 || i >= kMaxStepsPerPeriod) return;
    // Without the range check above, bitset::set would throw on a bad index.
    displayHarmonics.set(static_cast<size_t>(i), on);
}

int nearestSortedIndex(const double* values, int n, double x)
{
    int lo = 0, hi = n - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (values[mid] == x) return mid;
        if (values[mid] > x)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Binary search ends with lo at the insertion point: for {1, 2, 4} and x = 3, lo is 2.
    const int i = lo;
    // One value has no neighbour to weigh (x above it, or NaN, leaves i at 1).
    if (i == 0 || n == 1) return 0;
    const int j = std::min(i, n - 1);
    // For x = 3, 4 - 3 equals 3 - 2, so the lower index 1 wins. For x = 5, j is clamped to 2 and
    // index 2 is returned.
    return values[j] - x >= x - values[j - 1] ? j - 1 : j;
}

void Scale::toggleChordMemoryNote(int page, int position, int note, bool remove)
{
    if (page < 0 || page >= kChordBanks || position < 0 || position >= kChordsPerBank || note < 0 || note > 127) return;
    std::vector<uint8_t>& chord = chordMem[static_cast<size_t>(page)][static_cast<size_t>(position)];
    const auto n = static_cast<uint8_t>(note);
    if (remove) {
        chord.erase(std::remove(chord.begin(), chord.end(), n), chord.end());
        return;
    }
    chord.push_back(n);
    std::sort(chord.begin(), chord.end());
    // Sorting before unique puts duplicates side by side, so a note already present is stored
    // once.
    chord.erase(std::unique(chord.begin(), chord.end()), chord.end());
}

}  // namespace rareri
