/*
 * Decodes one UTF-8 sequence: the count of leading one bits in the lead byte gives its length,
 * then each following byte adds six bits.
 */
#include "Libraries/TrueType/Utf8.h"

unsigned decodeUtf8Next(const char** cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned lead = p[0];
    if (lead == 0) return 0;
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    }
    int length = 0;  // leading one bits
    while (length < 8 && (lead & (0x80u >> length))) length++;
    if (length == 1 || length > 4) {
        *cursor += 1;
        return kUtf8Replacement;
    }
    // The lead keeps 7 - length bits: 0xE2 gives length 3, and its low four bits, 2, start the
    // code point.
    unsigned codePoint = lead & ((1u << (7 - length)) - 1);
    for (int i = 1; i < length; i++) {
        if (p[i] == 0) {
            *cursor += i;
            return 0;
        }
        codePoint = codePoint << 6 | (p[i] & 0x3Fu);
    }
    *cursor += length;
    return codePoint;
}
