/*
 * Exact fraction arithmetic on ratios: each operand becomes a signed 128-bit fraction when its
 * terms pass wholeTerm, the sum or product is formed with every multiply and add checked for
 * overflow, and finish reduces it by the gcd, puts the sign on the numerator and rejects terms of
 * 2^64 or more. Any failure on the way falls back to decimal, the double result over 1.
 */
#include "master/editor/Control/ExactRatio.h"

#include <cmath>
#include <optional>

namespace rareri {

namespace {

// 128-bit intermediates (a compiler extension, hence the marker).
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 UWide;

// 2^64, exactly representable as a double, so the comparison in wholeTerm has no rounding.
constexpr double kTwoTo64 = 18446744073709551616.0;

// A whole term strictly below 2^64 in magnitude, as a wide integer.
std::optional<Wide> wholeTerm(double x)
{
    if (!std::isfinite(x) || !isIntegral(x) || std::fabs(x) >= kTwoTo64) return std::nullopt;
    // The magnitude is below 2^64 here, so it fits an unsigned long long before widening.
    const auto magnitude = static_cast<UWide>(static_cast<unsigned long long>(std::fabs(x)));
    return x < 0 ? -static_cast<Wide>(magnitude) : static_cast<Wide>(magnitude);
}

UWide magnitude(Wide x) { return x < 0 ? -static_cast<UWide>(x) : static_cast<UWide>(x); }

UWide gcdWide(UWide a, UWide b)
{
    while (b != 0) {
        const UWide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

struct Fraction {
    Wide num;
    Wide den;
};

std::optional<Fraction> exact(const Ratio& r)
{
    auto num = wholeTerm(r.num);
    auto den = wholeTerm(r.den);
    if (!num || !den || *den == 0) return std::nullopt;
    // The sign moves to the numerator so every Fraction has a positive denominator; 3 over -4
    // becomes -3/4.
    if (*den < 0) return Fraction{-*num, -*den};
    return Fraction{*num, *den};
}

// The reduced fraction as a ratio, when both terms stay below 2^64.
std::optional<Ratio> finish(Wide num, Wide den)
{
    if (den == 0) return std::nullopt;
    if (den < 0) {
        // Negating the smallest wide value would overflow.
        if (num == static_cast<Wide>(static_cast<UWide>(1) << 127)) return std::nullopt;
        num = -num;
        den = -den;
    }
    // Dividing by the gcd of the magnitudes keeps the sign on the numerator; -6/4 has g = 2 and
    // becomes -3/2.
    const UWide g = gcdWide(magnitude(num), magnitude(den));
    if (g > 1) {
        num /= static_cast<Wide>(g);
        den /= static_cast<Wide>(g);
    }
    const UWide limit = static_cast<UWide>(1) << 64;
    // A reduced term of 2^64 or more would lose exactness as a double, so the caller takes the
    // decimal path instead.
    if (magnitude(num) >= limit || magnitude(den) >= limit) return std::nullopt;
    return Ratio{static_cast<double>(num), static_cast<double>(den)};
}

Ratio decimal(double value) { return Ratio{value, 1.0}; }

std::optional<Ratio> exactSum(const Fraction& x, const Fraction& y)
{
    // Scaling each side by the other denominator over their gcd gives the least common
    // denominator: 1/6 + 1/4 has g = 2, so 1*2 + 1*3 = 5 over 6*2 = 12.
    const Wide g = static_cast<Wide>(gcdWide(magnitude(x.den), magnitude(y.den)));
    const Wide xScale = y.den / g;
    const Wide yScale = x.den / g;
    Wide left = 0, right = 0, num = 0, den = 0;
    if (__builtin_mul_overflow(x.num, xScale, &left) || __builtin_mul_overflow(y.num, yScale, &right) ||
        __builtin_add_overflow(left, right, &num) || __builtin_mul_overflow(x.den, xScale, &den))
        return std::nullopt;
    return finish(num, den);
}

std::optional<Ratio> exactProduct(const Fraction& x, const Fraction& y)
{
    Wide num = 0, den = 0;
    if (__builtin_mul_overflow(x.num, y.num, &num) || __builtin_mul_overflow(x.den, y.den, &den)) return std::nullopt;
    return finish(num, den);
}

}  // namespace

Ratio addRatios(const Ratio& a, const Ratio& b)
{
    auto x = exact(a);
    auto y = exact(b);
    if (x && y)
        if (auto sum = exactSum(*x, *y)) return *sum;
    return decimal(a.value() + b.value());
}

Ratio subtractRatios(const Ratio& a, const Ratio& b) { return addRatios(a, Ratio{-b.num, b.den}); }

Ratio multiplyRatios(const Ratio& a, const Ratio& b)
{
    auto x = exact(a);
    auto y = exact(b);
    if (x && y)
        if (auto product = exactProduct(*x, *y)) return *product;
    return decimal(a.value() * b.value());
}

Ratio divideRatios(const Ratio& a, const Ratio& b)
{
    auto x = exact(a);
    auto y = exact(b);
    // A zero divisor skips the exact path; the quotient is then whatever the double division
    // gives.
    if (x && y && y->num != 0)
        if (auto quotient = exactProduct(*x, Fraction{y->den, y->num})) return *quotient;
    return decimal(a.value() / b.value());
}

}  // namespace rareri
