/*
 * Keeps process-wide caches of bitmaps by resource id and TrueType fonts by name, filled on first
 * request and emptied together by releaseEditorCaches. Bitmaps come from the installed loader or,
 * when none is installed, from the bundle. Fonts are read from bundle TTF resources, and their
 * table directory is checked before the font reader sees them. The caches keep what they load
 * until releaseEditorCaches frees it.
 */
#include "Libraries/UI/EditorCaches.h"

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/CDIB.h"
#include "Platform/os/BundleResources.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int, CBitmap*>> bitmaps;
BitmapResourceLoader installedLoader = nullptr;

struct CachedFont {
    std::string name;
    stbtt_fontinfo* info;
    char* data;
};
std::vector<CachedFont> fonts;

CBitmap* loadBundleBitmap(int resourceId)
{
    auto* bitmap = new CDIB(resourceId);
    // A CDIB whose pixels did not load is released at once and reported as null, so nothing is
    // cached for the id.
    if (bitmap->pixels) return bitmap;
    bitmap->forget();
    return nullptr;
}

unsigned readU16(const unsigned char* p) { return unsigned(p[0]) << 8 | p[1]; }
unsigned long readU32(const unsigned char* p)
{
    return (unsigned long)p[0] << 24 | (unsigned long)p[1] << 16 | (unsigned long)p[2] << 8 | p[3];
}

// Whether the font's table directory and every table it lists lie inside
// the file: the font reader trusts them.
bool tablesInside(const unsigned char* data, long length)
{
    if (length < 12) return false;
    unsigned long size = (unsigned long)length;
    unsigned tables = readU16(data + 4);
    // Each directory entry is 16 bytes after a 12-byte header; for example, 3 tables need 12 + 48
    // = 60 bytes.
    if (12ul + 16ul * tables > size) return false;
    for (unsigned i = 0; i < tables; ++i) {
        const unsigned char* entry = data + 12 + 16 * i;
        unsigned long offset = readU32(entry + 8), tableLength = readU32(entry + 12);
        // Written as tableLength > size - offset, so the sum offset + tableLength is never formed
        // and cannot overflow; offset is checked first, so the subtraction cannot wrap.
        if (offset > size || tableLength > size - offset) return false;
    }
    return true;
}

}  // namespace

void setBitmapResourceLoader(BitmapResourceLoader loader) { installedLoader = loader; }

CBitmap* getBitmap(int resourceId)
{
    // Id 0 means no bitmap: it is never looked up or loaded.
    if (resourceId == 0) return nullptr;
    for (auto& [id, bitmap] : bitmaps)
        if (id == resourceId && bitmap) return bitmap;
    // A miss asks the installed loader, or the bundle when none is installed. A failed load is not
    // cached, so the same id is tried again on the next call.
    CBitmap* bitmap = (installedLoader ? installedLoader : loadBundleBitmap)(resourceId);
    if (!bitmap) return nullptr;
    bitmaps.emplace_back(resourceId, bitmap);
    return bitmap;
}

stbtt_fontinfo* getTTFont(const char* name)
{
    if (!name) return nullptr;
    // Fonts are matched by exact, case-sensitive name.
    for (CachedFont& font : fonts)
        if (font.name == name) return font.info;
    char* data = nullptr;
    long length = 0;
    if (loadBundleResource(name, "TTF", &data, &length) != 0) return nullptr;
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    auto* info = static_cast<stbtt_fontinfo*>(std::calloc(1, sizeof(stbtt_fontinfo)));
    // A damaged font is not kept: the next call reads the resource again.
    if (!info || !tablesInside(bytes, length) || !stbtt_InitFont(info, bytes, 0)) {
        std::free(info);
        std::free(data);
        return nullptr;
    }
    // The cache keeps the resource data as well as the font info, because the info reads from that
    // data.
    fonts.push_back({name, info, data});
    return info;
}

int cachedBitmapCount() { return int(bitmaps.size()); }
int cachedFontCount() { return int(fonts.size()); }

void releaseEditorCaches()
{
    for (auto& entry : bitmaps) entry.second->forget();
    bitmaps.clear();
    for (CachedFont& font : fonts) {
        std::free(font.info);
        std::free(font.data);
    }
    fonts.clear();
}
