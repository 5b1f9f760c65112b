/*
 * Builds rank 3 scales from two generator ratios. Each generator gets an up chain and a down chain
 * of its powers, and create multiplies every pairing of them, walking outwards from the origin of
 * the exponent lattice and reducing each product into the period. Before the walk, updateLinks
 * applies the link relations, which fix one or both generator sizes from the period and the
 * coefficients and also decide which cells are enabled. PeriodSizeMemory keeps the period size per
 * scale, so a rescale can keep the relation holding.
 */
#include "master/creators/Rank3ScaleCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "master/model/LIMConvert.h"
#include "master/creators/Rank2ScaleCreator.h"
#include "Libraries/PlugBase/Utilities.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"

namespace rareri {

namespace {

// Parameter indices come in pairs: the base index is generator 1's cell and base + 1 is generator
// 2's. This matches the interleaved entry order in the constructor and the parameterBase 2(c - 1)
// of the table columns.
constexpr int kRatio = 0;         // + generator
constexpr int kUp = 2;            // + generator
constexpr int kDown = 4;          // + generator
constexpr int kCoeffA = 6;        // + generator
constexpr int kCoeffB = 8;        // + generator
constexpr int kPeriodCoeff = 10;  // + generator
// Bound on how many scales PeriodSizeMemory remembers before it forgets them all.
constexpr std::size_t kMaxRememberedScales = 256;

// Builds one cell of the two-row generator table: row 0 is generator 1, row 1 is generator 2, and
// tableColumn picks the header label by position, with 1 for RATIO through 6 for PERIOD COEFF.
CreatorParamEntry cellEntry(const char* name, int column, int row, int tableColumn, int32_t ratioDisplay,
                            bool followsEnabled, const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = "HalvaneGenerators";
    entry.column = column;
    entry.layoutKind = kCreatorLayoutTableCell;
    entry.ratioDisplay = ratioDisplay;
    entry.followsEnabled = followsEnabled ? 1 : 0;
    entry.tableRow = row;
    entry.tableColumn = tableColumn;
    entry.name = name;
    entry.description = description;
    return entry;
}

// One pair of chains of the lattice walk, the longer one first.
struct ChainPair {
    const std::vector<Ratio>* first;
    const std::vector<Ratio>* second;
    bool swapped;  // first is generator 2's chain
    // Whether each chain is a down chain, whose indices become negative exponents.
    bool firstDown;
    bool secondDown;
};

}  // namespace

// ---- shared pieces -----------------------------------------------------------

std::vector<Ratio> generatorChain(double num, double den, int32_t count, bool down)
{
    // Index k of the chain holds step^k, starting with 1/1 at index 0, so there are at most count
    // + 1 entries and never more than kStepSlots. For example, 3/2 with count 2 gives 1/1, 3/2,
    // 9/4 upwards and 1/1, 2/3, 4/9 downwards.
    std::vector<Ratio> chain{Ratio{1.0, 1.0}};
    const Ratio step = down ? Ratio{den, num} : Ratio{num, den};
    Ratio value = step;
    for (int32_t i = 1; i <= count && chain.size() < static_cast<std::size_t>(kStepSlots); ++i) {
        chain.push_back(value);
        Ratio next{value.num * step.num, value.den * step.den};
        // When the numerator or denominator overflows, the value collapses to one quotient over 1,
        // keeping its size but not the exact fraction. The chain stops once even that is not
        // finite.
        if (std::isinf(next.num) || std::isinf(next.den)) {
            next = Ratio{(value.num / value.den) * (step.num / step.den), 1.0};
            if (!std::isfinite(next.num)) break;
        }
        // A zero part would make every later power zero or undefined, so the chain ends here; the
        // value already pushed stays.
        if (next.num == 0.0 || next.den == 0.0) break;
        value = next;
    }
    return chain;
}

// Seven columns of width 132: a grey row-label column, then six value columns. Their parameterBase
// values 0, 2, ..., 10 are the generator-1 indices of RATIO, UP, DOWN, COEFF A, COEFF B and PERIOD
// COEFF.
std::unique_ptr<CreatorTableLayout> makeRank3TableLayout(const std::vector<std::string>& labels)
{
    auto layout = std::make_unique<CreatorTableLayout>();
    layout->rowCount = 2;
    layout->x = 0;
    layout->y = 0;
    layout->width = 960;
    layout->height = 77;
    layout->flag = 0;
    layout->headerLabels = labels;
    layout->headerTags = {-1, 760, -1, -1, -1, -1, -1};
    CreatorTableColumn rowNumber;
    rowNumber.type = 0;
    rowNumber.x = 0;
    rowNumber.width = 132;
    rowNumber.parameterBase = -1;
    rowNumber.colour1 = 0xff808080;
    rowNumber.colour2 = 0xff808080;
    rowNumber.firstFlag = 1;
    rowNumber.textStyle = 1;
    layout->columns.push_back(rowNumber);
    for (int c = 1; c <= 6; ++c) {
        CreatorTableColumn value;
        value.type = 4;
        value.x = 132.0f * c;
        value.width = 132;
        value.parameterBase = 2 * (c - 1);
        value.colour1 = 0xff8bafc6;
        value.colour2 = 0xff4ca0df;
        value.firstFlag = 0;
        value.textStyle = 1;
        layout->columns.push_back(value);
    }
    return layout;
}

// Returns 0 when nothing is stored for the scale or when either generator ratio has changed since
// set; linkedRescaleFactor treats 0 as unknown.
double PeriodSizeMemory::get(const Scale* scale, const Ratio& g1, const Ratio& g2) const
{
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = entries.find(scale);
    if (found == entries.end()) return 0.0;
    const Entry& e = found->second;
    if (ratioDiffers(g1, e.g1) || ratioDiffers(g2, e.g2)) return 0.0;
    return e.size;
}

void PeriodSizeMemory::set(const Scale* scale, double size, const Ratio& g1, const Ratio& g2)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Scales come and go; forgetting all of them only makes the next
    // proportional rescale a no-op.
    if (entries.size() >= kMaxRememberedScales && entries.find(scale) == entries.end()) entries.clear();
    entries[scale] = Entry{size, g1, g2};
}

// Gives the factor that scales both generator sizes so that cO·sO + cN·sN = total holds again. For
// example, total 2400, cN 1, sN 700, cO 2 and sO 500 give 2400 / 1700. With a zero total or zero
// sum it falls back to new period over remembered period, and a zero or non-finite result becomes
// 1, meaning no change.
double linkedRescaleFactor(double sN, double sO, double cN, double cO, double total, double period, double lastPeriod)
{
    const double sum = cO * sO + cN * sN;
    double f = 1.0;
    if (total != 0.0 && sum != 0.0)
        f = total / sum;
    else if (lastPeriod != 0.0 && std::isfinite(lastPeriod))
        f = period / lastPeriod;
    // A negative factor (the period crossed 1/1) flips both sizes: the relation still holds.
    return std::isfinite(f) && f != 0.0 ? f : 1.0;
}

// COEFF A is shown without 0: stored values of 1 and up show as they are, stored 0 shows -1 and
// stored -2 shows -3. COEFF B labels name the other generator it multiplies, g2 on row 1 and g1 on
// row 2.
void formatCoefficient(char* buffer, int index, int32_t stored)
{
    int64_t v = stored;
    if (index == kCoeffA || index == kCoeffA + 1) v = v >= 1 ? v : v - 1;
    if (index == kCoeffB || index == kCoeffB + 1)
        std::snprintf(buffer, kCreatorTextSize, "%lld (g%d)", static_cast<long long>(v), index == kCoeffB ? 2 : 1);
    else
        std::snprintf(buffer, kCreatorTextSize, "%lld", static_cast<long long>(v));
}

// Inverse of the COEFF A display: typed -1 stores 0 and typed -3 stores -2, while typed 0 stores
// 1, the same as typed 1. Fractions truncate toward zero, and NaN passes through.
double coeffAFromTyped(double typed)
{
    if (std::isnan(typed)) return typed;
    const double v = std::trunc(std::clamp(typed, -2147483647.0, 2147483647.0));
    return v <= 0 ? v + 1 : v;
}

// ---- Rank 3 ------------------------------------------------------------------

Rank3ScaleCreator::Rank3ScaleCreator(const std::vector<CreatorParamGroup>& groupList, CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Rank 3";
    const char* linkText = "Set the number of generators for the link relationship.";
    const char* altText = "Set the number of alternate generators for the link relationship.";
    const char* periodText = "Set the number of periods equal to the combination of generators.";
    // Entries are pushed in index order, alternating generators 1 and 2, so each one's position
    // agrees with kRatio, kUp and the other constants. Only the ratio and coefficient cells follow
    // the enabled state.
    entries.push_back(
        cellEntry("GENERATOR 1 RATIO", 0, 0, 1, kCreatorRatioTableCell, true, "Set the interval for generator 1."));
    entries.push_back(
        cellEntry("GENERATOR 2 RATIO", 7, 1, 1, kCreatorRatioTableCell, true, "Set the interval for generator 2."));
    entries.push_back(
        cellEntry("UP 1", 1, 0, 2, kCreatorRatioPlain, false, "Set the positive range of the chain for generator 1."));
    entries.push_back(
        cellEntry("UP 2", 8, 1, 2, kCreatorRatioPlain, false, "Set the positive range of the chain for generator 2."));
    entries.push_back(cellEntry("DOWN 1", 2, 0, 3, kCreatorRatioPlain, false,
                                "Set the negative range of the chain for generator 1."));
    entries.push_back(cellEntry("DOWN 2", 9, 1, 3, kCreatorRatioPlain, false,
                                "Set the negative range of the chain for generator 2."));
    entries.push_back(cellEntry("COEFF A 1", 3, 0, 4, kCreatorRatioPlain, true, linkText));
    entries.push_back(cellEntry("COEFF A 2", 10, 1, 4, kCreatorRatioPlain, true, linkText));
    entries.push_back(cellEntry("COEFF B 1", 5, 0, 5, kCreatorRatioPlain, true, altText));
    entries.push_back(cellEntry("COEFF B 2", 12, 1, 5, kCreatorRatioPlain, true, altText));
    entries.push_back(cellEntry("PERIOD COEFF 1", 4, 0, 6, kCreatorRatioPlain, true, periodText));
    entries.push_back(cellEntry("PERIOD COEFF 2", 11, 1, 6, kCreatorRatioPlain, true, periodText));
    finishEntries();
    layout = makeRank3TableLayout({"GENERATOR", "RATIO", "UP", "DOWN", "COEFF A", "COEFF B", "PERIOD COEFF"});
}

void Rank3ScaleCreator::updateLinks(LockedAccessPtr<Scale>& scale, bool rescale, int n)
{
    Scale* s = scale.get();
    if (!s) return;
    // n is the generator just edited and o the other one; in the COEFF B case o's size is the one
    // solved for.
    const int o = 1 - n;
    const LIMConvert measure = scaleMeasure(s);
    const auto size = [&](const Ratio& r) { return measure.ratioToUnits(r.num / r.den); };
    const auto storeSize = [&](int k, double units, bool onlyWhenDiffers) {
        storeRatioOfSize(scale, measure, kRatio + k, units, onlyWhenDiffers);
    };
    const int32_t a[2] = {effectiveCoeffA(intForUse(s, kCoeffA)), effectiveCoeffA(intForUse(s, kCoeffA + 1))};
    const int32_t b[2] = {intForUse(s, kCoeffB), intForUse(s, kCoeffB + 1)};
    const int32_t p[2] = {intForUse(s, kPeriodCoeff), intForUse(s, kPeriodCoeff + 1)};
    const Ratio period = scalePeriod(s);
    const double m = size(period);

    // A nonzero COEFF B links both generators through one row's relation a[t]·s_t + b[t]·s_other =
    // p[t]·period, using n's row when its COEFF B is set. The other row's coefficients are
    // disabled because only one relation applies.
    if (b[n] != 0 || b[o] != 0) {
        const int t = b[n] != 0 ? n : o;
        const int other = 1 - t;
        enabledBits.set(kRatio, true);
        enabledBits.set(kRatio + 1, true);
        enabledBits.set(kCoeffA + t, true);
        enabledBits.set(kCoeffB + t, true);
        enabledBits.set(kPeriodCoeff + t, true);
        enabledBits.set(kCoeffA + other, false);
        enabledBits.set(kCoeffB + other, false);
        enabledBits.set(kPeriodCoeff + other, false);
        // cN and cO are the coefficients of n's and o's sizes in that relation. When t is o, o's
        // COEFF A multiplies o's size and o's COEFF B multiplies n's.
        const double cN = t == n ? a[n] : b[o];
        const double cO = t == n ? b[n] : a[o];
        const double total = p[t] * m;
        const double sN = size(ratioForUse(s, kRatio + n));
        const double sO = size(ratioForUse(s, kRatio + o));
        // Rescaling multiplies both sizes by one factor instead of solving for o, so the relation
        // survives a period change; both sizes are stored even if unchanged.
        if (rescale) {
            const double last = lastPeriodSize.get(s, ratioForUse(s, kRatio), ratioForUse(s, kRatio + 1));
            const double f = linkedRescaleFactor(sN, sO, cN, cO, total, m, last);
            if (f != 1.0) {
                storeSize(n, sN * f, false);
                storeSize(o, sO * f, false);
            }
        } else {
            // Solves the relation for o. For example, a 2, b 1 and p 3 on n's row, with a period
            // of 1200 units and sN 700, give sO = (3600 - 1400) / 1 = 2200.
            storeSize(o, (total - cN * sN) / cO, true);
        }
    } else {
        // Without COEFF B each row stands alone. A nonzero PERIOD COEFF fixes that generator at
        // p/a periods, so its ratio cell is disabled and COEFF A is enabled; for example, p 1 and
        // a 2 give half the period.
        for (int k = 0; k < 2; ++k) {
            enabledBits.set(kRatio + k, p[k] == 0);
            enabledBits.set(kCoeffA + k, p[k] != 0);
            enabledBits.set(kCoeffB + k, true);
            enabledBits.set(kPeriodCoeff + k, true);
        }
        for (int k : {n, o})
            if (p[k] != 0) storeSize(k, p[k] * m / a[k], true);
    }
    // Only ratio and coefficient cells are marked as changed, since UP and DOWN are never altered
    // here.
    if (isCurrentScale(s))
        for (int index : {0, 1, 6, 7, 8, 9, 10, 11}) changedBits.set(index);
    // Remembered with the ratios as just stored, so the next rescale finds this size only if
    // nothing has changed those ratios in between.
    lastPeriodSize.set(s, m, ratioForUse(s, kRatio), ratioForUse(s, kRatio + 1));
}

std::vector<CreatorStep> Rank3ScaleCreator::create(LockedAccessPtr<Scale>& scale, bool rescale)
{
    if (!scale) return {};
    // Links run first, so the chains are built from ratios that satisfy the current relation,
    // scaled when rescaling.
    updateLinks(scale, rescale, 0);
    Scale* s = scale.get();
    std::vector<Ratio> up[2];
    std::vector<Ratio> down[2];
    for (int k = 0; k < 2; ++k) {
        const Ratio g = ratioForUse(s, kRatio + k);
        up[k] = generatorChain(g.num, g.den, intForUse(s, kUp + k), false);
        down[k] = generatorChain(g.num, g.den, intForUse(s, kDown + k), true);
    }
    // Puts the longer chain first and records whether that swapped the generators, so exponents
    // can be returned as (generator 1, generator 2).
    const auto makePair = [](const std::vector<Ratio>& c1, bool down1, const std::vector<Ratio>& c2, bool down2) {
        if (c2.size() > c1.size()) return ChainPair{&c2, &c1, true, down2, down1};
        return ChainPair{&c1, &c2, false, down1, down2};
    };
    // The four quadrants of the lattice, up or down for each generator. Index 0 of every chain is
    // 1/1, so points on the axes occur in more than one quadrant and reach sortAndPruneSteps more
    // than once.
    const ChainPair pairs[4] = {makePair(up[0], false, up[1], false), makePair(down[0], true, up[1], false),
                                makePair(up[0], false, down[1], true), makePair(down[0], true, down[1], true)};
    std::size_t a = 0;
    std::size_t b = 0;
    for (const ChainPair& pair : pairs) {
        a = std::max(a, pair.first->size());
        b = std::max(b, pair.second->size());
    }

    std::vector<CreatorStep> steps;
    const auto addStep = [&](const Ratio& product, int32_t e1, int32_t e2) {
        // Keeps the list within kStepSlots entries and drops products with a zero or infinite
        // part.
        if (steps.size() > static_cast<std::size_t>(kStepSlots) - 1) return;
        if (product.num == 0.0 || product.den == 0.0 || std::isinf(product.num) || std::isinf(product.den)) return;
        steps.push_back({reduceIntoPeriod(s, product), {e1, e2}});
    };
    const auto addPoint = [&](const ChainPair& pair, std::size_t fj, std::size_t sk) {
        const Ratio& f = (*pair.first)[fj];
        const Ratio& g = (*pair.second)[sk];
        // A down chain's index becomes a negative exponent; for example, index 2 of generator 2's
        // down chain is exponent -2.
        const int32_t ef = static_cast<int32_t>(pair.firstDown ? -static_cast<int64_t>(fj) : fj);
        const int32_t es = static_cast<int32_t>(pair.secondDown ? -static_cast<int64_t>(sk) : sk);
        const Ratio product{f.num * g.num, f.den * g.den};
        if (pair.swapped)
            addStep(product, es, ef);
        else
            addStep(product, ef, es);
    };
    // Walks square shells. For each j from 1, it adds every point whose larger index is j: (j, k),
    // and its mirror (k, j) for each k below j. Nearer points therefore come first until
    // kStepSlots steps exist. The origin itself is never added.
    if (a >= 2) {
        for (std::size_t j = 1; j < a && steps.size() <= static_cast<std::size_t>(kStepSlots) - 1; ++j) {
            for (std::size_t k = 0; k <= std::min(j, b - 1); ++k) {
                for (const ChainPair& pair : pairs) {
                    if (j >= pair.first->size() || k >= pair.second->size()) continue;
                    addPoint(pair, j, k);
                    if (k < j && j < pair.second->size()) addPoint(pair, k, j);
                }
                if (steps.size() >= static_cast<std::size_t>(kStepSlots)) break;
            }
        }
    }
    sortAndPruneSteps(scale, steps);
    return steps;
}

std::vector<GeneratorInfo> Rank3ScaleCreator::generators(LockedAccessPtr<Scale>& scale)
{
    return ratioGenerators(scale.get(), kRatio, 2);
}

void Rank3ScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    storeParameterValue(scale, index, value);
    // Only ratio and coefficient edits relink, with index % 2 as the edited generator, so the
    // other generator is the one recomputed. UP and DOWN edits leave the links alone.
    if (index == 0 || index == 1 || (index >= kCoeffA && index <= kPeriodCoeff + 1))
        updateLinks(scale, false, index % 2);
}

void Rank3ScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    if (index < kCoeffA || index > kPeriodCoeff + 1) {
        ScaleCreator::parameterText(index, buffer, alternate, precision);
        return;
    }
    buffer[0] = '\0';
    // Coefficients that updateLinks disabled show a dash; with no shown scale the text stays
    // empty.
    if (!enabledBits.test(index)) {
        std::snprintf(buffer, kCreatorTextSize, "-");
        return;
    }
    Scale* shown = shownScale();
    if (!shown || !parameterSpec(index)) return;
    formatCoefficient(buffer, index, cellOf(shown, index).intValue);
}

double Rank3ScaleCreator::valueFromText(int index, const char* text)
{
    const double typed = ScaleCreator::valueFromText(index, text);
    return index == kCoeffA || index == kCoeffA + 1 ? coeffAFromTyped(typed) : typed;
}

bool Rank3ScaleCreator::isParameterEnabled(int index, bool notSelected)
{
    // The first query for a selected cell runs updateLinks once on the current scale, so
    // enabledBits reflect its coefficients before any edit. Queries with notSelected never trigger
    // this.
    if (enabledStatePending && !notSelected) {
        enabledStatePending = false;
        if (currentScale) updateLinks(currentScale(), false, 0);
    }
    return ScaleCreator::isParameterEnabled(index, notSelected);
}

}  // namespace rareri
