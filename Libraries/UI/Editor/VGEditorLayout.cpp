// Building an editor's views from its layout: element names of the kit are
// made here, every other name is asked of createView; geometry may follow
// the previous sibling (_x, _y) and tags are names of the product's enums.

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Editor/EditorCaches.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Layout/Xml.h"
#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Platform/kit/CButtons.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/CKnob.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CParamDisplay.h"
#include "Platform/kit/CSlider.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/os/BundleResources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool named(const char* name, const char* wanted) { return strcasecmp(name, wanted) == 0; }

// Everything a kit constructor of the layout table takes from an element.
struct ElementInputs {
    VGEditor* editor;
    char** attributes;
    CRect rect;
    CControlListener* listener;
    int tag;
    CPoint offset;
    CPoint handleOffset;
    CFrame* frame;

    int integer(const char* name) const { return editor->getIntAttribute(attributes, name); }
    CBitmap* bitmap(const char* name) const { return editor->getBitmapAttribute(attributes, name); }
    const char* text(const char* name) const { return editor->getStringAttribute(attributes, name); }
};

CView* makeSlider(const char* name, const ElementInputs& in)
{
    bool second = name[std::strlen(name) - 1] == '2';
    bool vertical = strncasecmp(name, "CVertical", 9) == 0;
    bool horizontal = strncasecmp(name, "CHorizontal", 11) == 0;
    CBitmap* handle = in.bitmap("handle");
    CBitmap* background = in.bitmap("background");
    int style = in.integer("style");
    if (second) {
        int range = in.integer("rangehandle");
        if (vertical)
            return new CVerticalSlider(in.rect, in.listener, in.tag, in.handleOffset, range, handle, background,
                                       in.offset, style);
        if (horizontal)
            return new CHorizontalSlider(in.rect, in.listener, in.tag, in.handleOffset, range, handle, background,
                                         in.offset, style);
        return new CSlider(in.rect, in.listener, in.tag, in.handleOffset, range, handle, background, in.offset, style);
    }
    int minPos = in.integer("minpos"), maxPos = in.integer("maxpos");
    if (vertical)
        return new CVerticalSlider(in.rect, in.listener, in.tag, minPos, maxPos, handle, background, in.offset, style);
    if (horizontal)
        return new CHorizontalSlider(in.rect, in.listener, in.tag, minPos, maxPos, handle, background, in.offset,
                                     style);
    return new CSlider(in.rect, in.listener, in.tag, minPos, maxPos, handle, background, in.offset, style);
}

// The kit views of the layout table; null for other names.
CView* makeKitView(const char* name, const ElementInputs& in)
{
    if (named(name, "CGViewContainer"))
        return new CGViewContainer(in.rect, in.frame, in.bitmap("background"),
                                   in.editor->getBoolAttribute(in.attributes, "hide"));
    if (named(name, "COnOffButton"))
        return new COnOffButton(in.rect, in.listener, in.tag, in.bitmap("background"), in.integer("style"));
    if (named(name, "CParamDisplay")) return new CParamDisplay(in.rect, in.bitmap("background"), in.integer("style"));
    if (named(name, "CTextLabel"))
        return new CTextLabel(in.rect, in.text("txt"), in.bitmap("background"), in.integer("style"));
    if (named(name, "CTextEdit"))
        return new CTextEdit(in.rect, in.listener, in.tag, in.text("txt"), in.bitmap("background"),
                             in.integer("style"));
    if (named(name, "COptionMenu"))
        return new COptionMenu(in.rect, in.listener, in.tag, in.bitmap("background"), in.bitmap("bgclicked"),
                               in.integer("style"));
    if (named(name, "CKnob"))
        return new CKnob(in.rect, in.listener, in.tag, in.bitmap("background"), in.bitmap("handle"), in.offset);
    if (named(name, "CAnimKnob"))
        return new CAnimKnob(in.rect, in.listener, in.tag, in.bitmap("background"), in.offset);
    if (named(name, "CAnimKnob2"))
        return new CAnimKnob(in.rect, in.listener, in.tag, in.integer("subpixmaps"), in.integer("heightofoneimage"),
                             in.bitmap("background"), in.offset);
    if (named(name, "CMovieButton"))
        return new CMovieButton(in.rect, in.listener, in.tag, in.bitmap("background"), in.offset);
    if (named(name, "CMovieButton2"))
        return new CMovieButton(in.rect, in.listener, in.tag, in.integer("heightofoneimage"), in.bitmap("background"),
                                in.offset);
    if (named(name, "CKickButton"))
        return new CKickButton(in.rect, in.listener, in.tag, in.bitmap("background"), in.offset);
    if (named(name, "CKickButton2"))
        return new CKickButton(in.rect, in.listener, in.tag, in.integer("heightofoneimage"), in.bitmap("background"),
                               in.offset);
    for (const char* slider :
         {"CSlider", "CSlider2", "CVerticalSlider", "CVerticalSlider2", "CHorizontalSlider", "CHorizontalSlider2"})
        if (named(name, slider)) return makeSlider(slider, in);
    return nullptr;
}

}  // namespace

const char* VGEditor::getAttribute(char** attributes, const char* name)
{
    if (!attributes || !name) return nullptr;
    for (char** a = attributes; a[0]; a += 2) {
        // A valueless attribute followed by another valueless one is the
        // unquoted form name=value: the second name is the value.
        bool unquoted = a[1] && !a[1][0] && a[2] && a[3] && !a[3][0];
        if (strcasecmp(a[0], name) == 0) return unquoted ? a[2] : a[1];
        if (unquoted) a += 2;
    }
    return nullptr;
}

const char* VGEditor::getStringAttribute(char** attributes, const char* name) { return getAttribute(attributes, name); }

int VGEditor::getIntAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    return text ? int(std::strtol(text, nullptr, 10)) : 0;
}

unsigned VGEditor::getHexAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    return text ? unsigned(std::strtoul(text, nullptr, 16)) : 0;
}

bool VGEditor::getBoolAttribute(char** attributes, const char* name)
{
    const char* text = getAttribute(attributes, name);
    if (!text) return false;
    if (strcasecmp(text, "true") == 0) return true;
    if (strcasecmp(text, "false") == 0) return false;
    return std::strtol(text, nullptr, 10) != 0;
}

CBitmap* VGEditor::getBitmapAttribute(char** attributes, const char* name)
{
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
    loadLayoutText(data, size_t(length));
    std::free(data);
}

void VGEditor::loadLayoutText(char* text, size_t length)
{
    if (!text || length == 0) return;
    XmlNode* root = xmlParseText(text, length);
    buildViews(root->child, frame, frame, this);
    xmlFree(root);
    buildProductUI();
    afterLayoutBuilt();
}

void VGEditor::buildViews(XmlNode* element, CFrame* buildFrame, CViewContainer* addTarget, CControlListener* listener)
{
    CCoord previousX = 0, previousY = 0, previousWidth = 0, previousHeight = 0;
    for (; element; element = element->ordered) {
        char** attributes = element->attr;
        CCoord x = getAttribute(attributes, "_x") ? previousX + previousWidth + getIntAttribute(attributes, "_x")
                                                  : getIntAttribute(attributes, "x");
        CCoord y = getAttribute(attributes, "_y") ? previousY + previousHeight + getIntAttribute(attributes, "_y")
                                                  : getIntAttribute(attributes, "y");
        CCoord width = getIntAttribute(attributes, "width");
        CCoord height = getIntAttribute(attributes, "height");
        previousX = x, previousY = y, previousWidth = width, previousHeight = height;

        ElementInputs in{
            this,
            attributes,
            CRect(x, y, x + width, y + height),
            listener,
            parameterIdFromName(getStringAttribute(attributes, "tag")),
            CPoint{double(getIntAttribute(attributes, "xoff")), double(getIntAttribute(attributes, "yoff"))},
            CPoint{double(getIntAttribute(attributes, "offsetx")), double(getIntAttribute(attributes, "offsety"))},
            buildFrame};
        CView* view = makeKitView(element->name, in);
        if (!view)
            view =
                createView(element->name, in.rect, listener, in.tag, addTarget, in.offset, in.handleOffset, attributes);
        if (!view) continue;
        if (!addTarget) {
            std::fprintf(stderr, "Something very odd happened. name=%s, tag=%d\n", element->name, in.tag);
            // Nothing holds the view: it goes at once.
            view->forget();
            continue;
        }
        addTarget->addView(view);
        if (!element->child) continue;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            buildViews(element->child, buildFrame, container, listener);
        else
            std::fprintf(stderr, "XML is wrong! Trying to add child controls to a non ViewContainer class. Did you "
                                 "forget a /?\n");
    }
}
