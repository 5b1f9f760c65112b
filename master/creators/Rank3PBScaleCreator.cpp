#include "master/creators/Rank3PBScaleCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "master/model/LIMConvert.h"
#include "Libraries/PlugBase/Utilities.h"
#include "master/model/Scale.h"
#include "master/creators/ScaleCreatorText.h"

namespace rareri {

namespace {

constexpr int kRatio = 0;  // + generator
constexpr int kPos = 2;
constexpr int kMult = 4;
constexpr int kCoeffA = 6;
constexpr int kCoeffB = 8;
constexpr int kPeriodCoeff = 10;
constexpr int kShape = 12;
constexpr int kTemper = 13;
constexpr int kSkew = 14;
constexpr int kHexPosition = 15;
// The natural logarithms within which a double holds a normal number.
constexpr double kLogLimit = 708.0;

// Chain steps taken, the few spare ones included: the walk of a mode pattern
// takes its steps from at most this many of the block's lowest distinct
// steps. Distinct steps lie at least 1e-6 apart within the period, so a
// period of up to an octave (or below 1/1) holds fewer than a million and its
// blocks are walked in full; a longer walk stops at the last step taken, as
// it does at the end of a block. A pass of the search keeps at most as many
// points, and holds at most twice as many (16 bytes each, 32 MB) before it
// sorts them down.
constexpr std::size_t kMaxBlockRecords = std::size_t{1} << 20;
constexpr std::size_t kSpareBlockRecords = 16;
// Points whose values differ by less than this are one point to the search:
// the points of tempered generators that meet on one value differ by
// rounding only, and so many of them would flood the search.
constexpr double kSameValue = 1e-9;

CreatorParamEntry pbCell(const char* name, const char* group, int column, int row, int tableColumn,
                         int32_t ratioDisplay, bool followsEnabled, const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = group;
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

CreatorParamEntry pbRow(const char* name, int column, float x, float y, float width, float labelWidth,
                        const char* description)
{
    CreatorParamEntry entry;
    entry.groupId = "HalvaneRank3PB";
    entry.column = column;
    entry.x = x;
    entry.y = y;
    entry.width = width;
    entry.height = 20;
    entry.labelWidth = labelWidth;
    entry.name = name;
    entry.description = description;
    return entry;
}

// Narrows [low, high] to the j where lo <= q0 + j dq < hi may hold.
void narrow(double q0, double dq, double lo, double hi, double& low, double& high)
{
    if (dq == 0.0) {
        if (!(lo <= q0 && q0 < hi)) {
            low = 1.0;
            high = 0.0;
        }
        return;
    }
    const double a = (lo - q0) / dq;
    const double b = (hi - q0) / dq;
    low = std::max(low, std::min(a, b) - 1.0);
    high = std::min(high, std::max(a, b) + 1.0);
}

// Hexagon parameters of a skew and shape.
struct Hexagon {
    double t0, t1, cx, cy, hx, hy;
};

Hexagon hexagonOf(const PeriodicityBlock& b)
{
    const double l = b.skew / 2.0;
    const double m = b.shape == 1 ? -l : l;
    const double delta = std::fabs((1.0 - l) * (1.0 - l) - m * m);
    const double t0 = (1.0 - l) / delta;
    const double t1 = -m / delta;
    const double nx = l * t1 - m * t0;
    const double ny = l * t0 - m * t1;
    return {t0, t1, b.p1 + b.hexPos * nx, b.p2 + b.hexPos * ny, std::fabs(nx) / 2.0 + 0.5, std::fabs(ny) / 2.0 + 0.5};
}

// A block point kept while searching: its place (see create) and its
// exponents.
struct BlockPoint {
    double x;
    int16_t i;
    int16_t j;
};

// Finds the first of sorted places at or above a place through buckets of
// equal width (at least minWidth) over their range.
class PlaceIndex {
public:
    void build(const std::vector<BlockPoint>& points, std::size_t count, double minWidth)
    {
        start.clear();
        if (count == 0) return;
        low = points[0].x;
        const double range = points[count - 1].x - low;
        const double buckets = std::min(static_cast<double>(count), range / minWidth);
        if (!(buckets >= 1.0)) return;
        width = range / buckets;
        start.resize(static_cast<std::size_t>(buckets) + 1);
        std::size_t k = 0;
        for (std::size_t b = 0; b < start.size(); ++b) {
            const double edge = low + static_cast<double>(b) * width;
            while (k < count && points[k].x < edge) ++k;
            start[b] = static_cast<uint32_t>(k);
        }
    }

    std::size_t firstAtOrAbove(const std::vector<BlockPoint>& points, std::size_t count, double x) const
    {
        std::size_t from = 0;
        std::size_t to = count;
        if (!start.empty()) {
            // A neighbouring bucket either side absorbs the rounding of edges.
            const double place = std::floor((x - low) / width);
            const double last = static_cast<double>(start.size() - 1);
            const std::size_t b = static_cast<std::size_t>(std::clamp(place, 0.0, last));
            from = start[b > 0 ? b - 1 : 0];
            to = b + 2 < start.size() ? start[b + 2] : count;
        }
        const auto begin = points.begin();
        return static_cast<std::size_t>(std::lower_bound(begin + static_cast<std::ptrdiff_t>(from),
                                                         begin + static_cast<std::ptrdiff_t>(to), x,
                                                         [](const BlockPoint& p, double v) { return p.x < v; }) -
                                        begin);
    }

private:
    double low = 0.0;
    double width = 1.0;
    std::vector<uint32_t> start;
};

}  // namespace

// ---- the block -----------------------------------------------------------------

bool PeriodicityBlock::contains(int64_t i, int64_t j) const
{
    const double e = std::fabs(determinant());
    const double s = (static_cast<double>(i) * w - static_cast<double>(j) * c) / e;
    const double t = (static_cast<double>(j) * v - static_cast<double>(i) * d) / e;
    if (shape == 0) return p1 - 0.5 <= s && s < p1 + 0.5 && p2 - 0.5 <= t && t < p2 + 0.5;
    const Hexagon h = hexagonOf(*this);
    const double u = h.t0 * s + h.t1 * t;
    const double wp = h.t1 * s + h.t0 * t;
    if (!(h.cx - h.hx <= u && u < h.cx + h.hx && h.cy - h.hy <= wp && wp < h.cy + h.hy)) return false;
    if (shape == 1) return h.cy - h.cx - 1.0 <= wp - u && wp - u < h.cy - h.cx + 1.0;
    return h.cx + h.cy - 1.0 <= wp + u && wp + u < h.cx + h.cy + 1.0;
}

bool PeriodicityBlock::rowRun(int64_t i, int64_t jLow, int64_t jHigh, int64_t& first, int64_t& last) const
{
    const double e = std::fabs(determinant());
    const double s0 = static_cast<double>(i) * w / e;
    const double ds = -c / e;
    const double t0 = -static_cast<double>(i) * d / e;
    const double dt = v / e;
    double low = static_cast<double>(jLow);
    double high = static_cast<double>(jHigh);
    if (shape == 0) {
        narrow(s0, ds, p1 - 0.5, p1 + 0.5, low, high);
        narrow(t0, dt, p2 - 0.5, p2 + 0.5, low, high);
    } else {
        const Hexagon h = hexagonOf(*this);
        const double u0 = h.t0 * s0 + h.t1 * t0;
        const double du = h.t0 * ds + h.t1 * dt;
        const double w0 = h.t1 * s0 + h.t0 * t0;
        const double dw = h.t1 * ds + h.t0 * dt;
        narrow(u0, du, h.cx - h.hx, h.cx + h.hx, low, high);
        narrow(w0, dw, h.cy - h.hy, h.cy + h.hy, low, high);
        if (shape == 1)
            narrow(w0 - u0, dw - du, h.cy - h.cx - 1.0, h.cy - h.cx + 1.0, low, high);
        else
            narrow(w0 + u0, dw + du, h.cx + h.cy - 1.0, h.cx + h.cy + 1.0, low, high);
    }
    if (!(low <= high)) return false;
    first = static_cast<int64_t>(std::ceil(low));
    last = static_cast<int64_t>(std::floor(high));
    while (first <= last && !contains(i, first)) ++first;
    while (last >= first && !contains(i, last)) --last;
    return first <= last;
}

std::size_t patternReach(const std::vector<int>& pattern, std::size_t takes, std::size_t cap)
{
    if (pattern.empty()) return std::min(takes, cap);
    // The walk takes the step at position -1 + e0, then + e1, ...
    std::size_t position = 0;
    for (std::size_t k = 0; k < takes; ++k) {
        position += static_cast<std::size_t>(std::max(1, pattern[k % pattern.size()]));
        if (position >= cap) return cap;
    }
    return std::max(position, std::min(takes, cap));
}

PlaceScan makePlaceScan(double delta, int64_t rowLength)
{
    PlaceScan scan{delta, 1, delta > 0.5 ? delta - 1.0 : delta};
    double best = 1.0 + static_cast<double>(rowLength) * std::fabs(scan.drift);
    for (int64_t q = 2; q <= 64; ++q) {
        const double turns = static_cast<double>(q) * delta;
        const double drift = turns - std::round(turns);
        const double cost = static_cast<double>(q) + static_cast<double>(rowLength) * std::fabs(drift);
        if (cost < best) {
            best = cost;
            scan.stride = q;
            scan.drift = drift;
        }
    }
    return scan;
}

// ---- the creator ---------------------------------------------------------------

Rank3PBScaleCreator::Rank3PBScaleCreator(const std::vector<CreatorParamGroup>& groupList, CurrentScaleAccessor accessor)
    : ScaleCreator(groupList, std::move(accessor))
{
    creatorName = "Rank 3 PB";
    const char* gen = "HalvaneGenerators";
    const char* pb = "HalvaneRank3PB";
    const char* linkText = "Set the number of generators for the link relationship.";
    const char* altText = "Set the number of alternate generators for the link relationship.";
    const char* periodText = "Set the number of periods equal to the combination of generators.";
    entries.push_back(
        pbCell("GENERATOR 1 RATIO", gen, 0, 0, 1, kCreatorRatioTableCell, true, "Set the interval for generator 1."));
    entries.push_back(
        pbCell("GENERATOR 2 RATIO", gen, 7, 1, 1, kCreatorRatioTableCell, true, "Set the interval for generator 2."));
    entries.push_back(
        pbCell("POS 1", pb, 0, 0, 2, kCreatorRatioPlain, false, "Transpose the periodicity block by generator 1."));
    entries.push_back(
        pbCell("POS 2", pb, 1, 1, 2, kCreatorRatioPlain, false, "Transpose the periodicity block by generator 2."));
    entries.push_back(
        pbCell("MULT 1", pb, 2, 0, 3, kCreatorRatioPlain, false, "Transpose the periodicity block by generator 1."));
    entries.push_back(
        pbCell("MULT 2", pb, 3, 1, 3, kCreatorRatioPlain, false, "Transpose the periodicity block by generator 2."));
    entries.push_back(pbCell("COEFF A 1", gen, 3, 0, 4, kCreatorRatioPlain, true, linkText));
    entries.push_back(pbCell("COEFF A 2", gen, 10, 1, 4, kCreatorRatioPlain, true, linkText));
    entries.push_back(pbCell("COEFF B 1", gen, 5, 0, 5, kCreatorRatioPlain, true, altText));
    entries.push_back(pbCell("COEFF B 2", gen, 12, 1, 5, kCreatorRatioPlain, true, altText));
    entries.push_back(pbCell("PERIOD COEFF 1", gen, 4, 0, 6, kCreatorRatioPlain, true, periodText));
    entries.push_back(pbCell("PERIOD COEFF 2", gen, 11, 1, 6, kCreatorRatioPlain, true, periodText));
    entries.push_back(pbRow("SHAPE", 4, 0, 79, 228, 112, "Set the shape pf the periodicity block."));
    entries.push_back(pbRow("TEMPER", 5, 0, 101, 256, 112, "Enable tempering for either or both generators."));
    entries.push_back(
        pbRow("SKEW", 6, 228, 79, 96, 60, "Skew the shape of the periodicity block if shape set to hexagon."));
    entries.push_back(
        pbRow("HEX POSITION", 7, 320, 79, 288, 129, "Further position adjustment for a hexagonal periodicity block."));
    finishEntries();
    layout = makeRank3TableLayout({"GENERATOR", "RATIO", "POSITION", "MULTIPLY", "COEFF A", "COEFF B", "PERIOD COEFF"});
}

void Rank3PBScaleCreator::updateShapeEntries(Scale* s)
{
    const bool hexagon = intForUse(s, kShape) != 0;
    enabledBits.set(kSkew, hexagon);
    enabledBits.set(kHexPosition, hexagon);
    // Their texts turn to "-" or back whichever scale changed shape.
    changedBits.set(kSkew);
    changedBits.set(kHexPosition);
}

void Rank3PBScaleCreator::updateLinks(LockedAccessPtr<Scale>& scale, bool rescale, int n)
{
    Scale* s = scale.get();
    if (!s) return;
    const int o = 1 - n;
    const LIMConvert measure = scaleMeasure(s);
    const auto size = [&](const Ratio& r) { return measure.ratioToUnits(r.num / r.den); };
    const auto storeSize = [&](int k, double units, bool onlyWhenDiffers) {
        storeRatioOfSize(scale, measure, kRatio + k, units, onlyWhenDiffers);
    };
    const int32_t temper = intForUse(s, kTemper);
    const auto selects = [&](int k) { return temper == k + 1; };
    const int32_t a[2] = {effectiveCoeffA(intForUse(s, kCoeffA)), effectiveCoeffA(intForUse(s, kCoeffA + 1))};
    const int32_t b[2] = {intForUse(s, kCoeffB), intForUse(s, kCoeffB + 1)};
    const int32_t p[2] = {intForUse(s, kPeriodCoeff), intForUse(s, kPeriodCoeff + 1)};
    const double m = size(scalePeriod(s));

    if ((selects(n) && b[n] != 0) || (selects(o) && b[o] != 0)) {
        const int sel = selects(n) && b[n] != 0 ? n : o;
        for (int index : {0, 1, 6, 7, 8, 9}) enabledBits.set(index, true);
        enabledBits.set(kPeriodCoeff + sel, true);
        enabledBits.set(kPeriodCoeff + 1 - sel, false);
        const double cN = sel == n ? a[n] : b[o];
        const double cO = sel == n ? b[n] : a[o];
        const double total = p[sel] * m;
        const double sN = size(ratioForUse(s, kRatio + n));
        const double sO = size(ratioForUse(s, kRatio + o));
        if (rescale) {
            const double last = lastPeriodSize.get(s, ratioForUse(s, kRatio), ratioForUse(s, kRatio + 1));
            const double f = linkedRescaleFactor(sN, sO, cN, cO, total, m, last);
            if (f != 1.0) {
                storeSize(n, sN * f, false);
                storeSize(o, sO * f, false);
            }
        } else {
            storeSize(o, (total - cN * sN) / cO, true);
        }
    } else {
        for (int k = 0; k < 2; ++k) enabledBits.set(kRatio + k, !(selects(k) && p[k] != 0));
        enabledBits.set(kPeriodCoeff, temper == 1);
        enabledBits.set(kPeriodCoeff + 1, temper == 2);
        for (int index : {6, 7, 8, 9}) enabledBits.set(index, true);
        for (int k : {n, o})
            if (selects(k) && p[k] != 0) storeSize(k, p[k] * m / a[k], true);
    }
    if (isCurrentScale(s))
        for (int index : {0, 1, 6, 7, 8, 9, 10, 11}) changedBits.set(index);
    lastPeriodSize.set(s, m, ratioForUse(s, kRatio), ratioForUse(s, kRatio + 1));
    updateShapeEntries(s);
}

PeriodicityBlock Rank3PBScaleCreator::blockOf(Scale* s) const
{
    PeriodicityBlock block;
    const double a1 = effectiveCoeffA(intForUse(s, kCoeffA));
    const double a2 = effectiveCoeffA(intForUse(s, kCoeffA + 1));
    const double b1 = intForUse(s, kCoeffB);
    const double b2 = intForUse(s, kCoeffB + 1);
    const double m1 = intForUse(s, kMult);
    const double m2 = intForUse(s, kMult + 1);
    block.v = a1 * m1;
    block.c = b1 * m1;
    block.d = b2 * m2;
    block.w = a2 * m2;
    block.p1 = floatForUse(s, kPos);
    block.p2 = floatForUse(s, kPos + 1);
    block.shape = intForUse(s, kShape);
    block.skew = floatForUse(s, kSkew);
    block.hexPos = floatForUse(s, kHexPosition);
    return block;
}

std::vector<CreatorStep> Rank3PBScaleCreator::create(LockedAccessPtr<Scale>& scale, bool rescale)
{
    if (!scale) return {};
    updateLinks(scale, rescale, 0);
    Scale* s = scale.get();
    const PeriodicityBlock block = blockOf(s);
    if (block.determinant() == 0.0) return {};

    const int32_t g =
        static_cast<int32_t>(std::min(double(kStepSlots), std::trunc((std::fabs(block.d) + std::fabs(block.v)) / 2 + 20)));
    const int32_t y =
        static_cast<int32_t>(std::min(double(kStepSlots), std::trunc((std::fabs(block.w) + std::fabs(block.c)) / 2 + 20)));
    const Ratio g1 = ratioForUse(s, kRatio);
    const Ratio g2 = ratioForUse(s, kRatio + 1);
    const std::vector<Ratio> up1 = generatorChain(g1.num, g1.den, g, false);
    const std::vector<Ratio> down1 = generatorChain(g1.num, g1.den, g, true);
    const std::vector<Ratio> up2 = generatorChain(g2.num, g2.den, y, false);
    const std::vector<Ratio> down2 = generatorChain(g2.num, g2.den, y, true);
    // A point beyond the end of a chain (which ends early on overflow) has no
    // ratio to take and is left out.
    int64_t iLow = -static_cast<int64_t>(down1.size() - 1);
    int64_t iHigh = static_cast<int64_t>(up1.size() - 1);
    int64_t jLow = -static_cast<int64_t>(down2.size() - 1);
    int64_t jHigh = static_cast<int64_t>(up2.size() - 1);

    // The steps are those of building every block point, sorting them by
    // value (descending for a period below 1/1) and dropping each one that
    // equals the last step kept. A block can hold millions of points, of which
    // the scale's walk uses only the first steps of that chain.
    const Ratio period = scalePeriod(s);
    const double periodValue = period.num / period.den;
    const double logPeriod = std::log(periodValue);
    // As reduceIntoPeriod: a period that cannot reduce leaves the steps as built.
    const bool reduces = std::isfinite(logPeriod) && std::fabs(logPeriod) >= 1e-12;
    const bool descending = periodValue < 1.0;
    // A point's place is its log value over `unit`: its position within the
    // period when reduced. Ascending places are the steps' sort order. A
    // place just short of a whole period rounds to either end, and its value
    // is 1/1 or within 1e-6 of the period, which the pruning drops at the end;
    // so the places start `shift` below 1/1, where both kinds are taken early.
    const double unit = reduces ? logPeriod : (descending ? -1.0 : 1.0);
    const double shift =
        reduces ? std::clamp(0.5e-6 / (std::max(1.0, periodValue) * std::fabs(logPeriod)), 1e-10, 0.5) : 0.0;
    const double l1 = std::log(g1.num / g1.den);
    const double l2 = std::log(g2.num / g2.den);
    // Chain entries far out lose their precision (subnormal values below
    // e^-708) before they reach 0, or overflow past e^709: only powers whose
    // value stays within e^-708 .. e^708 are taken.
    const auto limitPowers = [](double logStep, int64_t& low, int64_t& high) {
        if (logStep == 0.0) return;
        const int64_t most = static_cast<int64_t>(std::min(4096.0, std::floor(kLogLimit / std::fabs(logStep))));
        low = std::max(low, -most);
        high = std::min(high, most);
    };
    limitPowers(l1, iLow, iHigh);
    limitPowers(l2, jLow, jHigh);
    const auto valueOf = [&](double x) { return std::exp((x - shift) * unit); };
    // Whether two places hold one value, all but the last bits. Within the
    // period no value lies below the lower of 1/1 and the period, nor above
    // the higher, which bounds how far apart such places are and how close
    // they must be.
    const double lowest = reduces ? std::min(1.0, periodValue) * std::exp(-std::fabs(shift * logPeriod)) : 0.0;
    const double highest = reduces ? std::max(1.0, periodValue) * std::exp(std::fabs(shift * logPeriod))
                                   : std::numeric_limits<double>::infinity();
    const double sameReach = reduces ? 1.01 * kSameValue / (lowest * std::fabs(logPeriod))
                                     : std::numeric_limits<double>::infinity();
    const double sureReach = reduces ? 0.99 * kSameValue / (highest * std::fabs(logPeriod)) : 0.0;
    const auto same = [&](double a, double b) {
        const double apart = std::fabs(a - b);
        if (apart > sameReach) return false;
        if (apart < sureReach) return true;
        const double low = std::min(a, b);
        return std::fabs(valueOf(low) * std::expm1((std::max(a, b) - low) * unit)) < kSameValue;
    };
    // As many chain steps as the walk of the mode pattern reaches with the
    // scale's 2047 steps, and a few more for 1/1 and the period, which the
    // scale supplies and the pruning drops.
    const std::size_t keep =
        patternReach(scaleModePattern(s), static_cast<std::size_t>(kStepSlots), kMaxBlockRecords - kSpareBlockRecords) +
        kSpareBlockRecords;

    // Which points a chain step needs cannot be told before all lower ones
    // are known: a point dropped as within 1e-6 of the last kept step is kept
    // once a lower point turns up that drops that step instead. So the search
    // keeps every point (near-identical places taken as one, the lowest) up
    // to a threshold, and the steps are chained from those at the end. A
    // point above the threshold is never needed once the points below it
    // chain to `keep` steps: the chain takes, from the lowest up, each value
    // at least 1e-6 above the last one taken, which gives as many steps below
    // any value as any choice of values 1e-6 apart can, so a further point
    // can only add steps below it. Counting the chain by the places' values
    // sets the threshold; should the exact values chain to fewer steps, or
    // the points below it exceed kMaxBlockRecords, another pass takes the
    // points above it.
    std::vector<BlockPoint> points;
    points.reserve(2 * keep);
    std::size_t sortedCount = 0;  // points[0, sortedCount) are sorted and apart
    double lower = -std::numeric_limits<double>::infinity();
    double threshold = std::numeric_limits<double>::infinity();
    PlaceIndex index;
    std::vector<BlockPoint> spare;
    const auto byPlace = [](const BlockPoint& a, const BlockPoint& b) { return a.x < b.x; };
    const auto compact = [&]() {
        // The new points are sorted aside and merged in from the back.
        spare.assign(points.begin() + static_cast<std::ptrdiff_t>(sortedCount), points.end());
        std::sort(spare.begin(), spare.end(), byPlace);
        std::size_t a = sortedCount;
        std::size_t b = spare.size();
        for (std::size_t to = points.size(); b > 0;) {
            if (a > 0 && spare[b - 1].x < points[a - 1].x)
                points[--to] = points[--a];
            else
                points[--to] = spare[--b];
        }
        std::size_t kept = 0;
        std::size_t chained = 0;
        double nextChained = -std::numeric_limits<double>::infinity();
        for (const BlockPoint& point : points) {
            if (kept > 0 && same(points[kept - 1].x, point.x)) continue;
            points[kept++] = point;
            // The next step of the chain lies 1e-6 of value further on.
            if (point.x >= nextChained) {
                ++chained;
                const double value = valueOf(point.x);
                nextChained = point.x + std::log1p(1e-6 / std::max(value - (descending ? 1e-6 : 0.0), 1e-300)) /
                                            std::fabs(unit);
            }
            // A few more than needed, as the steps may chain a little
            // differently.
            if (chained > keep + kSpareBlockRecords || kept == kMaxBlockRecords) {
                threshold = point.x;
                break;
            }
        }
        points.resize(kept);
        sortedCount = kept;
        index.build(points, sortedCount, sameReach);
    };
    const auto record = [&](double x, int64_t i, int64_t j) {
        if (!(x > lower) || x > threshold) return;
        // Sorted places lie apart, so only the nearest one on each side can
        // hold the same value; the lower of the two places stays.
        const std::size_t k = index.firstAtOrAbove(points, sortedCount, x);
        if (k > 0 && same(points[k - 1].x, x)) return;
        const BlockPoint point{x, static_cast<int16_t>(i), static_cast<int16_t>(j)};
        if (k < sortedCount && same(points[k].x, x)) {
            points[k] = point;
            return;
        }
        points.push_back(point);
        if (points.size() >= 2 * std::max(sortedCount, keep)) compact();
    };

    // Along a row the place advances by delta each step; when some multiple
    // of delta is whole, all but a drift that keeps the values of the whole
    // row the same, the row repeats its places from there on.
    const double delta = reduces ? l2 / logPeriod - std::floor(l2 / logPeriod) : l2 / unit;
    const int64_t rowLength = 2 * static_cast<int64_t>(y) + 1;
    int64_t rowPeriod = std::numeric_limits<int64_t>::max();
    if (reduces) {
        const double slope = std::fabs(logPeriod) * std::max(1.0, periodValue);
        for (int64_t q = 1; q <= 4096; ++q) {
            const double turns = static_cast<double>(q) * delta;
            const double drift = std::fabs(turns - std::round(turns)) * static_cast<double>(rowLength / q + 1);
            if (drift * slope < kSameValue) {
                rowPeriod = q;
                break;
            }
        }
    }
    const PlaceScan scan = makePlaceScan(delta, rowLength);
    const auto scanBlock = [&]() {
        for (int64_t i = std::max<int64_t>(iLow, -g); i <= std::min<int64_t>(iHigh, g); ++i) {
            int64_t first = 0;
            int64_t last = 0;
            // Only points whose value a double holds as a normal number can be
            // built as ratios.
            int64_t rowLow = std::max<int64_t>(jLow, -y);
            int64_t rowHigh = std::min<int64_t>(jHigh, y);
            const double base = static_cast<double>(i) * l1;
            if (l2 != 0.0) {
                const double a = (-kLogLimit - base) / l2;
                const double b = (kLogLimit - base) / l2;
                rowLow = std::max<int64_t>(rowLow, static_cast<int64_t>(std::ceil(std::max(std::min(a, b), -1e9))));
                rowHigh = std::min<int64_t>(rowHigh, static_cast<int64_t>(std::floor(std::min(std::max(a, b), 1e9))));
            } else if (std::fabs(base) > kLogLimit) {
                continue;
            }
            if (rowLow > rowHigh || !block.rowRun(i, rowLow, rowHigh, first, last)) continue;
            if (last - first >= rowPeriod) last = first + rowPeriod - 1;
            if (!reduces) {
                for (int64_t j = first; j <= last; ++j) record((base + static_cast<double>(j) * l2) / unit, i, j);
                continue;
            }
            const double x = (base + static_cast<double>(first) * l2) / unit + shift;
            scanPlaces(scan, x - std::floor(x), last - first + 1, threshold,
                       [&](int64_t k, double place) { record(place, i, first + k); });
        }
    };

    // The step of a point as the pruning sees it; false for a point without
    // a usable value and for one equal to the period, which the pruning
    // drops at the end and which never decides a step below it.
    const auto stepOf = [&](const BlockPoint& point, Ratio& ratio) {
        const Ratio& r1 = point.i > 0 ? up1[point.i] : (point.i < 0 ? down1[-point.i] : Ratio{1.0, 1.0});
        const Ratio& r2 = point.j > 0 ? up2[point.j] : (point.j < 0 ? down2[-point.j] : Ratio{1.0, 1.0});
        Ratio product{r1.num * r2.num, r1.den * r2.den};
        if (!std::isfinite(product.num) || !std::isfinite(product.den) || product.num == 0.0 || product.den == 0.0)
            product = Ratio{(r1.num / r1.den) * (r2.num / r2.den), 1.0};
        if (!std::isfinite(product.num) || product.num <= 0.0) return false;
        reduceRatio(product.num, product.den);
        ratio = reduceIntoPeriod(s, product);
        const double value = ratio.num / ratio.den;
        return std::isfinite(value) && value > 0.0 && !(reduces && !ratioDiffers(ratio, period));
    };
    // Values in the steps' sort order.
    const auto keyOf = [&](double value) { return descending ? -value : value; };
    // A place's value is the step's value to about 1e-12 of its size (the
    // rounding of sums of logarithms); within this slack of a decision the
    // step itself decides.
    const auto slack = [](double key) { return 1e-9 * std::max(1.0, std::fabs(key)); };

    std::vector<CreatorStep> steps;
    double lastKey = 0.0;
    while (true) {
        scanBlock();
        compact();
        const bool whole = std::isinf(threshold);
        // Places above the threshold, which later passes take, hold no key
        // below this one.
        const double laterKey = whole ? std::numeric_limits<double>::infinity() : keyOf(valueOf(threshold));
        std::size_t p = 0;  // points before p lie below the last step kept
        while (steps.size() < keep) {
            // The next step kept is the lowest that differs from the last one.
            if (!steps.empty()) {
                const double need = lastKey + 1e-6;
                while (p < points.size() && keyOf(valueOf(points[p].x)) < need - slack(need)) ++p;
            }
            std::size_t best = points.size();
            Ratio bestRatio;
            double bestKey = std::numeric_limits<double>::infinity();
            for (std::size_t q = p; q < points.size(); ++q) {
                if (best < points.size() && keyOf(valueOf(points[q].x)) > bestKey + 2.0 * slack(bestKey)) break;
                Ratio ratio;
                if (!stepOf(points[q], ratio)) continue;
                const double key = keyOf(ratio.num / ratio.den);
                if (!steps.empty() && (key < lastKey || !ratioDiffers(ratio, steps.back().ratio))) continue;
                if (key < bestKey) {
                    best = q;
                    bestRatio = ratio;
                    bestKey = key;
                }
            }
            if (best == points.size() || (!whole && bestKey >= laterKey - 2.0 * slack(laterKey))) break;
            steps.push_back({bestRatio, {points[best].i, points[best].j}});
            lastKey = bestKey;
        }
        if (whole || steps.size() >= keep) break;
        // The points from p on may still be needed; the next pass takes them
        // with the places above the threshold.
        points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(p));
        sortedCount = points.size();
        index.build(points, sortedCount, sameReach);
        lower = std::max(lower, threshold);
        threshold = std::numeric_limits<double>::infinity();
    }
    sortAndPruneSteps(scale, steps);
    return steps;
}

std::vector<GeneratorInfo> Rank3PBScaleCreator::generators(LockedAccessPtr<Scale>& scale)
{
    return ratioGenerators(scale.get(), kRatio, 2);
}

void Rank3PBScaleCreator::setParameterValue(LockedAccessPtr<Scale>& scale, int index, const CreatorValue& value)
{
    storeParameterValue(scale, index, value);
    switch (index) {
        case 0:
        case 6:
        case 8:
        case 10: updateLinks(scale, false, 0); break;
        case 1:
        case 7:
        case 9:
        case 11: updateLinks(scale, false, 1); break;
        case kShape:
            if (scale) updateShapeEntries(scale.get());
            break;
        case kTemper:
            if (scale) updateLinks(scale, false, intForUse(scale.get(), kTemper) == 2 ? 1 : 0);
            break;
        default: break;
    }
}

void Rank3PBScaleCreator::parameterText(int index, char* buffer, bool alternate, int precision)
{
    const bool coefficient = index >= kCoeffA && index <= kPeriodCoeff + 1;
    if (!coefficient && index != kSkew && index != kHexPosition) {
        ScaleCreator::parameterText(index, buffer, alternate, precision);
        return;
    }
    buffer[0] = '\0';
    if (!enabledBits.test(index)) {
        std::snprintf(buffer, kCreatorTextSize, "-");
        return;
    }
    Scale* shown = shownScale();
    if (!shown || !parameterSpec(index)) return;
    if (coefficient)
        formatCoefficient(buffer, index, cellOf(shown, index).intValue);
    else if (index == kSkew)
        std::snprintf(buffer, kCreatorTextSize, "%ld %%", truncatedWhole(double(floatForUse(shown, kSkew)) * 100.0));
    else
        ScaleCreator::parameterText(index, buffer, alternate, precision);
}

double Rank3PBScaleCreator::valueFromText(int index, const char* text)
{
    // SKEW shows and opens in percent ("53 %"): a typed "75", "75%" or
    // "75 %" is 75 %, and so is every number typed there, "0.75" being
    // 0.75 %. Its sign is the one thing besides the number the field takes.
    if (index == kSkew) {
        std::string number = text ? text : "";
        const size_t last = number.find_last_not_of(" \t");
        if (last != std::string::npos && number[last] == '%') number.erase(last);
        return ScaleCreator::valueFromText(index, number.c_str()) / 100.0;
    }
    const double typed = ScaleCreator::valueFromText(index, text);
    return index == kCoeffA || index == kCoeffA + 1 ? coeffAFromTyped(typed) : typed;
}

bool Rank3PBScaleCreator::isParameterEnabled(int index, bool notSelected)
{
    if (enabledStatePending && !notSelected) {
        enabledStatePending = false;
        if (currentScale) updateLinks(currentScale(), false, 0);
    }
    return ScaleCreator::isParameterEnabled(index, notSelected);
}

}  // namespace rareri
