#pragma once
// Number formats of the master editor's value texts: ratios, interval sizes,
// frequencies, note names and step lists, and the bounded copy of a text into
// the editor's 256-character buffer.

#include "master/model/LIMConvert.h"
#include "master/model/Ratio.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rareri {

// The editor's display-text buffer: 255 characters and the terminator.
inline constexpr int kTagTextSize = 256;

// Copies text into a buffer of kTagTextSize, cut at 255 bytes and never
// inside a UTF-8 character.
void copyTagText(char* buffer, const std::string& text);

// "%.*f" of value in the C locale; a precision of 0 or more also drops trailing zeros.
// defaultPrecision applies when precision is negative.
std::string decimalText(double value, int precision, int defaultPrecision);

// num/den as "%llu/%llu" when both are whole numbers below 2^64, else the
// quotient with 3 places by default.
std::string ratioText(double num, double den, int precision);
inline std::string ratioText(Ratio r, int precision) { return ratioText(r.num, r.den, precision); }

// The size of r in the measure's units, 2 places by default.
std::string logText(double r, const LIMConvert& measure, int precision);

// A value with 0 places when it rounds to a whole number at 2 places, else
// 2; a precision of 0 or more is used as given and trimmed.
std::string hertzValueText(double value, int precision);
// The same followed by " Hz".
inline std::string hertzText(double value, int precision) { return hertzValueText(value, precision) + " Hz"; }
// The size of r in the measure's units as hertzValueText writes a value,
// then a blank and the unit's name ("1200 cents").
inline std::string intervalUnitsText(double r, const LIMConvert& measure, int precision)
{
    return hertzValueText(measure.ratioToUnits(r), precision) + " " + measure.unitName;
}

// How MIDI keys are written: names ("C3"), decimal ("60") or hex ("3Ch").
enum NoteFormat : int { kNoteFormatNames = 0, kNoteFormatDecimal = 1, kNoteFormatHex = 2 };

// The master's note naming: its format and the 12 names, whose accidentals
// the preferences choose.
struct NoteNaming {
    int format = kNoteFormatNames;
    std::array<std::string, 12> names{"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
};

// The naming of a format and the preference "Accidental Labelling": bit b
// spells black key b of the octave (C#, D#, F#, G#, A#) with a flat.
inline constexpr int32_t kDefaultAccidentals = 0b11010;  // C#, Eb, F#, Ab, Bb
NoteNaming makeNoteNaming(int format, int32_t accidentalBits);

// Key k by the naming; names carry the octave floor(k / 12) + octaveOffset.
std::string noteNumberText(int key, const NoteNaming& naming, int octaveOffset);

// Sorted step indexes of a scale of stepCount steps as 1-based numbers joined
// by ", ": a run of three or more as "a-b", the period as "Period", nothing
// as "-". Negative indexes are skipped; one at or above the count ends the
// list.
std::string stepListText(const std::vector<int>& steps, int stepCount);

}  // namespace rareri
