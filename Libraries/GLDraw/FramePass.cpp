// The frame-wide steps of the OpenGL draw context: the state a frame starts
// from and the areas drawn alone.

#include "Libraries/GLDraw/CGLContext.h"

#include <cmath>

#include "Platform/gl/GL.h"
#include "Platform/kit/CFrame.h"

void CGLContext::beginFrame(int viewportWidth, int viewportHeight)
{
    glViewport(0, 0, viewportWidth, viewportHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is backingScale device pixels, with y growing downwards: an 800 x 600 pixel
    // viewport at backing scale 2 spans 400 x 300 units, with 0 at the top.
    glOrtho(0, viewportWidth / double(backingScale), viewportHeight / double(backingScale), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Every colour and texture is premultiplied.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glClearColor(0, 0, 0, 1);
    // Textures of bitmaps destroyed since the last frame go here, while the context is current and
    // before anything binds them.
    textures().collectRetired();
    forgetBoundTexture();
    setClipRect(CRect(0, 0, frame->getWidth(), frame->getHeight()));
    offset = CPoint{};
}

std::vector<CRect> CGLContext::deviceAreas(const std::vector<CRect>& areas, double deviceWidth,
                                           double deviceHeight) const
{
    const double pixels = double(scale) * backingScale;
    std::vector<CRect> device;
    for (const CRect& area : areas) {
        // Each area grows by one frame unit on every side, then scales outwards to whole pixels:
        // with left 10 and a scale of 1.5 at backing 2 (3 pixels a unit), the left edge is floor(9
        // x 3) = 27.
        CRect d(std::floor((area.left - 1) * pixels), std::floor((area.top - 1) * pixels),
                std::ceil((area.right + 1) * pixels), std::ceil((area.bottom + 1) * pixels));
        d.bound(CRect(0, 0, deviceWidth, deviceHeight));
        if (!d.isEmpty()) device.push_back(d);
    }
    return device;
}

void CGLContext::redrawArea(const CRect& d, int viewportRows, const std::function<void(const CRect&)>& draw)
{
    const double pixels = double(scale) * backingScale;
    // A viewport bottom of 0 puts the viewport's lower edge on the window's lowest row.
    beginClipping(d, 0, viewportRows);
    glClear(GL_COLOR_BUFFER_BIT);
    const CRect around(d.left - 1, d.top - 1, d.right + 1, d.bottom + 1);
    // One device pixel beyond the area on each side, back in frame units: a left edge of 27 at 3
    // pixels a unit gives 26 / 3, about 8.67.
    const CRect update(around.left / pixels, around.top / pixels, around.right / pixels, around.bottom / pixels);
    setClipRect(update);
    draw(update);
    endClipping();
}
