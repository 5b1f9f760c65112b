#pragma once
// One OpenGL texture per bitmap drawn, kept across frames and uploaded again
// only when the bitmap is marked changed. Entries are keyed by the bitmap's
// serial, which no later bitmap reuses. A bitmap that goes (on any thread)
// queues its serial here; its texture is deleted at the next collectRetired
// (the drawing thread calls it at the start of every frame, with the context
// current and locked).

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/kit/CBitmap.h"

class CDIB;

// The filter of new bitmap textures (both directions): GL_LINEAR when smooth,
// GL_NEAREST (the default) otherwise.
void setBitmapTextureFilter(bool smooth);
int bitmapTextureFilter();

class GLTextureCache : private CBitmapObserver {
public:
    GLTextureCache() { addBitmapObserver(this); }
    // Needs the context current.
    ~GLTextureCache() override;
    GLTextureCache(const GLTextureCache&) = delete;
    GLTextureCache& operator=(const GLTextureCache&) = delete;

    // Binds the bitmap's texture, making it on first use and uploading the
    // pixels while the bitmap is marked changed (which clears the mark).
    // 0 for a bitmap without pixels.
    unsigned bind(CDIB& bitmap);
    // Deletes the bitmap's texture, if it has one.
    void release(uint64_t serial);
    void deleteAll();
    // Deletes the textures of bitmaps that no longer exist.
    void collectRetired();

    bool contains(uint64_t serial) const { return textures.count(serial) != 0; }
    size_t size() const { return textures.size(); }

    struct Counts {
        uint64_t generated = 0;
        uint64_t deleted = 0;
        uint64_t uploads = 0;
    };
    const Counts& counts() const { return tally; }

private:
    void bitmapDestroyed(CBitmap* bitmap) override;
    void deleteTexture(unsigned name);

    std::map<uint64_t, unsigned> textures;
    std::mutex retiredMutex;
    std::vector<uint64_t> retired;
    Counts tally;
};
