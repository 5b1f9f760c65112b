#pragma once
// Fitting texts into fields: shortening with an ellipsis, wrapping over a
// fixed number of lines, and bounded copies into fixed buffers. Widths come
// from a caller's measure so the same rules serve every font. UTF-8
// sequences are never split.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// The ellipsis character U+2026 in UTF-8.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// Writes the first maxChars - 1 characters of source followed by the
// ellipsis, or the ellipsis alone when destSize < 5 or maxChars < 2.
// Characters that would leave no room for the ellipsis and the terminator
// are dropped. Reading stops at the terminator of source, also inside a
// sequence cut short. A destination too small for the ellipsis gets "".
void truncateWithEllipsis(char* dest, const char* source, size_t destSize, int maxChars);

// Copies source into dest (destSize bytes), cut at a character boundary
// when it does not fit, always terminated.
void copyUtf8Bounded(char* dest, size_t destSize, const char* source);

using TextMeasure = std::function<float(const std::string& text)>;

// Start of the last character of text (which is not empty).
size_t lastCharacterStart(const std::string& text);

// Number of UTF-8 characters (lead bytes) of text.
int countUtf8Characters(const std::string& text);

// The text when it fits in width, else the longest ellipsis-ended prefix
// that fits, or the ellipsis alone. *truncated tells whether it was shortened.
std::string shortenToFit(const std::string& text, float width, const TextMeasure& measure, bool* truncated);

struct WrappedText {
    std::vector<std::string> lines;
    bool truncated = false;
};

// Wraps text word by word over at most lineCount lines of the given width.
// A word too long for a line is split with "-" at the end of each full line,
// by whole characters and at least one character per line; when even one
// character does not fit, or the lines run out, the last line ends in the
// ellipsis and the result is truncated.
WrappedText wrapLines(const std::string& text, float width, int lineCount, const TextMeasure& measure);
