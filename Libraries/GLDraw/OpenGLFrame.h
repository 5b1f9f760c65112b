#pragma once
// An editor frame drawn with OpenGL. The frame's one drawing child, an
// OGLRender, owns a GL surface over its rectangle and a display link; on each
// tick, holding the surface's context lock, it lets the frame run its idle
// step and, when something needs drawing, redraws into one CGLContext: the
// whole frame after an exposure, a map, a resize or a zoom, else, where the
// surface keeps what it showed (GLSurface::canPresentAreas), only the areas
// invalidated since the last frame, and shows only those. With nothing dirty
// a tick makes no OpenGL call. The main thread
// takes the same lock whenever it creates, resizes or destroys GL objects, so
// drawing and view changes never overlap.
//
// Where no host run loop is offered the ticks run on a thread of our own;
// the main thread then changes views only while it holds the context lock
// (lockContext), as it does for GL objects.
//
// Zoom: the frame's views keep their unzoomed coordinates; the window and
// the surface take the zoomed size, the draw context multiplies positions by
// the zoom, and positions from the window are divided by it.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Libraries/GLDraw/TextEditOverlay.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/gl/DisplayLink.h"
#include "Platform/gl/GLSurface.h"
#include "Platform/kit/CControl.h"
#include "Libraries/UI/Editor/CGFrame.h"

class CGLContext;
class OGLFrame;

class OpenGLView : public CControl {
public:
    OpenGLView(const CRect& size, int samples);
    ~OpenGLView() override;

    // Attaching makes the surface; it fails (and glAttached stays false)
    // when no surface can be made.
    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    void setViewSize(const CRect& rect, bool invalidate = true) override;
    bool isTypeOf(std::string_view name) const override { return name == "OpenGLView" || CControl::isTypeOf(name); }
    // The kit never draws this control itself.
    void draw(CDrawContext*) override { setDirty(false); }

    // Draws one frame, with the context locked and current.
    virtual void render() {}
    virtual void setupGL() {}
    // Called with the context locked and current before the surface goes.
    virtual void teardownGL() {}
    // Shows the frame (and releases the context where threads share it).
    virtual void flushGL();
    // Gives the context up when ticks run on a thread other than the one
    // that attached the view; with one thread for both (a host's run loop)
    // it stays bound, since rebinding costs more than a frame.
    void releaseContext();
    virtual void sizeChanged(int width, int height);
    // One display-link tick.
    virtual void tick() {}

    GLSurface* getSurface() const { return surface.get(); }
    bool isGLAttached() const { return glAttached; }
    bool isStopped() const { return stopped.load(); }

    float backingScale = 1.0f;
    float zoom = 1.0f;
    float baseScale = 1.0f;
    int frameWidth = 0, frameHeight = 0;

    // Starts the ticks once the owner is complete (a tick may come at once).
    void startDisplayLink();
    // The clock rests (no ticks, no wake-ups) until woken; a stopped view
    // is not woken.
    void restDisplayLink();
    void wakeDisplayLink();
    bool displayLinkResting() const { return displayLink && displayLink->isResting(); }
    // Stops the display link and waits for a running tick; no tick draws
    // afterwards.
    void stopDisplayLink();

protected:
    void detach();
    CRect deviceRect() const;

    std::unique_ptr<GLSurface> surface;
    std::unique_ptr<DisplayLink> displayLink;
    // Written by the main thread, read by the tick under the lock.
    std::atomic<bool> stopped{false};
    std::thread::id homeThread;
    std::atomic<std::thread::id> tickThread{};
    bool glAttached = false;
    int samples;
};

class OGLRender : public OpenGLView {
public:
    OGLRender(const CRect& size, int samples, OGLFrame* frame, const stbtt_fontinfo* font);

    void render() override;
    void teardownGL() override;
    void tick() override;
    void requestTextureReset();
    // Asks for a whole redraw at the next tick.
    void requestRender() { renderWanted.store(true); }
    bool renderRequested() const { return renderWanted.load(); }
    CGLContext* getContext() const { return context.get(); }
    // Frames drawn so far, and of those, the ones drawn in part.
    uint64_t renderCount() const { return renders; }
    uint64_t partialRenderCount() const { return partialRenders; }

private:
    // Draws device areas alone, each under its scissor; answers what to show.
    std::vector<GLSurface::PixelArea> drawAreas(const std::vector<CRect>& device);

    OGLFrame* oglFrame;
    const stbtt_fontinfo* font;
    std::unique_ptr<CGLContext> context;
    std::atomic<bool> resetTextures{false};
    std::atomic<bool> renderWanted{true};
    // Set by a tick for its render: the frame areas it may draw alone.
    std::vector<CRect> pendingAreas;
    // The device size of the frame the surface holds (0: none).
    int shownWidth = 0, shownHeight = 0;
    uint64_t renders = 0, partialRenders = 0;
    // Ticks in a row that found nothing to draw.
    int quietTicks = 0;
};

class OGLFrame : public CGFrame {
public:
    // The render child is made and attached here; without a surface the
    // frame is left without one (see createOpenGLFrame).
    OGLFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback,
             const stbtt_fontinfo* font, int samples = 0);
    ~OGLFrame() override;

    // Draws the views in an area of the frame, then the text field being
    // typed into over them.
    virtual void renderFrame(CGLContext* context, const CRect& area);
    // The step a tick runs before drawing: the editor's tick, then the
    // frame's own idle.
    virtual void idleStep();
    // Once the editor's idle serves the frame (see idleWhileClockRests), the
    // clock rests after this many ticks in a row with nothing to draw.
    static constexpr int kQuietTicksBeforeRest = 30;
    bool clockMayRest() const { return idleServed && !editingText(); }
    // Whether the host shows the window: a hidden one (the host closed its
    // plug-in window and left the view attached) draws nothing, and once
    // the editor's idle serves the frame its clock rests until the window
    // is mapped again, which repaints the whole frame.
    bool windowShows() const { return !backend || backend->topLevelViewable(); }
    bool idleServesFrame() const { return idleServed; }
    // Something waits to be drawn: a dirty view, an area to repaint or a
    // whole frame asked for.
    bool wantsFrame();
    // A render asked for, or areas to draw (no walk of the views).
    bool hasAreasToDraw();
    void idleWhileClockRests() override;

    bool drawsWithOpenGL() const override { return renderView != nullptr; }
    // A text field is being typed into: its overlay may reach past the
    // field, so frames are drawn whole meanwhile.
    bool editingText() const { return entryWatch.editing(); }
    void setZoom(float zoom) override;
    float getZoom() const { return lastZoom; }
    OGLRender* getRender() const { return renderView; }
    // frameScale / the render's base scale.
    float getFrameScale() const;
    void lockContext();
    void unlockContext();

    // The frame keeps its unzoomed size (what the editor reports, and what
    // the host view multiplies by the zoom once); the window and the surface
    // take the zoomed size.
    bool setSize(CCoord width, CCoord height) override;
    void invalid() override;
    bool removeAll(bool withForget = true) override;

    // Positions from the window are in zoomed pixels.
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    using CGFrame::onWheel;
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;

    bool getCurrentMouseLocation(CPoint& where) override;

    CPoint toFramePosition(const CPoint& windowPosition) const;

protected:
    // The wall clock in whole seconds (the caret's blink).
    virtual int64_t wholeSeconds();
    // The open field as its overlay lays it out: the box drawn and the
    // typed text's positions.
    CRect textEntryArea(const CTextEdit& field) const override;
    std::optional<size_t> textEntryOffsetAt(const CTextEdit& field, const CPoint& where) const override;

private:
    CPoint toDragPosition(const CPoint& windowPosition) const;
    void wakeClock();
    TextEntryWatch entryWatch;
    bool idleServed = false;
    // While the clock rests the tick runs at the idle timer's resting rate.
    std::chrono::steady_clock::time_point lastRestingStep{};

    OGLRender* renderView = nullptr;
    const stbtt_fontinfo* font;
    float frameScale = 1.0f;
    float inverseScaleX = 1.0f, inverseScaleY = 1.0f;
    float lastZoom = 1.0f;
    float lastBaseScale = 1.0f;
    bool fixedScale = false;
};

// An OpenGL frame, or a plain frame (PlainFrame) when no GL surface can be
// made in the window, so the editor still opens and draws.
CFrame* createOpenGLFrame(AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback, const CRect& size,
                          void* systemWindow, const stbtt_fontinfo* font, int samples = 0);
