#pragma once
// The OpenGL headers as the drawing code uses them: fixed-function OpenGL
// plus the framebuffer-object entry points, which libGL exports directly.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
