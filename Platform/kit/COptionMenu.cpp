/*
 * Keeps a menu's entries (title, flags, optional sub-menu) and holds the current choice as the
 * control's value, -1 for none. popup marks the menu open and hands it to the installed presenter,
 * if there is one. choose takes a pick from this menu or any sub-menu below it: it closes the
 * menu, sets the picked menu's value, records the pick in every menu on the path down to it, and
 * tells the listener. Entries hold a reference to their sub-menus, released when the entry is
 * removed.
 */
#include "Platform/kit/COptionMenu.h"

#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

#include <atomic>

namespace {
std::atomic<COptionMenuPresenter*> presenter{nullptr};
}

void setOptionMenuPresenter(COptionMenuPresenter* p) { presenter.store(p); }
COptionMenuPresenter* getOptionMenuPresenter() { return presenter.load(); }

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* backgroundClicked, int32_t style)
    : CParamDisplay(size, background, style), backgroundClicked(backgroundClicked)
{
    this->listener = listener;
    this->tag = tag;
    // -1: no entry is current until one is set or chosen.
    value = -1;
    if (backgroundClicked) backgroundClicked->remember();
}

COptionMenu::~COptionMenu()
{
    dismiss();
    removeAllEntry();
    if (backgroundClicked) backgroundClicked->forget();
}

int32_t COptionMenu::addEntry(const char* title, int32_t index, int32_t flags)
{
    Entry entry{title ? title : "", flags};
    // A title of "-" makes the entry a separator, whatever flags were given.
    if (entry.title == "-") entry.flags |= kMenuSeparator;
    // An index out of range appends, and the answer is where the entry went. With 3 entries, an
    // index of 7 lands at 3.
    if (index < 0 || index > getNbEntries()) index = getNbEntries();
    entries.insert(entries.begin() + index, std::move(entry));
    return index;
}

int32_t COptionMenu::addEntry(COptionMenu* subMenu, const char* title)
{
    int32_t index = addEntry(title);
    if (subMenu) {
        subMenu->remember();
        // This reference is released in removeEntry; a null sub-menu leaves a plain entry.
        entries[size_t(index)].subMenu = subMenu;
    }
    return index;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries()) return false;
    if (COptionMenu* sub = entries[size_t(index)].subMenu) {
        // lastMenu must not be left pointing into a sub-menu that can go away with this reference.
        if (lastMenu && sub->contains(lastMenu)) lastMenu = nullptr;
        sub->forget();
    }
    entries.erase(entries.begin() + index);
    // A current index that now lies past the end resets to none.
    if (getCurrent() >= getNbEntries()) value = -1;
    return true;
}

void COptionMenu::removeAllEntry()
{
    while (!entries.empty()) removeEntry(getNbEntries() - 1);
    value = -1;
    lastMenu = nullptr;
    lastIndex = -1;
}

const COptionMenu::Entry* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? &entries[size_t(index)] : nullptr;
}

bool COptionMenu::setEntryTitle(int32_t index, const char* title)
{
    if (!getEntry(index)) return false;
    entries[size_t(index)].title = title ? title : "";
    setDirty(true);
    return true;
}

bool COptionMenu::checkEntry(int32_t index, bool checked)
{
    if (!getEntry(index)) return false;
    int32_t& flags = entries[size_t(index)].flags;
    flags = checked ? flags | kMenuChecked : flags & ~kMenuChecked;
    return true;
}

bool COptionMenu::isCheckEntry(int32_t index) const
{
    const Entry* e = getEntry(index);
    return e && (e->flags & kMenuChecked);
}

bool COptionMenu::showsCheckMark(int32_t index) const
{
    // kCheckStyle alone also marks the current entry. With kMarksOwnEntries, only entries checked
    // through checkEntry show a mark.
    const bool checksCurrent = (getStyle() & (kCheckStyle | kMarksOwnEntries)) == kCheckStyle;
    return isCheckEntry(index) || (checksCurrent && getEntry(index) && index == getCurrent());
}

bool COptionMenu::setEntryDisabled(int32_t index, bool disabled)
{
    if (!getEntry(index)) return false;
    int32_t& flags = entries[size_t(index)].flags;
    flags = disabled ? flags | kMenuDisabled : flags & ~kMenuDisabled;
    return true;
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const
{
    const Entry* e = getEntry(index);
    return e ? e->subMenu : nullptr;
}

bool COptionMenu::setCurrent(int32_t index)
{
    if (index < -1 || index >= getNbEntries()) return false;
    value = float(index);
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float v)
{
    int32_t index = int32_t(v);
    // The float is truncated toward zero, so 2.9 selects entry 2, and anything outside the entries
    // becomes -1. Unlike setCurrent, this does not mark the menu dirty.
    value = index >= 0 && index < getNbEntries() ? float(index) : -1.0f;
}

const char* COptionMenu::getCurrentText() const
{
    const Entry* e = getEntry(getCurrent());
    return e ? e->title.c_str() : "";
}

bool COptionMenu::popup()
{
    if (entries.empty()) return false;
    open = true;
    lastMenu = nullptr;
    lastIndex = -1;
    setDirty(true);  // a menu may look different while open
    if (COptionMenuPresenter* p = presenter.load()) p->present(this);
    return true;
}

void COptionMenu::dismiss()
{
    // Returns at once when the menu is not open, so the destructor can call it in any state.
    if (!open) return;
    open = false;
    setDirty(true);
    if (COptionMenuPresenter* p = presenter.load()) p->withdraw(this);
}

bool COptionMenu::contains(const COptionMenu* menu) const
{
    if (menu == this) return true;
    // Searches the whole sub-menu tree, depth first.
    for (const Entry& e : entries)
        if (e.subMenu && e.subMenu->contains(menu)) return true;
    return false;
}

bool COptionMenu::choose(COptionMenu* menu, int32_t index)
{
    // The pick is refused for a menu outside this tree, for an entry that opens a sub-menu, and
    // for an entry that isChoosable rejects.
    if (!menu || !contains(menu)) return false;
    const Entry* e = menu->getEntry(index);
    if (!e || e->subMenu || !isChoosable(*e)) return false;
    // The menu is closed before the listener runs.
    dismiss();
    // Through setValue, so that menus which show their value follow.
    menu->setValue(float(index));
    menu->setDirty(true);
    rememberChoice(menu, index);
    // The listener may rebuild this menu and so drop the sub-menu it is given.
    menu->remember();
    if (listener) listener->valueChanged(menu);
    menu->forget();
    return true;
}

bool COptionMenu::rememberChoice(COptionMenu* menu, int32_t index)
{
    bool onTheWay = menu == this;
    // Searches down until it finds the menu. Each menu on the way back up, including menu itself,
    // records the pick, so getLastItemMenu on the top menu answers with the deepest menu and its
    // index.
    for (size_t i = 0; i < entries.size() && !onTheWay; ++i)
        onTheWay = entries[i].subMenu && entries[i].subMenu->rememberChoice(menu, index);
    if (!onTheWay) return false;
    lastMenu = menu;
    lastIndex = index;
    return true;
}

COptionMenu* COptionMenu::getLastItemMenu(int32_t& index) const
{
    index = lastIndex;
    return lastMenu;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, int32_t buttons)
{
    // Only the left button opens the menu; the press is finished once the menu is open.
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::draw(CDrawContext* context)
{
    CBitmap* saved = background;
    // The clicked background is swapped in only for this draw while the menu is open, and the
    // normal one is restored afterwards.
    if (open && backgroundClicked) background = backgroundClicked;
    drawText(context, getCurrentText());
    background = saved;
    setDirty(false);
}
