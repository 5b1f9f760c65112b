#pragma once
// What a scale needs of the scale creators: their parameter groups (to keep
// and save one row of values per group) and running the selected creator.
// The creators themselves live above the model and implement this.

#include <string>
#include <vector>

#include "Libraries/PlugBase/LockedAccessPtr.h"
#include "master/model/CreatorValue.h"
#include "master/model/GeneratorInfo.h"

namespace rareri {

class Scale;

class CreatorCatalog {
public:
    virtual ~CreatorCatalog() = default;

    virtual int groupCount() const = 0;
    virtual int groupSize(int row) const = 0;                      // 0 out of range
    virtual int groupIndex(const std::string& id) const = 0;       // exact match, -1 when none
    virtual const std::string& groupName(int row) const = 0;       // empty out of range
    virtual const CreatorParamSpec* spec(int row, int column) const = 0;  // null out of range
    virtual CreatorValue defaultValue(int row, int column) const = 0;
    virtual bool isDefaultValue(int row, int column, const CreatorValue& cell) const = 0;

    virtual int creatorCount() const = 0;
    // Runs creator c on the scale: the created ratios, walked with the
    // scale's mode pattern when usePattern is set, at most 2047 of them.
    // generatorsOut gets the creator's generators with their step spans.
    virtual std::vector<Ratio> createSteps(LockedAccessPtr<Scale>& scale, int c,
                                           std::vector<GeneratorInfo>& generatorsOut, bool rescale, bool usePattern,
                                           bool reset) = 0;
};

}  // namespace rareri
