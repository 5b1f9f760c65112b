#pragma once
// An editor's pop-up tooltips: the mouse-over tooltip, shown with the value
// of the view under a resting pointer after a second, and the read-out above
// a horizontal fader of any kind dragged with the left button. The layout hands over
// the two views; the editor's tick moves them. UI thread only.

#include "Platform/kit/KitTypes.h"

#include <cstdint>

class AudioEffect;
class CControl;
class CFrame;
class CView;
class nFader;
class nCanMouseoverTooltip;

class EditorTooltips {
public:
    EditorTooltips() = default;
    ~EditorTooltips() { releaseFader(); }
    EditorTooltips(const EditorTooltips&) = delete;
    EditorTooltips& operator=(const EditorTooltips&) = delete;

    // The pointer rests at where (frame coordinates) at now (milliseconds):
    // the tooltip of the view under it, with the effect's value of its tag.
    // During a gesture none shows.
    void tickMouseover(CFrame& frame, const CPoint& where, int64_t now, bool gestureActive, AudioEffect* effect);
    // The read-out follows a left-button drag of a horizontal fader (a
    // vertical one would hide its own travel under it).
    void tickSliderReadout(CFrame& frame, AudioEffect* effect);
    // A gesture ended: the mouse-over delay starts again.
    void restartDelay() { since = 0; }
    // The views went with the layout.
    void forget();

    // The layout's tooltip views (not owned; null: none).
    CControl* mouseoverTooltip = nullptr;
    CControl* sliderTooltip = nullptr;

private:
    // The view under the pointer, a table's cell rather than the table.
    static CView* viewUnderPointer(CFrame& frame, const CPoint& where);
    void hideMouseover();
    void releaseFader();

    nCanMouseoverTooltip* source = nullptr;
    // The fader whose drag the read-out follows, held across ticks: a list
    // rebuilt meanwhile takes it out of the frame, and the read-out lets it
    // go then.
    nFader* fader = nullptr;
    int64_t since = 0;
};
