/*
 * Formats the master editor's value texts and copies them into the editor's fixed buffer. Ratios,
 * interval sizes and frequencies all end in decimalText, which writes C-locale digits through
 * fixedText and trims trailing zeros only when the caller gave an explicit precision. Notes are
 * written from a NoteNaming built by makeNoteNaming, and step lists are compressed into runs. Each
 * function returns a new string and keeps no state between calls.
 */
#include "master/engine/TagTextFormat.h"

#include "master/engine/Plug.h"
#include "master/model/NumberText.h"
#include "Libraries/PlugBase/Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace rareri {

namespace {

// Exactly 2^64. A double at or above it would overflow the unsigned long long cast in ratioText.
constexpr double kTwoTo64 = 18446744073709551616.0;

// Whole and representable as an unsigned 64-bit term: "%llu" of anything
// else is undefined.
bool isPrintableTerm(double x) { return x >= 0.0 && x < kTwoTo64 && isIntegral(x); }

}  // namespace

void copyTagText(char* buffer, const std::string& text)
{
    // The cut leaves room for the terminator. trimPartialCharacter then works on the cut text, so
    // the cut never leaves part of a UTF-8 sequence at the end.
    const size_t length = std::min(text.size(), static_cast<size_t>(kTagTextSize - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    trimPartialCharacter(buffer);
}

std::string decimalText(double value, int precision, int defaultPrecision)
{
    // With a point whatever the host's locale; the editor shows no more than
    // 255 characters of a huge value (copyTagText cuts it).
    std::string text = fixedText(value, precision < 0 ? defaultPrecision : std::min(precision, 64));
    // Only an explicit precision trims: 1.5 at precision 3 gives "1.500" and then "1.5", while a
    // negative precision with default 3 keeps "1.500".
    if (precision >= 0) {
        trimTrailingZeros(text.data());
        // trimTrailingZeros writes a new terminator in place, so the string's size is reset to
        // match it.
        text.resize(std::strlen(text.c_str()));
    }
    return text;
}

std::string ratioText(double num, double den, int precision)
{
    // 3 over 2 gives "3/2". A fractional or negative term falls back to the quotient, so 1.5 over
    // 1 gives "1.500" by default.
    if (isPrintableTerm(num) && isPrintableTerm(den)) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%llu/%llu", static_cast<unsigned long long>(num),
                      static_cast<unsigned long long>(den));
        return buffer;
    }
    return decimalText(num / den, precision, 3);
}

std::string logText(double r, const LIMConvert& measure, int precision)
{
    return decimalText(measure.ratioToUnits(r), precision, 2);
}

std::string hertzValueText(double value, int precision)
{
    if (precision >= 0) return decimalText(value, precision, 2);
    // The rounding decides only the number of places. 440.004 rounds to 44000 hundredths, a
    // multiple of 100, so it prints "440". 440.2 prints "440.20", because the default precision is
    // not trimmed.
    const double hundredths = std::round(value * 100.0);
    const bool whole = std::fmod(hundredths, 100.0) == 0.0;
    return decimalText(value, -1, whole ? 0 : 2);
}

NoteNaming makeNoteNaming(int format, int32_t accidentalBits)
{
    static constexpr int kBlackKeys[5] = {1, 3, 6, 8, 10};
    static constexpr const char* kSharp[5] = {"C#", "D#", "F#", "G#", "A#"};
    static constexpr const char* kFlat[5] = {"Db", "Eb", "Gb", "Ab", "Bb"};
    NoteNaming naming;
    naming.format = format;
    // Only the five black-key entries are rewritten. With kDefaultAccidentals 0b11010, bits 1, 3
    // and 4 choose Eb, Ab and Bb, and the clear bits 0 and 2 keep C# and F#.
    for (int b = 0; b < 5; ++b)
        naming.names[static_cast<size_t>(kBlackKeys[b])] = (accidentalBits >> b) & 1 ? kFlat[b] : kSharp[b];
    return naming;
}

std::string noteNumberText(int key, const NoteNaming& naming, int octaveOffset)
{
    char buffer[48];
    // Hex uses only the key's low byte, so 60 prints "3Ch".
    if (naming.format == kNoteFormatHex)
        std::snprintf(buffer, sizeof buffer, "%02Xh", static_cast<unsigned>(key) & 0xFFu);
    else if (naming.format == kNoteFormatDecimal)
        std::snprintf(buffer, sizeof buffer, "%d", key);
    else
        std::snprintf(buffer, sizeof buffer, "%d", (key >= 0 ? key / 12 : (key - 11) / 12) + octaveOffset);
    // Names put the octave after the name. The octave is floored, so key -1 gives (-1 - 11) / 12 =
    // -1, and key 60 with offset -2 gives octave 3.
    if (naming.format == kNoteFormatHex || naming.format == kNoteFormatDecimal) return buffer;
    // Adding 12 before the second modulo keeps negative keys in 0..11: key -1 gets index 11, "B".
    return naming.names[static_cast<size_t>(((key % 12) + 12) % 12)] + buffer;
}

std::string stepListText(const std::vector<int>& steps, int stepCount)
{
    std::string text;
    auto add = [&text](const std::string& item) {
        if (!text.empty()) text += ", ";
        text += item;
    };
    size_t i = 0;
    while (i < steps.size() && steps[i] < 0) ++i;
    // Indexes are expected sorted, so the first one at or past stepCount ends the list.
    while (i < steps.size() && steps[i] < stepCount) {
        const int first = steps[i];
        // The last index, stepCount - 1, is the period. It is written as a word and ends the list.
        if (first == stepCount - 1) {
            add("Period");
            break;
        }
        // The run of consecutive steps below the period that starts here.
        size_t last = i;
        while (last + 1 < steps.size() && steps[last + 1] == steps[last] + 1 && steps[last + 1] < stepCount - 1) ++last;
        // A run never takes in the period. With count 12, {0,1,2,4} gives "1-3, 5", while
        // {9,10,11} gives "10, 11, Period" because two steps do not make a run.
        if (last - i >= 2) {
            add(std::to_string(first + 1) + "-" + std::to_string(steps[last] + 1));
            i = last + 1;
        } else {
            add(std::to_string(first + 1));
            ++i;
        }
    }
    // No printable step at all, including an empty list, gives "-".
    return text.empty() ? "-" : text;
}

}  // namespace rareri
