#pragma once
// Offscreen OpenGL for headless tests and screenshots: a compatibility
// context on Mesa's surfaceless EGL platform, drawing into a framebuffer
// object with a colour and a 24-bit depth buffer.

#include <EGL/egl.h>

#include "Platform/gl/GLSurface.h"

class EglSurface : public GLSurface {
public:
    // Null when the surfaceless platform, the context or the framebuffer
    // cannot be made.
    static std::unique_ptr<EglSurface> create(int widthPx, int heightPx);
    ~EglSurface() override;

    bool makeCurrent() override;
    void doneCurrent() override;
    void present() override;
    // The framebuffer is ours and never swapped: it keeps what was drawn.
    bool canPresentAreas() const override { return true; }
    bool setGeometry(int x, int y, int widthPx, int heightPx) override;
    int pixelWidth() const override { return width; }
    int pixelHeight() const override { return height; }
    // Offscreen surfaces stand for a screen of any density.
    float backingScale() const override { return scale; }
    void setBackingScale(float s) { scale = s; }

private:
    EglSurface() = default;
    bool makeFramebuffer();
    void deleteFramebuffer();

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    unsigned framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
    int width = 0, height = 0;
    float scale = 1.0f;
};
