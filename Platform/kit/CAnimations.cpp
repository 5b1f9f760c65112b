/*
 * CMovieBitmap draws the strip image its value selects; CAutoAnimation moves through the strip by
 * setting its value to an image's value, draws nothing while stopped, and toggles running on a
 * left click.
 */
#include "Platform/kit/CAnimations.h"

#include "Platform/kit/BitmapStrips.h"
#include "Platform/kit/CBitmap.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CDrawContext.h"

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           const CPoint& offset)
    : CMovieBitmap(size, listener, tag, imagesInStrip(background, size.height()), size.height(), background, offset)
{}

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps), heightOfOneImage(heightOfOneImage),
      offset(offset)
{}

int32_t CMovieBitmap::currentImage() const { return stripImageOf(value, vmin, vmax, subPixmaps); }

void CMovieBitmap::drawImage(CDrawContext* context, int32_t image)
{
    // Image n lies n image heights below the offset in the bitmap.
    if (background) background->draw(context, size, {offset.x, offset.y + image * heightOfOneImage});
}

void CMovieBitmap::draw(CDrawContext* context)
{
    drawImage(context, currentImage());
    setDirty(false);
}

void CAutoAnimation::draw(CDrawContext* context)
{
    if (running) drawImage(context, currentImage());
    setDirty(false);
}

void CAutoAnimation::showImage(int32_t image)
{
    value = valueOfStripImage(image, vmin, vmax, subPixmaps);
    setDirty(true);
}

void CAutoAnimation::nextPixmap()
{
    // Wraps from the last image to the first: with 4 images, image 3 goes to 0.
    if (subPixmaps > 0) showImage((currentImage() + 1) % subPixmaps);
}

void CAutoAnimation::previousPixmap()
{
    // Adding subPixmaps keeps the operand non-negative, so with 4 images image 0 goes to 3.
    if (subPixmaps > 0) showImage((currentImage() + subPixmaps - 1) % subPixmaps);
}

CMouseEventResult CAutoAnimation::onMouseDown(CPoint&, int32_t buttons)
{
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    running = !running;
    // Each click, starting or stopping, resets to the first image and reports the change inside a
    // begin and end edit pair.
    showImage(0);
    beginEdit();
    if (listener) listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
