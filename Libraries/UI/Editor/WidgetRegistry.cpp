/*
 * Keeps a list of layout widget makers by name, matched without regard to case, together with the
 * attributes each one reads, and gives a layout element typed access to its attribute strings
 * through the editor. add replaces a maker with the same name in place, keeping its position in
 * the list. find returns the first match, or null. reads accepts the attributes common to all
 * elements as well as the entry's own.
 */
#include "Libraries/UI/Editor/WidgetRegistry.h"

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/UI/Bitmaps/ColourConversions.h"
#include "Libraries/UI/Editor/VGEditor.h"

#include <strings.h>

namespace {

// Attributes every element has: its geometry, its tag and its offsets.
constexpr const char* kCommonAttributes[] = {"x",   "y",    "_x",   "_y",      "width",   "height",
                                             "tag", "xoff", "yoff", "offsetx", "offsety", "comment"};

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Because a replaced entry keeps its place, a name added twice keeps only the later maker and its
// attribute list.
void WidgetRegistry::add(const char* name, WidgetMaker make, std::initializer_list<const char*> attributes)
{
    Entry entry{name, std::move(make), {}};
    for (const char* attribute : attributes) entry.attributes.emplace_back(attribute);
    for (Entry& existing : registered)
        if (sameName(existing.name, name)) {
            existing = std::move(entry);
            return;
        }
    registered.push_back(std::move(entry));
}

const WidgetRegistry::Entry* WidgetRegistry::find(const char* name) const
{
    if (!name) return nullptr;
    for (const Entry& entry : registered)
        if (sameName(entry.name, name)) return &entry;
    return nullptr;
}

// For example, "Width" is accepted for any entry, while an attribute not in the common list is
// accepted only if the entry lists it.
bool WidgetRegistry::reads(const Entry& entry, const char* attribute)
{
    for (const char* common : kCommonAttributes)
        if (strcasecmp(common, attribute) == 0) return true;
    for (const std::string& own : entry.attributes)
        if (sameName(own, attribute)) return true;
    return false;
}

const char* LayoutElement::text(const char* key) const { return editor.getStringAttribute(attributes, key); }
int LayoutElement::integer(const char* key) const { return editor.getIntAttribute(attributes, key); }
unsigned LayoutElement::hex(const char* key) const { return editor.getHexAttribute(attributes, key); }
bool LayoutElement::flag(const char* key) const { return editor.getBoolAttribute(attributes, key); }
bool LayoutElement::has(const char* key) const { return editor.getAttribute(attributes, key) != nullptr; }
CBitmap* LayoutElement::bitmap(const char* key) const { return editor.getBitmapAttribute(attributes, key); }

// A value of 0 gives the fallback, so a stored 0 cannot be told apart from an absent one.
int LayoutElement::integerOr(const char* key, int fallback) const
{
    const int value = integer(key);
    return value ? value : fallback;
}

uint32_t LayoutElement::kitColour(const char* key) const { return kitWordFromRgb(hex(key)); }

uint32_t LayoutElement::textColour(const char* key, uint32_t fallback) const
{
    const unsigned rgb = hex(key);
    // The raw value gets an opaque top byte, so 0x336699 becomes 0xff336699; a value of 0 gives
    // the fallback.
    return rgb ? 0xff000000u | rgb : fallback;
}

// The text attribute holds a parameter name, which is resolved to that parameter's id.
int LayoutElement::tagNamed(const char* key) const { return parameterIdFromName(text(key)); }
