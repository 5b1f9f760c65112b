#pragma once
// The preset menus. The editor fills them with the preset folders and its
// actions ("Load Preset...", "Save Preset...", "Save as Default", "Reset to
// Default" and its own, always the last entries); the kit ticks the current
// entry, the preset chosen last. The menus show the
// current preset's name in an embedded text field. A right click (or a
// left click with the Control key) opens that field for typing a new name,
// which reaches the listener under the name tag; any other left press opens
// the pop-up. The value -1 means no preset is current.
// - CPresetMenu: the name in the pixel font (CEQText) over a background.
// - CTTPresetMenu: the name in TrueType (CTTText); the pop-up shows no check
//   mark while the current entry is one of the actions.
// - CTTPresetMenu2: as CTTPresetMenu on a black panel with two edge lines,
//   without the action adjustment.
// - nVanePresetSubMenu: a folder's sub-menu that draws nothing.

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Base/CHighlightControl.h"
#include "Libraries/UI/Statics/PresetFolders.h"

class CTTText;

class nVanePresetSubMenu : public CPresetSubMenu {
public:
    using CPresetSubMenu::CPresetSubMenu;
    void draw(CDrawContext*) override { setDirty(false); }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "nVanePresetSubMenu" || CPresetSubMenu::isTypeOf(name);
    }
};

// What the preset menus share: the embedded name field and its handling.
class CPresetNameMenu : public CPresetSubMenu, public CHighlightControl {
public:
    // Takes over the caller's reference to nameText.
    CPresetNameMenu(const CRect& rect, CControlListener* listener, int32_t tag, CTTText* nameText);
    ~CPresetNameMenu() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setValue(float value) override;
    // The name field joins and leaves the frame with the menu.
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;

    virtual void setPresetName(const char* text);
    // Opens the pop-up.
    virtual void openPopup() { popup(); }
    CTTText* getNameText() const { return nameText; }

protected:
    CTTText* nameText;
};

class CPresetMenu : public CPresetNameMenu {
public:
    CPresetMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* bitmapFont, int32_t nameTag,
                CBitmap* background);
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CPresetMenu" || CPresetSubMenu::isTypeOf(name);
    }
};

class CTTPresetMenu : public CPresetNameMenu {
public:

    CTTPresetMenu(const CRect& rect, CControlListener* listener, int32_t tag, int32_t nameTag,
                  const stbtt_fontinfo* font);
    // A framed box with the preset's name, or "PRESETS" while it has none,
    // so that the menu shows as a control.
    void draw(CDrawContext* context) override;
    // With one of the actions current, no entry is current any more.
    void openPopup() override;
    // The number of actions at the end of the menu (the editor's count).
    void setActionEntries(int count) { actionEntries = count; }
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CTTPresetMenu" || CPresetSubMenu::isTypeOf(name);
    }

private:
    const stbtt_fontinfo* font;
    TextLabelSlot placeholderBitmap;
    int actionEntries = 4;
};

class CTTPresetMenu2 : public CTTPresetMenu {
public:
    using CTTPresetMenu::CTTPresetMenu;
    void draw(CDrawContext* context) override;
    void openPopup() override { popup(); }
};
