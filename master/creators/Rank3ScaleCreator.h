#pragma once
// "Rank 3": a two-generator lattice. Each generator is stacked UP times
// upwards and DOWN times downwards, every product of a power of generator 1
// with a power of generator 2 becomes a step, reduced into the period. A
// generator can be tempered: tied to the period (A g = P periods) or linked
// to the other (A g_n + B g_other = P periods); the link keeps both
// generators consistent when one of them, a coefficient or the period
// changes. Also the pieces the Rank 3 PB creator shares.

#include <map>
#include <memory>
#include <mutex>

#include "master/creators/ScaleCreator.h"

namespace rareri {

// The powers of one generator: 1/1, g, g^2, ... (or g^-1, g^-2, ... when
// down), at most 2047 entries, ending early when a value overflows,
// underflows or stops being a number. Entries are not reduced.
std::vector<Ratio> generatorChain(double num, double den, int32_t count, bool down);

// COEFF A is never 0 in use: stored values of 0 or less count one lower.
inline int32_t effectiveCoeffA(int32_t stored) { return stored >= 1 ? stored : stored - 1; }

// The two-row table of the rank-3 creators with the given header labels.
std::unique_ptr<CreatorTableLayout> makeRank3TableLayout(const std::vector<std::string>& labels);

// The period size (in measure units) of each scale at its last link update,
// so that a linked pair whose relation has no period term can follow a
// period change in proportion. An entry counts only while the scale still
// holds the generators it was recorded with (a scale made later at the same
// address does not inherit it).
class PeriodSizeMemory {
public:
    // The recorded size, or 0 when unknown.
    double get(const Scale* scale, const Ratio& g1, const Ratio& g2) const;
    void set(const Scale* scale, double size, const Ratio& g1, const Ratio& g2);

private:
    struct Entry {
        double size;
        Ratio g1;
        Ratio g2;
    };
    mutable std::mutex mutex;
    std::map<const Scale*, Entry> entries;
};

// Factor by which a linked pair of generator sizes (relation cO*sO + cN*sN =
// total) scales on a rescale: to meet the total, or, when the relation has no
// period term, in proportion to the period's change since the last update.
// 1 when nothing usable is known.
double linkedRescaleFactor(double sN, double sO, double cN, double cO, double total, double period, double lastPeriod);

// Text of the coefficient entries 6 to 11 of the rank-3 creators.
void formatCoefficient(char* buffer, int index, int32_t stored);
// A typed COEFF A: the value shown is the effective one (NaN, no number,
// stays NaN).
double coeffAFromTyped(double typed);

class Rank3ScaleCreator : public ScaleCreator {
public:
    Rank3ScaleCreator(const std::vector<CreatorParamGroup>& groups, CurrentScaleAccessor currentScale);

    std::vector<CreatorStep> create(LockedAccessPtr<Scale>& scale, bool rescale) override;
    std::vector<GeneratorInfo> generators(LockedAccessPtr<Scale>& scale) override;
    void setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value) override;
    void parameterText(int index, char* buffer, bool alternate, int precision) override;
    double valueFromText(int index, const char* text) override;
    bool isParameterEnabled(int index, bool notSelected) override;

private:
    void updateLinks(LockedAccessPtr<Scale>& scale, bool rescale, int n);

    bool enabledStatePending = true;
    PeriodSizeMemory lastPeriodSize;
};

}  // namespace rareri
