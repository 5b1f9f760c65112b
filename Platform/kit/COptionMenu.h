#pragma once
// A pop-up menu control: a list of entries (plain, titles, separators,
// sub-menus, each possibly checked or disabled) and the current index,
// which is the control's value. A press opens the menu through the menu
// presenter (drawn by the window back end as an overlay in the frame; the
// headless presenter only keeps it open). Choosing is asynchronous: the
// presenter later calls choose (the chosen entry, possibly in a sub-menu) or
// dismiss, and choose tells the listener.
//
// Every choice is reported to the listener of the menu that was opened, as
// the menu that holds the chosen entry: a choice in a sub-menu arrives as
// that sub-menu, under its tag, with the entry's index as its value, just
// as a choice in the menu itself arrives under the menu's tag. A listener
// reads tag and value; the sub-menus' own listeners are not asked.

#include "Platform/kit/CParamDisplay.h"

#include <string>
#include <vector>

class COptionMenu;

// Shows open menus to the user; the window back end installs its own.
class COptionMenuPresenter {
public:
    virtual ~COptionMenuPresenter() = default;
    virtual void present(COptionMenu* menu) = 0;
    virtual void withdraw(COptionMenu* menu) = 0;
};

// Null restores the headless presenter (menus stay open until chosen).
void setOptionMenuPresenter(COptionMenuPresenter* presenter);
// The installed presenter; null for the headless one.
COptionMenuPresenter* getOptionMenuPresenter();

class COptionMenu : public CParamDisplay {
public:
    enum EntryFlags : int32_t { kMenuDisabled = 1, kMenuTitle = 2, kMenuSeparator = 4, kMenuChecked = 8 };
    // The current entry shows a check mark, unless the menu marks its
    // entries itself (kMarksOwnEntries as well).
    static constexpr int32_t kCheckStyle = 1024;
    static constexpr int32_t kMarksOwnEntries = 1;
    // Pop-up placement: the right edge at the control's right edge.
    static constexpr int32_t kRightAlignedPopup = 0x8000;

    struct Entry {
        std::string title;
        int32_t flags = 0;
        COptionMenu* subMenu = nullptr;  // one reference held
    };
    // Whether the pop-up lets the user take the entry: not disabled, not a
    // title and not a separator.
    static bool isChoosable(const Entry& e)
    {
        return !(e.flags & (kMenuDisabled | kMenuTitle | kMenuSeparator));
    }

    COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* backgroundClicked = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu&) = delete;
    ~COptionMenu() override;

    // Inserts an entry at index (appends for -1 or past the end); the title
    // "-" makes a separator. Answers the entry's index.
    int32_t addEntry(const char* title, int32_t index = -1, int32_t flags = 0);
    // A sub-menu entry; the menu keeps a reference to subMenu.
    int32_t addEntry(COptionMenu* subMenu, const char* title);
    int32_t addSeparator() { return addEntry("-"); }
    bool removeEntry(int32_t index);
    void removeAllEntry();
    int32_t getNbEntries() const { return int32_t(entries.size()); }
    const Entry* getEntry(int32_t index) const;
    bool setEntryTitle(int32_t index, const char* title);
    bool checkEntry(int32_t index, bool checked);
    bool isCheckEntry(int32_t index) const;
    // The entry shows a check mark: marked, or current in a check-style menu.
    bool showsCheckMark(int32_t index) const;
    bool setEntryDisabled(int32_t index, bool disabled);
    COptionMenu* getSubMenu(int32_t index) const;

    // The current index is the value (-1 for none).
    bool setCurrent(int32_t index);
    int32_t getCurrent() const { return int32_t(value); }
    const char* getCurrentText() const;
    void setValue(float v) override;

    // Opens the menu; answers false when it has no entries.
    bool popup();
    bool isOpen() const { return open; }
    // The user chose entry index of menu (this menu or one of its sub-menus):
    // a selectable entry becomes that menu's current entry, the last choice
    // is kept, and the listener of this menu hears it with menu as the
    // control. Titles, separators, disabled entries and sub-menu headers are
    // not chosen.
    bool choose(COptionMenu* menu, int32_t index);
    bool choose(int32_t index) { return choose(this, index); }
    void dismiss();
    // The menu and index of the last choice, kept by the menu opened and by
    // each sub-menu on the way to the chosen entry.
    COptionMenu* getLastItemMenu(int32_t& index) const;

    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "COptionMenu" || CParamDisplay::isTypeOf(name);
    }

private:
    bool contains(const COptionMenu* menu) const;
    // Keeps the choice here and in the sub-menus leading to menu; false
    // when menu is not this one or below it.
    bool rememberChoice(COptionMenu* menu, int32_t index);

    std::vector<Entry> entries;
    CBitmap* backgroundClicked;
    COptionMenu* lastMenu = nullptr;
    int32_t lastIndex = -1;
    bool open = false;
};
