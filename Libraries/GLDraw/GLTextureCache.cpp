/*
 * Keeps one OpenGL texture per bitmap serial: bind makes it with the current filter and edge
 * clamping, uploads the BGRA pixels while the bitmap is marked changed, and binds it. Destroyed
 * bitmaps report their serials through the observer into a mutex-guarded list, which
 * collectRetired empties on the drawing thread before deleting those textures. The tally counts
 * textures made, deleted and uploaded.
 */
#include "Libraries/GLDraw/GLTextureCache.h"

#include <atomic>

#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/gl/GL.h"

namespace {
// Atomic because any thread may set it; it is read only when a texture is made, so existing
// textures keep their filter.
std::atomic<int> textureFilter{GL_NEAREST};
}

void setBitmapTextureFilter(bool smooth) { textureFilter.store(smooth ? GL_LINEAR : GL_NEAREST); }

int bitmapTextureFilter() { return textureFilter.load(); }

unsigned GLTextureCache::bind(CDIB& bitmap)
{
    if (!bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0) return 0;
    // operator[] inserts a 0 for an unseen serial, so a name of 0 marks a texture still to be
    // made.
    unsigned& name = textures[bitmap.serial];
    if (name == 0) {
        glGenTextures(1, &name);
        ++tally.generated;
        glBindTexture(GL_TEXTURE_2D, name);
        const int filter = bitmapTextureFilter();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A new texture has no image yet, so marking the bitmap changed forces the upload below.
        bitmap.markChanged();
    } else {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (bitmap.changed) {
        bitmap.changed = 0;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Rows may be padded, so the row length in pixels is rowBytes / 4; it is reset afterwards
        // so that later uploads are unaffected.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(bitmap.rowBytes / 4));
        // Opaque bitmaps get an RGB internal format, so their alpha is ignored.
        glTexImage2D(GL_TEXTURE_2D, 0, bitmap.opaque ? GL_RGB8 : GL_RGBA8, GLsizei(bitmap.width),
                     GLsizei(bitmap.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        ++tally.uploads;
    }
    return name;
}

void GLTextureCache::deleteTexture(unsigned name)
{
    if (name == 0) return;
    glDeleteTextures(1, &name);
    ++tally.deleted;
}

void GLTextureCache::release(uint64_t serial)
{
    auto found = textures.find(serial);
    if (found == textures.end()) return;
    deleteTexture(found->second);
    textures.erase(found);
}

void GLTextureCache::deleteAll()
{
    if (textures.empty()) return;
    // Unbinds first so that no texture being deleted stays bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    for (auto& [serial, name] : textures) deleteTexture(name);
    textures.clear();
}

GLTextureCache::~GLTextureCache()
{
    // The observer is removed first, so no destruction notice arrives while or after the textures
    // are deleted.
    removeBitmapObserver(this);
    deleteAll();
}

void GLTextureCache::bitmapDestroyed(CBitmap* bitmap)
{
    // Bitmaps may be destroyed on any thread, so the list is only touched under the lock.
    std::lock_guard<std::mutex> guard(retiredMutex);
    retired.push_back(bitmap->serial);
}

void GLTextureCache::collectRetired()
{
    std::vector<uint64_t> gone;
    {
        std::lock_guard<std::mutex> guard(retiredMutex);
        // Swapping under the lock and releasing outside it keeps the mutex from being held across
        // OpenGL calls.
        gone.swap(retired);
    }
    for (uint64_t serial : gone) release(serial);
}
