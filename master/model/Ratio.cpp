#include "master/model/Ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace rareri {

namespace {
constexpr double kTwoTo64 = 18446744073709551616.0;
}

uint64_t binaryGcd(uint64_t a, uint64_t b)
{
    if (a == 0) return b;
    if (b == 0) return a;
    int shift = 0;
    while (((a | b) & 1u) == 0) {
        a >>= 1;
        b >>= 1;
        ++shift;
    }
    while ((a & 1u) == 0) a >>= 1;
    do {
        while ((b & 1u) == 0) b >>= 1;
        if (a > b) std::swap(a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}

double lcm64(uint64_t a, uint64_t b)
{
    const uint64_t g = binaryGcd(a, b);
    if (g == 0) return 0.0;
    return static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(g);
}

bool isIntegral(double x) { return std::fabs(x - std::floor(x)) < kIntegerTolerance; }

bool isIntegerRatio(const Ratio& r) { return isIntegral(r.num) && isIntegral(r.den); }

void reduceRatio(double& num, double& den)
{
    // Converting a negative value or one of 2^64 or more to uint64 is
    // undefined, so the gcd works on magnitudes strictly below 2^64.
    if (isIntegral(num) && isIntegral(den) && std::fabs(num) < kTwoTo64 && std::fabs(den) < kTwoTo64) {
        const uint64_t g = binaryGcd(static_cast<uint64_t>(std::fabs(num)), static_cast<uint64_t>(std::fabs(den)));
        if (g >= 2) {
            num /= static_cast<double>(g);
            den /= static_cast<double>(g);
        }
        return;
    }
    if (den != 1.0) {
        num = num / den;
        den = 1.0;
    }
}

Ratio makeClampedRatio(double num, double den)
{
    const double q = num / den;
    // A quotient that is no number (0/0, a NaN part) is the unison.
    if (std::isnan(q)) return {1.0, 1.0};
    Ratio r{num, den};
    if (q > kMaxRatio) {
        r = {kMaxRatio, 1.0};
    } else if (q < kMinRatio) {
        r = {1.0, kMaxRatio};
    }
    reduceRatio(r.num, r.den);
    return r;
}

double ratioToSliderValue(const Ratio& r)
{
    const double v = r.num / r.den;
    if (v == -1.0) return 0.5;
    return (std::log(v) / 0.6931471805599453 / 20.0 + 1.0) * 0.5;
}

double sliderValueToRatio(double x) { return std::pow(2.0, (2.0 * x - 1.0) * 20.0); }

namespace {

// The leading whole number of a text as atoi reads it (spaces, a sign, then
// digits), without atoi's overflow: each digit is exact up to 2^53, far
// beyond any term an approximation has.
double leadingWholeNumber(const char* text)
{
    while (*text == ' ' || *text == '\t') ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    double value = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10.0 + double(*text - '0');
    return negative ? -value : value;
}

// A term as a label shows it: a whole number in full (never "1.04858e+06"),
// anything else with every digit a double holds.
void writeTerm(std::ostream& out, double term)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());  // read back by parseRatioText: no grouping, a point
    if (std::isfinite(term) && term == std::floor(term) && std::fabs(term) < kTwoTo64)
        text << std::fixed << std::setprecision(0) << term;
    else
        text << std::setprecision(17) << term;
    out << text.str();
}

}  // namespace

Ratio parseRatioText(const char* text)
{
    if (!text) return {1.0, 1.0};
    Ratio r{leadingWholeNumber(text), 1.0};
    if (const char* slash = std::strchr(text, '/')) r.den = leadingWholeNumber(slash + 1);
    return r;
}

std::string formatApproximation(const RatioApproximation& a)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    writeTerm(out, a.num);
    out << "/";
    writeTerm(out, a.den);
    out << " (Prime limit=" << static_cast<uint64_t>(a.primeLimit) << ", Error=";
    out.precision(3);
    out << a.error << ")\n";
    return out.str();
}

int compareDoubles(const double* a, const double* b)
{
    if (*a > *b) return 1;
    if (*a < *b) return -1;
    return 0;
}

void sortAscending(double* first, double* last)
{
    std::sort(first, last, [](double a, double b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return compareDoubles(&a, &b) < 0;
    });
}

bool ratiosEqual(const Ratio& a, const Ratio& b)
{
    if (a.num == b.num && a.den == b.den) return true;
    return std::fabs(a.num / a.den - b.num / b.den) < kRatioEqualTolerance;
}

}  // namespace rareri
