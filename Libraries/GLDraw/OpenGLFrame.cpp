#include "Libraries/GLDraw/OpenGLFrame.h"

#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Editor/iVSTFrameCallbackInterface.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/GLDraw/PlainFrame.h"
#include "Libraries/GLDraw/TextEditOverlay.h"
#include "Platform/kit/CTextEdit.h"
#include "Platform/os/IdleRunLoop.h"
#include "Platform/gl/GL.h"

// ---- OpenGLView ----

// Tagless: lookups of the control under the pointer (the editors' help)
// pass over the drawing surface.
OpenGLView::OpenGLView(const CRect& size, int samples) : CControl(size, nullptr, -1), samples(samples) {}

OpenGLView::~OpenGLView() { detach(); }

CRect OpenGLView::deviceRect() const
{
    const CRect r = frameRect();
    return CRect(r.left * backingScale, r.top * backingScale, r.right * backingScale, r.bottom * backingScale);
}

bool OpenGLView::attached(CView* parent)
{
    if (!CControl::attached(parent)) return false;
    if (surface) return true;
    const CRect device = deviceRect();
    GLSurfaceRequest request;
    request.parentWindow = frame ? reinterpret_cast<unsigned long>(frame->getSystemWindow()) : 0;
    request.x = int(device.left);
    request.y = int(device.top);
    request.width = int(device.width());
    request.height = int(device.height());
    request.samples = samples;
    surface = GLSurfaces::create(request);
    if (!surface) return false;
    homeThread = std::this_thread::get_id();
    backingScale = surface->backingScale();
    if (frame && surface->window()) frame->getBackend()->watchSurface(reinterpret_cast<void*>(surface->window()));
    {
        std::lock_guard<GLSurface> guard(*surface);
        if (surface->makeCurrent()) {
            if (samples > 0 && surface->multisampled()) glEnable(GL_MULTISAMPLE);
            setupGL();
            releaseContext();
        }
    }
    glAttached = true;
    return true;
}

void OpenGLView::startDisplayLink()
{
    if (!surface) return;
    if (!displayLink) displayLink = std::make_unique<DisplayLink>();
    stopped.store(false);
    displayLink->start([this] { tick(); });
}

void OpenGLView::restDisplayLink()
{
    if (displayLink) displayLink->rest();
}

void OpenGLView::wakeDisplayLink()
{
    if (displayLink && !stopped.load()) displayLink->wake();
}

bool OpenGLView::removed(CView* parent)
{
    detach();
    return CControl::removed(parent);
}

void OpenGLView::stopDisplayLink()
{
    stopped.store(true);
    if (displayLink) displayLink->stop();
    // A tick that passed the stopped test before finishes first.
    if (surface) std::lock_guard<GLSurface> wait(*surface);
}

void OpenGLView::detach()
{
    stopDisplayLink();
    displayLink.reset();
    if (!surface) return;
    {
        std::lock_guard<GLSurface> guard(*surface);
        if (surface->makeCurrent()) {
            teardownGL();
            surface->doneCurrent();
        }
    }
    surface.reset();
    glAttached = false;
}

void OpenGLView::setViewSize(const CRect& rect, bool invalidate)
{
    const bool changed = !(rect == getViewSize());
    CControl::setViewSize(rect, invalidate);
    if (!changed || !surface) return;
    const CRect device = deviceRect();
    std::lock_guard<GLSurface> guard(*surface);
    if (surface->makeCurrent()) {
        surface->setGeometry(int(device.left), int(device.top), int(device.width()), int(device.height()));
        releaseContext();
    }
}

void OpenGLView::flushGL()
{
    surface->present();
    releaseContext();
}

void OpenGLView::releaseContext()
{
    if (tickThread.load() != homeThread) surface->doneCurrent();
}

void OpenGLView::sizeChanged(int width, int height)
{
    frameWidth = width;
    frameHeight = height;
}

void OGLFrame::idleStep()
{
    if (iVSTFrameCallbackInterface* callback = frameCallback()) callback->frameWillDraw();
    idle();
    // The caret of a field being typed into blinks: one frame a second.
    const CTextEdit* field = getOpenTextEntry();
    if (entryWatch.changed(field, field ? wholeSeconds() : -1) && renderView) renderView->requestRender();
}

// A press answers at once, without waiting for the idle to find it.
void OGLFrame::wakeClock()
{
    if (renderView) renderView->wakeDisplayLink();
}

bool OGLFrame::wantsFrame()
{
    return (renderView && renderView->renderRequested()) || hasRepaintAreas() || isDirty();
}

bool OGLFrame::hasAreasToDraw()
{
    return (renderView && renderView->renderRequested()) || hasRepaintAreas();
}

// While the clock rests, views marked dirty are found by the resting step's
// walk of the views (it turns them into areas to draw); between steps only
// what asked for a frame is looked at, so a settled editor walks its views
// once a step, not three times.
void OGLFrame::idleWhileClockRests()
{
    idleServed = true;
    if (!renderView || !renderView->displayLinkResting() || renderView->isStopped()) return;
    // What changed while the window is hidden waits for its map.
    const bool shows = windowShows();
    // An event asked for a frame: the clock's next tick draws it.
    if (shows && hasAreasToDraw()) return renderView->wakeDisplayLink();
    const auto now = std::chrono::steady_clock::now();
    // A timer running faster (another editor's clock runs) steps this one
    // at about the resting rate; the margin keeps a timer firing a little
    // early from skipping a whole interval.
    if (now - lastRestingStep < std::chrono::milliseconds(IdleRunLoop::kRestingIntervalMs - 10)) return;
    lastRestingStep = now;
    {
        std::lock_guard<GLSurface> guard(*renderView->getSurface());
        idleStep();
    }
    if (shows && (hasAreasToDraw() || editingText())) renderView->wakeDisplayLink();
}

// ---- OGLRender ----

OGLRender::OGLRender(const CRect& size, int samples, OGLFrame* frame, const stbtt_fontinfo* font)
    : OpenGLView(size, samples), oglFrame(frame), font(font)
{}

void OGLRender::tick()
{
    std::lock_guard<GLSurface> guard(*surface);
    if (stopped.load()) return;
    if (!oglFrame->windowShows() && oglFrame->idleServesFrame()) {
        quietTicks = 0;
        return restDisplayLink();
    }
    oglFrame->idleStep();
    // Without an idle that steps it while the clock rests, a hidden frame
    // keeps its clock and only skips the drawing.
    if (!oglFrame->windowShows()) return;
    const bool whole = renderWanted.exchange(false);
    std::vector<CRect> areas = oglFrame->takeRepaintAreas();
    // Nothing to draw: no OpenGL call at all, and after a while no ticks
    // either, until the editor's idle finds something to draw.
    if (!whole && areas.empty() && !oglFrame->isDirty()) {
        quietTicks = oglFrame->clockMayRest() ? quietTicks + 1 : 0;
        if (quietTicks >= OGLFrame::kQuietTicksBeforeRest) {
            quietTicks = 0;
            restDisplayLink();
        }
        return;
    }
    quietTicks = 0;
    if (!whole && !oglFrame->editingText()) pendingAreas = std::move(areas);
    tickThread.store(std::this_thread::get_id());
    if (surface->makeCurrent()) render();
    pendingAreas.clear();
}

std::vector<GLSurface::PixelArea> OGLRender::drawAreas(const std::vector<CRect>& device)
{
    std::vector<GLSurface::PixelArea> shown;
    for (const CRect& d : device) {
        context->redrawArea(d, shownHeight, [this](const CRect& update) { oglFrame->renderFrame(context.get(), update); });
        shown.push_back({int(d.left), shownHeight - int(d.bottom), int(d.width()), int(d.height())});
    }
    return shown;
}

void OGLRender::render()
{
    const float width = float(getWidth()), height = float(getHeight());
    const int deviceWidth = int(std::floor(width * backingScale)),
              deviceHeight = int(std::floor(height * backingScale));
    // Only a surface that still holds the last frame, at this size, can take
    // a part of one.
    const bool inPlace = surface->canPresentAreas();
    const bool partial = inPlace && shownWidth == deviceWidth && shownHeight == deviceHeight;
    // A driver may learn a window's new size only from a buffer swap.
    const bool resized = shownWidth != 0 && !(shownWidth == deviceWidth && shownHeight == deviceHeight);

    if (!context) context = std::make_unique<CGLContext>(oglFrame, font);
    if (resetTextures.exchange(false)) context->deleteAllTextures();
    context->setBackingScale(backingScale);
    context->setScale(oglFrame->getFrameScale() * zoom);
    context->setZoom(zoom);
    context->setBaseScale(baseScale);
    context->setSurfaceSize(width, height);
    context->beginFrame(int(width * backingScale), int(height * backingScale));
    const std::vector<CRect> areas =
        partial ? context->deviceAreas(pendingAreas, deviceWidth, deviceHeight) : std::vector<CRect>{};
    ++renders;
    if (!areas.empty()) {
        ++partialRenders;
        surface->presentAreas(drawAreas(areas));
        releaseContext();
        return;
    }
    const CRect whole(0, 0, oglFrame->getWidth(), oglFrame->getHeight());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context->beginClipping(CRect(0, 0, deviceWidth, deviceHeight), 0, int(height * backingScale));
    oglFrame->renderFrame(context.get(), whole);
    context->endClipping();
    if (!inPlace || resized) {
        // After a resize this frame may be cut to the old size: the next is
        // drawn whole at the new one.
        if (resized) renderWanted.store(true);
        shownWidth = shownHeight = 0;
        flushGL();
        // A surface that shows areas only once a swap told the driver its
        // new size (the window was resized before this first frame) drew
        // this one into a buffer of the old size: the next is drawn whole.
        if (!inPlace && surface->canPresentAreas()) renderWanted.store(true);
        return;
    }
    shownWidth = deviceWidth;
    shownHeight = deviceHeight;
    surface->presentAreas({{0, 0, deviceWidth, deviceHeight}});
    releaseContext();
}

void OGLRender::teardownGL()
{
    context.reset();
    shownWidth = shownHeight = 0;
}

void OGLRender::requestTextureReset()
{
    resetTextures.store(true);
    renderWanted.store(true);
}

// ---- OGLFrame ----

OGLFrame::OGLFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback,
                   const stbtt_fontinfo* font, int samples)
    : CGFrame(size, systemWindow, editor, callback), font(font)
{
    renderView = new OGLRender(CRect(0, 0, size.width(), size.height()), samples, this, font);
    addView(renderView);
    if (!renderView->isGLAttached()) {
        removeView(renderView, true);
        renderView = nullptr;
        return;
    }
    renderView->startDisplayLink();
}

OGLFrame::~OGLFrame() { removeAll(true); }

bool OGLFrame::removeAll(bool withForget)
{
    // The display link stops before any child goes.
    if (renderView) {
        OGLRender* render = renderView;
        render->stopDisplayLink();
        renderView = nullptr;
        render->remember();
        removeView(render, withForget);
        render->forget();
    }
    return CGFrame::removeAll(withForget);
}

void OGLFrame::setZoom(float zoom)
{
    if (renderView) renderView->zoom = zoom;
    lastZoom = zoom;
    inverseScaleX = inverseScaleY = 1.0f / (zoom * frameScale);
    invalid();
}

float OGLFrame::getFrameScale() const { return frameScale / (renderView ? renderView->baseScale : 1.0f); }

void OGLFrame::lockContext()
{
    if (!renderView || !renderView->getSurface()) return;
    renderView->getSurface()->lock();
    renderView->getSurface()->makeCurrent();
}

void OGLFrame::unlockContext()
{
    if (!renderView || !renderView->getSurface()) return;
    renderView->releaseContext();
    renderView->getSurface()->unlock();
}

bool OGLFrame::setSize(CCoord width, CCoord height)
{
    const CCoord zoomedWidth = width * lastZoom, zoomedHeight = height * lastZoom;
    if (!backend->setSize(zoomedWidth, zoomedHeight)) return false;
    size = CRect(size.left, size.top, size.left + width, size.top + height);
    mouseableArea = size;
    invalid();
    if (renderView) {
        renderView->setViewSize(CRect(0, 0, zoomedWidth, zoomedHeight));
        renderView->requestTextureReset();
        renderView->sizeChanged(int(zoomedWidth), int(zoomedHeight));
    }
    return true;
}

void OGLFrame::invalid()
{
    if (renderView) renderView->requestRender();
    CGFrame::invalid();
}

void OGLFrame::renderFrame(CGLContext* context, const CRect& area)
{
    if (renderView && (renderView->zoom != lastZoom || renderView->baseScale != lastBaseScale)) {
        lastZoom = renderView->zoom;
        lastBaseScale = renderView->baseScale;
        if (!fixedScale) frameScale /= lastBaseScale;
        inverseScaleX = inverseScaleY = 1.0f / (frameScale * lastZoom);
        // The editor owns the zoom: a zoom set on the render reaches it, and
        // it sizes its window to match.
        if (auto* owner = dynamic_cast<VGEditor*>(getEditor())) owner->frameZoomChanged(lastZoom / lastBaseScale);
    }
    drawRect(context, area);
    if (auto* field = dynamic_cast<CTextEdit*>(getFocusView()))
        drawTextEditOverlay(context, *field, font, wholeSeconds());
}

CRect OGLFrame::textEntryArea(const CTextEdit& field) const { return layOutTextEdit(field, font).shown; }

std::optional<size_t> OGLFrame::textEntryOffsetAt(const CTextEdit& field, const CPoint& where) const
{
    return textEditOffsetAt(field, font, where.x);
}

int64_t OGLFrame::wholeSeconds() { return wallClockSeconds(); }

CPoint OGLFrame::toFramePosition(const CPoint& p) const
{
    const float base = renderView ? renderView->baseScale : 1.0f;
    return {p.x * inverseScaleX * base, p.y * inverseScaleY * base};
}

CPoint OGLFrame::toDragPosition(const CPoint& p) const
{
    const float base = renderView ? renderView->baseScale : 1.0f;
    return {p.x / (frameScale * lastZoom) * base, p.y / (frameScale * lastZoom) * base};
}

CMouseEventResult OGLFrame::onMouseDown(CPoint& where, int32_t buttons)
{
    wakeClock();
    CPoint p = toFramePosition(where);
    return CGFrame::onMouseDown(p, buttons);
}

CMouseEventResult OGLFrame::onMouseUp(CPoint& where, int32_t buttons)
{
    wakeClock();
    CPoint p = toFramePosition(where);
    return CGFrame::onMouseUp(p, buttons);
}

CMouseEventResult OGLFrame::onMouseMoved(CPoint& where, int32_t buttons)
{
    CPoint p = toFramePosition(where);
    return CGFrame::onMouseMoved(p, buttons);
}

bool OGLFrame::getCurrentMouseLocation(CPoint& where)
{
    if (!CGFrame::getCurrentMouseLocation(where)) return false;
    where = toFramePosition(where);
    return true;
}

bool OGLFrame::onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons)
{
    wakeClock();
    return CGFrame::onWheel(toFramePosition(where), axis, distance, buttons);
}

bool OGLFrame::onDrop(CDragContainer* drag, const CPoint& where)
{
    wakeClock();
    return CGFrame::onDrop(drag, toDragPosition(where));
}

int32_t OGLFrame::onDragEnter(CDragContainer* drag, const CPoint& where)
{
    return CGFrame::onDragEnter(drag, toDragPosition(where));
}

void OGLFrame::onDragLeave(CDragContainer* drag, const CPoint& where)
{
    CGFrame::onDragLeave(drag, toDragPosition(where));
}

int32_t OGLFrame::onDragMove(CDragContainer* drag, const CPoint& where)
{
    return CGFrame::onDragMove(drag, toDragPosition(where));
}

CFrame* createOpenGLFrame(AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback, const CRect& size,
                          void* systemWindow, const stbtt_fontinfo* font, int samples)
{
    auto* frame = new OGLFrame(size, systemWindow, editor, callback, font, samples);
    if (frame->getRender()) return frame;
    frame->forget();
    return new PlainFrame(size, systemWindow, editor, callback, font);
}
