#pragma once
// A place OpenGL draws into, with its context: a GLX child window inside the
// host's X11 window, or an offscreen framebuffer on EGL for headless use. The
// context is a compatibility one (fixed-function calls work). One lock guards
// the context: the drawing tick holds it for the whole frame, and the main
// thread takes it whenever it creates, resizes or destroys GL objects.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class GLSurface {
public:
    virtual ~GLSurface() = default;
    GLSurface(const GLSurface&) = delete;
    GLSurface& operator=(const GLSurface&) = delete;

    // Binds the context (and its drawing target) to the calling thread;
    // cheap when it is bound there already.
    virtual bool makeCurrent() = 0;
    // Unbinds it from the calling thread.
    virtual void doneCurrent() = 0;
    // Shows the frame just drawn: a buffer swap on a window, a finish offscreen.
    // The buffer drawn into holds nothing reliable afterwards.
    virtual void present() = 0;
    // A rectangle of device pixels, rows counted from the bottom as in GL.
    struct PixelArea {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Where true, presentAreas shows just some areas of the buffer drawn
    // into and leaves that buffer as it is, so a frame can draw only what
    // changed since the last.
    virtual bool canPresentAreas() const { return false; }
    virtual void presentAreas(const std::vector<PixelArea>&) { present(); }
    // Moves and sizes the drawing target, in device pixels within the parent.
    virtual bool setGeometry(int x, int y, int widthPx, int heightPx) = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // Device pixels per point of the screen it shows on.
    virtual float backingScale() const { return 1.0f; }
    // The X11 window drawn into; 0 offscreen.
    virtual unsigned long window() const { return 0; }
    // True when the multisampled format asked for was made.
    virtual bool multisampled() const { return false; }
    // The drawn pixels, top row first, 4 bytes a pixel (red, green, blue,
    // alpha); needs the context current. Empty when nothing can be read.
    std::vector<uint8_t> readPixels() const;
    // The same of one area of them.
    std::vector<uint8_t> readPixels(const PixelArea& area) const;

    // The context lock (recursive: a locked caller may render).
    void lock() { contextLock.lock(); }
    void unlock() { contextLock.unlock(); }
    bool try_lock() { return contextLock.try_lock(); }

protected:
    GLSurface() = default;

private:
    std::recursive_mutex contextLock;
};

// What a drawing view asks for: the parent X11 window (0 for an offscreen
// surface), the rectangle in device pixels and the multisample count.
struct GLSurfaceRequest {
    unsigned long parentWindow = 0;
    int x = 0, y = 0, width = 1, height = 1;
    int samples = 0;
    int swapInterval = 1;
};

using GLSurfaceFactory = std::function<std::unique_ptr<GLSurface>(const GLSurfaceRequest&)>;

namespace GLSurfaces {

// Makes a surface with the installed factory, or with the default one: GLX
// for a parent window, EGL offscreen without one. Null when no context or
// pixel format can be made; a multisampled request that fails is tried once
// more without multisampling.
std::unique_ptr<GLSurface> create(const GLSurfaceRequest& request);
// Replaces the factory (tests install fakes); an empty one restores the default.
void installFactory(GLSurfaceFactory factory);

}  // namespace GLSurfaces
