/*
 * Implements the UTF-8 aware shortening, wrapping and bounded copies. Character boundaries come
 * from the bytes alone: continuation bytes look like 10xxxxxx, and a lead byte's high bits give
 * the sequence length. shortenToFit tries ever shorter ellipsis-ended prefixes through
 * truncateWithEllipsis until the caller's measure accepts one. wrapLines fills lines word by word,
 * hyphenates words too long for a line, and passes its last line to shortenToFit when text
 * remains.
 */
#include "Libraries/TrueType/TextFitting.h"

#include <algorithm>
#include <cstring>

namespace {
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes a sequence starting with lead takes; 1 for bytes that cannot start one.
size_t sequenceLength(unsigned char lead)
{
    // Example: a lead of 0xE2 gives 3. Continuation bytes 0x80 to 0xBF fall through to 1.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Any run of space, tab, CR or LF separates words and no empty word is kept, so "a  b" gives "a"
// and "b". The original spacing is lost.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}
}  // namespace

// Walks back over continuation bytes. For "ab" followed by one three-byte character (5 bytes), it
// starts at 4 and returns 2.
size_t lastCharacterStart(const std::string& text)
{
    size_t at = text.size() - 1;
    while (at > 0 && isContinuation(static_cast<unsigned char>(text[at]))) at--;
    return at;
}

void truncateWithEllipsis(char* dest, const char* source, size_t destSize, int maxChars)
{
    // Fewer than 4 bytes cannot hold the 3-byte ellipsis and its terminator.
    if (destSize < 4) {
        if (destSize > 0) dest[0] = 0;
        return;
    }
    // Example: destSize 10 and maxChars 20 give n = 7. At most 6 characters are copied, within at
    // most 6 bytes.
    const long n = std::min<long>(maxChars, static_cast<long>(destSize) - 3);
    size_t written = 0;
    if (n >= 2 && destSize >= 5) {
        const auto* in = reinterpret_cast<const unsigned char*>(source);
        size_t read = 0;
        for (long copied = 0; copied < n - 1 && in[read] != 0; copied++) {
            const size_t length = sequenceLength(in[read]);
            // The last 4 bytes stay free for the ellipsis and the terminator.
            if (written + length > destSize - 4) break;
            bool complete = true;
            for (size_t i = 1; i < length; i++) complete = complete && in[read + i] != 0;
            if (!complete) break;
            std::memcpy(dest + written, in + read, length);
            written += length;
            read += length;
        }
    }
    // Copies the ellipsis together with its terminator, so written + 4 never exceeds destSize.
    std::memcpy(dest + written, kEllipsis, 4);
}

void copyUtf8Bounded(char* dest, size_t destSize, const char* source)
{
    if (destSize == 0) return;
    const size_t length = std::strlen(source);
    // keep indexes the first byte left out. Backing off while that byte is a continuation puts the
    // cut before a lead byte. Example: destSize 5 with "ab" plus a three-byte character gives keep
    // 4, then 2, and the copy is "ab".
    size_t keep = std::min(length, destSize - 1);
    if (keep < length)
        while (keep > 0 && isContinuation(static_cast<unsigned char>(source[keep]))) keep--;
    std::memcpy(dest, source, keep);
    dest[keep] = 0;
}

int countUtf8Characters(const std::string& text)
{
    int count = 0;
    for (char c : text) count += isContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    return count;
}

// The buffer holds the whole text plus the ellipsis and terminator, so any prefix fits. Each round
// drops one more character. A limit below 2 returns the ellipsis alone, even if it does not fit.
std::string shortenToFit(const std::string& text, float width, const TextMeasure& measure, bool* truncated)
{
    *truncated = false;
    if (measure(text) <= width) return text;
    *truncated = true;
    std::vector<char> buffer(text.size() + 4);
    for (int maxChars = countUtf8Characters(text) - 1;; maxChars--) {
        truncateWithEllipsis(buffer.data(), text.c_str(), buffer.size(), maxChars);
        const std::string shortened(buffer.data());
        if (maxChars < 2 || measure(shortened) <= width) return shortened;
    }
}

WrappedText wrapLines(const std::string& text, float width, int lineCount, const TextMeasure& measure)
{
    WrappedText out;
    if (lineCount <= 0) return out;
    auto fits = [&](const std::string& s) { return measure(s) <= width; };
    // A text that fits stays a single line with its original spacing.
    if (fits(text)) {
        out.lines.push_back(text);
        return out;
    }
    const std::vector<std::string> words = splitWords(text);
    const size_t maxLines = static_cast<size_t>(lineCount);
    std::string current;
    size_t next = 0;
    bool stopped = false;
    while (next < words.size() && out.lines.size() < maxLines && !stopped) {
        const std::string& word = words[next++];
        // A fitting word keeps a trailing space, ready for the next word.
        current += word;
        if (fits(current)) {
            current += ' ';
            continue;
        }
        // The word fits alone and follows earlier words. The word and its separating space are cut
        // off (for "ab cd", erasing from 5 - 2 - 1 = 2 leaves "ab"), and the word starts the next
        // line.
        if (word.size() < current.size() && fits(word)) {
            current.erase(current.size() - word.size() - 1);
            out.lines.push_back(current);
            current = word + ' ';
            continue;
        }
        // Hyphenate by whole characters, at least one per line, until the
        // rest fits on a line.
        for (;;) {
            std::string carry;
            // Moves characters from the end into carry until current plus "-" fits, always keeping
            // one character.
            while (countUtf8Characters(current) > 1 && !fits(current + "-")) {
                const size_t start = lastCharacterStart(current);
                carry.insert(0, current, start);
                current.erase(start);
            }
            if (!fits(current + "-")) {  // not even one character fits
                current += carry;
                out.truncated = true;
                stopped = true;
                break;
            }
            out.lines.push_back(current + "-");
            current = carry;
            if (out.lines.size() == maxLines) {
                out.truncated = true;
                stopped = true;
                break;
            }
            // Once the rest of the word fits, it stays in current, and the next word may join it
            // on the same line.
            if (fits(current)) {
                current += ' ';
                break;
            }
        }
    }
    // All words placed and lines remain, so the remainder becomes the last line unshortened.
    if (!stopped && out.lines.size() < maxLines && next == words.size()) {
        out.lines.push_back(current);
        return out;
    }
    if (!current.empty() && current.back() == ' ') current.pop_back();
    if (out.lines.empty()) {
        out.lines.push_back(current);
    } else {
        // After a stop, the remainder continues the last line directly, so a space is added only
        // after an ordinary line break.
        if (!out.truncated) out.lines.back() += ' ';
        out.lines.back() += current;
    }
    bool shortened = false;
    out.lines.back() = shortenToFit(out.lines.back(), width, measure, &shortened);
    out.truncated = out.truncated || shortened;
    return out;
}
