/*
 * Text helpers for the tuning-file reader and writer: trimming, lower-casing, splitting, turning
 * numbers into text, and the backslash escaping of quoted values. Escape and Unescape are built as
 * a pair, so a string escaped when written comes back unchanged when read, including NUL and other
 * control bytes. Functions that test or change a character cast it to unsigned char first, as the
 * <cctype> calls require for bytes above 127.
 */
#include "TUN_StringTools.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace TUN {

const char* const kWhitespace = "\t\n\v\f\r ";

std::string Trim(const std::string& text)
{
    // An empty or all-blank text gives an empty string; otherwise the span from the first to the
    // last non-blank character is kept.
    const auto first = text.find_first_not_of(kWhitespace);
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

void ToLower(std::string& text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string StripWhitespace(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) result += c;
    return result;
}

std::string Escape(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + 8);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            // Named control bytes get their C escape; quotes, the backslash and '?' get a leading
            // backslash.
            case 0: result += "\\0"; break;
            case 7: result += "\\a"; break;
            case 8: result += "\\b"; break;
            case 9: result += "\\t"; break;
            case 10: result += "\\n"; break;
            case 11: result += "\\v"; break;
            case 12: result += "\\f"; break;
            case 13: result += "\\r"; break;
            case '?': result += "\\?"; break;
            case '"':
            case '\'':
            case '\\':
                result += '\\';
                result += c;
                break;
            default:
                // Other control bytes and byte 255 become \x with three upper-case hex digits, so
                // byte 1 gives \x001 and 255 gives \x0FF, the width that Unescape reads back.
                if (byte < 32 || byte == 255) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%03X", static_cast<unsigned>(byte));
                    result += hex;
                } else {
                    result += c;
                }
        }
    }
    return result;
}

static int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescape(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            result += text[i];
            continue;
        }
        const char code = text[++i];
        switch (code) {
            case '0': result += '\0'; break;
            case 'a': result += '\a'; break;
            case 'b': result += '\b'; break;
            case 'f': result += '\f'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case 'v': result += '\v'; break;
            case 'x': {
                // Up to three hex digits follow; five characters are consumed in all.
                int value = 0;
                for (size_t k = i + 1; k < text.size() && k <= i + 3; ++k) {
                    const int digit = hexDigitValue(text[k]);
                    if (digit < 0) break;
                    value = value * 16 + digit;
                }
                // Three hex digits can reach 0xFFF, so only the low byte is kept; \x0FF gives 255.
                result += static_cast<char>(value & 0xFF);
                i = std::min(i + 3, text.size() - 1);
                break;
            }
            default: result += code;
        }
    }
    return result;
}

std::string LongToText(long value, int base)
{
    // A base outside 2..36 falls back to 10; zero is handled up front because the digit loop would
    // produce nothing.
    if (base < 2 || base > 36) base = 10;
    if (value == 0) return "0";
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Work on the unsigned magnitude so that the most negative long is safe.
    unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    if (base != 10) magnitude = static_cast<unsigned long>(value);
    std::string reversed;
    while (magnitude != 0) {
        reversed += digits[magnitude % static_cast<unsigned long>(base)];
        magnitude /= static_cast<unsigned long>(base);
    }
    // Digits are collected lowest first: -255 gives "552", then "552-", reversed to "-255".
    if (value < 0 && base == 10) reversed += '-';
    return std::string(reversed.rbegin(), reversed.rend());
}

std::string DoubleToText(double value)
{
    char buffer[64];
    // 17 significant digits are enough for the text to read back as the same double, and 64 bytes
    // hold any such result.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

std::vector<std::string> Split(const std::string& text, char separator, bool trim, bool skipEmpty)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // Splitting "a,,b" on ',' gives "a", "", "b", or "a", "b" with skipEmpty; an empty text
        // still gives one piece unless skipEmpty is set.
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (trim) piece = Trim(piece);
        if (!(skipEmpty && piece.empty())) pieces.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

}  // namespace TUN
