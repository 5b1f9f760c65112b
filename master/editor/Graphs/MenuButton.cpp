/*
 * Draws its title and, on each press, has the build callback fill the menu, sizes the menu to a
 * one-pixel rectangle at the pointer, adds it to the button's parent container and forwards a left
 * press so it opens. menuAdded is true while the menu sits in that container. Drawing removes the
 * menu once it is no longer open, and a new press or the destructor removes it first.
 */
#include "master/editor/Graphs/MenuButton.h"

#include "master/editor/Graphs/GraphColours.h"
#include "master/editor/Graphs/Paint.h"
#include "Libraries/UI/Widgets/Base/WidgetSettings.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/COptionMenu.h"
#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CViewContainer.h"

#include <utility>

namespace rareri {

MenuButton::MenuButton(const CRect& rect, const stbtt_fontinfo* font, std::string title, COptionMenu* menu,
                       std::function<void(COptionMenu&)> build, CControlListener* target)
    : CControl(rect, nullptr, -1), font(font), title(std::move(title)), menu(menu), build(std::move(build))
{
    setTransparency(true);
    // Choices go to the target as the menu's listener; the button itself has no listener and tag
    // -1.
    menu->setListener(target);
}

MenuButton::~MenuButton()
{
    dropMenu();
    menu->forget();
}

void MenuButton::dropMenu()
{
    if (!menuAdded) return;
    menuAdded = false;
    // The flag is cleared even if the menu has no container parent any more, so removal is never
    // attempted twice.
    if (auto* parent = dynamic_cast<CViewContainer*>(menu->getParentView())) parent->removeView(menu, true);
}

void MenuButton::draw(CDrawContext* context)
{
    // The press marks the button dirty, so a later redraw finds the closed menu here and takes it
    // out of the container.
    if (menuAdded && !menu->isOpen()) dropMenu();
    const CPoint saved = context->offset;
    // paintText draws relative to the context's offset, so the offset is moved to the button's
    // corner and restored afterwards for the views drawn next.
    context->offset.offset(size.left, size.top);
    paintText(context, font, title.c_str(), CRect(0, 0, getWidth(), getHeight()), graph::kLightBlue,
              float(smallFontSize));
    context->offset = saved;
    setDirty(false);
}

CMouseEventResult MenuButton::onMouseDown(CPoint& where, int32_t /*buttons*/)
{
    // Any menu left in the container from an earlier press is removed first, so it is never added
    // twice.
    dropMenu();
    auto* parent = dynamic_cast<CViewContainer*>(getParentView());
    if (!parent) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (build) build(*menu);
    const CRect at(where.x, where.y, where.x + 1, where.y + 1);
    menu->setViewSize(at, false);
    menu->setMouseableArea(at);
    menu->remember();
    parent->addView(menu);
    menuAdded = true;
    CPoint p = where;
    // A copy is passed because onMouseDown takes a non-const point.
    menu->onMouseDown(p, kLButton);
    setDirty(true);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace rareri
