#pragma once
// A small non-validating XML reader and writer. A text is parsed in place into
// a tree of elements whose names, attribute values and texts point into the
// text wherever decoding changed nothing; the text must outlive the tree.
// Errors never fail a parse: the tree built up to the error is returned and
// xmlError tells what went wrong. Trees are plain records: free them with
// xmlFree, and texts from xmlToText with std::free.

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

// Element flags.
enum : short {
    kXmlNameOwned = 0x80,      // name is freed with the element
    kXmlTextOwned = 0x40,      // txt is freed with the element
    kXmlTakeOwnership = 0x20,  // the next xmlSetAttribute owns what it is given
};

// Flag characters of an attribute list (one per attribute, ' ' when plain).
enum : char {
    kXmlAttributeValueOwned = 0x40,
    kXmlAttributeNameOwned = static_cast<char>(0x80),
};

struct XmlNode {
    char* name = nullptr;
    // Name and value texts in pairs, then a null entry, then a string of
    // flag characters, one per attribute. Elements without attributes share
    // one empty list.
    char** attr = nullptr;
    // Character content, text between children concatenated in order.
    char* txt = nullptr;
    // Offset into the parent's txt at which this element stands.
    size_t off = 0;
    XmlNode* next = nullptr;     // next element of the same name, same parent
    XmlNode* sibling = nullptr;  // first element of the next name, same parent
    XmlNode* ordered = nullptr;  // next child of the parent in document order
    XmlNode* child = nullptr;    // first child in document order
    XmlNode* parent = nullptr;   // null for the root
    short flags = 0;
    // Bookkeeping that keeps building a tree linear: the length of txt and,
    // for a text grown by the reader, its allocated size; the last child in
    // document order; for the first element of a name, the last of that name.
    size_t txtLength = 0;
    size_t txtCapacity = 0;
    XmlNode* lastChild = nullptr;
    XmlNode* lastOfName = nullptr;
};

struct XmlEntity {
    std::string name;  // without the closing ';'
    std::string value;
};

// A default attribute from an <!ATTLIST> declaration. type is ' ' for CDATA
// and '*' for other types; a declaration without default has no value.
struct XmlDefaultAttribute {
    std::string element;
    std::string name;
    std::string value;
    bool hasValue = false;
    char type = ' ';
};

// Processing instructions of one target, each text marked '<' (before the
// root element) or '>' (after it began).
struct XmlInstructions {
    std::string target;
    std::deque<std::string> texts;
    std::vector<const char*> list;  // the texts, null-terminated
    std::string positions;
};

struct XmlRoot : XmlNode {
    XmlNode* cur = nullptr;  // insertion point while parsing
    char* m = nullptr;       // the input text
    long len = 0;            // -1 when m was read from a file and is freed with the tree
    char* u = nullptr;       // UTF-8 copy of a UTF-16 input
    char* s = nullptr;       // start of the work text
    char* e = nullptr;       // end of the work text
    std::deque<XmlEntity> ent;
    // Declared defaults; the root element's own list is XmlNode::attr.
    std::deque<XmlDefaultAttribute> attr;
    std::deque<XmlInstructions> pi;
    short standalone = 0;
    char err[128] = {};
    // Bytes produced by entity expansion so far, against kXmlMaxExpansion.
    size_t expanded = 0;
};

// Limits on entity expansion: a document's entity references may produce at
// most this many bytes in all, through entities nested at most this deep.
constexpr size_t kXmlMaxExpansion = 1 << 20;
constexpr int kXmlMaxEntityDepth = 16;

XmlNode* xmlParseText(char* text, size_t length);
XmlNode* xmlParseStream(FILE* stream);
XmlNode* xmlParseDescriptor(int descriptor);
// Null when the file cannot be opened.
XmlNode* xmlParseFile(const char* path);
XmlNode* xmlNew(const char* name);
void xmlFree(XmlNode* element);

XmlNode* xmlChild(XmlNode* element, const char* name);
XmlNode* xmlIndex(XmlNode* element, int n);
const char* xmlAttribute(XmlNode* element, const char* name);
// Pairs of child name and index, ended by a null or empty name; an index
// below 0 ends the walk at that step's first match.
XmlNode* xmlGetPath(XmlNode* element, ...);
const char** xmlProcessingInstructions(XmlNode* element, const char* target);
const char* xmlError(XmlNode* element);
// A new text the caller frees with std::free.
char* xmlToText(XmlNode* element);

XmlNode* xmlAddChild(XmlNode* parent, const char* name, size_t offset);
XmlNode* xmlInsert(XmlNode* element, XmlNode* parent, size_t offset);
void xmlSetText(XmlNode* element, const char* text);
void xmlSetAttribute(XmlNode* element, const char* name, const char* value);
void xmlSetFlag(XmlNode* element, short flags);
void xmlCut(XmlNode* element);
