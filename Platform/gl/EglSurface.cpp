/*
 * Provides a windowless OpenGL target: a compatibility context on the surfaceless EGL display
 * renders into a framebuffer object with colour and depth renderbuffers sized in pixels. create
 * builds the context and framebuffer and leaves no context current. Drawing needs makeCurrent,
 * which binds the context and this framebuffer. setGeometry, called with the context current,
 * rebuilds the renderbuffers at the new size, and present waits for rendering to finish. The
 * destructor makes the context current to delete the GL objects, then destroys the context.
 */
#include "Platform/gl/EglSurface.h"

#include <EGL/eglext.h>
#include <algorithm>

#include "Platform/gl/GL.h"

namespace {

// The surfaceless display is shared by every surface of the process and
// stays initialised: terminating it would pull contexts from under others.
EGLDisplay surfacelessDisplay()
{
    // The initialisation runs once per process and a failure is kept too, so later creates fail at
    // once without retrying.
    static EGLDisplay display = [] {
        EGLDisplay d = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

// Version 2.1 asks for no profile: Mesa answers with its newest
// compatibility context, where the fixed-function calls work.
EGLContext makeCompatibilityContext(EGLDisplay display)
{
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1, EGL_NONE};
    // No config is passed because the context never draws to an EGL surface, only to its own
    // framebuffer.
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
}

}  // namespace

std::unique_ptr<EglSurface> EglSurface::create(int widthPx, int heightPx)
{
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    std::unique_ptr<EglSurface> surface(new EglSurface);
    surface->display = display;
    surface->context = makeCompatibilityContext(display);
    // Returning here destroys the surface, and its destructor returns early because context is
    // EGL_NO_CONTEXT.
    if (surface->context == EGL_NO_CONTEXT) return nullptr;
    // Sizes are clamped to at least 1 pixel; e.g. 0×300 becomes 1×300.
    surface->width = std::max(widthPx, 1);
    surface->height = std::max(heightPx, 1);
    if (!surface->makeCurrent()) return nullptr;
    bool made = surface->makeFramebuffer();
    // The context is released again, so create leaves nothing current on the calling thread; on
    // failure the destructor deletes whatever objects were made.
    surface->doneCurrent();
    if (!made) return nullptr;
    return surface;
}

EglSurface::~EglSurface()
{
    if (context == EGL_NO_CONTEXT) return;
    // When the context cannot be made current, the GL objects are not deleted and only the context
    // is destroyed.
    if (makeCurrent()) {
        deleteFramebuffer();
        doneCurrent();
    }
    eglDestroyContext(display, context);
}

bool EglSurface::makeCurrent()
{
    // Rebinding a context costs a flush and a framebuffer check: skip it
    // when this thread has it already.
    if (eglGetCurrentContext() != context && !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;
    // The framebuffer is rebound even when the context was already current, so drawing goes to
    // this surface.
    if (framebuffer) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return true;
}

void EglSurface::doneCurrent() { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

// With no window surface there is no buffer swap; glFinish blocks until all issued commands have
// completed.
void EglSurface::present() { glFinish(); }

// The position arguments are ignored. An unchanged size returns true without rebuilding anything.
bool EglSurface::setGeometry(int, int, int widthPx, int heightPx)
{
    widthPx = std::max(widthPx, 1);
    heightPx = std::max(heightPx, 1);
    if (widthPx == width && heightPx == height) return true;
    width = widthPx;
    height = heightPx;
    // Called with the context current, like every change of GL objects.
    deleteFramebuffer();
    return makeFramebuffer();
}

// The framebuffer is left bound. Old ids are overwritten, so deleteFramebuffer must run first, as
// setGeometry does. The result is false when the framebuffer is incomplete.
bool EglSurface::makeFramebuffer()
{
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void EglSurface::deleteFramebuffer()
{
    // Unbinding first leaves the default framebuffer bound; zeroing the ids afterwards lets a
    // second call or the destructor skip deletion.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colourBuffer) glDeleteRenderbuffers(1, &colourBuffer);
    if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
    framebuffer = colourBuffer = depthBuffer = 0;
}
