/*
 * Converts between UTF-8 and UTF-16 and copies byte strings into fixed arrays. Each function
 * writes into a caller-sized buffer, stops before overflowing it and always ends the output with
 * NUL when capacity is nonzero.
 */
#include "Platform/vst3/Strings.h"

namespace vst3 {

void toUtf16(const char* src, char16* dst, std::size_t capacity)
{
    if (capacity == 0) return;
    std::size_t out = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src ? src : "");
    while (*s && out + 1 < capacity) {
        unsigned c = *s++;
        // The lead byte gives the count of continuation bytes, and its payload keeps 0x3F >> extra
        // bits: 0xC3 0xA9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && extra == 0) {  // stray continuation byte
            dst[out++] = u'?';
            continue;
        }
        unsigned code = extra ? c & (0x3F >> extra) : c;
        for (int i = 0; i < extra; ++i) {
            // A missing continuation byte, including the terminating NUL, ends the sequence as '?'
            // without consuming that byte.
            if ((*s & 0xC0) != 0x80) {
                code = '?';
                break;
            }
            code = (code << 6) | (*s++ & 0x3F);
        }
        dst[out++] = code > 0xFFFF ? u'?' : char16(code);
    }
    dst[out] = 0;
}

void toUtf8(const char16* src, char* dst, std::size_t capacity)
{
    if (capacity == 0) return;
    std::size_t out = 0;
    for (; src && *src; ++src) {
        unsigned c = *src;
        char buf[3];
        std::size_t n;
        if (c < 0x80) {
            buf[0] = char(c);
            n = 1;
        } else if (c < 0x800) {
            buf[0] = char(0xC0 | (c >> 6));
            buf[1] = char(0x80 | (c & 0x3F));
            n = 2;
        } else {
            buf[0] = char(0xE0 | (c >> 12));
            buf[1] = char(0x80 | ((c >> 6) & 0x3F));
            buf[2] = char(0x80 | (c & 0x3F));
            n = 3;
        }
        // A character that would leave no room for the NUL stops the loop: with capacity 4 and out
        // 2, a two-byte character needs 5.
        if (out + n + 1 > capacity) break;
        for (std::size_t i = 0; i < n; ++i) dst[out++] = buf[i];
    }
    dst[out] = 0;
}

void copyText(char* dst, std::size_t capacity, const char* src)
{
    if (capacity == 0) return;
    std::size_t i = 0;
    for (; src && src[i] && i + 1 < capacity; ++i) dst[i] = src[i];
    dst[i] = 0;
}

}  // namespace vst3
