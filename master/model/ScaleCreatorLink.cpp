// The link between a scale and its creator: entering the creator-driven
// state (the definition is cached), rerunning the selected creator into the
// steps, and leaving it (keeping the steps or restoring the cache).

#include <algorithm>
#include <mutex>

#include "master/model/CreatorCatalog.h"
#include "master/model/Scale.h"

namespace rareri {

namespace {

// Hands a scale to code that takes a LockedAccessPtr without giving it
// ownership: the pointer is taken out again however the call ends.
class BorrowedScale {
public:
    explicit BorrowedScale(Scale* scale) : handle(scale) {}
    ~BorrowedScale() { handle.release(); }
    BorrowedScale(const BorrowedScale&) = delete;
    BorrowedScale& operator=(const BorrowedScale&) = delete;
    LockedAccessPtr<Scale>& get() { return handle; }

private:
    LockedAccessPtr<Scale> handle;
};

}  // namespace

CreatorValue& Scale::creatorParameterCell(int row, int column)
{
    if (row >= 0 && column >= 0 && static_cast<std::size_t>(row) < creatorValues.size() &&
        static_cast<std::size_t>(column) < creatorValues[row].size())
        return creatorValues[row][column];
    // The shared empty cell: a caller that writes into it changes nothing
    // that anyone else reads.
    thread_local CreatorValue empty;
    empty = CreatorValue{};
    return empty;
}

void Scale::createScaleCache(std::unique_ptr<ScaleDefinition> given)
{
    std::lock_guard<Scale> lock(*this);
    if (scaleCache) return;
    scaleCache = given ? std::move(given) : std::make_unique<ScaleDefinition>(definition);
    noteMarkInputs();
    runScaleCreator(true, false, true);
}

void Scale::runScaleCreator(bool recompute, bool rescale, bool reset)
{
    std::lock_guard<Scale> lock(*this);
    if (!scaleCache || !creators) return;
    const int oldCount = definition.octsize;
    std::vector<Ratio> ratios;
    {
        BorrowedScale self(this);
        ratios = creators->createSteps(self.get(), creatorIndex, generators, rescale, true, reset);
    }
    const int count = static_cast<int>(std::min<std::size_t>(ratios.size(), kStepSlots));
    definition.octsize = count + 1;
    for (int slot = 0; slot < static_cast<int>(definition.steps.size()); ++slot)
        definition.steps[slot].ratio = slot < count ? ratios[slot] : Ratio{1.0, 1.0};
    if (definition.octsize != oldCount) applyAutoMapping(false);
    rebuildMapping(false);
    updateMappedKeys();
    if (recompute) this->recompute(true, true);
}

void Scale::restoreFromScaleCache(bool keep, int oldCount)
{
    std::lock_guard<Scale> lock(*this);
    generators.clear();
    if (keep) {
        updateStepsModifiedFlag();
        checkPitchSort();
        insertIntoDisplayOrder(oldCount, definition.octsize);
        setSort(sort, sortUp);
        return;
    }
    if (!scaleCache) return;
    definition = *scaleCache;
    scaleCache.reset();
    noteMarkInputs();
    updateMappedKeys();
    update();
}

void Scale::setScaleCreator(int index)
{
    std::lock_guard<Scale> lock(*this);
    const int count = creators ? creators->creatorCount() : 0;
    if (index < 0 || index >= count || index == creatorIndex) return;
    creatorIndex = index;
    if (scaleCache) runScaleCreator(true, false, true);
}

}  // namespace rareri
