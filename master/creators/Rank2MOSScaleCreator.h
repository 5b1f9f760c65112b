#pragma once
// "Rank 2 MOS": a generator chain whose length is a moment-of-symmetry size
// of the generator (a size at which the scale has exactly two step sizes),
// offered in a menu and enforced on every run; optionally a secondary MOS, a
// smaller scale along the same generator circle, rotated to one of its modes.
//
// Kept by its operations: UP + DOWN = |STEPS| - 1; SEC is 0 or 1 (off) or in
// 2 .. |STEPS| - 1; MODE in 1 .. SEC while a secondary MOS is set. STEPS is
// negative while the period is below 1, which turns the generator over.

#include <mutex>

#include "master/creators/ScaleCreator.h"

namespace rareri {

class Rank2MOSScaleCreator : public ScaleCreator {
public:
    Rank2MOSScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale) override;
    void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value) override;
    void parameterText(int index, char* buffer, bool alternate, int precision) override;
    void fillParameterMenu(int index, ParameterMenu* menu) override;
    bool isParameterEnabled(int index, bool notSelected) override;

    // The MOS sizes of the last scale the creator ran on (negative while its
    // period is below 1).
    std::vector<int32_t> mosSizeList() const;

private:
    void updateMOSSizes(LockedAccessPtr<Scale>& scale);
    void balanceUpDown(LockedAccessPtr<Scale>& scale);
    void normaliseSecondary(LockedAccessPtr<Scale>& scale);
    std::vector<CreatorStep> secondaryMOS(Scale* scale, const Ratio& generator, int32_t steps, int32_t down,
                                          int32_t secondary) const;
    void rotateMode(Scale* scale, std::vector<CreatorStep>& steps, int32_t mode) const;

    mutable std::mutex sizesMutex;  // the editor's menu reads the sizes the worker writes
    std::vector<int32_t> mosSizes;
    bool enabledStatePending = true;
};

// The MOS sizes (2 .. 2048) of a generator value within a period value of at
// least 1, from the continued fraction of their logarithms; [2] when there is
// none.
std::vector<int32_t> computeMOSSizes(double generator, double period);
// The size of the list nearest to `steps` (a tie goes to the smaller).
int32_t snapToMOSSize(const std::vector<int32_t>& sizes, int64_t steps);

}  // namespace rareri
