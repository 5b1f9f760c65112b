/*
 * Reads drawn pixels back as top-down RGBA rows and picks the factory that makes surfaces. A
 * factory installed by tests is read under a mutex; without one, a request with no parent window
 * gets an EGL offscreen surface and any other request a GLX child window. A multisampled request
 * that fails is tried once more single-sampled.
 */
#include "Platform/gl/GLSurface.h"

#include <cstring>

#include "Platform/gl/EglSurface.h"
#include "Platform/gl/GL.h"
#include "Platform/gl/GlxSurface.h"

std::vector<uint8_t> GLSurface::readPixels() const { return readPixels(PixelArea{0, 0, pixelWidth(), pixelHeight()}); }

std::vector<uint8_t> GLSurface::readPixels(const PixelArea& area) const
{
    const int w = area.width, h = area.height;
    if (w <= 0 || h <= 0) return {};
    // Four bytes a pixel; the product is taken in size_t so large areas do not overflow int.
    std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
    // Rows are packed with no padding, so each row is exactly w * 4 bytes, the stride the flip
    // below assumes, whatever alignment earlier code left set.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x, area.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR) return {};
    // OpenGL's rows run bottom to top; screenshots and tests read top down.
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = size_t(w) * 4;
    // Output row y takes input row h - 1 - y: for h = 3, row 0 takes row 2, row 1 keeps row 1 and
    // row 2 takes row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(h - 1 - y) * row], row);
    return topDown;
}

namespace {

std::mutex factoryMutex;
GLSurfaceFactory installedFactory;

std::unique_ptr<GLSurface> createDefault(const GLSurfaceRequest& request)
{
    if (request.parentWindow == 0) return EglSurface::create(request.width, request.height);
    return GlxSurface::create(request);
}

}  // namespace

namespace GLSurfaces {

std::unique_ptr<GLSurface> create(const GLSurfaceRequest& request)
{
    GLSurfaceFactory factory;
    {
        std::lock_guard<std::mutex> guard(factoryMutex);
        // The factory is copied under the lock and called outside it, so a factory that itself
        // calls installFactory does not deadlock on the non-recursive mutex.
        factory = installedFactory;
    }
    auto make = factory ? factory : GLSurfaceFactory(createDefault);
    if (auto surface = make(request)) return surface;
    // Only a multisampled request gets the second try; a failed single-sampled request returns
    // null at once.
    if (request.samples <= 0) return nullptr;
    GLSurfaceRequest single = request;
    single.samples = 0;
    return make(single);
}

void installFactory(GLSurfaceFactory factory)
{
    std::lock_guard<std::mutex> guard(factoryMutex);
    installedFactory = std::move(factory);
}

}  // namespace GLSurfaces
