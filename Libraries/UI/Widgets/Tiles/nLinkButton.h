#pragma once
// A tile button that links two controls: a left click reports the link
// state under the link tag (1 linked one way, then alternating with 2); once
// linked, a right click opens "Relink" and the two copy directions, reported
// as entries 0, 1 and 2 under the button's own tag.

#include "Libraries/UI/Widgets/Tiles/TiledControls.h"

#include <array>
#include <string>

class nLinkButton : public COptionMenu, public nTiledButton {
public:
    // texts: three labels separated by the two characters backslash-n: the
    // unlinked label, then the names of the two linked sides.
    nLinkButton(const CRect& rect, CControlListener* listener, int32_t linkTag, CBitmap* tile,
                const stbtt_fontinfo* font, int32_t tag, const char* texts);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    void setValue(float v) override;
    const std::string& currentLabel() const;

private:
    int32_t linkTag;
    std::array<std::string, 3> texts;
};
