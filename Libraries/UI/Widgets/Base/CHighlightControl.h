#pragma once
// Mix-in of controls the editor can highlight by tag: a one-pixel outline in
// the highlight colour and a two-pixel frame highlight. The setters only
// store; the owner repaints and calls drawHighlight at the end of its draw.

#include "Platform/kit/KitTypes.h"

class CDrawContext;

class CHighlightControl {
public:
    virtual ~CHighlightControl() = default;
    virtual void setHighlight(bool on, CColor colour);
    virtual void setFrameHighlight(bool on, CColor colour);
    // rect with its right and bottom edges moved in by one pixel.
    virtual void drawHighlight(CDrawContext* context, const CRect& rect);

    bool isHighlighted() const { return highlight; }
    CColor getHighlightColour() const { return highlightColour; }
    bool isFrameHighlighted() const { return frameHighlight; }
    CColor getFrameHighlightColour() const { return frameHighlightColour; }

protected:
    bool highlight = false;
    CColor highlightColour = kBlackCColor;
    bool frameHighlight = false;
    CColor frameHighlightColour = kBlackCColor;
};
