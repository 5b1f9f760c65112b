#pragma once
// OpenGL in a real window: a GLX compatibility context drawing into an X11
// child window of the host's window. The child selects no input, so mouse
// and key events fall through to the editor's own window; the frame's
// window connection watches it for exposures (CFrameBackend::watchSurface).
// X11 sizes are device pixels and the host's content scale is the editor's
// zoom, so the backing scale stays 1.

#include "Platform/gl/GLSurface.h"

class GlxSurface : public GLSurface {
public:
    // Null when the X display cannot be opened or no double-buffered format
    // with a 24-bit depth buffer (and the samples asked for) exists.
    static std::unique_ptr<GlxSurface> create(const GLSurfaceRequest& request);
    ~GlxSurface() override;

    bool makeCurrent() override;
    void doneCurrent() override;
    void present() override;
    // With GLX_MESA_copy_sub_buffer (Mesa's drivers) the areas are copied
    // from the back buffer to the window, and the back buffer keeps the
    // frame. On a software renderer this saves copying the whole window for
    // each frame. The driver learns a new window size only from a swap:
    // until then its back buffer keeps the old size, and areas copied from
    // it would leave the window black, so a resized surface takes a swap
    // first.
    bool canPresentAreas() const override
    {
        return copySubBuffer != nullptr && samples == 0 && width == swappedWidth && height == swappedHeight;
    }
    void presentAreas(const std::vector<PixelArea>& areas) override;
    bool setGeometry(int x, int y, int widthPx, int heightPx) override;
    int pixelWidth() const override { return width; }
    int pixelHeight() const override { return height; }
    bool multisampled() const override { return samples > 0; }
    unsigned long window() const override { return childWindow; }

private:
    GlxSurface() = default;

    struct Connection;
    Connection* x = nullptr;
    unsigned long childWindow = 0;
    unsigned long colourmap = 0;
    int width = 0, height = 0, samples = 0;
    // The size the driver last learned: at creation, then at each swap.
    int swappedWidth = 0, swappedHeight = 0;
    void* copySubBuffer = nullptr;  // glXCopySubBufferMESA
};
