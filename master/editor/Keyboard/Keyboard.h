#pragma once
// The on-screen keyboard: all 128 MIDI keys, horizontally scrolled and
// zoomed, each showing the step it plays in the active scale, the mapped
// range, the tonic positions, the reference key and the sounding notes.
// Pressing and dragging plays notes through the engine; the context menu,
// dragged tuning-table rows and .kbm files edit the mapping with records.
// Everything here runs on the editor's UI thread (events, idle and drawing).

#include "master/editor/Keyboard/KeyGeometry.h"
#include "master/editor/Keyboard/KeyImages.h"
#include "master/editor/Keyboard/KeyMenu.h"
#include "master/editor/Keyboard/KeyStates.h"
#include "master/editor/Keyboard/KeyboardPlayer.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Widgets/Tables/nScrollBox.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/COptionMenu.h"

#include <cJSON.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

class COptionMenu;

namespace rareri {

class Plug;

class Keyboard : public nScrollBox, public CControlListener {
public:
    static constexpr float kKeyTop = 4;
    static constexpr float kLabelRow = 15;
    static constexpr int kMenuTag = 94000;
    static constexpr int kMapToStepTag = 94001;
    static constexpr float kDefaultZoom = 0.25f;

    Keyboard(const CRect& rect, CFrame* frame, CControlListener* listener, const stbtt_fontinfo* font, Plug& plug);
    ~Keyboard() override;

    void setZoom(float zoom);
    float getZoom() const { return zoom; }
    // The scale's mapping, tonic, size or reference changed.
    void refresh() { refreshNeeded = true; setDirty(true); }
    // The engine says a key sounds or stopped.
    void setKeyLit(int note, bool lit);
    bool isKeyLit(int note) const { return lit.count(note) != 0; }
    // Whether a drag of tuning-table rows would lay a step on the key.
    bool isKeyDropHighlighted(int note) const { return dropHighlight.count(note) != 0; }
    void scrollToKey(int note);
    void scrollToDefault() { scrollToKey(48); }
    // The view of a state that saved none: note 48 in view at the default
    // zoom.
    void showDefaultView();
    // Stops every note this keyboard started (the views are closing).
    void releaseNotes() { player.releaseAll(); }

    // View state "Keyboard": {"scroll", "zoom"}.
    void writeViewState(cJSON* uiState) const;
    void readViewState(const cJSON* uiState);

    const std::array<KeyState, 128>& keyStates() const { return states; }
    const KeyboardPlayer& notes() const { return player; }
    KeyWidths widths() const { return keyWidthsNow; }
    // The content x of the view's left edge.
    float contentOffset() const;
    // The note under a point of the parent's coordinates, -1 for none.
    int noteUnder(const CPoint& where) const;
    COptionMenu* contextMenu() const { return menu; }
    // The key whose menu is open; -1 once the menu closed, chosen or not.
    int contextKey() const { return menu && menu->isOpen() ? menuKey : -1; }
    // Opens the context menu of a key (as a context click does).
    void openContextMenu(int note, const CPoint& where);

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void applyScrollX() override;
    float updateContentWidth() override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    // A press whose release will not come (a modal view took the events):
    // the held note stops, a thumb drag ends.
    void forgetPress() override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    bool isTypeOf(std::string_view name) const override { return name == "Keyboard" || nScrollBox::isTypeOf(name); }

    // The menus' choices.
    void valueChanged(CControl* control) override;

private:
    void relayout();
    void refreshStates();
    KeyMenuScale menuScale();
    void postRecords(EDLEntryList records);
    void drawKey(CDrawContext* context, int note, float offset);
    // Tells the editor to light the keyboard box's frame (a .kbm file is over it).
    void highlightBox(float value);

    Plug& plug;
    const stbtt_fontinfo* font;
    KeyMetrics metrics;
    KeyWidths keyWidthsNow;
    float zoom = kDefaultZoom;
    float laidOutZoom = kDefaultZoom;  // the zoom the keys were last laid out at
    bool relayoutNeeded = true;
    bool refreshNeeded = true;
    std::array<KeyState, 128> states{};
    // The active scale's map size when the states were taken: drawing reads
    // no scale.
    int statesMapSize = 12;
    std::set<int> lit;
    KeyboardPlayer player;
    bool pressed = false;
    bool zoomDrag = false;
    float pressY = 0;
    COptionMenu* menu = nullptr;
    COptionMenu* stepMenu = nullptr;
    int menuKey = -1;
    std::vector<int> dragSteps;
    int dropKey = -1;
    bool dropAlternate = false;
    bool dragIsKbm = false;
    std::set<int> dropHighlight;
    KeyImages keyImages;
};

}  // namespace rareri
