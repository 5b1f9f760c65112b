#pragma once
// The editor's frame where no OpenGL surface can be made in its window (an
// X server without GLX, or without a double-buffered visual with a 24-bit
// depth buffer): a plain frame, without a drawing child or a frame clock,
// that draws itself at each idle step. What was invalidated since the last
// step (exposures included) is drawn offscreen into an OpenGL framebuffer
// with the same draw context as an OpenGL frame, read back and put on the
// frame's window. It draws at zoom 1 (a plain frame does not zoom). The
// text field being typed into is drawn over the views as an OpenGL frame
// draws it. Everything runs on the UI thread.

#include <memory>
#include <vector>

#include "Libraries/GLDraw/TextEditOverlay.h"
#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Editor/CGFrame.h"

class CGLContext;
class GLSurface;

class PlainFrame : public CGFrame {
public:
    PlainFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, iVSTFrameCallbackInterface* callback,
               const stbtt_fontinfo* font);
    ~PlainFrame() override;

    // The frame's idle, then the drawing of what it left to repaint.
    void idle() override;
    // How many passes put pixels on the window so far.
    uint64_t paintCount() const { return paints; }

protected:
    CRect textEntryArea(const CTextEdit& field) const override;
    std::optional<size_t> textEntryOffsetAt(const CTextEdit& field, const CPoint& where) const override;

private:
    // Draws areas (frame coordinates) and shows them; false when the surface
    // could not be used this time (the areas wait for the next step).
    bool paint(const std::vector<CRect>& areas);

    const stbtt_fontinfo* font;
    std::unique_ptr<GLSurface> surface;
    // No offscreen surface could be made: nothing will draw, so none is
    // asked for again on every step.
    bool surfaceRefused = false;
    std::unique_ptr<CGLContext> context;
    TextEntryWatch entryWatch;
    uint64_t paints = 0;
};
