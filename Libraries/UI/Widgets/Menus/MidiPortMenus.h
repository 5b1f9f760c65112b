#pragma once
// MidiPortSelectMenu lists the MIDI ports of a port lister under a fixed
// first entry such as "NONE" or "HOST": first entry, separator, the ports in
// the lister's order (so ports start at index 2). The port in use carries
// the check mark. The list is rebuilt at construction, before every pop-up
// and when a port is selected by name. The menu shows the current entry's
// name in capitals, shortened with an ellipsis to the control's width.
//
// MidiPortSelectControl: a container with a label ("PORT  :") on the left
// and the port menu the editor attaches (and keeps) on the right.
//
// Threads: the menu's operations run on the main thread; the text it shows
// is handed to drawing through an atomic exchange (each side frees the text
// it replaces).

#include "Libraries/UI/Widgets/Base/CGViewContainer.h"
#include "Libraries/UI/Widgets/Base/HandedText.h"
#include "Libraries/UI/Widgets/Menus/OptionMenus.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class MidiPort;

class MidiPortSelectMenu : public nOptionMenu {
public:
    // The text shown for a port whose name the lister could not give.
    static constexpr const char* kUnknownPortName = "<unknown>";

    // portLister: not owned, may be null (then only the first entry).
    // currentPortName: the name of the port now in use.
    MidiPortSelectMenu(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                       MidiPort* portLister, std::function<std::string()> currentPortName,
                       const std::string& firstEntryText);

    void draw(CDrawContext* context) override;
    // Lists the ports present now, then opens.
    void openPopup() override;
    void setValue(float value) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "MidiPortSelectMenu" || nOptionMenu::isTypeOf(name);
    }

    // The disabled entry shown when there is no port (nothing when empty).
    void setNoPortsText(const std::string& text) { noPortsText = text; }
    // Rebuilds the list; false (and nothing changed) while another refresh
    // runs.
    bool refreshPorts();
    // Selects the port of that exact name, or the first entry when none has
    // it, and tells the listener; false when the list could not be rebuilt.
    bool selectPortByName(const std::string& name);
    // Hands the current entry's name, in capitals and fitted to the width,
    // to the drawing.
    void fitDisplayText();
    // What drawing shows: takes a handed-over text first; null before any.
    const std::string* takeShownText();

private:
    std::string firstEntryText;
    std::string noPortsText;
    HandedText pendingText;
    std::unique_ptr<std::string> shown;
    MidiPort* portLister;
    std::function<std::string()> currentPortName;
    std::atomic<bool> refreshing{false};
};

// The port control's iControl side: the editor's sizes, mouse areas and
// backgrounds handed through it change nothing; the container keeps its
// own through its view side.
class iControlKeepsItsPlace : public iControl {
public:
    using iControl::iControl;
    void setViewSize(const CRect&, bool = true) override {}
    void setMouseableArea(const CRect&) override {}
    void setBackground(CBitmap*) override {}
};

class MidiPortSelectControl : public CGViewContainer, public iControlKeepsItsPlace {
public:
    // labelX: the label's right edge (0: half the width; negative: the label
    // runs from there to 0). labelText null: the editor's parameter name of
    // the tag in capitals. menu: attached now when given (not owned).
    MidiPortSelectControl(const CRect& rect, CControlListener* listener, int32_t tag, CFrame* frame, VGEditor* editor,
                          float labelX, const stbtt_fontinfo* font, const char* labelText, CView* menu);
    // An attached menu is left with an empty size; it is the editor's.
    ~MidiPortSelectControl() override;

    // Attaches the menu once; later calls change nothing.
    void setMenu(CView* menu);
    CView* getMenu() const { return menu; }
    const std::string& getLabelText() const;
    CRect getMenuPlace() const { return menuPlace; }
    // The menu is borrowed: it leaves with the container and comes back
    // when the container is attached again.
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    long getTag() override { return tag; }
    void setDirty(bool state = true) override { CGViewContainer::setDirty(state); }
    using CGViewContainer::setBackground;
    using CGViewContainer::setMouseableArea;
    using CGViewContainer::setViewSize;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "MidiPortSelectControl" || CGViewContainer::isTypeOf(name);
    }

private:
    class Label;

    Label* label;
    CView* menu = nullptr;
    CRect menuPlace;
};
