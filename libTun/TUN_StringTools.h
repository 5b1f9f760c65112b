#pragma once
// Text helpers shared by the tuning-file readers and the writer.
#include <string>
#include <vector>

namespace TUN {

// Tab, line feed, vertical tab, form feed, carriage return and space.
extern const char* const kWhitespace;

std::string Trim(const std::string& text);
void ToLower(std::string& text);
// Removes every isspace() character, wherever it is.
std::string StripWhitespace(const std::string& text);

// Escaping for quoted values: C-style escapes, \xHHH for other control bytes
// and byte 255. Unescape(Escape(s)) == s for every byte string.
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);

// Base 2..36 (any other base means 10), upper-case digits, '-' only in base 10.
std::string LongToText(long value, int base = 10);
// 17 significant digits without trailing zeros: enough to read back the
// same double ("1.5", "2", "386.31371386483482").
std::string DoubleToText(double value);

std::vector<std::string> Split(const std::string& text, char separator, bool trim, bool skipEmpty);

}  // namespace TUN
