/*
 * Shows a COptionMenu as panels drawn inside the frame. The first panel lies under the menu's
 * control, and each opened sub-menu adds a panel beside its entry; panels runs from the root to
 * the deepest level, and closing a level drops every panel after it. All geometry is worked out on
 * demand from a panel's rect and its first shown entry. entryArea, entryRect, entriesInSight and
 * scrolls all build on that, and a panel cut to the frame's height gets up and down strips. Mouse,
 * wheel and keys highlight, scroll, open sub-menus or choose an entry, and choosing or dismissing
 * runs inside keepAliveWhile. MenuOverlayPresenter makes each overlay, gives it to the frame as
 * the modal view, and keeps a map from menu to overlay that the overlay's destructor clears.
 */
#include "Platform/kit/MenuOverlay.h"

#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr CColor kHighlightColour{60, 110, 200, 255};
constexpr CColor kDimTextColour{140, 140, 140, 255};
constexpr CColor kHighlightTextColour{255, 255, 255, 255};
constexpr CCoord kTextPadding = 6;

CCoord entryHeight(const COptionMenu::Entry& e)
{
    return (e.flags & COptionMenu::kMenuSeparator) ? MenuOverlay::kSeparatorHeight : MenuOverlay::kItemHeight;
}

// Sums the heights of the entries from index from to the end; scrollBy uses it to find how far a
// panel can scroll.
CCoord entriesHeight(COptionMenu* menu, int32_t from = 0)
{
    CCoord height = 0;
    for (int32_t i = from; i < menu->getNbEntries(); ++i) height += entryHeight(*menu->getEntry(i));
    return height;
}

// Scrolling strips: an arrow pointing up or down, dim at that end.
void drawArrow(CDrawContext* context, const CRect& strip, bool up, bool live)
{
    // The arrow is centred in the strip, 10 wide and 6 tall; live is false when no more entries
    // lie that way, which dims it.
    const CCoord x = (strip.left + strip.right) / 2, y = (strip.top + strip.bottom) / 2;
    const CCoord tip = up ? y - 3 : y + 3, base = up ? y + 3 : y - 3;
    context->setFrameColor(live ? ModalOverlay::kTextColour : kDimTextColour);
    context->drawLine({x - 5, base}, {x, tip});
    context->drawLine({x, tip}, {x + 5, base});
}

// The border as four strips inside the panel: a panel moved against the
// frame's edge shows it whole (a stroked rectangle's lines may lie on the
// pixels just outside it, which the frame does not have there).
void drawBorder(CDrawContext* context, const CRect& r)
{
    context->setFillColor(ModalOverlay::kBorderColour);
    // The top and bottom strips span the full width, and the side strips leave out their end
    // pixels, which the top and bottom already cover.
    for (const CRect& side : {CRect(r.left, r.top, r.right, r.top + 1), CRect(r.left, r.bottom - 1, r.right, r.bottom),
                              CRect(r.left, r.top + 1, r.left + 1, r.bottom - 1),
                              CRect(r.right - 1, r.top + 1, r.right, r.bottom - 1)})
        context->fillRect(side);
}

}  // namespace

MenuOverlay::MenuOverlay(COptionMenu* m, const CRect& frameSize, MenuOverlayPresenter* p)
    : ModalOverlay(frameSize), menu(m), presenter(p)
{
    // The overlay keeps menu until its destructor, which gives the reference back with forget.
    menu->remember();
    const CRect control = menu->frameRect();
    CRect panel = panelSize(menu);
    // Under the control (its right edges lined up for kRightAlignedPopup),
    // moved only as far as the frame's edges need.
    const bool right = (menu->getStyle() & COptionMenu::kRightAlignedPopup) != 0;
    // For example, with a control spanning 100..200 and a panel 150 wide, a right-aligned panel
    // starts at 50 and any other at 100. In both cases its top is the control's bottom.
    panel.offset(right ? control.right - panel.width() : control.left, control.bottom);
    // fitted may cut the panel to the frame's height, which makes it scroll; the menu's current
    // entry starts highlighted.
    panels.push_back({menu, fitted(panel), menu->getCurrent()});
    keepInSight(0, menu->getCurrent());
}

MenuOverlay::~MenuOverlay()
{
    // Removes the map entry only while it still names this overlay, because present may have put a
    // newer overlay for the same menu there.
    auto found = presenter->open.find(menu);
    if (found != presenter->open.end() && found->second == this) presenter->open.erase(found);
    menu->forget();
}

CRect MenuOverlay::panelSize(COptionMenu* shown) const
{
    // The width is the widest title plus the check and arrow columns and padding on both sides.
    // The 2 added to the height covers the one-pixel border at the top and bottom.
    CCoord width = 0, height = 0;
    for (int32_t i = 0; i < shown->getNbEntries(); ++i) {
        const COptionMenu::Entry* e = shown->getEntry(i);
        width = std::max(width, textWidth(e->title));
        height += entryHeight(*e);
    }
    width += kCheckColumn + kArrowColumn + 2 * kTextPadding;
    // The root panel is at least as wide as the menu asks.
    if (shown == menu) width = std::max(width, menu->getWidth());
    return CRect(0, 0, width, height + 2);
}

CRect MenuOverlay::fitted(CRect r) const
{
    // Moved inside the frame; taller than the frame: as tall, and scrolled.
    if (r.right > size.right) r.offset(size.right - r.right, 0);
    if (r.left < size.left) r.offset(size.left - r.left, 0);
    if (r.bottom > size.bottom) r.offset(0, size.bottom - r.bottom);
    if (r.top < size.top) r.offset(0, size.top - r.top);
    if (r.bottom > size.bottom) r.bottom = size.bottom;
    return r;
}

MenuOverlay::Panel MenuOverlay::besideEntry(COptionMenu* sub, size_t parent, int32_t index) const
{
    const Panel& p = panels[parent];
    CRect r = panelSize(sub);
    // The 1 subtracted accounts for the border, so the sub-menu's first entry lines up with the
    // parent entry that opened it.
    r.offset(0, entryRect(parent, index).top - 1);
    // A sub-menu opens on the side its parent opened to (the right at
    // first), else on the other side, where it covers no open panel; where
    // neither side is free (a narrow frame, three levels deep), beyond the
    // whole row of open panels, on the parent's side first.
    const CCoord width = r.width(), rightLeft = p.rect.right, leftLeft = p.rect.left - width;
    // This is the span covered by all open panels up to the parent; panels after the parent were
    // already closed by openSubMenu.
    CCoord leftmost = p.rect.left, rightmost = p.rect.right;
    for (size_t k = 0; k <= parent; ++k) {
        leftmost = std::min(leftmost, panels[k].rect.left);
        rightmost = std::max(rightmost, panels[k].rect.right);
    }
    const std::pair<CCoord, bool> beside[2] = {{rightLeft, false}, {leftLeft, true}};
    const std::pair<CCoord, bool> beyond[2] = {{rightmost, false}, {leftmost - width, true}};
    // The side the parent opened to is tried first, both for the beside placement and for the
    // beyond placement.
    const size_t first = p.leftward ? 1 : 0;
    for (const auto& [left, leftward] :
         {beside[first], beside[1 - first], beyond[first], beyond[1 - first]}) {
        CRect placed = r;
        placed.offset(left, 0);
        placed = fitted(placed);
        // A placement is free only when fitted did not have to shift it sideways and it overlaps
        // none of the open panels.
        const bool free = placed.left == left && std::none_of(panels.begin(), panels.begin() + long(parent) + 1,
                                                              [&](const Panel& open) {
                                                                  return open.rect.rectOverlap(placed);
                                                              });
        if (free) return {sub, placed, -1, 0, leftward};
    }
    // No room anywhere: the side with more of it, moved inside the frame.
    const bool rightFits = rightLeft + width <= size.right, leftFits = leftLeft >= size.left;
    // In this fallback, a parent that went left stays left unless only the right side fits, and a
    // parent that went right goes left only when only the left side fits. When neither side fits,
    // the panel goes to whichever side has more room.
    bool leftward = p.leftward ? (leftFits || !rightFits) : (!rightFits && leftFits);
    if (!rightFits && !leftFits) leftward = size.right - p.rect.right < p.rect.left - size.left;
    r.offset(leftward ? leftLeft : rightLeft, 0);
    return {sub, fitted(r), -1, 0, leftward};
}

bool MenuOverlay::scrolls(size_t panel) const
{
    // The 2 is the border, as in panelSize.
    return entriesHeight(panels[panel].menu) + 2 > panels[panel].rect.height();
}

CRect MenuOverlay::entryArea(size_t panel) const
{
    CRect area = panels[panel].rect;
    // The area leaves out the one-pixel border, and in a scrolling panel it also leaves out a
    // strip one item tall at the top and at the bottom.
    area.inset(1, 1);
    if (scrolls(panel)) {
        area.top += kItemHeight;
        area.bottom -= kItemHeight;
    }
    return area;
}

CRect MenuOverlay::entryRect(size_t panel, int32_t index) const
{
    const Panel& p = panels[panel];
    // Positions are counted from the first shown entry. Entries above it get tops above the area,
    // and entries below it get tops that may lie past the area's bottom.
    CCoord top = entryArea(panel).top;
    for (int32_t i = p.first; i < index; ++i) top += entryHeight(*p.menu->getEntry(i));
    for (int32_t i = index; i < p.first; ++i) top -= entryHeight(*p.menu->getEntry(i));
    return CRect(p.rect.left + 1, top, p.rect.right - 1, top + entryHeight(*p.menu->getEntry(index)));
}

int32_t MenuOverlay::entriesInSight(size_t panel) const
{
    const Panel& p = panels[panel];
    const CRect area = entryArea(panel);
    int32_t count = 0;
    // Counts the entries from first whose bottom stays within the area; the first entry that would
    // stick out stops the count.
    for (CCoord top = area.top; p.first + count < p.menu->getNbEntries(); ++count) {
        top += entryHeight(*p.menu->getEntry(p.first + count));
        if (top > area.bottom) break;
    }
    return count;
}

void MenuOverlay::scrollBy(size_t panel, int32_t entries)
{
    Panel& p = panels[panel];
    // The last first entry that still fills the area to the menu's end.
    const CCoord room = entryArea(panel).height();
    int32_t last = p.menu->getNbEntries();
    while (last > 0 && entriesHeight(p.menu, last - 1) <= room) --last;
    const int32_t first = std::clamp(p.first + entries, 0, last);
    if (first == p.first) return;
    p.first = first;
    // Any open sub-panel is closed because its parent entry has moved.
    closePanelsAfter(panel);
    invalid();
}

void MenuOverlay::keepInSight(size_t panel, int32_t index)
{
    Panel& p = panels[panel];
    // An index out of range, such as -1 when the menu has no current entry, leaves the scroll
    // alone.
    if (index < 0 || index >= p.menu->getNbEntries()) return;
    if (index < p.first) p.first = index;
    // Scrolls down one entry at a time until the entry's bottom is within the area.
    const CCoord bottom = entryArea(panel).bottom;
    while (p.first < index && entryRect(panel, index).bottom > bottom) ++p.first;
}

bool MenuOverlay::entryAt(const CPoint& where, size_t& panel, int32_t& index) const
{
    // Later panels lie over earlier ones.
    for (size_t k = panels.size(); k-- > 0;) {
        // Panels are searched from the last one back, because later panels are drawn over earlier
        // ones.
        if (!panels[k].rect.pointInside(where)) continue;
        panel = k;
        index = -1;
        const CRect area = entryArea(k);
        // A point on a panel's border or strips still answers true, so the click does not dismiss
        // the menu. Only the strips of a scrolling panel give kScrollUp or kScrollDown; elsewhere
        // the index stays -1.
        if (where.y < area.top || where.y >= area.bottom) {
            if (scrolls(k)) index = where.y < area.top ? kScrollUp : kScrollDown;
            return true;
        }
        // Only entries in sight can be hit.
        const int32_t end = panels[k].first + entriesInSight(k);
        for (int32_t i = panels[k].first; i < end; ++i)
            if (entryRect(k, i).pointInside(where)) index = i;
        return true;
    }
    return false;
}

void MenuOverlay::closePanelsAfter(size_t panel)
{
    // Resizing here only ever shrinks panels, so it is a no-op when no panel lies after this one.
    if (panels.size() > panel + 1) panels.resize(panel + 1);
}

void MenuOverlay::openSubMenu(size_t panel, int32_t index)
{
    COptionMenu* sub = panels[panel].menu->getSubMenu(index);
    // Deeper panels close even when the entry has no sub-menu or an empty one.
    closePanelsAfter(panel);
    if (!sub || sub->getNbEntries() == 0) return;
    panels.push_back(besideEntry(sub, panel, index));
}

bool MenuOverlay::activate(size_t panel, int32_t index)
{
    const COptionMenu::Entry* e = panels[panel].menu->getEntry(index);
    // Entries that isChoosable rejects, and indices with no entry, do nothing and answer false.
    if (!e || !COptionMenu::isChoosable(*e)) return false;
    if (e->subMenu) {
        openSubMenu(panel, index);
        if (panels.size() > panel + 1) panels.back().highlighted = -1;
        invalid();
        return true;
    }
    // Choosing closes the menu, which takes this overlay out of the frame.
    keepAliveWhile([&] { menu->choose(panels[panel].menu, index); });
    return true;
}

CMouseEventResult MenuOverlay::onMouseDown(CPoint& where, int32_t)
{
    size_t panel = 0;
    int32_t index = -1;
    // A click outside every panel dismisses the menu.
    if (!entryAt(where, panel, index)) {
        keepAliveWhile([this] { menu->dismiss(); });
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (index == kScrollUp || index == kScrollDown) {
        // A page keeps one entry from the previous view in sight and is never less than one. For
        // example, 8 entries in sight scroll by 7.
        const int32_t page = std::max(1, entriesInSight(panel) - 1);
        scrollBy(panel, index == kScrollUp ? -page : page);
    }
    // Only hits on an entry (index 0 or more) activate; clicks on the border do nothing.
    if (index >= 0) activate(panel, index);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool MenuOverlay::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t)
{
    size_t panel = 0;
    int32_t index = -1;
    // The wheel event is always answered true, so it is consumed even when nothing scrolls.
    if (axis != kMouseWheelAxisY || distance == 0 || !entryAt(where, panel, index) || !scrolls(panel)) return true;
    // A turn up (a positive distance) shows the entries above.
    const auto entries = int32_t(std::lround(distance * 3));
    scrollBy(panel, entries != 0 ? -entries : (distance > 0 ? -1 : 1));
    return true;
}

CMouseEventResult MenuOverlay::onMouseMoved(CPoint& where, int32_t)
{
    size_t panel = 0;
    int32_t index = -1;
    if (!entryAt(where, panel, index)) return kMouseEventHandled;
    Panel& p = panels[panel];
    const COptionMenu::Entry* e = p.menu->getEntry(index);
    // Hovering over the border or over an entry that cannot be chosen clears the highlight.
    int32_t wanted = e && COptionMenu::isChoosable(*e) ? index : -1;
    // Nothing changes when the highlight is the same and no deeper panel exists, or when that
    // entry's own sub-menu may stay open.
    if (p.highlighted == wanted && (panels.size() == panel + 1 || (e && e->subMenu))) return kMouseEventHandled;
    p.highlighted = wanted;
    if (e && e->subMenu && COptionMenu::isChoosable(*e)) {
        // A sub-menu that is already showing is not reopened, so moving inside its entry keeps its
        // panel and its scroll.
        if (panels.size() == panel + 1 || panels[panel + 1].menu != e->subMenu) openSubMenu(panel, index);
    } else {
        closePanelsAfter(panel);
    }
    invalid();
    return kMouseEventHandled;
}

void MenuOverlay::moveHighlight(int direction)
{
    // Keys act on the deepest panel.
    Panel& p = panels.back();
    const int32_t count = p.menu->getNbEntries();
    int32_t i = p.highlighted;
    for (int32_t step = 0; step < count; ++step) {
        // The highlight wraps at both ends. For example, with 5 entries, i = 4 going down gives 0,
        // and with no highlight the search starts at the first or the last entry. At most count
        // steps are taken, so a menu with nothing choosable keeps its highlight.
        i = i < 0 ? (direction > 0 ? 0 : count - 1) : (i + direction + count) % count;
        if (COptionMenu::isChoosable(*p.menu->getEntry(i))) {
            p.highlighted = i;
            keepInSight(panels.size() - 1, i);
            break;
        }
    }
    invalid();
}

namespace {

bool allDigits(const std::string& text)
{
    // The limit of at most nine digits keeps every such number within a long for std::stol.
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The numbers of a menu whose selectable entries are all numbers (sizes,
// counts), by entry index; empty when one is no number.
std::vector<std::pair<int32_t, long>> numberEntries(COptionMenu& menu)
{
    std::vector<std::pair<int32_t, long>> numbers;
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        const COptionMenu::Entry& e = *menu.getEntry(i);
        if (!COptionMenu::isChoosable(e)) continue;
        // A single choosable entry that is not a number turns number mode off for the whole menu.
        if (!allDigits(e.title)) return {};
        numbers.emplace_back(i, std::stol(e.title));
    }
    return numbers;
}

// The entry equal to typed, else the one nearest it (a tie goes to the
// smaller); numbers is not empty.
int32_t nearestNumberEntry(const std::vector<std::pair<int32_t, long>>& numbers, long typed)
{
    // For example, with entries 8, 16 and 32 and typed 24, the distances are 16, 8 and 8; the tie
    // goes to 16.
    const auto nearest = std::min_element(numbers.begin(), numbers.end(), [typed](const auto& a, const auto& b) {
        const long da = std::labs(a.second - typed), db = std::labs(b.second - typed);
        return da < db || (da == db && a.second < b.second);
    });
    return nearest->first;
}

}  // namespace

void MenuOverlay::typeAhead(char c)
{
    Panel& p = panels.back();
    // Finds the first choosable entry whose title starts with prefix, ignoring letter case; -1
    // when there is none.
    const auto begins = [&](const std::string& prefix) -> int32_t {
        for (int32_t i = 0; i < p.menu->getNbEntries(); ++i) {
            const COptionMenu::Entry& e = *p.menu->getEntry(i);
            if (!COptionMenu::isChoosable(e) || e.title.size() < prefix.size()) continue;
            if (std::equal(prefix.begin(), prefix.end(), e.title.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return i;
        }
        return -1;
    };
    // Number mode applies while typed plus the new character is all digits.
    if (const auto numbers = numberEntries(*p.menu); !numbers.empty() && allDigits(typed + c)) {
        // Digits go on the number until it passes the largest entry; then
        // the digit starts a new one.
        const long largest =
            std::max_element(numbers.begin(), numbers.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
                ->second;
        // For example, with entries from 8 to 128, typing "12" and then '8' gives 128, which is
        // kept; typing '4' after that would give 1284, which is too large, so the typed text
        // restarts as "4".
        typed = std::stol(typed + c) > largest ? std::string(1, c) : typed + c;
        p.highlighted = nearestNumberEntry(numbers, std::stol(typed));
        keepInSight(panels.size() - 1, p.highlighted);
        invalid();
        return;
    }
    typed += c;
    int32_t found = begins(typed);
    // When the longer prefix matches nothing, the search starts over from the new character alone.
    // If that fails too, the typed text is cleared and the highlight stays.
    if (found < 0) {
        typed.assign(1, c);
        found = begins(typed);
    }
    if (found < 0) {
        typed.clear();
        return;
    }
    p.highlighted = found;
    keepInSight(panels.size() - 1, found);
    invalid();
}

int32_t MenuOverlay::onKeyDown(VstKeyCode& key)
{
    const size_t last = panels.size() - 1;
    // A printable non-space character with no virtual key goes to type-ahead; any other key clears
    // the typed prefix.
    if (key.virt == 0 && key.character > ' ' && key.character < 127) {
        typeAhead(static_cast<char>(key.character));
        return 1;
    }
    typed.clear();
    switch (key.virt) {
        case VKEY_ESCAPE: keepAliveWhile([this] { menu->dismiss(); }); break;
        case VKEY_UP: moveHighlight(-1); break;
        case VKEY_DOWN: moveHighlight(1); break;
        case VKEY_LEFT:
            // Left closes the deepest sub-panel but never the root panel.
            if (last > 0) {
                panels.pop_back();
                invalid();
            }
            break;
        case VKEY_RIGHT:
            if (panels[last].menu->getSubMenu(panels[last].highlighted)) activate(last, panels[last].highlighted);
            break;
        case VKEY_RETURN:
        case VKEY_ENTER:
            if (panels[last].highlighted >= 0) activate(last, panels[last].highlighted);
            break;
        default: break;
    }
    return 1;
}

void MenuOverlay::draw(CDrawContext* context)
{
    for (size_t k = 0; k < panels.size(); ++k) {
        const Panel& p = panels[k];
        // Panels are painted in order, so sub-panels cover their parents.
        context->setFillColor(kPanelColour);
        context->fillRect(p.rect);
        drawBorder(context, p.rect);
        context->setLineWidth(1);
        if (scrolls(k)) {
            const CRect area = entryArea(k);
            // Each strip's arrow is live only while entries lie beyond that edge.
            drawArrow(context, CRect(area.left, area.top - kItemHeight, area.right, area.top), true, p.first > 0);
            drawArrow(context, CRect(area.left, area.bottom, area.right, area.bottom + kItemHeight), false,
                      p.first + entriesInSight(k) < p.menu->getNbEntries());
        }
        const int32_t end = p.first + entriesInSight(k);
        for (int32_t i = p.first; i < end; ++i) {
            const COptionMenu::Entry& e = *p.menu->getEntry(i);
            const CRect r = entryRect(k, i);
            if (e.flags & COptionMenu::kMenuSeparator) {
                const CCoord y = (r.top + r.bottom) / 2;
                context->setFrameColor(kBorderColour);
                context->drawLine({r.left + 4, y}, {r.right - 4, y});
                continue;
            }
            // The highlight is shown only on an entry that can be chosen.
            const bool lit = i == p.highlighted && COptionMenu::isChoosable(e);
            if (lit) {
                context->setFillColor(kHighlightColour);
                context->fillRect(r);
            }
            const CColor ink = lit ? kHighlightTextColour : COptionMenu::isChoosable(e) ? kTextColour : kDimTextColour;
            context->setFrameColor(ink);
            context->setFontColor(ink);
            if (p.menu->showsCheckMark(i)) {
                // A tick in the check column.
                const CCoord x = r.left + 4, y = r.top + r.height() / 2;
                context->drawLine({x, y}, {x + 3, y + 4});
                context->drawLine({x + 3, y + 4}, {x + 9, y - 4});
            }
            // The title sits between the check column and the sub-menu arrow column; title entries
            // are centred.
            CRect text(r.left + kCheckColumn + kTextPadding, r.top, r.right - kArrowColumn, r.bottom);
            context->drawString(e.title, text, (e.flags & COptionMenu::kMenuTitle) ? kCenterText : kLeftText);
            if (e.subMenu) {
                // An arrow pointing to the sub-menu's side.
                const CCoord x = r.right - kArrowColumn + 4, y = r.top + r.height() / 2;
                context->drawLine({x, y - 4}, {x + 4, y});
                context->drawLine({x + 4, y}, {x, y + 4});
            }
        }
    }
    setDirty(false);
}

MenuOverlayPresenter& MenuOverlayPresenter::shared()
{
    static MenuOverlayPresenter presenter;
    return presenter;
}

void MenuOverlayPresenter::present(COptionMenu* menu)
{
    CFrame* frame = menu->getFrame();
    if (!frame) return;
    // After setModalView the frame owns the overlay, and open records it so withdraw can find it
    // later.
    auto* overlay = new MenuOverlay(menu, frame->getViewSize(), this);
    open[menu] = overlay;
    frame->setModalView(overlay);  // the frame holds the overlay from here
    frame->invalid();
}

void MenuOverlayPresenter::withdraw(COptionMenu* menu)
{
    MenuOverlay* overlay = overlayOf(menu);
    if (!overlay) return;
    CFrame* frame = overlay->getFrame();
    open.erase(menu);
    // The modal view is cleared only while it is still this overlay.
    if (frame && frame->getModalView() == overlay) {
        frame->setModalView(nullptr);
        frame->invalid();
    }
}

MenuOverlay* MenuOverlayPresenter::overlayOf(COptionMenu* menu) const
{
    auto found = open.find(menu);
    return found == open.end() ? nullptr : found->second;
}
