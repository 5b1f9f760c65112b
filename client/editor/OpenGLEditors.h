#pragma once
// The client's editor draws through OpenGL: its widgets' text and bitmaps
// exist only as OpenGL drawing.

namespace midiclient {

// Makes every editor frame an OpenGL frame (GLX in a window, EGL without
// one) and bitmaps draw as textures. Once per process; main thread.
void useOpenGLEditors();

}  // namespace midiclient
