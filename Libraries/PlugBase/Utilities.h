#pragma once
// Small framework utilities: a forgiving number parser for typed values,
// natural-order comparison of names, text helpers, and file opening that
// tells the user (once) when access fails.

#include <cstdio>
#include <optional>
#include <string>

// The golden ratio for "phi" (any case); "2,5" is 2.5; a lower-case "k"
// stands for the decimal point and multiplies by 1000 ("1k5", "1.5k":
// 1500). Otherwise the decimal number at the start of the text (leading
// blanks skipped; 0 when there is none), independent of the C locale.
double parseNumber(const char* text);
// "%.*f" as the C locale writes it, whatever locale the host has set: a
// point is the decimal separator. decimals is limited to 0..100; infinities
// and NaN read "inf", "-inf" and "nan"; a value that rounds to zero has no
// minus sign.
std::string fixedText(double value, int decimals);
// The number a user typed, read as parseNumber reads it, for fields that
// refuse what is not one number: nothing when the text is no number, is the
// word "nan" or "inf", or holds anything but blanks after its number
// ("12/2", "3abc", "1.5.5"). A number beyond a double's range ("1e400") is
// infinite with its sign (too large, for the field to clamp or refuse);
// "1e-400" is 0.
std::optional<double> parseTypedNumber(const char* text);
// parseTypedNumber of the number that starts the text, whatever follows it
// ("440 Hz" is 440), for texts a host hands over with their units.
std::optional<double> parseLeadingTypedNumber(const char* text);
// What an editor tells the user when a typed text is no value of the field:
// "\"x\" is not a value this field takes. Nothing was changed."
std::string notAValueText(const std::string& text);

// The value truncated towards zero, for texts that show whole numbers; a
// value within a millionth of a whole number (as a stored value reads back
// through single precision: 0.53f * 100 is 52.99999...) counts as that
// number.
long truncatedWhole(double value);

// Upper-cases the ASCII letters of the text, in place.
void stringToUpper(char* text);
// False when either is null; else whether text ends with suffix.
bool endsWith(const char* text, const char* suffix);

// Whether a sorts before b in natural order: digit runs compare by value
// (fraction digits after a "." by their digits, trailing zeros ignored),
// letters without regard to case, non-letters before letters and non-digits
// before digits, punctuation by a fixed order, and runs of white space as
// one. Null texts count as empty.
bool naturalLess(const char* a, const char* b);
// Whether the character (one ASCII byte, or a UTF-8 sequence) at x sorts
// before the one at y. Non-ASCII characters collate by the "en_US.UTF-8"
// locale when the system has it, else by code point. A null pointer or NUL
// is the end of the text and sorts first.
bool charLess(const char* x, const char* y);

// fopen.
FILE* openFile(const char* path, const char* mode);
// The title and text of the alert for a file that cannot be read or written.
inline constexpr const char* kFileAccessErrorTitle = "KyrrAudio : File Access Error";
std::string fileAccessErrorText(const char* path, bool writing);
// Opens the file; on failure posts the alert kFileAccessErrorTitle
// and answers null. Without force, only the first failure of the process is
// reported.
FILE* fopenWithAlert(const char* path, const char* mode, bool force);
