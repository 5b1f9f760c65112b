#pragma once
// Ratio arithmetic of the tuning model: every interval (step, period,
// generator, macro amount, snapped approximation) is a pair of doubles that
// is kept as a reduced fraction when both parts are whole and as value/1
// otherwise. All helpers are stateless and may be called from any thread.

#include <cstdint>
#include <string>

namespace rareri {

struct Ratio {
    double num = 1.0;
    double den = 1.0;

    double value() const { return num / den; }
};

// Bounds of makeClampedRatio and of the ±20-octave ratio sliders.
inline constexpr double kMaxRatio = 1048576.0;        // 2^20
inline constexpr double kMinRatio = 1.0 / 1048576.0;  // 2^-20
// Tolerance of the whole-number test.
inline constexpr double kIntegerTolerance = 2.220446049250313e-16;  // 2^-52
// Two ratios count as equal when their quotients differ by less than this.
inline constexpr double kRatioEqualTolerance = 1e-6;

// One candidate of the best-approximation list.
struct RatioApproximation {
    double num = 1.0;
    double den = 1.0;
    int64_t primeLimit = 1;     // largest prime factor of num and den
    double error = 0.0;         // absolute error in units of the measure
    double tenneyHeight = 0.0;  // log2(num * den); 0 when no Tenney limit was asked for
};

// Greatest common divisor (Stein's algorithm); gcd(a, 0) = a, gcd(0, 0) = 0.
uint64_t binaryGcd(uint64_t a, uint64_t b);

// a * b / gcd(a, b), computed in double precision.
double lcm64(uint64_t a, uint64_t b);

// True when x is a whole number within 2^-52.
bool isIntegral(double x);

// Both parts of the ratio are whole numbers.
bool isIntegerRatio(const Ratio& r);

// Reduces in place: whole parts below 2^64 in magnitude are divided by their
// gcd (the sign is kept); anything else becomes value/1 (unchanged when the
// denominator is already 1).
void reduceRatio(double& num, double& den);

// num/den clamped to [2^-20, 2^20] and then reduced as reduceRatio does; a
// quotient that is not a number (0/0, a NaN part) gives 1/1.
Ratio makeClampedRatio(double num, double den);

// Position of a ratio on a ±20-octave slider: 1/1 is 0.5, 2^20 is 1, and the
// missing-value marker -1 is the centre.
double ratioToSliderValue(const Ratio& r);

// Inverse of ratioToSliderValue: 2^((2x - 1) * 20).
double sliderValueToRatio(double x);

// "n/d ..." -> n/d (the leading whole numbers as atoi reads them, without
// its overflow); null gives 1/1, a text without '/' n/1.
Ratio parseRatioText(const char* text);

// Menu label: "3/2 (Prime limit=3, Error=0.123)\n"; whole terms in full.
std::string formatApproximation(const RatioApproximation& a);

// 1 when *a > *b, -1 when smaller, 0 when equal or unordered.
int compareDoubles(const double* a, const double* b);

// Sorts ascending; NaN values (which compareDoubles leaves unordered) go last
// so that the sort is always a strict weak order.
void sortAscending(double* first, double* last);

// Ratios count as equal when both parts are equal or the quotients differ by
// less than 1e-6.
bool ratiosEqual(const Ratio& a, const Ratio& b);

}  // namespace rareri
