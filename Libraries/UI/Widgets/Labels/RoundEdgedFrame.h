#pragma once
// A page drawn as a rounded, framed panel: a filled rounded rectangle with
// a one-pixel frame, its children clipped one pixel inside the frame. The
// panel bitmap is made at the drawing's scale and remade after every size
// change; size changes wait for the next drawing, on the thread that draws.

#include <memory>

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Editor/DeferredResize.h"
#include "Libraries/UI/Widgets/Pages/nPage.h"

class roundEdgedFrame : public DeferredResize<nPage> {
public:
    // Colours as kit words (red in the low byte); flags bit 0 rounds the top
    // corners, bit 1 the bottom ones.
    roundEdgedFrame(const CRect& rect, CFrame* frame, long tag, uint32_t strokeColour, uint32_t fillColour, int flags,
                    int cornerRadius);

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // The panel bitmap; it leaves the clip one pixel inside the frame.
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    CDIB* getFrameBitmap() const { return frameBitmap.get(); }

private:
    std::unique_ptr<CDIB> frameBitmap;
    uint32_t fillColour;
    uint32_t strokeColour;
    int flags;
    int cornerRadius;
};
