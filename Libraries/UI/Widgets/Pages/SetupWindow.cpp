// The setup page's tab strip.

#include "Libraries/UI/Widgets/Pages/SetupWindow.h"

#include "Libraries/UI/Widgets/Base/TextLabelSlot.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

#include <cmath>

namespace {

// The half-transparent grey goes behind the top strip and below the last tab; kTabTint covers the
// unselected tabs.
constexpr CColor kStripGrey{128, 128, 128, 128};
constexpr CColor kTabTint{134, 166, 190, 128};

}  // namespace

SetupWindow::SetupWindow(const CRect& rect, CControlListener* listener, int32_t tag, const stbtt_fontinfo* font,
                         const char* tabText)
    : CControl(rect, listener, tag), font(font)
{
    if (!tabText) {
        tabs = {"Advanced DSP", "Instance Prefs", "Global Prefs", "About/Credits"};
    } else {
        std::string text = tabText;
        // Only text ended by a line break counts, and at most kMaxTabs tabs are taken. Example:
        // "A\n\nB" gives "A" and an empty tab, and "B" is dropped.
        for (size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos && tabs.size() < kMaxTabs;
             from = at + 1)
            tabs.push_back(text.substr(from, at - from));
    }
    setTransparency(true);
}

void SetupWindow::draw(CDrawContext* context)
{
    auto fill = [&](CCoord left, CCoord top, CCoord right, CCoord bottom, CColor colour) {
        context->setFillColor(colour);
        context->fillRect(CRect(size.left + left, size.top + top, size.left + right, size.top + bottom));
    };
    const int count = getTabCount();
    // Example with 4 tabs: the strip covers rows 0 to 25, tab 2's tint rows 51 to 74, and the
    // lower grey starts at row 126.
    fill(0, 0, 150, 25, kStripGrey);
    for (int i = 1; i <= count; ++i)
        if (isTabTinted(i)) fill(0, 26 + 25 * (i - 1), 150, 49 + 25 * (i - 1), kTabTint);
    fill(0, 25 * count + 26, 150, size.height() - 3, kStripGrey);
    // Tab i's text box is the 25-pixel band starting at 25 + 25i, one pixel above its tint band.
    for (int i = 0; i < count; ++i)
        drawTTString(context, CRect(size.left + 10, size.top + 25 + 25 * i, size.right, size.top + 50 + 25 * i), font,
                     tabs[size_t(i)].c_str(), 0, true, 12, 0, 0xFFFFFF, nullptr, 0, kNoOutline);
    CControl::draw(context);
}

void SetupWindow::setCurrentTab(int index)
{
    // With no tabs, -1 becomes -1 again and the check below ignores it.
    if (index == -1) index = getTabCount() - 1;
    if (index < 0 || index >= getTabCount()) return;
    value = float(index);
    setDirty();
}

CMouseEventResult SetupWindow::onMouseDown(CPoint& where, int32_t buttons)
{
    if (!(buttons & kLButton) || !size.pointInside(where)) return kMouseEventNotHandled;
    // The top strip (above the first tab) also selects the first tab.
    const int index = int(std::trunc((where.y - size.top) / 25.0 - 1.0));
    if (index >= 0 && index < getTabCount()) {
        value = float(index);
        if (listener) listener->valueChanged(this);
        invalid();
    }
    // A click inside the window but below the last tab is still reported as handled.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
