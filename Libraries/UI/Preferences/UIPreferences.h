#pragma once
// A panel that edits a settings tree of user-interface appearance settings:
// an object of categories, each an object of items, each item an object
// with a number "value" and "default", and optionally "values" (texts),
// "unit", "colour" (the value is then a colour 0xRRGGBB), "category" (items
// of equal number belong together across categories), "hidden", "min" and
// "max". Attaching a tree makes every item's value its default.
//
// Categories are listed with their items (hidden items left out),
// headings 24 and items 22 high. An item with fewer than five value texts
// shows them as buttons (64 wide from x 152, 68 apart), with more as a
// pop-up menu; a colour item shows a swatch that opens a colour picker with
// its "#RRGGBB" text field below it, and a click beside them closes both;
// other items show "%.0f unit" and follow a vertical drag over
// (max - min) / 200 per unit. A click with the reset modifier puts an item
// back to its default. Each heading carries a "Load/Save..." button
// (132 wide, at x 288) whose menu saves or restores the category, or the
// whole tree, as the default in the default-state file's "uiprefs"; a right
// click (or the Apple-key click) on a heading offers copying, pasting and
// propagating the category's values to the items of equal category number.
// The listener hears every change with the panel's tag.

#include "Libraries/UI/Preferences/ScrollingPanel.h"
#include "Platform/kit/CControlListener.h"

#include <cJSON.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class COptionMenu;
class CView;
class PlugBase;
class nColourPicker;
class nColourPickerText;
class nPickerCloser;

class UIPreferences : public ScrollingPanel, public CControlListener {
public:
    static constexpr CCoord kHeadingHeight = 24, kRowHeight = 22, kValueLeft = 152, kButtonStep = 68;
    static constexpr CCoord kButtonWidth = 64, kMenuButtonLeft = 288, kMenuButtonWidth = 132;
    // The tags of the colour picker's three views.
    static constexpr int32_t kPickerTag = -11, kCloserTag = -12, kPickerTextTag = -13;
    // The entries of the "Load/Save..." menu, and of the heading's second menu.
    enum FileAction { kSaveCategory, kRestoreCategory, kSeparator, kSaveAll, kRestoreAll };
    enum EditAction { kCopyAll, kPasteAll, kPropagate };

    // effect: whose default-state file keeps the defaults (may be null).
    UIPreferences(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                  PlugBase* effect);
    ~UIPreferences() override;

    // The tree the panel edits (not owned; null: none); every item's value
    // becomes its default.
    void setSettings(cJSON* settings);
    // A tree of the panel's own, deleted with it.
    void adoptSettings(cJSON* settings);
    cJSON* getSettings() const { return settings; }
    // With false only the categories "Meters" and "Misc" are listed.
    void showAllSections(bool all);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come: a number item's drag ends there.
    void forgetPress() override;
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "UIPreferences" || CControl::isTypeOf(name);
    }
    // The menus and the colour picker's three views report here.
    void valueChanged(CControl* control) override;
    bool controlModifierClicked(CControl*, int32_t) override { return false; }
    void controlBeginEdit(CControl*) override {}

    CCoord contentHeight() const override;
    // One listed row: a category heading (item null) or an item, with where
    // its name and its value go (in the content).
    struct Row {
        cJSON* category;
        cJSON* item;
        CCoord left, top;
        CCoord valueX, valueY;
        CCoord right;  // where clicks stop counting for the row
    };
    const std::vector<Row>& getRows() const { return rows; }
    // The texts an item's value shows as: its value texts, else one text.
    std::string valueText(const cJSON* item) const;
    // Acts as the menus' entries do, for the category of heading row r.
    void fileAction(int row, FileAction action);
    void editAction(int row, EditAction action);
    COptionMenu* getFileMenu() const { return fileMenu; }
    COptionMenu* getEditMenu() const { return editMenu; }
    COptionMenu* getValuesMenu() const { return valuesMenu; }
    nColourPicker* getColourPicker() const { return picker; }
    nColourPickerText* getColourText() const { return pickerText; }
    nPickerCloser* getPickerCloser() const { return closer; }

protected:
    // Lists the rows of the tree again.
    virtual void layOutRows();
    virtual std::string numberText(const cJSON* item) const;
    // Adds the category's listed items below y; answers the next y.
    CCoord addItemRows(cJSON* category, CCoord y);
    // Where the pop-up menus open: below the row, or with the flag set above.
    bool menusAbove = false;
    std::vector<Row> rows;
    CCoord end = 0;
    bool onlyMetersAndMisc = false;

private:
    void drawItem(CDrawContext* context, const Row& row, CCoord y);
    void setItemValue(cJSON* item, double v);
    // The default-state file's JSON (written first from the effect's state
    // when missing); null when it cannot be read.
    cJSON* readDefaultsFile() const;
    void writeDefaultsFile(const cJSON* file) const;
    void openMenu(COptionMenu* menu, const Row& row);
    void changed();
    void showPicker(const Row& row);
    void closePicker();
    // In drawing order: the closer lies under the picker and its text.
    std::array<CView*, 6> helperViews() const;

    PlugBase* effect;
    cJSON* settings = nullptr;
    std::unique_ptr<cJSON, void (*)(cJSON*)> owned{nullptr, cJSON_Delete};
    COptionMenu* fileMenu = nullptr;
    COptionMenu* editMenu = nullptr;
    COptionMenu* valuesMenu = nullptr;
    nPickerCloser* closer = nullptr;
    nColourPicker* picker = nullptr;
    nColourPickerText* pickerText = nullptr;
    int menuRow = -1;
    // A vertical drag of a number item.
    cJSON* draggedItem = nullptr;
    double dragStartValue = 0;
    CCoord dragStartY = 0;
};

// A UIPreferences for the graph settings: the items of one category, named
// by the layout, side by side 100 units apart; numbers show one decimal for
// the item "Zoom" and none for the others.
class UIGraphPreferences : public UIPreferences {
public:
    static constexpr CCoord kItemStep = 100;

    UIGraphPreferences(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                       PlugBase* effect, std::string categoryName);
    ~UIGraphPreferences() override;

    // Pop-up menus open above their row instead of below it.
    void setMenuFlag(bool above);
    bool isTypeOf(std::string_view name) const override
    {
        return name == "UIGraphPreferences" || UIPreferences::isTypeOf(name);
    }

protected:
    void layOutRows() override;
    std::string numberText(const cJSON* item) const override;

private:
    std::string categoryName;
};
