#pragma once
// The small secondary bases the widgets share; the editor reaches them by
// dynamic cast from a view.
// - nControlMouse: hides the pointer while a control is dragged and puts it
//   back where the drag began.
// - nCanDisable, nCanMIDILearn, nCanLink: one flag each; the mix-in stores
//   it, widgets that show it override to store and repaint.
// - nCanMouseoverTooltip: whether the view wants a mouse-over tooltip now
//   and the tag it shows.
// - iControl: containers that take part in the control list (pages, table
//   rows) with a tag and a value.

#include "Platform/kit/KitTypes.h"

class CBitmap;

class nControlMouse {
public:
    virtual ~nControlMouse() = default;
    // Off: the pointer is neither hidden nor moved.
    virtual void setEnabled(bool on) { enabled = on; }
    // Showing or hiding the pointer; with restorePosition, hiding saves the
    // pointer's place and showing warps it back there. Repeating a request
    // does nothing.
    virtual void setPointerVisible(bool show, bool restorePosition);
    virtual void savePointerPosition();
    virtual void restorePointerPosition();
    virtual void offsetSavedPosition(float dx, float dy);
    virtual void showPointer(bool show);

    bool isEnabled() const { return enabled; }
    bool isPointerHidden() const { return pointerHidden; }

protected:
    bool enabled = true;
    bool pointerHidden = false;
    double savedX = 0;
    double savedY = 0;
};

class nCanDisable {
public:
    virtual ~nCanDisable() = default;
    virtual void setDisabled(bool on) { disabled = on; }
    bool isDisabled() const { return disabled; }

protected:
    bool disabled = false;
};

class nCanMIDILearn {
public:
    virtual ~nCanMIDILearn() = default;
    virtual void setMIDILearn(bool on) { midiLearn = on; }
    bool isMIDILearn() const { return midiLearn; }

protected:
    bool midiLearn = false;
};

class nCanLink {
public:
    virtual ~nCanLink() = default;
    virtual void setLinked(bool on) { linked = on; }
    bool isLinked() const { return linked; }

protected:
    bool linked = false;
};

class nCanMouseoverTooltip {
public:
    virtual ~nCanMouseoverTooltip() = default;
    virtual bool wantsMouseoverTooltip() = 0;
    virtual long getMouseoverTooltipTag() = 0;
};

class iControl {
public:
    iControl(long tag, const CRect& initialRect) : tag(tag), initialRect(initialRect) {}
    virtual ~iControl() = default;
    virtual long getTag() { return tag; }
    virtual float getValue() { return value; }
    virtual void setValue(float v) { value = v; }
    virtual void setDirty(bool dirty) = 0;
    virtual void setViewSize(const CRect& rect, bool invalidate = true) = 0;
    virtual void setMouseableArea(const CRect& rect) = 0;
    virtual void setBackground(CBitmap* bitmap) = 0;
    virtual const CRect* getInitialRect() { return &initialRect; }

protected:
    long tag;
    float value = 0;
    CRect initialRect;
};
