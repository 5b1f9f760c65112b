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

// Block points kept while searching, the few spare ones included: the walk
// of a mode pattern takes its steps from at most this many of the block's
// lowest distinct steps. Kept steps lie at least 1e-6 apart within the
// period, so a period of up to an octave (or below 1/1) holds fewer than a
// million and its blocks are walked in full; a longer walk stops at the last
// kept step, as it does at the end of a block. The search holds at most twice
// as many points (16 bytes each, 32 MB) before it sorts them down.
constexpr std::size_t kMaxBlockRecords = std::size_t{1} << 20;
constexpr std::size_t kSpareBlockRecords = 16;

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

// A block point kept while searching: its place within the period (log
// units of the period, 0..1) and its exponents.
struct BlockPoint {
    double x;
    int16_t i;
    int16_t j;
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

    // Keep only the lowest distinct steps that the scale's walk can reach:
    // a block can hold millions of points, of which at most 2047 are used.
    const Ratio period = scalePeriod(s);
    const double periodValue = period.num / period.den;
    const double logPeriod = std::log(periodValue);
    const bool reduces = std::isfinite(logPeriod) && logPeriod != 0.0;
    const double l1 = std::log(g1.num / g1.den);
    const double l2 = std::log(g2.num / g2.den);
    // Chain entries far out lose their precision (subnormal values) before
    // they reach 0: only powers whose value stays within e^-700 .. e^700
    // are taken.
    const auto limitPowers = [](double logStep, int64_t& low, int64_t& high) {
        if (logStep == 0.0) return;
        const int64_t most = static_cast<int64_t>(std::min(4096.0, std::floor(700.0 / std::fabs(logStep))));
        low = std::max(low, -most);
        high = std::min(high, most);
    };
    limitPowers(l1, iLow, iHigh);
    limitPowers(l2, jLow, jHigh);
    const auto valueOf = [&](double x) { return reduces ? std::exp(x * logPeriod) : std::exp(x); };
    // As many as the walk of the mode pattern reaches with the scale's 2047
    // steps, and a few more to make up for near-duplicates that only the
    // exact ratios reveal.
    const std::size_t reach =
        patternReach(scaleModePattern(s), static_cast<std::size_t>(kStepSlots), kMaxBlockRecords - kSpareBlockRecords);
    const std::size_t keep = reach + kSpareBlockRecords;
    // Places closer than this may hold values within 1e-6; the values decide.
    const double nearX = reduces ? 1e-6 / std::fabs(logPeriod) : 1e-6;
    std::vector<BlockPoint> points;
    std::size_t sortedCount = 0;  // points[0, sortedCount) are sorted and distinct
    double threshold = std::numeric_limits<double>::infinity();
    // Once the kept places lie in a short range [0, threshold], buckets of
    // nearX tell at once which of them lie near a new place.
    std::vector<uint32_t> bucketStart;
    const auto buildBuckets = [&]() {
        bucketStart.clear();
        if (!reduces || !(threshold / nearX < 65536.0)) return;
        const std::size_t buckets = static_cast<std::size_t>(threshold / nearX) + 3;
        bucketStart.assign(buckets + 1, 0);
        for (std::size_t k = 0; k < sortedCount; ++k)
            ++bucketStart[std::min(buckets - 1, static_cast<std::size_t>(points[k].x / nearX)) + 1];
        for (std::size_t b = 1; b <= buckets; ++b) bucketStart[b] += bucketStart[b - 1];
    };
    const auto compact = [&]() {
        std::sort(points.begin(), points.end(), [](const BlockPoint& a, const BlockPoint& b) { return a.x < b.x; });
        std::size_t kept = 0;
        double lastValue = 0.0;
        for (const BlockPoint& point : points) {
            const double value = valueOf(point.x);
            // 1/1 and the period are supplied by the scale.
            if (std::fabs(value - 1.0) < 1e-6 || std::fabs(value - periodValue) < 1e-6) continue;
            if (kept > 0 && std::fabs(value - lastValue) < 1e-6) continue;
            lastValue = value;
            points[kept++] = point;
            if (kept == keep) break;
        }
        points.resize(kept);
        sortedCount = kept;
        if (kept == keep) threshold = points.back().x;
        buildBuckets();
    };
    // A point whose value lies within 1e-6 of a kept one is not recorded:
    // with tempered generators millions of points share a few values, and in
    // a dense block most candidates near the low end do.
    const auto isKnown = [&](double x) {
        std::size_t lo = 0;
        std::size_t hi = sortedCount;
        if (!bucketStart.empty()) {
            const std::size_t buckets = bucketStart.size() - 1;
            const std::size_t b = std::min(buckets - 1, static_cast<std::size_t>(x / nearX));
            lo = bucketStart[b > 0 ? b - 1 : 0];
            hi = bucketStart[std::min(buckets, b + 2)];
        } else {
            const auto begin = points.begin();
            const auto at = std::lower_bound(begin, begin + static_cast<std::ptrdiff_t>(sortedCount), x,
                                             [](const BlockPoint& p, double v) { return p.x < v; });
            const std::size_t k = static_cast<std::size_t>(at - begin);
            lo = k > 0 ? k - 1 : 0;
            hi = std::min(sortedCount, k + 1);
        }
        double value = -1.0;
        for (std::size_t k = lo; k < hi; ++k) {
            if (!(std::fabs(points[k].x - x) < nearX)) continue;
            // The values of two close places differ by value(x) (e^(d ln P) - 1).
            if (value < 0.0) value = valueOf(x);
            const double d = (points[k].x - x) * (reduces ? logPeriod : 1.0);
            if (std::fabs(value * d * (1.0 + d / 2.0)) < 1e-6) return true;
        }
        return false;
    };
    const auto record = [&](double x, int64_t i, int64_t j) {
        if (x > threshold) return;
        if (sortedCount > 0 && isKnown(x)) return;
        points.push_back({x, static_cast<int16_t>(i), static_cast<int16_t>(j)});
        if (points.size() >= 2 * keep) compact();
    };

    // Along a row the place advances by delta each step; when some multiple
    // of delta is (all but) whole, the row repeats its places from there on.
    const double delta = reduces ? l2 / logPeriod - std::floor(l2 / logPeriod) : l2;
    int64_t rowPeriod = std::numeric_limits<int64_t>::max();
    if (reduces) {
        for (int64_t q = 1; q <= 4096; ++q) {
            const double f = q * delta - std::floor(q * delta);
            if (f < 1e-9 || f > 1.0 - 1e-9) {
                rowPeriod = q;
                break;
            }
        }
    }
    const PlaceScan scan = makePlaceScan(delta, 2 * static_cast<int64_t>(y) + 1);
    for (int64_t i = std::max<int64_t>(iLow, -g); i <= std::min<int64_t>(iHigh, g); ++i) {
        int64_t first = 0;
        int64_t last = 0;
        // Only points whose value a double can hold (|ln| below 700) can be
        // built as ratios.
        int64_t rowLow = std::max<int64_t>(jLow, -y);
        int64_t rowHigh = std::min<int64_t>(jHigh, y);
        const double base = static_cast<double>(i) * l1;
        if (l2 != 0.0) {
            const double a = (-700.0 - base) / l2;
            const double b = (700.0 - base) / l2;
            rowLow = std::max<int64_t>(rowLow, static_cast<int64_t>(std::ceil(std::max(std::min(a, b), -1e9))));
            rowHigh = std::min<int64_t>(rowHigh, static_cast<int64_t>(std::floor(std::min(std::max(a, b), 1e9))));
        } else if (std::fabs(base) > 700.0) {
            continue;
        }
        if (rowLow > rowHigh || !block.rowRun(i, rowLow, rowHigh, first, last)) continue;
        if (last - first >= rowPeriod) last = first + rowPeriod - 1;
        double x = static_cast<double>(i) * l1 + static_cast<double>(first) * l2;
        if (!reduces) {
            for (int64_t j = first; j <= last; ++j, x += delta) record(x, i, j);
            continue;
        }
        x /= logPeriod;
        scanPlaces(scan, x - std::floor(x), last - first + 1, threshold,
                   [&](int64_t k, double place) { record(place, i, first + k); });
    }
    compact();

    std::vector<CreatorStep> steps;
    steps.reserve(points.size());
    for (const BlockPoint& point : points) {
        const Ratio& r1 = point.i > 0 ? up1[point.i] : (point.i < 0 ? down1[-point.i] : Ratio{1.0, 1.0});
        const Ratio& r2 = point.j > 0 ? up2[point.j] : (point.j < 0 ? down2[-point.j] : Ratio{1.0, 1.0});
        Ratio product{r1.num * r2.num, r1.den * r2.den};
        if (!std::isfinite(product.num) || !std::isfinite(product.den) || product.num == 0.0 || product.den == 0.0)
            product = Ratio{(r1.num / r1.den) * (r2.num / r2.den), 1.0};
        if (!std::isfinite(product.num) || product.num <= 0.0) continue;
        reduceRatio(product.num, product.den);
        steps.push_back({reduceIntoPeriod(s, product), {point.i, point.j}});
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
        std::snprintf(buffer, kCreatorTextSize, "%d %%", static_cast<int>(floatForUse(shown, kSkew) * 100.0f));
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
