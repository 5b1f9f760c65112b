/*
 * Reads typed tuning values: a number, or a ratio written as "a/b", optionally followed by blanks
 * and letters. number skips leading blanks and parses with strtod, and the result is refused
 * unless it is finite. restIsUnit then refuses anything after the value other than letters and
 * blanks.
 */
#include "master/editor/TuningTable/TypedStepText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace rareri {

namespace {

// A number at *p (no leading sign unless allowed), advancing p past it.
std::optional<double> number(const char*& p, bool signedValue)
{
    while (*p == ' ') ++p;
    if (!signedValue && (*p == '-' || *p == '+')) return std::nullopt;
    // The value must start with a digit, '.' or '-'; a '+' is therefore refused even when a signed
    // value is allowed.
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.' && *p != '-') return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return std::nullopt;
    p = end;
    return v;
}

// Only blanks and a unit word may follow the value.
bool restIsUnit(const char* p)
{
    while (*p == ' ') ++p;
    for (; *p; ++p)
        if (!std::isalpha(static_cast<unsigned char>(*p)) && *p != ' ') return false;
    return true;
}

}  // namespace

std::optional<Ratio> typedRatio(const std::string& text)
{
    const char* p = text.c_str();
    const std::optional<double> num = number(p, false);
    if (!num) return std::nullopt;
    double den = 1.0;
    while (*p == ' ') ++p;
    if (*p == '/') {
        ++p;
        const std::optional<double> d = number(p, false);
        if (!d) return std::nullopt;
        den = *d;
    }
    // Both parts must be positive: "0" and "3/0" are refused, and "1.5" gives 1.5 over 1.
    if (!restIsUnit(p) || !(*num > 0) || !(den > 0)) return std::nullopt;
    return Ratio{*num, den};
}

std::optional<double> typedNumber(const std::string& text)
{
    const char* p = text.c_str();
    // Unlike typedRatio, this accepts a leading minus: "-701.9 cents" gives -701.9.
    const std::optional<double> v = number(p, true);
    if (!v || !restIsUnit(p)) return std::nullopt;
    return v;
}

}  // namespace rareri
