/*
 * Builds preset menus whose face is a separate name-text view created by the subclass constructors
 * and owned by the menu. The menu draws, attaches and removes that view along with itself and
 * forwards rename clicks to it, while ordinary left clicks open the preset pop-up. The TrueType
 * variant adds a frame, a placeholder when the name is empty, and clears the selection from
 * trailing action entries before opening.
 */
#include "Libraries/UI/Widgets/Menus/PresetMenus.h"

#include "Libraries/UI/Widgets/Text/CEQText.h"
#include "Libraries/UI/Widgets/Base/TextWidgetColours.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CDrawContext.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"

CPresetNameMenu::CPresetNameMenu(const CRect& rect, CControlListener* listener, int32_t tag, CTTText* nameText)
    : CPresetSubMenu(rect, listener, tag), nameText(nameText)
{
    setStyle(kCheckStyle);
}

// The name view passed to the constructor is released here.
CPresetNameMenu::~CPresetNameMenu() { nameText->forget(); }

void CPresetNameMenu::draw(CDrawContext* context)
{
    // Background first, then the name, then the highlight on top of both.
    if (background) background->draw(context, size);
    nameText->draw(context);
    drawHighlight(context, size);
    setDirty(false);
}

CMouseEventResult CPresetNameMenu::onMouseDown(CPoint& where, int32_t buttons)
{
    // A right click, or a left click with kApple held, goes to the name view as a double click
    // instead of opening the pop-up.
    const bool rename = (buttons & kRButton) || ((buttons & kLButton) && (buttons & kApple));
    if (rename) return nameText->onMouseDown(where, kDoubleClick);
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    openPopup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CPresetNameMenu::setValue(float v)
{
    // setDirty so the menu redraws after the base class moves the selection.
    CPresetSubMenu::setValue(v);
    setDirty(true);
}

bool CPresetNameMenu::attached(CView* parent)
{
    const bool result = CPresetSubMenu::attached(parent);
    // The name view is not a subview, so it is attached after the menu and removed before it,
    // mirroring the menu's own lifecycle.
    nameText->attached(parent);
    return result;
}

bool CPresetNameMenu::removed(CView* parent)
{
    nameText->removed(parent);
    return CPresetSubMenu::removed(parent);
}

void CPresetNameMenu::setPresetName(const char* text)
{
    nameText->setText(text);
    setDirty(true);
}

CPresetMenu::CPresetMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* bitmapFont,
                         int32_t nameTag, CBitmap* background)
    : CPresetNameMenu(rect, listener, tag, new CEQText(rect, listener, nameTag, bitmapFont, nullptr, 0, 0, 0))
{
    // The cast holds because this constructor created the view as a CEQText.
    static_cast<CEQText*>(nameText)->setNameStyle(0xc0c0c0);
    if (background) setBackground(background);
}

CTTPresetMenu::CTTPresetMenu(const CRect& rect, CControlListener* listener, int32_t tag, int32_t nameTag,
                             const stbtt_fontinfo* font)
    : CPresetNameMenu(rect, listener, tag,
                      new CTTText(rect, listener, nameTag, nullptr, font, 1, 0.1, 0, kCenterText, 9, 0xff87a7bf, false,
                                  kDarkUnitBlue, 0, true)),
      font(font)
{}

void CTTPresetMenu::draw(CDrawContext* context)
{
    context->setFrameColor(colorFromWord(0xff42423f));
    context->drawRect(size, kDrawStroked);
    // The "PRESETS" placeholder is drawn only while the name text is empty, beneath the name
    // view's own drawing.
    if (nameText->getText().empty())
        drawTTString(context, size, font, "PRESETS", 1, true, 9, 0, kDarkUnitBlue, placeholderBitmap.get(), 0,
                     kNoOutline);
    CPresetNameMenu::draw(context);
}

void CTTPresetMenu::openPopup()
{
    // If the current entry is one of the last actionEntries entries, the value is reset to -1 so
    // no action shows as current. Example: 10 entries and 2 actions reset a current of 8 or 9.
    if (getCurrent() >= getNbEntries() - actionEntries) setValue(-1);
    popup();
}

void CTTPresetMenu2::draw(CDrawContext* context)
{
    // This variant draws a black fill and two edge lines, with no background bitmap and no
    // placeholder.
    context->setFillColor(kBlackCColor);
    context->fillRect(size);
    context->setFrameColor(colorFromWord(0xff272720));
    context->drawLine({size.left, size.top}, {size.left, size.bottom - 1});
    context->setFrameColor(colorFromWord(0xff42423f));
    context->drawLine({size.left - 1, size.top}, {size.right - 1, size.top});
    nameText->draw(context);
    drawHighlight(context, size);
    setDirty(false);
}
