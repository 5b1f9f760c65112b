#pragma once
// A text button that opens a menu built when it is pressed: the menu joins
// the button's container at the pointer for as long as it is open, so the
// frame's menu presenter shows it. A choice reaches the target as the kit
// reports it: under the tag of the (sub-)menu it was made in, with the
// item's index as the value.

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"

#include <functional>
#include <string>

class COptionMenu;

namespace rareri {

class MenuButton : public CControl {
public:
    // build: fills (and checks) the menu before each opening.
    MenuButton(const CRect& rect, const stbtt_fontinfo* font, std::string title, COptionMenu* menu,
               std::function<void(COptionMenu&)> build, CControlListener* target);
    ~MenuButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "MenuButton" || CControl::isTypeOf(name); }
    COptionMenu* getMenu() const { return menu; }

private:
    void dropMenu();

    const stbtt_fontinfo* font;
    std::string title;
    COptionMenu* menu;
    std::function<void(COptionMenu&)> build;
    bool menuAdded = false;
};

}  // namespace rareri
