// The writer: an element (and, for a root, its processing instructions) as
// XML text.

#include <cstdlib>
#include <cstring>
#include <string>

#include "Libraries/UI/Layout/XmlInternal.h"

namespace {

// &, <, > and carriage return are always escaped; quotes, newlines and tabs only inside attribute
// values, where a reader would otherwise change them.
void appendEscaped(std::string& out, const char* text, size_t length, bool attribute)
{
    for (size_t i = 0; i < length; i++) {
        const char c = text[i];
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\r': out += "&#xD;"; break;
            case '"': out += attribute ? "&quot;" : "\""; break;
            case '\n': out += attribute ? "&#xA;" : "\n"; break;
            case '\t': out += attribute ? "&#x9;" : "\t"; break;
            default: out.push_back(c);
        }
    }
}

void appendAttribute(std::string& out, const char* name, const char* value)
{
    out.push_back(' ');
    out += name;
    out += "=\"";
    appendEscaped(out, value, std::strlen(value), true);
    out.push_back('"');
}

bool setsAttribute(XmlNode* element, const std::string& name)
{
    for (size_t i = 0; element->attr[i]; i += 2) {
        if (name == element->attr[i]) return true;
    }
    return false;
}

void writeElement(std::string& out, XmlNode* element, XmlRoot* root)
{
    out.push_back('<');
    out += element->name ? element->name : "";
    // For pairs a="1" then a="2", xmlAttribute returns the first value pointer, so the second pair
    // fails the pointer test.
    for (size_t i = 0; element->attr[i]; i += 2) {
        // Of attributes given twice, only the one that reads back is written.
        if (xmlAttribute(element, element->attr[i]) != element->attr[i + 1]) continue;
        appendAttribute(out, element->attr[i], element->attr[i + 1]);
    }
    // Declared defaults with a value for this element's name are added unless the element sets
    // that name itself.
    for (const XmlDefaultAttribute& d : root->attr) {
        if (!d.hasValue || !element->name || d.element != element->name || setsAttribute(element, d.name)) continue;
        appendAttribute(out, d.name.c_str(), d.value.c_str());
    }
    out.push_back('>');

    // Each child's off is its position in the parent's text, clamped to the text length; text "ab"
    // with a child at 1 writes "a", the child, then "b".
    const size_t textLength = std::strlen(element->txt);
    size_t written = 0;
    for (XmlNode* c = element->child; c; c = c->ordered) {
        const size_t offset = c->off < textLength ? c->off : textLength;
        if (offset > written) {
            appendEscaped(out, element->txt + written, offset - written, false);
            written = offset;
        }
        writeElement(out, c, root);
    }
    appendEscaped(out, element->txt + written, textLength - written, false);
    // An end tag is always written; empty elements never use the self-closing form.
    out += "</";
    out += element->name ? element->name : "";
    out.push_back('>');
}

void writeInstructions(std::string& out, XmlRoot* root, char position)
{
    for (const XmlInstructions& p : root->pi) {
        for (size_t i = 0; i < p.texts.size(); i++) {
            if (p.positions[i] != position) continue;
            // Instructions before the root each end with a newline; those after it each start with
            // one, and a space follows the target only when the text is not empty.
            if (position == '>') out.push_back('\n');
            out += "<?" + p.target + (p.texts[i].empty() ? "" : " ") + p.texts[i] + "?>";
            if (position == '<') out.push_back('\n');
        }
    }
}

}  // namespace

// Instructions are written only when the element is a root; the text is a malloc copy that the
// caller releases with free, and it is null if the allocation fails.
char* xmlToText(XmlNode* element)
{
    if (!element) return nullptr;
    XmlRoot* root = xmlRootOf(element);
    std::string out;
    const bool isRoot = !element->parent;
    if (isRoot) writeInstructions(out, root, '<');
    writeElement(out, element, root);
    if (isRoot) writeInstructions(out, root, '>');
    char* text = static_cast<char*>(std::malloc(out.size() + 1));
    if (text) std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}
