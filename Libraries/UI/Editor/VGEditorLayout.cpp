// Building an editor's views from its layout: each element name is asked of
// createView, which makes it with the registry's maker; geometry may follow
// the previous sibling (_x, _y) and tags are names of the product's enums.

#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Layout/Xml.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Platform/kit/CFrame.h"
#include "Platform/os/BundleResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Calls visit with each attribute name of a raw list, reading the unquoted
// form name=value (two valueless attributes) as one attribute.
template <typename Visit>
void forEachAttributeName(char** attributes, Visit visit)
{
    // The raw list must end with a null name; a null list visits nothing.
    if (!attributes) return;
    for (char** a = attributes; a[0]; a += 2) {
        visit(a[0]);
        // Example: {"x", "", "10", "", null} visits "x" only. The value "10" is skipped, so it is
        // never taken for an attribute name.
        if (a[1] && !a[1][0] && a[2] && a[3] && !a[3][0]) a += 2;
    }
}

}  // namespace

const char* VGEditor::getAttribute(char** attributes, const char* name)
{
    if (!attributes || !name) return nullptr;
    for (char** a = attributes; a[0]; a += 2) {
        // A valueless attribute followed by another valueless one is the
        // unquoted form name=value: the second name is the value.
        bool unquoted = a[1] && !a[1][0] && a[2] && a[3] && !a[3][0];
        // Example: for the list {"x", "", "10", ""} a lookup of "x" returns "10". Because of the
        // skip that follows, a lookup of "10" finds nothing.
        if (strcasecmp(a[0], name) == 0) return unquoted ? a[2] : a[1];
        if (unquoted) a += 2;
    }
    return nullptr;
}

const char* VGEditor::getStringAttribute(char** attributes, const char* name) { return getAttribute(attributes, name); }

int VGEditor::getIntAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    // strtol reads leading digits only: "12px" gives 12, and "abc" gives 0.
    return text ? int(std::strtol(text, nullptr, 10)) : 0;
}

unsigned VGEditor::getHexAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    // strtoul in base 16 also accepts a leading 0x: "ff00" and "0xff00" both give 65280.
    return text ? unsigned(std::strtoul(text, nullptr, 16)) : 0;
}

bool VGEditor::getBoolAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    if (!text) return false;
    if (strcasecmp(text, "true") == 0) return true;
    if (strcasecmp(text, "false") == 0) return false;
    // Any other text counts by its leading number: "2" is true, while "yes" reads as 0 and is
    // false.
    return std::strtol(text, nullptr, 10) != 0;
}

CBitmap* VGEditor::getBitmapAttribute(char** attributes, const char* name)
{
    // A missing attribute asks for bitmap id 0.
    return getBitmap(getIntAttribute(attributes, name));
}

const char* VGEditor::getStringAttribute(XmlNode* element, const char* name)
{
    return getStringAttribute(element->attr, name);
}
int VGEditor::getIntAttribute(XmlNode* element, const char* name) { return getIntAttribute(element->attr, name); }
unsigned VGEditor::getHexAttribute(XmlNode* element, const char* name) { return getHexAttribute(element->attr, name); }
bool VGEditor::getBoolAttribute(XmlNode* element, const char* name) { return getBoolAttribute(element->attr, name); }
CBitmap* VGEditor::getBitmapAttribute(XmlNode* element, const char* name)
{
    return getBitmapAttribute(element->attr, name);
}

void VGEditor::loadLayoutResource(const char* name)
{
    char* data = nullptr;
    long length = 0;
    if (!readBundleResource(name, "xml", &data, &length)) return;
    // The parser works on the text in place, so the buffer must stay writable and alive until the
    // build returns; it is freed only afterwards.
    loadLayoutText(data, size_t(length));
    std::free(data);
}

void VGEditor::loadLayoutText(char* text, size_t length)
{
    if (!text || length == 0) return;
    // Reports are kept per build, so they describe only this layout.
    layoutReports.clear();
    XmlNode* root = xmlParseText(text, length);
    // The root's children are built straight into the frame, with this editor as the listener of
    // every control.
    buildViews(root->child, frame, frame, this);
    xmlFree(root);
    buildProductUI();
    // buildProductUI runs first, so views added in code are indexed with the layout's views.
    afterLayoutBuilt();
}

void VGEditor::buildViews(XmlNode* element, CFrame* buildFrame, CViewContainer* addTarget, CControlListener* listener)
{
    // The previous sibling's geometry starts at zero for each container, since every recursive
    // call has its own copy.
    CCoord previousX = 0, previousY = 0, previousWidth = 0, previousHeight = 0;
    for (; element; element = element->ordered) {
        char** attributes = element->attr;
        // Example: a previous sibling at x 10 with width 40, followed by _x="5", gives x = 10 + 40
        // + 5 = 55. Without _x, a plain x (or 0) is used.
        CCoord x = getAttribute(attributes, "_x") ? previousX + previousWidth + getIntAttribute(attributes, "_x")
                                                  : getIntAttribute(attributes, "x");
        CCoord y = getAttribute(attributes, "_y") ? previousY + previousHeight + getIntAttribute(attributes, "_y")
                                                  : getIntAttribute(attributes, "y");
        // Missing sizes read as 0, so such an element takes an empty rect.
        CCoord width = getIntAttribute(attributes, "width");
        CCoord height = getIntAttribute(attributes, "height");
        previousX = x, previousY = y, previousWidth = width, previousHeight = height;

        const CRect where(x, y, x + width, y + height);
        const char* tagName = getStringAttribute(attributes, "tag");
        const int tag = parameterIdFromName(tagName);
        // A misspelt or unregistered tag would leave the control silently dead.
        if (tagName && *tagName && tag < 0)
            reportLayout("\"" + std::string(element->name) + "\" names the unknown tag \"" + tagName + "\"");
        const CPoint offset{double(getIntAttribute(attributes, "xoff")), double(getIntAttribute(attributes, "yoff"))};
        const CPoint handleOffset{double(getIntAttribute(attributes, "offsetx")),
                                  double(getIntAttribute(attributes, "offsety"))};
        // The container receiving the view is passed as well, so a maker can look at its parent.
        CView* view = createView(element->name, where, listener, tag, addTarget, offset, handleOffset, attributes);
        if (!view) {
            reportLayout("\"" + std::string(element->name) + "\" makes nothing");
            // A view that was not made is skipped together with its children, and does not update
            // nothing else; its geometry has already become the reference for the next sibling's
            // _x and _y.
            continue;
        }
        // Attribute checks run only for names in the registry and only once a view was made.
        if (const WidgetRegistry::Entry* entry = widgets.find(element->name))
            forEachAttributeName(attributes, [&](const char* attribute) {
                if (!WidgetRegistry::reads(*entry, attribute))
                    reportLayout("\"" + std::string(element->name) + "\" does not read \"" + attribute + "\"");
            });
        if (!addTarget) {
            std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", element->name, tag);
            // Nothing holds the view: it goes at once.
            view->forget();
            continue;
        }
        addTarget->addView(view);
        if (!element->child) continue;
        // Children go only into views that are containers; otherwise they are dropped after the
        // message.
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            buildViews(element->child, buildFrame, container, listener);
        else
            std::fprintf(stderr, "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you "
                                 "forget a /?\n");
    }
}

CView* VGEditor::createView(const char* name, const CRect& where, CControlListener* listener, int tag,
                            CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                            char** attributes)
{
    const WidgetRegistry::Entry* entry = widgets.find(name);
    if (!entry) return nullptr;
    // The element carries the editor's own frame, not the frame given to buildViews.
    return entry->make(
        LayoutElement{*this, name, where, listener, tag, container, frame, offset, handleOffset, attributes});
}

void VGEditor::reportLayout(const std::string& report)
{
    std::fprintf(stderr, "Layout: %s\n", report.c_str());
    layoutReports.push_back(report);
}
