#include "Libraries/GLDraw/PlainFrame.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "Libraries/GLDraw/CGLContext.h"
#include "Platform/gl/GL.h"
#include "Platform/gl/GLSurface.h"
#include "Platform/kit/CFrameBackend.h"
#include "Platform/kit/CTextEdit.h"

PlainFrame::PlainFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor,
                       iVSTFrameCallbackInterface* callback, const stbtt_fontinfo* font)
    : CGFrame(size, systemWindow, editor, callback), font(font)
{}

PlainFrame::~PlainFrame()
{
    // The context's textures and atlases go while their OpenGL context is
    // current.
    if (surface && context && surface->makeCurrent()) {
        context.reset();
        surface->doneCurrent();
    }
}

void PlainFrame::idle()
{
    CGFrame::idle();
    // Without a window to show pixels in (a headless frame) nothing is drawn.
    if (!getBackend() || !getBackend()->showsPixels()) return;
    // The open field's box may reach past its own rectangle: while one is
    // typed into, a change draws the whole frame.
    const CTextEdit* field = getOpenTextEntry();
    if (entryWatch.changed(field, field ? wallClockSeconds() : -1)) invalid();
    std::vector<CRect> areas = takeRepaintAreas();
    if (!areas.empty() && !paint(areas)) {
        // Nothing could draw them: they wait for the next step.
        for (const CRect& area : areas) invalidRect(area);
    }
}

bool PlainFrame::paint(const std::vector<CRect>& areas)
{
    const int width = int(std::ceil(getWidth())), height = int(std::ceil(getHeight()));
    if (width <= 0 || height <= 0) return true;
    if (!surface) {
        if (surfaceRefused) return true;
        // An offscreen surface: no window of its own, nothing to wait for.
        GLSurfaceRequest request;
        request.width = width;
        request.height = height;
        request.swapInterval = 0;
        surface = GLSurfaces::create(request);
        if (!surface) {
            surfaceRefused = true;
            std::fputs("Orvix: no OpenGL surface can be made here, so the editor cannot draw\n", stderr);
            return true;
        }
    }
    std::lock_guard<GLSurface> guard(*surface);
    if (!surface->makeCurrent()) return false;
    if ((surface->pixelWidth() != width || surface->pixelHeight() != height) &&
        !surface->setGeometry(0, 0, width, height)) {
        surface->doneCurrent();
        return false;
    }
    if (!context) context = std::make_unique<CGLContext>(this, font);
    context->setSurfaceSize(float(width), float(height));
    context->beginFrame(width, height);
    for (const CRect& d : context->deviceAreas(areas, width, height)) {
        context->redrawArea(d, height, [this](const CRect& update) {
            drawRect(context.get(), update);
            if (const CTextEdit* field = getOpenTextEntry())
                drawTextEditOverlay(context.get(), *field, font, wallClockSeconds());
        });
        const GLSurface::PixelArea area{int(d.left), height - int(d.bottom), int(d.width()), int(d.height())};
        const std::vector<uint8_t> pixels = surface->readPixels(area);
        if (!pixels.empty()) backend->showPixels(area.x, int(d.top), area.width, area.height, pixels.data());
    }
    ++paints;
    // Another editor of the process may draw with a context of its own.
    surface->doneCurrent();
    return true;
}

CRect PlainFrame::textEntryArea(const CTextEdit& field) const { return layOutTextEdit(field, font).shown; }

std::optional<size_t> PlainFrame::textEntryOffsetAt(const CTextEdit& field, const CPoint& where) const
{
    return textEditOffsetAt(field, font, where.x);
}
