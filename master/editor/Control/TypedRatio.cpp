#include "master/editor/Control/TypedRatio.h"

#include "Libraries/PlugBase/Utilities.h"
#include "Platform/os/Alerts.h"
#include "master/editor/Control/ExactRatio.h"
#include "master/model/Scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace rareri {

namespace {

constexpr int kMaxHarmonic = 1048576;  // 2^20

bool inRatioRange(double v) { return v >= kMinRatio && v <= kMaxRatio; }

// parseNumber of at most the first 31 characters of [first, last).
double numberOf(const char* first, const char* last)
{
    const std::string part(first, static_cast<size_t>(std::min<std::ptrdiff_t>(last - first, 31)));
    return parseNumber(part.c_str());
}

// The integer after a '^' that is not the last character; 0 when none.
int powerOf(const char* text)
{
    const char* caret = std::strchr(text, '^');
    if (!caret || caret[1] == '\0') return 0;
    return std::atoi(caret + 1);
}

Ratio clampToRange(double v) { return makeClampedRatio(std::clamp(v, kMinRatio, kMaxRatio), 1.0); }

Ratio raised(Ratio r, int p, const Scale& scale)
{
    if (p < 0) {
        std::swap(r.num, r.den);
        p = -p;
    }
    const double num = std::pow(r.num, p);
    const double den = std::pow(r.den, p);
    Ratio result = std::isfinite(num) && std::isfinite(den) && den != 0.0 ? makeClampedRatio(num, den)
                                                                         : clampToRange(std::pow(r.value(), p));
    scale.reduceToPeriod(result);
    return result;
}

std::optional<TypedRatio> harmonicForm(const char* text, const Scale& scale, int base)
{
    const int n = std::atoi(text + 1);
    if (n == 0 || std::abs(static_cast<long>(n)) > kMaxHarmonic) return std::nullopt;
    const bool over = (text[0] == 'H' || text[0] == 'h') && n > 0;
    const int multiple = std::abs(n) - 1;
    return TypedRatio{over ? scale.harmonicInPeriod(base, multiple) : scale.subharmonicInPeriod(base, multiple), true};
}

}  // namespace

std::optional<TypedRatio> parseTypedRatio(const char* text, const Scale& scale, int base, DecimalRule rule,
                                          const LIMConvert* units)
{
    if (!text) return std::nullopt;
    if (text[0] != '\0' && std::strchr("HhSs", text[0])) return harmonicForm(text, scale, base);

    const char* separator = std::strchr(text, '/');
    if (!separator) separator = std::strchr(text, ':');
    const int p = powerOf(text);
    if (separator) {
        double a = numberOf(text, separator);
        double b = parseNumber(separator + 1);
        if (*separator == ':') std::swap(a, b);
        // "3/0" and "0:3" name no ratio: refused, not read as 3/1.
        if (b == 0.0) return std::nullopt;
        Ratio r{a, b};
        const double v = a / b;
        if (!(v >= kMinRatio)) r = {kMinRatio, 1.0};
        else if (v > kMaxRatio) r = {kMaxRatio, 1.0};
        reduceRatio(r.num, r.den);
        if (p != 0) r = raised(r, p, scale);
        return TypedRatio{r, false};
    }

    const double v = parseNumber(text);
    if (units) {
        Ratio r = ratioPower(*units, v);
        if (rule == DecimalRule::refuse && !inRatioRange(r.value())) return std::nullopt;
        return TypedRatio{makeClampedRatio(r.num, r.den), false};
    }
    if (rule == DecimalRule::clamp) return TypedRatio{clampToRange(std::isfinite(v) ? v : kMinRatio), false};
    if (!inRatioRange(v)) return std::nullopt;
    Ratio r{v, 1.0};
    reduceRatio(r.num, r.den);
    if (p != 0) {
        r = {std::pow(v, p), 1.0};
        if (!std::isfinite(r.num)) r = clampToRange(r.num);
        scale.reduceToPeriod(r);
        r = {r.value(), 1.0};
    }
    return TypedRatio{r, false};
}

std::string refusedTextMessage(const std::string& text)
{
    const size_t slash = text.find('/'), colon = text.find(':');
    bool zeroDenominator = false;
    if (slash != std::string::npos)
        zeroDenominator = parseNumber(text.c_str() + slash + 1) == 0.0;
    else if (colon != std::string::npos)
        zeroDenominator = numberOf(text.c_str(), text.c_str() + colon) == 0.0;
    if (zeroDenominator) return "\"" + text + "\" is no ratio: its denominator is zero. Nothing was changed.";
    return "\"" + text + "\" is not a value this field takes. Nothing was changed.";
}

std::optional<Ratio> typedRatioOrAlert(const char* text, const Scale& scale)
{
    if (auto typed = parseTypedRatio(text, scale, 0, DecimalRule::clamp)) return typed->ratio;
    Alerts::post("Orvix Rareri", refusedTextMessage(text ? text : "").c_str());
    return std::nullopt;
}

std::optional<StepPrefix> findStepPrefix(const char* text, bool multiplicative, int pStep)
{
    if (!text) return std::nullopt;
    const bool startsWithP = text[0] == 'p' || text[0] == 'P';
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && !startsWithP) return std::nullopt;
    const char* at = text;
    while (*at && (std::isdigit(static_cast<unsigned char>(*at)) || std::isspace(static_cast<unsigned char>(*at)) ||
                   *at == 'p' || *at == 'P'))
        ++at;
    const bool matches = multiplicative ? *at == '*' : (*at == '+' || *at == '-');
    if (!matches) return std::nullopt;
    return StepPrefix{startsWithP ? pStep : std::atoi(text), *at, at + 1};
}

int parseNoteText(const char* text, int octaveStart, bool hexNumbers)
{
    if (!text || !text[0]) return -1;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (std::isdigit(first)) {
        const long number = std::strtol(text, nullptr, hexNumbers ? 16 : 10);
        return static_cast<int>(std::clamp(number, 0L, 127L));
    }
    if (!std::isalpha(first)) return -1;
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char letter = static_cast<char>(std::toupper(first));
    if (letter < 'A' || letter > 'G') return -1;
    int accidental = 0;
    const char* digits = text + 1;
    if (*digits == '#' || *digits == 'b') {
        accidental = *digits == '#' ? 1 : -1;
        ++digits;
    }
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
    const long octave = std::clamp(std::strtol(digits, nullptr, 10), static_cast<long>(octaveStart),
                                   static_cast<long>(octaveStart) + 10);
    const long key = kSemitones[letter - 'A'] + accidental + 12 * (octave - octaveStart);
    return key >= 0 && key <= 127 ? static_cast<int>(key) : -1;
}

}  // namespace rareri
