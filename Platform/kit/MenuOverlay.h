#pragma once
// Pop-up menus drawn inside the frame: an open COptionMenu shows as an
// overlay view over the whole frame, made the frame's modal view so that it
// takes every event while open. It shows the menu as a panel below the
// control (right-aligned for kRightAlignedPopup) and each opened sub-menu as
// a panel beside its entry, on the side its parent opened to while that has
// room and covers no open panel, else on the other side, else beyond the row
// of open panels, so that no panel covers another or the entry it came from
// where the frame has room; all kept inside the frame. Titles, separators, check
// marks and disabled entries are drawn as such. Pointing at a sub-menu entry
// opens it; a press on a selectable entry chooses it (the menu tells its
// listener); a press outside every panel or Escape closes the menu without a
// choice. Up, Down, Left, Right and Return work the open panels from the
// keyboard, and typed characters highlight the first selectable entry of the
// last panel whose title begins with them (a number typed into a menu of
// numbers, then Return, chooses it). A panel taller than the frame shows as much as the frame holds,
// between two arrow strips: a press on a strip scrolls by a page, the wheel
// over the panel by three entries, and the keys keep the highlighted entry in
// sight. Nothing waits in a loop of its own: the choice arrives through
// the menu's listener after the event that made it.

#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/ModalOverlay.h"

#include <map>
#include <string>
#include <vector>

class MenuOverlayPresenter;

class MenuOverlay : public ModalOverlay {
public:
    static constexpr CCoord kItemHeight = 18;
    static constexpr CCoord kSeparatorHeight = 7;
    static constexpr CCoord kCheckColumn = 16;
    static constexpr CCoord kArrowColumn = 14;

    // Covers frameSize; keeps a reference to menu while it lives and leaves
    // the presenter's list as it goes.
    MenuOverlay(COptionMenu* menu, const CRect& frameSize, MenuOverlayPresenter* presenter);
    ~MenuOverlay() override;

    COptionMenu* getMenu() const { return menu; }
    // The open panels, the menu's own first.
    struct Panel {
        COptionMenu* menu;
        CRect rect;
        int32_t highlighted = -1;
        int32_t first = 0;  // the first entry in sight
        bool leftward = false;  // opened to the left of its parent
    };
    const std::vector<Panel>& getPanels() const { return panels; }
    // The rectangle of entry index in panel (frame coordinates); an entry
    // scrolled out of sight lies outside entryArea(panel).
    CRect entryRect(size_t panel, int32_t index) const;
    // Where a panel shows its entries: all of it but the border, and the
    // arrow strips at its top and bottom when it scrolls.
    CRect entryArea(size_t panel) const;
    bool scrolls(size_t panel) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    using ModalOverlay::onWheel;

    // entryAt's index for a press on a scrolling panel's arrow strips.
    static constexpr int32_t kScrollUp = -2, kScrollDown = -3;

private:
    // Which panel and entry lie under where; false outside every panel.
    bool entryAt(const CPoint& where, size_t& panel, int32_t& index) const;
    void openSubMenu(size_t panel, int32_t index);
    void closePanelsAfter(size_t panel);
    // Chooses the entry or opens its sub-menu; false for an entry that
    // cannot be chosen.
    bool activate(size_t panel, int32_t index);
    void moveHighlight(int direction);
    // Adds c to the typed prefix (or starts it again with c when the longer
    // one matches nothing) and highlights the entry it begins; in a menu
    // whose entries are all numbers, typed digits highlight the entry equal
    // to the number, else the nearest.
    void typeAhead(char c);
    // Scrolls panel by entries (down when positive) within its ends; the
    // panels opened from it close, their entries having moved.
    void scrollBy(size_t panel, int32_t entries);
    void keepInSight(size_t panel, int32_t index);
    // The entries that fit in panel's entry area from its first in sight.
    int32_t entriesInSight(size_t panel) const;
    // A panel's size for its entries, at (0, 0).
    CRect panelSize(COptionMenu* shown) const;
    // r moved inside the frame (and cut to its height).
    CRect fitted(CRect r) const;
    // The panel of sub beside entry index of panel parent.
    Panel besideEntry(COptionMenu* sub, size_t parent, int32_t index) const;

    COptionMenu* menu;
    MenuOverlayPresenter* presenter;
    std::vector<Panel> panels;
    std::string typed;
};

// The menu presenter of real windows: an overlay in the menu's frame. A
// menu outside any frame stays open without a panel (as headless).
class MenuOverlayPresenter : public COptionMenuPresenter {
public:
    void present(COptionMenu* menu) override;
    void withdraw(COptionMenu* menu) override;
    // The overlay showing menu now, if any.
    MenuOverlay* overlayOf(COptionMenu* menu) const;
    // The presenter that real editor windows install.
    static MenuOverlayPresenter& shared();

private:
    friend class MenuOverlay;
    std::map<COptionMenu*, MenuOverlay*> open;
};
