/*
 * Reads numbers users type, orders names naturally, formats and tests text, and opens files with
 * an alert to the user on failure. Every number reader goes through leadingNumber. It works on a
 * 31-character copy of the text, rewrites the first "k" and "," into a point and lets
 * std::from_chars do the reading, so the C locale plays no part. The readers differ only in which
 * results they refuse. naturalLess walks both texts together, handing digit runs to
 * compareDigitRuns and every other character to charLess, which sends non-ASCII characters to
 * locale collation or code points. fopenWithAlert shares one process-wide flag, so unforced
 * failures alert only once.
 */
#include "Libraries/PlugBase/Utilities.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale.h>
#include <strings.h>
#include <string>

#include "Platform/os/Alerts.h"

namespace {

// What leadingNumber found at the start of a text; a default-constructed one (found false) means
// no number.
struct LeadingNumber {
    bool found = false;       // a number starts the text
    bool outOfRange = false;  // beyond a double's range ("1e400") or below its smallest step ("1e-400")
    double value = 0;         // then infinite with its sign, or 0
    bool word = false;        // "inf", "nan": words, not digits
    size_t length = 0;        // the characters of the text the number takes, its "k" among them
};

// The copy lets the first "k" and "," be rewritten without touching the caller's text, and its
// offsets match the text's, so length can index the original text too.
LeadingNumber leadingNumber(const char* text)
{
    if (!text) return {};
    auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Only "phi" at the very first character counts, in any case and with no blanks before it; its
    // length is 3 whatever follows.
    if (isLetter(text[0]) && strncasecmp(text, "phi", 3) == 0) return {true, false, 1.618033988749895, false, 3};

    char copy[32];
    std::strncpy(copy, text, 31);
    copy[31] = '\0';
    double factor = 1;
    // Only the first "k" is rewritten: "1k5" becomes "1.5", which is read as 1.5 and multiplied by
    // 1000 to give 1500; a later "k" stays and ends the number.
    char* const k = std::strchr(copy, 'k');
    if (k) {
        *k = '.';
        factor = 1000;
    }
    // Only the first comma becomes a point, so "2,5" reads 2.5 but "1,000,5" becomes "1.000,5" and
    // reads 1.
    if (char* comma = std::strchr(copy, ',')) *comma = '.';

    const char* start = copy;
    while (*start == ' ' || (*start >= '\t' && *start <= '\r')) ++start;
    // std::from_chars takes no plus sign, so a lone "+" is skipped; "+-3" keeps its "+",
    // from_chars then reads nothing, and no number is found.
    if (*start == '+' && start[1] != '-') ++start;
    // "0x1A" and "-0x1.8p1" are hexadecimal numbers, as the C library reads them.
    const char* const afterSign = start + (*start == '-' ? 1 : 0);
    const bool hex = afterSign[0] == '0' && (afterSign[1] == 'x' || afterSign[1] == 'X') &&
                     std::isxdigit(static_cast<unsigned char>(afterSign[2]));
    const char* const textEnd = copy + std::strlen(copy);
    double value = 0;
    // In hex format from_chars reads neither a "0x" prefix nor a sign, so reading starts after
    // both and the sign is put back below.
    auto [end, error] = hex ? std::from_chars(afterSign + 2, textEnd, value, std::chars_format::hex)
                            : std::from_chars(start, textEnd, value);
    // Nothing was read: the text is empty, holds only blanks, or starts with letters other than
    // inf or nan.
    if (end == start) return {};
    if (hex && afterSign != start) value = -value;
    // "1.5k": the "k" after the digits belongs to the number.
    const size_t length = static_cast<size_t>(end - copy) + (end == k ? 1 : 0);
    // from_chars leaves value untouched on overflow, so the result is rebuilt here. An exponent
    // mark followed by "-" means too small ("1e-400" gives 0); any other case means too large
    // ("1e400" gives infinity, "-1e400" minus infinity).
    if (error == std::errc::result_out_of_range) {
        const char exponentMark = hex ? 'p' : 'e';
        const char* exponent =
            std::find_if(start, end, [&](char c) { return (c | 0x20) == exponentMark; });
        const bool tiny = exponent != end && exponent[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return {true, true, *start == '-' ? -value : value, false, length};
    }
    if (error != std::errc()) return {};
    // Only "inf", "infinity" and "nan", with an optional minus, get this far starting with a
    // letter, so a letter at the start marks a word.
    const bool word = isLetter(*start) || (*start == '-' && isLetter(start[1]));
    return {true, false, factor * value, word, length};
}

}  // namespace

// Unlike parseTypedNumber, an out-of-range number gives 0 here, while the words pass through as
// their value (infinity or NaN).
double parseNumber(const char* text)
{
    const LeadingNumber number = leadingNumber(text);
    return number.found && !number.outOfRange ? number.value : 0;
}

// Makes the same refusals as parseTypedNumber but skips the check for leftover text; an
// out-of-range number comes back as its infinity or 0.
std::optional<double> parseLeadingTypedNumber(const char* text)
{
    const LeadingNumber number = leadingNumber(text);
    if (!number.found || number.word) return std::nullopt;
    return number.value;
}

std::optional<double> parseTypedNumber(const char* text)
{
    const LeadingNumber number = leadingNumber(text);
    if (!number.found || number.word) return std::nullopt;
    // The number is read from at most the first 31 characters; what lies
    // beyond it is text left over, as any other.
    const char* rest = text + number.length;
    while (*rest == ' ' || (*rest >= '\t' && *rest <= '\r')) ++rest;
    if (*rest != '\0') return std::nullopt;
    return number.value;
}

std::string notAValueText(const std::string& text)
{
    return "\"" + text + "\" is not a value this field takes. Nothing was changed.";
}

long truncatedWhole(double value)
{
    // The tolerance grows with the whole number. 52.9999999 is within 53e-6 of 53 and gives 53,
    // while 2.7 is 0.3 from 3 and truncates to 2. Near 0 the tolerance is 0, so 0.0000001
    // truncates to 0.
    const double nearest = std::round(value);
    return static_cast<long>(std::fabs(value - nearest) <= 1e-6 * std::fabs(nearest) ? nearest : std::trunc(value));
}

std::string fixedText(double value, int decimals)
{
    // A double has at most 309 digits before the point.
    char text[420];
    // to_chars writes the C locale's form whatever the host's setlocale is. With decimals clamped
    // to 100, the buffer holds a sign, 309 digits, a point and 100 decimals (411 characters).
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, std::clamp(decimals, 0, 100));
    if (error != std::errc()) return {};
    // A value that rounds to zero reads "0.00", never "-0.00".
    const bool zero = std::all_of(text, end, [](char c) { return c == '-' || c == '0' || c == '.'; });
    return std::string(zero && text[0] == '-' ? text + 1 : text, end);
}

void stringToUpper(char* text)
{
    for (; text && *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

bool endsWith(const char* text, const char* suffix)
{
    if (!text || !suffix) return false;
    size_t length = std::strlen(text), suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::memcmp(text + length - suffixLength, suffix, suffixLength) == 0;
}

// ---- Natural order -------------------------------------------------------

namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes of the character at p: one, or a lead byte and its continuations.
size_t characterLength(const char* p)
{
    // Continuation bytes are taken as long as they follow, without checking the count the lead
    // byte asks for; a NUL stops the run.
    if (isAscii(*p)) return 1;
    size_t length = 1;
    while (p[length] && isContinuation(p[length])) ++length;
    return length;
}

// The code point of a UTF-8 character; a malformed one answers its first
// byte, which keeps the order total.
uint32_t codePoint(const char* p, size_t length)
{
    auto byte = [p](size_t i) { return static_cast<unsigned char>(p[i]); };
    uint32_t lead = byte(0);
    size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (expected != length || expected == 1) return lead;
    // 0x7F >> expected keeps the payload bits of the lead byte: 5 bits for 2 bytes, 4 for 3, 3 for
    // 4.
    uint32_t value = lead & (0x7F >> expected);
    for (size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
    return value;
}

// The collation locale, made once; null when the system lacks it.
locale_t collationLocale()
{
    // As a function-local static, newlocale runs once, on first use, and the locale is kept for
    // the rest of the process.
    static locale_t locale = newlocale(LC_COLLATE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool collatesBefore(const char* x, size_t xLength, const char* y, size_t yLength)
{
    // strcoll_l needs NUL-terminated texts, so each character is copied out on its own.
    std::string left(x, xLength), right(y, yLength);
    if (locale_t locale = collationLocale()) return strcoll_l(left.c_str(), right.c_str(), locale) < 0;
    return codePoint(x, xLength) < codePoint(y, yLength);
}

constexpr const char* kPunctuationOrder = "_-,;!?.'\"()[]{}@*/\\&#%`^+<=>|~$";

int punctuationRank(char c)
{
    // strchr would find the terminating NUL when c is 0, hence the guard. Characters not in the
    // list, the space among them, rank -1: they sort before all listed punctuation and tie with
    // each other.
    const char* found = c ? std::strchr(kPunctuationOrder, c) : nullptr;
    return found ? static_cast<int>(found - kPunctuationOrder) : -1;
}

// -1, 0 or 1 as the digit run at a compares with the one at b; the lengths
// of both runs come back for skipping.
int compareDigitRuns(const char* textA, const char* a, const char* textB, const char* b, size_t& lengthA,
                     size_t& lengthB)
{
    lengthA = lengthB = 0;
    while (isDigit(a[lengthA])) ++lengthA;
    while (isDigit(b[lengthB])) ++lengthB;
    // A run right after a "." is a fraction and compares digit by digit from the left ("1.5" after
    // "1.25", since 5 > 2), with surplus trailing zeros ignored ("1.50" equals "1.5"). Any other
    // run compares by value with leading zeros ignored ("007" equals "7", "9" before "10").
    const bool fractionA = a > textA && a[-1] == '.';
    const bool fractionB = b > textB && b[-1] == '.';
    if (fractionA != fractionB) return fractionA ? 1 : -1;  // the integral run is smaller

    if (fractionA) {
        size_t common = std::min(lengthA, lengthB);
        for (size_t i = 0; i < common; ++i)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        const char* rest = lengthA > lengthB ? a + common : b + common;
        size_t restLength = (lengthA > lengthB ? lengthA : lengthB) - common;
        for (size_t i = 0; i < restLength; ++i)
            if (rest[i] != '0') return lengthA > lengthB ? 1 : -1;
        return 0;
    }

    size_t zerosA = 0, zerosB = 0;
    while (zerosA < lengthA && a[zerosA] == '0') ++zerosA;
    while (zerosB < lengthB && b[zerosB] == '0') ++zerosB;
    size_t significantA = lengthA - zerosA, significantB = lengthB - zerosB;
    // More significant digits means a larger whole number, so the length decides before any digit
    // is compared.
    if (significantA != significantB) return significantA < significantB ? -1 : 1;
    for (size_t i = 0; i < significantA; ++i)
        if (a[zerosA + i] != b[zerosB + i]) return a[zerosA + i] < b[zerosB + i] ? -1 : 1;
    return 0;
}

}  // namespace

bool charLess(const char* x, const char* y)
{
    const bool xEnd = !x || !*x, yEnd = !y || !*y;
    if (xEnd) return !yEnd;
    if (yEnd) return false;
    // A non-ASCII character on either side, even against an ASCII one, goes to collation.
    if (!isAscii(*x) || !isAscii(*y)) return collatesBefore(x, characterLength(x), y, characterLength(y));
    const char cx = *x, cy = *y;
    if (isLetter(cx) && isLetter(cy)) return lower(cx) < lower(cy);
    // Against a letter, any non-letter comes first; among non-letters, a non-digit comes before a
    // digit. So blanks and punctuation come before digits, and digits before letters.
    if (isLetter(cx) != isLetter(cy)) return !isLetter(cx);
    if (isDigit(cx) != isDigit(cy)) return !isDigit(cx);
    return punctuationRank(cx) < punctuationRank(cy);
}

bool naturalLess(const char* a, const char* b)
{
    if (!a) a = "";
    if (!b) b = "";
    if (!*a) return *b != '\0';
    if (!*b) return false;
    const char* const textA = a;
    const char* const textB = b;
    while (*a && *b) {
        // When the previous character was a blank, the rest of its run is skipped, so a run of any
        // length compares as its first blank: "a   b" and "a b" tie.
        if (a > textA && isBlank(a[-1]))
            while (isBlank(*a)) ++a;
        if (b > textB && isBlank(b[-1]))
            while (isBlank(*b)) ++b;
        if (!*a || !*b) break;

        if (isDigit(*a) && isDigit(*b)) {
            size_t lengthA, lengthB;
            int order = compareDigitRuns(textA, a, textB, b, lengthA, lengthB);
            // Runs of equal value can differ in length ("007" and "7"), so each text skips its own
            // run.
            if (order != 0) return order < 0;
            a += lengthA;
            b += lengthB;
            continue;
        }
        if (charLess(a, b)) return true;
        if (charLess(b, a)) return false;
        a += characterLength(a);
        b += characterLength(b);
    }
    // The texts have tied so far, so the one that ended first sorts first. When both end together,
    // or for equal-valued texts such as "x07" and "x7", the answer is false.
    return !*a && *b;
}

// ---- Files -----------------------------------------------------------------

FILE* openFile(const char* path, const char* mode) { return path && mode ? std::fopen(path, mode) : nullptr; }

namespace {
// Process-wide and atomic: of several concurrent unforced failures, exactly one sees false from
// exchange and posts the alert.
std::atomic<bool> accessAlertShown{false};
}

std::string fileAccessErrorText(const char* path, bool writing)
{
    return std::string("Failed to ") + (writing ? "write to" : "read from") + " file " + (path ? path : "") +
           "\nThis is often due to permissions settings\nYour data has not been " + (writing ? "saved" : "loaded");
}

FILE* fopenWithAlert(const char* path, const char* mode, bool force)
{
    if (FILE* file = openFile(path, mode)) return file;
    // A forced alert neither checks nor sets the flag, so the one unforced alert can still come
    // later.
    if (!force && accessAlertShown.exchange(true)) return nullptr;
    // Only a mode containing 'w' gets the "write to" and "saved" wording.
    const bool writing = mode && std::strchr(mode, 'w');
    Alerts::post(kFileAccessErrorTitle, fileAccessErrorText(path, writing).c_str());
    return nullptr;
}
