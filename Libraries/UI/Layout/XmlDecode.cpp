// Decoding of character content, attribute values and entity values:
// line ends, character references, entities and attribute white space.

#include <cstdlib>
#include <cstring>
#include <string>

#include "Libraries/UI/Layout/XmlInternal.h"

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isAttribute(XmlDecodeKind kind) { return kind == kXmlCdataAttribute || kind == kXmlTokenAttribute; }

// Every CR LF pair becomes LF and every other CR becomes LF, in place.
void normaliseLineEnds(char* text)
{
    // A text without CR is left untouched. Otherwise the write position trails the read position
    // from the first CR on; this works because the output never grows.
    char* in = std::strchr(text, '\r');
    if (!in) return;
    char* out = in;
    while (*in) {
        if (*in == '\r') {
            *out++ = '\n';
            in += in[1] == '\n' ? 2 : 1;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

// State shared by one decode and all of its nested entity expansions. The whole result builds up
// in out, and the first failure in status stops every level.
struct Decoder {
    XmlRoot* root;
    XmlDecodeKind kind;
    const XmlParameterEntities* parameters;
    std::string out;
    XmlDecodeResult status = XmlDecodeResult::ok;
};

const XmlEntity* findEntity(const std::deque<XmlEntity>& list, const char* name, size_t length)
{
    for (const XmlEntity& entity : list) {
        if (entity.name.size() == length && std::memcmp(entity.name.data(), name, length) == 0) return &entity;
    }
    return nullptr;
}

// A character reference "&#N;" or "&#xH;" at p: its length, and the code
// point; 0 when it is not one (no ';', no digits, 0 or beyond Unicode).
size_t characterReference(const char* p, const char* end, unsigned long* codePoint)
{
    // p points at "&#", so the digits start at p+2, or at p+3 after an 'x'; only a lower-case x
    // marks hex.
    const bool hex = p + 2 < end && p[2] == 'x';
    const char* q = p + (hex ? 3 : 2);
    const char* digits = q;
    unsigned long value = 0;
    while (q < end) {
        int digit;
        if (*q >= '0' && *q <= '9')
            digit = *q - '0';
        else if (hex && *q >= 'a' && *q <= 'f')
            digit = *q - 'a' + 10;
        else if (hex && *q >= 'A' && *q <= 'F')
            digit = *q - 'A' + 10;
        else
            break;
        value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        // Checked after each digit, so a long run of digits stops before the value can overflow;
        // for example, &#x110000; returns 0.
        if (value > 0x10FFFF) return 0;
        q++;
    }
    // No digits, no ';' before the end, or the value 0 reject the reference. For example, "&#65;"
    // gives code point 65 and length 5.
    if (q == digits || q >= end || *q != ';' || value == 0) return 0;
    *codePoint = value;
    return static_cast<size_t>(q + 1 - p);
}

// An entity name from p up to ';': its length, or 0 when there is no ';'
// before a character that cannot be part of a name.
size_t entityNameLength(const char* p, const char* end)
{
    // A ';' at p gives length 0, so "&;" is copied as written.
    for (const char* q = p; q < end; q++) {
        if (*q == ';') return static_cast<size_t>(q - p);
        if (isXmlSpace(*q) || *q == '&' || *q == '%' || *q == '<' || *q == '>') return 0;
    }
    return 0;
}

void decodeInto(Decoder& d, const char* p, const char* end, int depth)
{
    while (p < end && d.status == XmlDecodeResult::ok) {
        const char c = *p;
        unsigned long codePoint;
        size_t length;
        // Character references are expanded in every kind of text, entity values included.
        if (c == '&' && p + 1 < end && p[1] == '#' && (length = characterReference(p, end, &codePoint))) {
            xmlAppendUtf8(d.out, codePoint);
            p += length;
            continue;
        }
        // General entities ('&') are expanded in content and attribute values, parameter entities
        // ('%') only in entity values. In an entity value, an '&' that is not a character
        // reference is copied as written.
        const bool general = c == '&' && d.kind != kXmlEntityValue;
        const bool parameter = c == '%' && d.kind == kXmlEntityValue;
        if ((general || parameter) && (length = entityNameLength(p + 1, end))) {
            // A parameter lookup needs a parameter list; without one, or for an unknown name, the
            // reference falls through and is copied character by character.
            const XmlEntity* entity = general        ? findEntity(d.root->ent, p + 1, length)
                                      : d.parameters ? findEntity(d.parameters->list, p + 1, length)
                                                     : nullptr;
            if (entity) {
                if (depth + 1 > kXmlMaxEntityDepth) {
                    d.status = XmlDecodeResult::tooDeep;
                    return;
                }
                // Each expansion costs at least one byte of the budget, so
                // nests of empty entities cannot spin for long either.
                d.root->expanded += entity->value.size() + 1;
                if (d.root->expanded > kXmlMaxExpansion) {
                    d.status = XmlDecodeResult::tooLarge;
                    return;
                }
                // The entity's value is decoded recursively with the same kind, so references
                // inside it expand too. p then skips the '&' or '%', the name and the ';'.
                decodeInto(d, entity->value.data(), entity->value.data() + entity->value.size(), depth + 1);
                p += length + 2;
                continue;
            }
        }
        // Anything not expanded is copied. Attribute kinds turn tab and LF into a space (CR is
        // already gone), so "a\tb" becomes "a b".
        d.out.push_back(isAttribute(d.kind) && isXmlSpace(c) ? ' ' : c);
        p++;
    }
}

// Non-CDATA attribute values: no leading or trailing spaces, one space
// between words.
void collapseSpaces(std::string& text)
{
    size_t out = 0;
    for (size_t in = 0; in < text.size(); in++) {
        // A space is dropped at the start or after another space, and a trailing one is cut below;
        // for example, "  a   b " becomes "a b".
        if (text[in] == ' ' && (out == 0 || text[out - 1] == ' ')) continue;
        text[out++] = text[in];
    }
    if (out > 0 && text[out - 1] == ' ') out--;
    text.resize(out);
}

bool needsDecoding(const char* text, XmlDecodeKind kind)
{
    for (const char* p = text; *p; p++) {
        if (*p == '&' || (*p == '%' && kind == kXmlEntityValue)) return true;
        // CDATA attributes need work only for tabs and line ends, which become spaces. Token
        // attributes also need it for plain spaces, which are collapsed.
        if (isAttribute(kind) && (*p == '\t' || *p == '\n' || (*p == ' ' && kind == kXmlTokenAttribute))) return true;
    }
    return false;
}

}  // namespace

void xmlAppendUtf8(std::string& out, unsigned long c)
{
    // Each code point becomes 1 to 4 bytes by range; for example, 0xE9 becomes C3 A9.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

XmlDecodeResult xmlDecode(XmlRoot* root, char* text, XmlDecodeKind kind, const XmlParameterEntities* parameters,
                          char** result, bool* owned)
{
    *result = text;
    *owned = false;
    normaliseLineEnds(text);
    // Fast path: a text without references or white space to change keeps pointing into the input.
    if (!needsDecoding(text, kind)) return XmlDecodeResult::ok;

    const size_t length = std::strlen(text);
    Decoder d{root, kind, parameters, {}};
    d.out.reserve(length);
    decodeInto(d, text, text + length, 0);
    if (d.status != XmlDecodeResult::ok) return d.status;
    if (kind == kXmlTokenAttribute) collapseSpaces(d.out);

    // A result no longer than the input is written back in place; for example, "&amp;" (5 bytes)
    // becomes "&" (1 byte). Only an expansion that makes the text longer needs a new buffer.
    if (d.out.size() <= length) {
        std::memcpy(text, d.out.c_str(), d.out.size() + 1);
        return XmlDecodeResult::ok;
    }
    char* copy = static_cast<char*>(std::malloc(d.out.size() + 1));
    // A failed allocation is reported as tooLarge.
    if (!copy) return XmlDecodeResult::tooLarge;
    std::memcpy(copy, d.out.c_str(), d.out.size() + 1);
    *result = copy;
    *owned = true;
    return XmlDecodeResult::ok;
}

char* xmlUtf16ToUtf8(const unsigned char* text, size_t length, size_t* outLength)
{
    // Any first byte other than 0xFE is read as little endian. The loop starts at byte 2 to skip
    // the byte-order mark, and a trailing odd byte is ignored.
    const bool bigEndian = length > 0 && text[0] == 0xFE;
    std::string out;
    out.reserve(length);
    auto unitAt = [&](size_t i) { return bigEndian ? (text[i] << 8 | text[i + 1]) : (text[i + 1] << 8 | text[i]); };
    for (size_t i = 2; i + 1 < length; i += 2) {
        unsigned long c = static_cast<unsigned long>(unitAt(i));
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate needs a low one in the next unit; for example, D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unsigned long low = i + 3 < length ? static_cast<unsigned long>(unitAt(i + 2)) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // A high surrogate without a low one becomes U+FFFD, and the next unit is then
                // read on its own.
                c = 0xFFFD;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        xmlAppendUtf8(out, c);
    }
    char* copy = static_cast<char*>(std::malloc(out.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, out.c_str(), out.size() + 1);
    *outLength = out.size();
    return copy;
}
