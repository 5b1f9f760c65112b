/*
 * Parses the text typed into tuning fields into ratios, quantities with units, step prefixes and
 * MIDI notes. parseTypedRatio does most of the work: it tries harmonics first, then splits off a
 * '^' power, spots a trailing unit through unitStart, and reads a fraction or a decimal, either
 * refusing or clamping a value outside [kMinRatio, kMaxRatio] by DecimalRule. The unit readers
 * share unitStart, so every caller agrees on which suffixes count as units. The OrAlert wrappers
 * post an alert worded by refusedTextMessage when parsing yields nothing, and the scale passed in
 * is only read.
 */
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
#include <limits>
#include <optional>
#include <string>

namespace rareri {

namespace {

// Bound on harmonic numbers and powers; any long within it fits an int.
constexpr int kMaxHarmonic = 1048576;  // 2^20

bool inRatioRange(double v) { return v >= kMinRatio && v <= kMaxRatio; }

// The typed number that is the whole of [first, last).
std::optional<double> numberOf(const char* first, const char* last)
{
    // Copies the span so parseTypedNumber sees it as a terminated string of its own; the numerator
    // of "3/2" is read from "3".
    return parseTypedNumber(std::string(first, last).c_str());
}

// A whole number that is the whole of the text ("-3", " 4 "); nothing when
// anything else is there or it lies beyond +-2^20 (it would wrap in an int).
std::optional<int> boundedWholeNumber(const char* text)
{
    char* end = nullptr;
    // When strtol reads nothing it leaves end at text, so "" and "x" are refused; the bound is
    // checked on the long before it is narrowed.
    const long n = std::strtol(text, &end, 10);
    if (end == text || n < -kMaxHarmonic || n > kMaxHarmonic) return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // Trailing blanks pass and any other character refuses: "3x", or "2^3" read after a first
    // caret.
    if (*end != '\0') return std::nullopt;
    return static_cast<int>(n);
}

// The exponent after a '^': 0 without a caret, nothing unless a whole number
// within +-2^20 and nothing else follows it ("3/2^0.5", "3/2^" are refused).
std::optional<int> powerOf(const char* caret)
{
    // No caret means a power of 0, which callers take as leaving the ratio unchanged.
    if (!caret) return 0;
    return boundedWholeNumber(caret + 1);
}

// Where a unit word ends the text (trailing blanks aside), or npos.
size_t unitStart(const std::string& text)
{
    std::string t(text);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
    // The cent string is matched as a whole suffix before the walk back over letters.
    static const std::string cent = "\xc2\xa2";
    size_t start = t.size();
    if (t.size() >= cent.size() && t.compare(t.size() - cent.size(), cent.size(), cent) == 0)
        start = t.size() - cent.size();
    else
        while (start > 0 && std::isalpha(static_cast<unsigned char>(t[start - 1]))) --start;
    // A start of 0 means the text is all letters with no number before them; a start at the end
    // means no unit letters at all; neither is a unit.
    if (start == 0 || start == t.size()) return std::string::npos;
    // The unit follows a number: "3c", "3 c", "1.5 cents".
    const char before = t[start - 1];
    // Example: "50c" walks back to the 'c', finds the digit '0' before it, and the word "c"
    // returns 2.
    if (!std::isdigit(static_cast<unsigned char>(before)) && before != '.' && before != ',' && before != ' ')
        return std::string::npos;
    std::string word = t.substr(start);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Unit words are compared in lower case, so "HZ", "Cents" and "c" all match.
    if (word == "c" || word == "cent" || word == "cents" || word == cent || word == "hz") return start;
    return std::string::npos;
}

Ratio clampToRange(double v) { return makeClampedRatio(std::clamp(v, kMinRatio, kMaxRatio), 1.0); }

Ratio raised(Ratio r, int p, const Scale& scale)
{
    // A negative power inverts the ratio first, so 3/2 to the power -2 becomes (2/3)^2 = 4/9.
    if (p < 0) {
        std::swap(r.num, r.den);
        p = -p;
    }
    const double num = std::pow(r.num, p);
    const double den = std::pow(r.den, p);
    // Powered terms can overflow (for example 1048576^20); then the decimal value is powered and
    // clamped instead, and the exact terms are lost.
    Ratio result = std::isfinite(num) && std::isfinite(den) && den != 0.0 ? makeClampedRatio(num, den)
                                                                         : clampToRange(std::pow(r.value(), p));
    scale.reduceToPeriod(result);
    return result;
}

// Example: 1200 cents gives 2/1, and 700 cents gives about 1.4983/1.
Ratio centsRatio(double cents) { return {std::exp2(cents / 1200.0), 1.0}; }

std::optional<TypedRatio> harmonicForm(const char* text, const Scale& scale, int base)
{
    // The letter is skipped; the rest must be a whole number within +-2^20, and 0 is refused.
    const std::optional<int> number = boundedWholeNumber(text + 1);
    if (!number || *number == 0) return std::nullopt;
    const int n = *number;
    // Only an H with a positive number is a harmonic: "H-3", "S3" and "S-3" all name subharmonic
    // 3, passed on as multiple 2.
    const bool over = (text[0] == 'H' || text[0] == 'h') && n > 0;
    const int multiple = std::abs(n) - 1;
    // Flagged as harmonic, so callers take the ratio as already relative to step base.
    return TypedRatio{over ? scale.harmonicInPeriod(base, multiple) : scale.subharmonicInPeriod(base, multiple), true};
}

}  // namespace

TypedUnit typedUnit(const char* text)
{
    if (!text) return TypedUnit::none;
    const std::string t(text);
    const size_t start = unitStart(t);
    if (start == std::string::npos) return TypedUnit::none;
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(t[start])));
    // Every accepted unit word except "hz" is a cents word.
    return first == 'h' ? TypedUnit::hertz : TypedUnit::cents;
}

std::optional<TypedQuantity> typedQuantity(const char* text)
{
    if (!text) return std::nullopt;
    const std::string t(text);
    const size_t start = unitStart(t);
    // With no unit the whole text must be one number, so "3/2" is refused here.
    if (start == std::string::npos) {
        const std::optional<double> number = parseTypedNumber(text);
        if (!number) return std::nullopt;
        return TypedQuantity{*number, TypedUnit::none};
    }
    const std::optional<double> number = parseTypedNumber(t.substr(0, start).c_str());
    if (!number) return std::nullopt;
    return TypedQuantity{*number, typedUnit(text)};
}

std::optional<double> typedFrequency(const char* text)
{
    const std::optional<TypedQuantity> q = typedQuantity(text);
    // Cents are refused, and a plain number is taken as hertz.
    if (!q || q->unit == TypedUnit::cents) return std::nullopt;
    return q->value;
}

std::optional<double> typedUnits(const char* text, const LIMConvert& measure)
{
    const std::optional<TypedQuantity> q = typedQuantity(text);
    if (!q) return std::nullopt;
    switch (q->unit) {
        case TypedUnit::hertz: return std::nullopt;
        // Cents are converted through their ratio into the measure's units; a plain number is
        // already in units.
        case TypedUnit::cents: return measure.ratioToUnits(centsRatio(q->value).value());
        default: return q->value;
    }
}

std::optional<TypedRatio> parseTypedRatio(const char* text, const Scale& scale, int base, DecimalRule rule,
                                          const LIMConvert* units)
{
    if (!text) return std::nullopt;
    // Harmonic forms are checked first, so "H5^2" goes wholly to harmonicForm, which refuses the
    // "^2" left over.
    if (text[0] != '\0' && std::strchr("HhSs", text[0])) return harmonicForm(text, scale, base);

    // The text is one form whole, or nothing: a fraction or a decimal, then
    // at most a power; nothing may be left over ("3/2x", "3/2/2", "1.5.5").
    const char* caret = std::strchr(text, '^');
    // The text is split at the first caret; a second caret lands in the exponent text and refuses
    // it.
    const std::optional<int> power = powerOf(caret);
    if (!power) return std::nullopt;
    const int p = *power;
    const std::string body(text, caret ? caret : text + std::strlen(text));
    size_t at = body.find('/');
    if (at == std::string::npos) at = body.find(':');
    const bool fraction = at != std::string::npos;
    const TypedUnit unit = typedUnit(body.c_str());
    // A frequency is never a ratio.
    if (unit == TypedUnit::hertz) return std::nullopt;
    if (unit == TypedUnit::cents && !fraction) {
        // Cents take no power.
        const std::optional<TypedQuantity> cents = typedQuantity(body.c_str());
        // Cents with a power, such as "50c^2", are refused.
        if (!cents || p != 0) return std::nullopt;
        const Ratio r = centsRatio(cents->value);
        if (rule == DecimalRule::refuse && !inRatioRange(r.value())) return std::nullopt;
        // Under the clamp rule, cents beyond the range clamp to its nearer end.
        return TypedRatio{clampToRange(r.value()), false};
    }
    if (fraction) {
        const char* separator = body.c_str() + at;
        std::optional<double> first = numberOf(body.c_str(), separator), second = parseTypedNumber(separator + 1);
        if (!first || !second) return std::nullopt;
        double a = *first, b = *second;
        // a:b names b/a, so "4:5" becomes 5/4.
        if (*separator == ':') std::swap(a, b);
        // "3/0" and "0:3" name no ratio: refused, not read as 3/1.
        if (b == 0.0) return std::nullopt;
        const double v = a / b;
        // "1e400/1e400" is no ratio either.
        if (std::isnan(v)) return std::nullopt;
        Ratio r{a, b};
        // An infinite term, as in "1e400/2", cannot stay a term; the quotient over 1 replaces it
        // and is clamped below.
        if (!std::isfinite(a) || !std::isfinite(b)) r = {v, 1.0};
        // A cell takes no ratio below 2^-20 ("0/5", "-5/4", "1/99999999999")
        // or beyond 2^20, as it takes no such decimal.
        if (rule == DecimalRule::refuse && !inRatioRange(v)) return std::nullopt;
        // The negated test also catches zero and negatives: under the clamp rule "0/5" becomes
        // 2^-20/1.
        if (!(v >= kMinRatio)) r = {kMinRatio, 1.0};
        else if (v > kMaxRatio) r = {kMaxRatio, 1.0};
        reduceRatio(r.num, r.den);
        // The power comes after range handling, so "3/2^2" is 9/4 before the scale's
        // reduceToPeriod.
        if (p != 0) r = raised(r, p, scale);
        return TypedRatio{r, false};
    }

    const std::optional<double> number = parseTypedNumber(body.c_str());
    if (!number) return std::nullopt;
    const double v = *number;
    // When a measure is given, a plain decimal is a size in its units, converted by ratioPower.
    if (units) {
        // A size takes no power.
        if (p != 0) return std::nullopt;
        // A size too large for a double is beyond every ratio's range.
        if (!std::isfinite(v)) {
            if (rule == DecimalRule::refuse) return std::nullopt;
            return TypedRatio{clampToRange(v), false};
        }
        // The range is checked on the value the size stands for, not on the size itself.
        if (rule == DecimalRule::refuse && !inRatioRange(units->unitsToValue(v))) return std::nullopt;
        const Ratio r = ratioPower(*units, v);
        return TypedRatio{makeClampedRatio(r.num, r.den), false};
    }
    if (rule == DecimalRule::clamp) {
        // A decimal of a macro's value takes no power.
        if (p != 0) return std::nullopt;
        return TypedRatio{clampToRange(v), false};
    }
    if (!inRatioRange(v)) return std::nullopt;
    Ratio r{v, 1.0};
    reduceRatio(r.num, r.den);
    // Example: "1.5^2" powers the decimal to 2.25, and after reduceToPeriod only the value over 1
    // is kept.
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
    // The reason is chosen in this order: zero denominator, out-of-range ratio, wrong unit, then
    // the general not-a-value text; for a colon the denominator is the first term, since a:b is
    // b/a.
    const size_t slash = text.find('/'), colon = text.find(':');
    bool zeroDenominator = false;
    if (slash != std::string::npos)
        zeroDenominator = parseTypedNumber(text.c_str() + slash + 1) == 0.0;
    else if (colon != std::string::npos)
        zeroDenominator = numberOf(text.c_str(), text.c_str() + colon) == 0.0;
    if (zeroDenominator) return "\"" + text + "\" is no ratio: its denominator is zero. Nothing was changed.";
    if (slash != std::string::npos || colon != std::string::npos) {
        const size_t at = slash != std::string::npos ? slash : colon;
        // Only two numbers make a ratio that can be out of range ("3/x" is
        // not a value).
        const std::optional<double> first = numberOf(text.c_str(), text.c_str() + at),
                                    second = parseTypedNumber(text.c_str() + at + 1);
        // The quotient uses the same a:b swap as parseTypedRatio.
        if (first && second && !inRatioRange(at == colon ? *second / *first : *first / *second))
            return "\"" + text + "\" is out of range: a ratio here is at least 1/1048576 and at most 1048576/1. "
                                  "Nothing was changed.";
    }
    switch (typedUnit(text.c_str())) {
        case TypedUnit::hertz:
            return "\"" + text + "\" is a frequency: this field takes a ratio or cents (frequencies go in the FREQ "
                   "column). Nothing was changed.";
        case TypedUnit::cents:
            return "\"" + text + "\" is an interval: this field takes a frequency in Hz. Nothing was changed.";
        default: break;
    }
    return notAValueText(text);
}

void alertRefusedText(const std::string& text, std::string (*message)(const std::string&))
{
    // An empty text is refused without an alert.
    if (!text.empty()) Alerts::post("Orvix Rareri", message(text).c_str());
}

std::optional<Ratio> typedRatioOrAlert(const char* text, const Scale& scale)
{
    // Base 0 (the tonic) under the clamp rule; the harmonic flag is dropped.
    if (auto typed = parseTypedRatio(text, scale, 0, DecimalRule::clamp)) return typed->ratio;
    // A null text becomes empty, so it gets no alert.
    alertRefusedText(text ? text : "");
    return std::nullopt;
}

std::optional<Ratio> typedIntervalOrAlert(const char* text, const Scale& scale, int valueDisplay,
                                          const LIMConvert& measure, bool singleUnits)
{
    // Sizes are read only while they show, and only from text with no '/' or ':' and no cents
    // unit; "81/80" and "50c" go through the ratio path.
    const bool inUnits = valueDisplay != 0 && text && !std::strpbrk(text, "/:") && typedUnit(text) != TypedUnit::cents;
    if (!inUnits) return typedRatioOrAlert(text, scale);
    if (const std::optional<double> units = typedUnits(text, measure); units && std::isfinite(*units)) {
        if (singleUnits)
            return makeClampedRatio(double(float(std::pow(measure.periodValue, *units / measure.unitsPerPeriod))), 1.0);
        const Ratio r = ratioPower(measure, *units);
        return makeClampedRatio(r.num, r.den);
    }
    alertRefusedText(text);
    return std::nullopt;
}

std::optional<StepPrefix> findStepPrefix(const char* text, bool multiplicative, int pStep)
{
    if (!text) return std::nullopt;
    const bool startsWithP = text[0] == 'p' || text[0] == 'P';
    if (!std::isdigit(static_cast<unsigned char>(text[0])) && !startsWithP) return std::nullopt;
    const char* at = text;
    // Runs over digits, blanks and p/P, so "3 *" and "p*" reach the sign, which must come right
    // after that run.
    while (*at && (std::isdigit(static_cast<unsigned char>(*at)) || std::isspace(static_cast<unsigned char>(*at)) ||
                   *at == 'p' || *at == 'P'))
        ++at;
    // Multiplicative fields take only '*', additive ones only '+' or '-'; "3*3/2" in an additive
    // field has no prefix.
    const bool matches = multiplicative ? *at == '*' : (*at == '+' || *at == '-');
    if (!matches) return std::nullopt;
    // A step number too large for an int is no step of any scale.
    const long named = startsWithP ? pStep : std::strtol(text, nullptr, 10);
    return StepPrefix{static_cast<int>(std::clamp(named, -1L, long(std::numeric_limits<int>::max()))), *at, at + 1};
}

namespace {

// Only blanks from end on: a note has no text left over ("C3x", "60 foo").
bool onlyBlanks(const char* end)
{
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    return *end == '\0';
}

}  // namespace

int parseNoteText(const char* text, int octaveStart, bool hexNumbers)
{
    if (!text || !text[0]) return -1;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    char* end = nullptr;
    if (std::isdigit(first)) {
        // A leading digit means a number: in hex "7F" reads as 127, and out-of-range numbers clamp
        // to 0..127 instead of being refused.
        const long number = std::strtol(text, &end, hexNumbers ? 16 : 10);
        if (!onlyBlanks(end)) return -1;
        return static_cast<int>(std::clamp(number, 0L, 127L));
    }
    if (!std::isalpha(first)) return -1;
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    const char letter = static_cast<char>(std::toupper(first));
    if (letter < 'A' || letter > 'G') return -1;
    int accidental = 0;
    const char* digits = text + 1;
    // Only '#' and a lowercase 'b' are accidentals.
    if (*digits == '#' || *digits == 'b') {
        accidental = *digits == '#' ? 1 : -1;
        ++digits;
    }
    // The octave must follow as digits, so "C-1" has none and is no note.
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return -1;
    // The octave is clamped to eleven octaves from octaveStart, and key = semitone + accidental +
    // 12 * (octave - octaveStart): "A#3" with start -2 gives 9 + 1 + 60 = 70.
    const long octave = std::clamp(std::strtol(digits, &end, 10), static_cast<long>(octaveStart),
                                   static_cast<long>(octaveStart) + 10);
    if (!onlyBlanks(end)) return -1;
    const long key = kSemitones[letter - 'A'] + accidental + 12 * (octave - octaveStart);
    // Names that fall outside the range are no note: "Cb" in the lowest octave (-1), or "B8" with
    // start -2 (131).
    return key >= 0 && key <= 127 ? static_cast<int>(key) : -1;
}

}  // namespace rareri
