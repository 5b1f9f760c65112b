/*
 * Formats the circle graph's label texts and chooses which labels show. The fraction and
 * difference helpers build the strings, and nearestValue picks the inner-circle item to compare
 * against. The two visibility functions take label boxes in ring order and return one flag per
 * box, hiding labels whose boxes collide with a neighbour.
 */
#include "master/editor/Graphs/CircleLabels.h"

#include "Libraries/PlugBase/Utilities.h"

#include <cmath>
#include <cstdio>

namespace rareri {

std::string fractionLabel(const Ratio& r, int termLimit, const char* decimals)
{
    char text[64];
    // Both terms must be strictly below the limit: with limit 1000, 3/2 gives "3/2" but 1000/999
    // falls to the decimals format. A zero denominator prints 0.
    if (isIntegerRatio(r) && r.num < termLimit && r.den < termLimit)
        std::snprintf(text, sizeof text, "%.0f/%.0f", r.num, r.den);
    else
        std::snprintf(text, sizeof text, decimals, r.den == 0 ? 0.0 : r.num / r.den);
    return text;
}

int nearestValue(const std::vector<double>& values, double v)
{
    int best = -1;
    for (size_t i = 0; i < values.size(); ++i)
        if (best < 0 || std::fabs(values[i] - v) < std::fabs(values[size_t(best)] - v)) best = int(i);
    return best;
}

std::string differenceLabel(double value, const Ratio& fraction, double other, const Ratio& otherFraction, bool units)
{
    if (units) return fixedText(value - other, 2);
    // The ratio is found by cross-multiplying: 3/2 against 5/4 gives 12/10, which reduces to 6/5.
    Ratio quotient{fraction.num * otherFraction.den, fraction.den * otherFraction.num};
    reduceRatio(quotient.num, quotient.den);
    return fractionLabel(quotient, 1000, "%.3f");
}

std::vector<bool> ringLabelsShown(const std::vector<LabelBox>& boxes, int dragged)
{
    const int n = int(boxes.size());
    std::vector<bool> shown(size_t(n), false);
    if (n < 2) return shown;
    const LabelBox& last = boxes[size_t(n - 1)];
    const bool dragging = dragged >= 0 && dragged < n;
    shown[size_t(n - 1)] = !dragging || dragged == n - 1 || !last.overlaps(boxes[size_t(dragged)]);
    // The loop starts at 1, so the first marker never gets a label.
    for (int i = 1; i < n - 1; ++i) {
        const LabelBox& box = boxes[size_t(i)];
        bool show = !box.overlaps(boxes[size_t(i - 1)]) && !box.overlaps(boxes[size_t(i + 1)]);
        // The first marker shows no label, so its place beside the last
        // (the tonic under the period) hides nothing.
        if (show && !dragging) show = !box.overlaps(last) && (i == 1 || !boxes[size_t(i - 1)].overlaps(last));
        shown[size_t(i)] = show;
    }
    return shown;
}

std::vector<bool> referenceLabelsShown(const std::vector<LabelBox>& boxes)
{
    const size_t n = boxes.size();
    std::vector<bool> shown(n, false);
    bool previousOverlapped = false;
    for (size_t i = 0; i < n; ++i) {
        // The n > 1 guard keeps a box from being compared with itself, so a single label always
        // shows.
        const bool overlapsNext = n > 1 && boxes[i].overlaps(boxes[(i + 1) % n]);
        // previousOverlapped starts false, so the first box is never hidden for overlapping the
        // last box.
        shown[i] = !overlapsNext && !previousOverlapped;
        previousOverlapped = overlapsNext;
    }
    return shown;
}

}  // namespace rareri
