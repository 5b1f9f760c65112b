#pragma once
// Views by layout type name. Every widget family registers the names it
// makes, with the attributes each name reads, from its own file; the editor
// base holds one registry that the framework and the product editors fill.
// Names are matched without regard to case. The layout builder reports an
// element whose name makes nothing, and an attribute that its name does not
// read, instead of dropping them.

#include "Platform/kit/KitTypes.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class CBitmap;
class CControlListener;
class CFrame;
class CView;
class CViewContainer;
class VGEditor;

// One layout element as a maker reads it: its place, tag and listener, and
// typed readers of its attributes (a missing attribute reads as null, 0 or
// false, as the editor's attribute getters answer).
struct LayoutElement {
    VGEditor& editor;
    const char* name;
    CRect rect;
    CControlListener* listener;
    int tag;
    CViewContainer* container;
    CFrame* frame;
    CPoint offset;
    CPoint handleOffset;
    char** attributes;

    const char* text(const char* key) const;
    int integer(const char* key) const;
    unsigned hex(const char* key) const;
    bool flag(const char* key) const;
    bool has(const char* key) const;
    CBitmap* bitmap(const char* key) const;
    // The integer, or fallback when it is missing or 0.
    int integerOr(const char* key, int fallback) const;
    // A colour written 0xRRGGBB as an opaque kit colour word (red in the low
    // byte); opaque black when the attribute is missing.
    uint32_t kitColour(const char* key) const;
    // A text colour written 0xRRGGBB as opaque 0xAARRGGBB, or fallback when
    // the attribute is missing or written as 0.
    uint32_t textColour(const char* key, uint32_t fallback) const;
    // The tag named by the attribute's text (-1 when it names none).
    int tagNamed(const char* key) const;
};

using WidgetMaker = std::function<CView*(const LayoutElement&)>;

class WidgetRegistry {
public:
    struct Entry {
        std::string name;
        WidgetMaker make;
        std::vector<std::string> attributes;
    };

    // Registers name with the attributes its maker reads beyond the ones
    // every element has (geometry, "tag", offsets). A later registration of
    // the same name replaces the earlier one, so a product editor can
    // override a framework widget.
    void add(const char* name, WidgetMaker make, std::initializer_list<const char*> attributes = {});
    const Entry* find(const char* name) const;
    // Whether entry reads the attribute, or every element has it.
    static bool reads(const Entry& entry, const char* attribute);
    const std::vector<Entry>& entries() const { return registered; }

private:
    std::vector<Entry> registered;
};
