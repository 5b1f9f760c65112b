/*
 * Two option menus with a tile face. tiledOSMenu lists factors, a separator and an "Offline"
 * submenu. The submenu is a separate menu with its own tag; it is added to the parent container on
 * the first attach, and released here only if that never happened. tiledListenMenu lists the
 * listening modes and draws a glyph beside the mode's short name. A right or Control click on it
 * reports value 0 under its own tag.
 */
#include "Libraries/UI/Widgets/Tiles/TiledModeMenus.h"

#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "Platform/kit/CViewContainer.h"

namespace {

constexpr const char* kFactors[] = {"x1", "x2", "x4", "x8", "x16"};
// The kit's check style on top of the tile style: the chosen entry is ticked.
constexpr int32_t kCheckedMenuStyle = 1025;

}  // namespace

tiledOSMenu::tiledOSMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                         const stbtt_fontinfo* font, int32_t offlineTag)
    : tiledMenuBase(rect, listener, tag, tile, font, nullptr, kTileMenuStyle),
      offline(new COptionMenu(CRect(), listener, offlineTag, nullptr, nullptr, kCheckedMenuStyle))
{
    for (const char* factor : kFactors) addEntry(factor);
    addSeparator();
    addEntry(offline, "Offline");
    offline->addEntry("As Realtime");
    for (const char* factor : kFactors) offline->addEntry(factor);
    // Both menus start at their first entry, "x1" and "As Realtime".
    setCurrent(0);
    offline->setCurrent(0);
}

tiledOSMenu::~tiledOSMenu()
{
    // Until a container took it, the submenu's first reference is ours.
    if (!offlineInContainer) offline->forget();
}

// Indices past the five factors wrap around: the separator at 5 shows "x1", and "Offline" at 6
// shows "x2".
std::string tiledOSMenu::currentLabel() const { return kFactors[shownIndex() % 5]; }

bool tiledOSMenu::attached(CView* parent)
{
    const bool result = tiledMenuBase::attached(parent);
    // Only the first attach to a container adds the submenu, so attaching again never adds it
    // twice.
    if (!offlineInContainer && parent && parent->isContainer()) {
        static_cast<CViewContainer*>(parent)->addView(offline);
        offlineInContainer = true;
    }
    return result;
}

CMouseEventResult tiledOSMenu::onMouseDown(CPoint& where, int32_t buttons)
{
    const int32_t chosen = offline->getCurrent();
    // The tick marks are reset to the submenu's current entry before anything opens.
    for (int32_t i = 0; i < offline->getNbEntries(); ++i) offline->checkEntry(i, i == chosen);
    if (isRightOrControlClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

tiledListenMenu::tiledListenMenu(const CRect& rect, CControlListener* listener, int32_t tag, CBitmap* tile,
                                 const stbtt_fontinfo* font, int32_t rightClickTag)
    : tiledMenuBase(rect, listener, tag, tile, font, nullptr, kTileMenuStyle), rightClickTag(rightClickTag)
{
    for (const char* entry : {"S/C EQ", "Split-band", "Output", "Pass-band", "Difference"}) addEntry(entry);
}

std::string tiledListenMenu::currentLabel() const
{
    static const char* const labels[5] = {"S/C EQ", "SPLIT", "OUTPUT", "PASS", "DIFF"};
    return labels[shownIndex() % 5];
}

void tiledListenMenu::draw(CDrawContext* context)
{
    drawTiles(context, size, showsActiveTile() ? activeTile : normalTile);
    // The headphones glyph, then the mode's short name beside it.
    drawLabel(context, CRect(size.left, size.top, size.left + 24, size.bottom), "\xC5\x87", false);
    drawLabel(context, CRect(size.left + 18, size.top, size.right, size.bottom), currentLabel().c_str(), false);
    setDirty(false);
}

CMouseEventResult tiledListenMenu::onMouseDown(CPoint& where, int32_t buttons)
{
    if (isRightOrControlClick(buttons)) {
        // A temporary control carries rightClickTag, so the listener sees that tag with value 0.
        // It lives only for this call.
        CTagUpdate report(CRect(), listener, rightClickTag);
        report.setValue(0);
        if (listener) listener->valueChanged(&report);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return COptionMenu::onMouseDown(where, buttons);
}
