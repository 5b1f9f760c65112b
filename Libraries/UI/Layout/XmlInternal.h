#pragma once
// Shared inside the XML reader and writer only.

#include <cstddef>
#include <deque>
#include <string>

#include "Libraries/UI/Layout/Xml.h"

char* xmlEmptyText();
char** xmlEmptyAttributes();
XmlRoot* xmlRootOf(XmlNode* element);
const XmlDefaultAttribute* xmlDefaultAttribute(XmlRoot* root, const char* element, const char* name);

// How a piece of text is decoded: character content and attribute values
// expand general entities ('&' text, ' ' CDATA attribute, '*' other
// attribute); entity values expand parameter entities ('%').
enum XmlDecodeKind : char {
    kXmlText = '&',
    kXmlCdataAttribute = ' ',
    kXmlTokenAttribute = '*',
    kXmlEntityValue = '%',
};

enum class XmlDecodeResult { ok, tooLarge, tooDeep };

// Parameter entities of a document type declaration, live while it is read.
struct XmlParameterEntities {
    std::deque<XmlEntity> list;
};

// Decodes text (NUL-terminated, changed in place) of the given kind. The
// result is text itself when it fits there, else a new buffer from malloc
// (*owned set). parameters are consulted for kXmlEntityValue only.
XmlDecodeResult xmlDecode(XmlRoot* root, char* text, XmlDecodeKind kind, const XmlParameterEntities* parameters,
                          char** result, bool* owned);

// Converts a UTF-16 text after its byte-order mark (first byte 0xFE: big
// endian, 0xFF: little endian) to a new NUL-terminated UTF-8 buffer; lone
// surrogates become U+FFFD. Null when memory runs out.
char* xmlUtf16ToUtf8(const unsigned char* text, size_t length, size_t* outLength);

void xmlAppendUtf8(std::string& out, unsigned long codePoint);
