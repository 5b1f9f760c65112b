#pragma once
// Pictures from a strip of images, one above the other.
// - CMovieBitmap shows the image its value chooses (the first at min, the
//   last at max); it takes no input.
// - CAutoAnimation plays the strip: a press starts it (the first image
//   shows) and the next press stops it (nothing shows); the listener hears
//   both, inside one edit. Whoever drives the animation steps it with
//   nextPixmap and previousPixmap, which wrap around.
// The first constructor of each takes the image height from the view's
// height and counts the images in the bitmap.

#include "Platform/kit/CControl.h"

class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 const CPoint& offset = {});
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = {});

    int32_t getSubPixmaps() const { return subPixmaps; }
    // The strip image the value chooses.
    int32_t currentImage() const;
    void draw(CDrawContext* context) override;
    bool isTypeOf(std::string_view name) const override { return name == "CMovieBitmap" || CControl::isTypeOf(name); }

protected:
    void drawImage(CDrawContext* context, int32_t image);

    int32_t subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};

class CAutoAnimation : public CMovieBitmap {
public:
    using CMovieBitmap::CMovieBitmap;

    bool isRunning() const { return running; }
    void nextPixmap();
    void previousPixmap();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    bool isTypeOf(std::string_view name) const override
    {
        return name == "CAutoAnimation" || CMovieBitmap::isTypeOf(name);
    }

private:
    void showImage(int32_t image);

    bool running = false;
};
