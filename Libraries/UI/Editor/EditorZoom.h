#pragma once
// The one owner of an editor's size. The layout keeps its base size; the
// window is the base size times the scale, which is the user's zoom (the
// resize handle, the stored settings) times the host's content scale,
// bounded by the screen (less 100 pixels each way) and never below 1. The
// editor hands this scale to its frame (drawing and pointer positions), its
// rectangle (the window) and the host, in that order and on its UI thread.

#include "Platform/kit/KitTypes.h"

class EditorZoom {
public:
    // The largest scale when the screen size is unknown.
    static constexpr float kMaxScaleWithoutScreen = 4.0f;

    EditorZoom(float baseWidth, float baseHeight) : baseWidth(baseWidth), baseHeight(baseHeight) {}

    // The screen that shows the editor; an empty rectangle keeps the last
    // one known (the bound of a size restored while the editor is closed).
    void setScreen(const CRect& screen);
    // scale bounded as the window allows: not below 1, not past the screen.
    float bound(float scale) const;

    // The user's zoom; the window scale is bounded, and the zoom kept is the
    // one that scale gives.
    void setUserZoom(float zoom);
    void setContentScale(float scale);
    // Window pixels per layout pixel.
    float scale() const { return bound(userZoom * contentScale); }
    // The layout's height may change with its mode; the screen's limit
    // follows it.
    void setBaseHeight(float height) { baseHeight = height; }
    float getUserZoom() const { return userZoom; }
    float getContentScale() const { return contentScale; }

    // The resize handle: the pointer's distance from the editor's left edge
    // in window pixels becomes the window's width (the height keeps the
    // base's aspect).
    void followPointer(float windowX);

    // The stored width: the base width at the user's zoom; a restored one is
    // kept as read and bounded by the screen where it is used.
    int storedWidth() const;
    void restoreStoredWidth(double width);

private:
    float baseWidth, baseHeight;
    float userZoom = 1.0f;
    float contentScale = 1.0f;
    CRect screen;
};
