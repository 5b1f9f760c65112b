#pragma once
// The framework's editor base. It opens the editor on the host's window with
// a frame, builds the frame's views from the product's layout (a bundle XML
// resource), keeps a flat list of the controls with their tags (and an
// index by tag, so a parameter reaches its controls without a search), and
// routes values: a control's change goes to the effect as an automated
// parameter; a parameter the effect reports goes to every control with that
// tag. It also remembers tag highlights across reopening and talks to the
// host view through iVSTFrameCallbackInterface. Main thread only.

#include "Libraries/UI/Editor/EditorTags.h"
#include "Libraries/UI/Editor/WidgetRegistry.h"
#include "Libraries/UI/Editor/iVSTFrameCallbackInterface.h"
#include "Platform/kit/AEffGUIEditor.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/KitTypes.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CBitmap;
class CControl;
class CFrame;
class CView;
class CViewContainer;
class iControlWrapper;
struct XmlNode;

class VGEditor : public AEffGUIEditor, public CControlListener, public iVSTFrameCallbackInterface {
public:
    explicit VGEditor(AudioEffect* effect);
    VGEditor(AudioEffect* effect, int width, int height);
    // Tells an installed host view (request 2); the last editor to go
    // releases the shared bitmap and font caches.
    ~VGEditor() override;

    // The rectangle reported to hosts.
    bool getRect(ERect** rect) override;
    // Stores the window only; products open through openWithLayout.
    bool open(void* window) override;
    // Opens with every parameter of the effect shown as name, dial and value
    // text (rows of 12, 50 pixels apart), on the bitmap of backgroundBitmapId.
    virtual bool openGeneric(void* window, int backgroundBitmapId);
    // Deletes the frame and its views and forgets the control list.
    void close() override;
    // Tab is left to the host; other keys go to the frame.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // Every control with the tag shows value (nothing without a frame).
    void setParameter(int32_t index, float value) override;

    // Opens with a frame and builds the layout resource layoutName.
    virtual bool openWithLayout(void* window, const char* layoutName);
    // Stores whether the host window is a Cocoa view, then opens on it.
    virtual bool openWithFrameFlag(void* window, bool cocoaFrame);
    // A control changed: the effect's parameter of its tag, automated.
    void valueChanged(CControl* control) override;
    // Requests go to the host view when one is linked; otherwise request 1
    // asks the effect to resize the window to the editor's rectangle.
    int frameRequest(int kind, int arg = 0) override;
    void getTagAt(int x, int y, int& tag) override;
    // Highlights every control of the tag (remembered by tag until turned
    // off) in colour (colourIndex + 1) mod 5 of black, red, blue, green,
    // yellow.
    virtual void setTagHighlight(int tag, bool on, int colourIndex);
    // The two-pixel frame highlight: cyan for even selectors, magenta for odd.
    virtual void setTagFrameHighlight(int tag, bool on, int colourSelector);
    // The editor's zoom: window pixels per layout pixel. The base editor
    // does not zoom.
    virtual void setZoom(float factor);
    virtual float getZoom();
    // The host's scale of its user interface (HiDPI); the base ignores it.
    virtual void setContentScale(float) {}
    // The frame's drawing took another window scale than the editor gave it
    // (UI thread); the base ignores it.
    virtual void frameZoomChanged(float) {}
    // Resizes the window to rect (window pixels; the frame takes it in
    // layout pixels, rect divided by the zoom) and reports the size the
    // window took.
    virtual void resizeFrameToRect();
    virtual void reapplyHighlights();

    // Texts and values of tags, from the effect.
    virtual void getDisplayText(int tag, char* text, int flag, int precision);
    virtual float getTagValue(int tag);
    virtual void getTagName(int tag, char* text);
    // The text read as a decimal number (no digits: 0) to the effect.
    virtual void setParameterFromText(int tag, const char* text, bool alternate);
    // The text a field of the tag offers for typing (256-byte buffer): the
    // display text unless a product says otherwise.
    virtual void getEditText(int tag, char* text, int flag);

    // Layouts.
    virtual void loadLayoutResource(const char* name);
    // Parses text in place and builds it (nothing for no text).
    virtual void loadLayoutText(char* text, size_t length);
    virtual void afterLayoutBuilt();
    // Builds the views of element and its following siblings into addTarget.
    // An element whose name makes nothing, and an attribute its name does
    // not read, are reported (standard error and layoutReports); the element
    // that makes nothing is skipped with its children.
    virtual void buildViews(XmlNode* firstElement, CFrame* frame, CViewContainer* addTarget,
                            CControlListener* listener);
    // The frame from the editor's frame factory, else the framework's own.
    virtual CFrame* createFrame(const CRect& rect, void* window);
    // How this editor makes its frame (a drawing library above the framework
    // installs one: the OpenGL frame); null: the framework's kit frame.
    using FrameFactory = CFrame* (*)(VGEditor* editor, const CRect& rect, void* window);
    void setFrameFactory(FrameFactory factory) { frameFactory = factory; }
    // Views built in code after the layout.
    virtual void buildProductUI() {}
    // The view the registry's maker of name makes (null when the name is not
    // registered or its maker makes nothing).
    virtual CView* createView(const char* name, const CRect& rect, CControlListener* listener, int tag,
                              CViewContainer* container, const CPoint& offset, const CPoint& handleOffset,
                              char** attributes);

    // What widgets read from their editor: the steps of a tag's parameter (0
    // for continuous values and tags that are not parameters), the plain
    // value of a normalised one (unchanged for tags that are not
    // parameters), the shared editor tags, and the effect's product name and
    // version.
    virtual int stepsOfTag(int /*tag*/) { return 0; }
    virtual float plainValueOfTag(int /*tag*/, float normalised) { return normalised; }
    virtual const VaneEdTags& editorTags() const;
    virtual std::string productName();
    virtual std::string versionText() { return "1.09"; }
    // Views an editor keeps for itself; their makers hand them over.
    enum class ServiceView { toolTips, mouseoverTooltip, sliderTooltip };
    virtual void keepServiceView(ServiceView /*which*/, CView* /*view*/) {}

    // The control list.
    virtual void collectControls(CViewContainer* container);
    virtual void clearControls();
    virtual CControl* getControl(int index);
    virtual int getTagOfIndex(int index);
    // The smallest index after `after` whose tag is tag; -1 when none.
    virtual int findNextIndexWithTag(int tag, int after);
    // The first control's value of the tag; -1 when none.
    virtual float getValueOfTag(int tag);
    virtual int getControlCount();

    // Attributes of a layout element: the raw list holds name and value texts
    // in pairs, ended by a null name. Names match in any letter case; the
    // first match wins. x=10 without quotes arrives as two valueless
    // attributes "x" and "10" and reads as x = "10".
    virtual const char* getAttribute(char** attributes, const char* name);
    virtual const char* getStringAttribute(char** attributes, const char* name);
    // Leading decimal (or hexadecimal) digits; 0 when missing.
    virtual int getIntAttribute(char** attributes, const char* name);
    virtual unsigned getHexAttribute(char** attributes, const char* name);
    // "true"/"false" in any case, else a non-zero number; missing: false.
    virtual bool getBoolAttribute(char** attributes, const char* name);
    // A bitmap resource id looked up in the shared cache (null for 0).
    virtual CBitmap* getBitmapAttribute(char** attributes, const char* name);
    const char* getStringAttribute(XmlNode* element, const char* name);
    int getIntAttribute(XmlNode* element, const char* name);
    unsigned getHexAttribute(XmlNode* element, const char* name);
    bool getBoolAttribute(XmlNode* element, const char* name);
    CBitmap* getBitmapAttribute(XmlNode* element, const char* name);

    iVSTFrameCallbackInterface* frameCallbackDelegate = nullptr;
    bool cocoaFrame = false;
    // The layout type names: the kit's views here, the framework's and the
    // product's added by the editors that derive from this one.
    WidgetRegistry widgets;
    // What the last layouts built reported: names that made nothing and
    // attributes that their names do not read.
    std::vector<std::string> layoutReports;

protected:
    ERect rect{};
    ERect reportedRect{};
    std::map<int, int> highlights;
    std::vector<CControl*> controls;
    std::vector<int> tags;
    std::vector<iControlWrapper*> wrappers;

private:
    void indexTag(int tag, int index);
    // To standard error and layoutReports.
    void reportLayout(const std::string& report);
    FrameFactory frameFactory = nullptr;
    // Control indexes by tag, ascending.
    std::unordered_map<int, std::vector<int>> tagIndex;
};
