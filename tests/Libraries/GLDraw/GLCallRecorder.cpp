/*
 * Intercepts a set of OpenGL entry points: each definition appends its name to the shared
 * recorder, then finds the next definition of the same symbol and forwards the call with its
 * arguments unchanged. glVertexPointer and glTexCoordPointer remember the last array pointer and
 * component count, so glDrawArrays can copy the vertices it draws and, when the texture coordinate
 * array is enabled, their texture coordinates. Texture uploads, generations and deletions also add
 * their formats and counts to the recorder. The pointers are file-level state, so each draw uses
 * whichever pointer calls came before it.
 */
#include "GLCallRecorder.h"

#include <algorithm>
#include <dlfcn.h>

#include "Platform/gl/GL.h"

GLCallRecorder& glRecorder()
{
    // A function-local static is built on first use, so an intercepted call made before main still
    // finds a constructed recorder.
    static GLCallRecorder recorder;
    return recorder;
}

// Counts exact name matches; a name never recorded gives 0.
int GLCallRecorder::count(const std::string& name) const { return int(std::count(calls.begin(), calls.end(), name)); }

namespace {

template <class F>
F real(const char* name)
{
    // RTLD_NEXT looks past this executable in the library search order; a symbol found nowhere
    // gives a null pointer.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Pointer {
    int size = 0;
    const float* data = nullptr;
};
Pointer vertexPointer, texCoordPointer;

}  // namespace

// Each generated function caches its looked-up pointer in a static local, so dlsym runs once per
// entry point, and the name is recorded before forwarding.
#define FORWARD(name, params, args)                                                                                    \
    extern "C" void name params                                                                                        \
    {                                                                                                                  \
        glRecorder().calls.push_back(#name);                                                                           \
        static auto next = real<void(*) params>(#name);                                                                \
        next args;                                                                                                     \
    }

FORWARD(glClear, (GLbitfield mask), (mask))
FORWARD(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
FORWARD(glBindTexture, (GLenum target, GLuint name), (target, name))
FORWARD(glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))
FORWARD(glLineWidth, (GLfloat w), (w))
FORWARD(glEnable, (GLenum cap), (cap))
FORWARD(glDisable, (GLenum cap), (cap))
FORWARD(glBlendFunc, (GLenum s, GLenum d), (s, d))

extern "C" void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* data)
{
    glRecorder().calls.push_back("glVertexPointer");
    // Only size and data are kept; type and stride are not, so the copy in glDrawArrays reads
    // tightly packed floats.
    vertexPointer = {size, static_cast<const float*>(data)};
    static auto next = real<void (*)(GLint, GLenum, GLsizei, const void*)>("glVertexPointer");
    next(size, type, stride, data);
}

extern "C" void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* data)
{
    glRecorder().calls.push_back("glTexCoordPointer");
    texCoordPointer = {size, static_cast<const float*>(data)};
    static auto next = real<void (*)(GLint, GLenum, GLsizei, const void*)>("glTexCoordPointer");
    next(size, type, stride, data);
}

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    GLCallRecorder& r = glRecorder();
    r.calls.push_back("glDrawArrays");
    GLCallRecorder::Draw draw{mode, count, {}, {}, vertexPointer.size};
    // With first 2, count 3 and size 2, floats 4 to 9 are copied; a null pointer leaves the
    // vertices empty.
    if (vertexPointer.data)
        draw.vertices.assign(vertexPointer.data + first * vertexPointer.size,
                             vertexPointer.data + (first + count) * vertexPointer.size);
    GLboolean textured = GL_FALSE;
    // Reads the real glGetBooleanv, which this file does not intercept, so the query is not
    // recorded.
    static auto isEnabled = real<void (*)(GLenum, GLboolean*)>("glGetBooleanv");
    isEnabled(GL_TEXTURE_COORD_ARRAY, &textured);
    if (textured && texCoordPointer.data)
        draw.texCoords.assign(texCoordPointer.data + first * 2, texCoordPointer.data + (first + count) * 2);
    r.draws.push_back(std::move(draw));
    static auto next = real<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    next(mode, first, count);
}

extern "C" void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                             GLenum format, GLenum type, const void* pixels)
{
    glRecorder().calls.push_back("glTexImage2D");
    glRecorder().uploadFormats.push_back(internalFormat);
    static auto next =
        real<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    next(target, level, internalFormat, w, h, border, format, type, pixels);
}

extern "C" void glGenTextures(GLsizei n, GLuint* names)
{
    glRecorder().calls.push_back("glGenTextures");
    // Adds n, so glGenTextures(3, ...) counts three textures but one call.
    glRecorder().generated += n;
    static auto next = real<void (*)(GLsizei, GLuint*)>("glGenTextures");
    next(n, names);
}

extern "C" void glDeleteTextures(GLsizei n, const GLuint* names)
{
    glRecorder().calls.push_back("glDeleteTextures");
    glRecorder().deleted += n;
    static auto next = real<void (*)(GLsizei, const GLuint*)>("glDeleteTextures");
    next(n, names);
}
