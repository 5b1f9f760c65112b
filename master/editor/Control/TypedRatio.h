#pragma once
// The text forms of typed intervals and notes: harmonics ("H5", "S3"),
// fractions ("5/4", "4:5"), powers ("3/2^4"), decimals, the step prefixes of
// the tuning-table cells ("3*3/2", "p*2", "3+10", "p-50") and note names
// ("C3", "A#3", "7F" in hex). Pure functions; a scale passed in is only read,
// and the caller holds its lock.

#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

#include <optional>
#include <string>

namespace rareri {

class Scale;

enum class DecimalRule {
    clamp,   // a decimal outside [2^-20, 2^20] is clamped (macro values)
    refuse,  // ... refuses the entry, and "^p" raises it (tuning-table cells, the period, creator ratios)
};

struct TypedRatio {
    Ratio ratio;
    bool harmonic = false;  // "H.."/"S..": already relative to the base step
};

// A unit written after a typed number: "c", "cent", "cents" or "¢" (cents),
// or "Hz"; any case, with or without a space before it.
enum class TypedUnit { none, cents, hertz };
TypedUnit typedUnit(const char* text);

// A number alone, or a number and its unit ("440 Hz", "50c"); nothing when
// anything else is left over ("440 Hz x", "3/2").
struct TypedQuantity {
    double value = 0.0;
    TypedUnit unit = TypedUnit::none;
};
std::optional<TypedQuantity> typedQuantity(const char* text);

// A typed frequency: a number alone or in Hz; nothing for cents or any text
// left over ("3/2" is no frequency of 3 Hz).
std::optional<double> typedFrequency(const char* text);

// Ratio text with base step number base (0 the tonic, the step count the
// period). Nothing when the text is not wholly one form (text left over:
// "3/2x", "3/2/2", "1.5.5"; a power that is no whole number: "2^0.5"), or
// yields no ratio: a harmonic number of 0 or beyond 2^20, a zero
// denominator ("3/0", "0:3"), or (DecimalRule::refuse) a decimal or a
// fraction outside [2^-20, 2^20], or a frequency ("440 Hz": ratios are no
// frequencies). A power of 0 leaves the ratio before it as it is; a power
// raises fractions everywhere and decimals only under DecimalRule::refuse.
// A decimal in cents ("50c", "50 cents") is that interval; units, when
// given, reads any other plain decimal as a value in that interval measure.
std::optional<TypedRatio> parseTypedRatio(const char* text, const Scale& scale, int base, DecimalRule rule,
                                          const LIMConvert* units = nullptr);

// A typed size in the measure's units: a plain number, or cents ("50c")
// converted to the measure; nothing for a frequency or text left over.
std::optional<double> typedUnits(const char* text, const LIMConvert& measure);

// What the editor tells the musician when a typed text was refused (and
// nothing changed); a zero denominator is named as such.
std::string refusedTextMessage(const std::string& text);

// Tells the musician that a typed text was refused, in message's words. A
// field emptied and confirmed keeps its value without a word, as Escape
// leaves it.
void alertRefusedText(const std::string& text,
                      std::string (*message)(const std::string&) = refusedTextMessage);

// The ratio text of macro values; a text that yields no ratio is
// refused with an alert, and the caller changes nothing.
std::optional<Ratio> typedRatioOrAlert(const char* text, const Scale& scale);

// An interval typed into a field that shows ratios (valueDisplay 0) or
// sizes in the measure's units (1): a ratio text ("81/80", "4:5", "H5",
// "1.03"), cents ("50c"), or, while sizes show, a plain number in units.
// Decimals are clamped to 2^-20 .. 2^20; a text that yields no interval is
// refused with an alert (nothing). With singleUnits a size in units becomes
// the single-precision value of its ratio over 1 (the macro step lists keep
// their values so).
std::optional<Ratio> typedIntervalOrAlert(const char* text, const Scale& scale, int valueDisplay,
                                          const LIMConvert& measure, bool singleUnits = false);

// A step prefix "N*" or "p*" (sign '*'), or "N+"/"N-"/"p+"/"p-" (signs '+' and
// '-'). Absent: the whole text is the value. step is the step number named
// ("p": pStep), rest the text after the sign.
struct StepPrefix {
    int step = 0;
    char sign = 0;
    const char* rest = nullptr;
};
std::optional<StepPrefix> findStepPrefix(const char* text, bool multiplicative, int pStep);

// A typed note: a MIDI key 0..127, or -1 for no note. Names are "C3", "A#3",
// "Bb4" with octaveStart the octave of key 0; numbers are decimal, or hex with
// hexNumbers. A name that lands outside 0..127 ("B8" with octave start -2) is
// no note.
int parseNoteText(const char* text, int octaveStart, bool hexNumbers);

}  // namespace rareri
