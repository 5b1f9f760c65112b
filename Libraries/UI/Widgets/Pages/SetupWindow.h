#pragma once
// The vertical tab strip of the setup page: up to eight tabs, 25 pixels
// apart below a 25-pixel top strip; the value is the selected tab's index.
// A click selects the tab under it (the top strip counts as the first tab).

#include "Platform/kit/CControl.h"

#include <string>
#include <vector>

struct stbtt_fontinfo;

class SetupWindow : public CControl {
public:
    static constexpr int kMaxTabs = 8;

    // tabText: one tab per line that ends with a line break (text after the
    // last break is ignored); null gives the four default tabs.
    SetupWindow(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                const char* tabText = nullptr);

    int getTabCount() const { return int(tabs.size()); }
    // Selects a tab; -1 selects the last. Indexes outside the tabs change
    // nothing.
    void setCurrentTab(int index);
    const std::string& getTabName(int index) const { return tabs[size_t(index)]; }
    // Whether the tab (1-based, as drawn) is tinted: every tab but the
    // selected one.
    bool isTabTinted(int tab) const { return tab != int(value) + 1; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override { return name == "SetupWindow" || CControl::isTypeOf(name); }

private:
    const stbtt_fontinfo* font;
    std::vector<std::string> tabs;
};
