/*
 * Keeps the process-wide bitmap and font caches in file-level vectors. getBitmap and getTTFont
 * search them by linear scan and load on a miss; releaseEditorCaches empties both. The first font
 * that reads successfully also triggers a single attempt to read the fallback font, which is
 * handed to the text renderer. Releasing the caches clears it and allows another attempt.
 */
#include "Libraries/UI/Editor/EditorCaches.h"

#include "Libraries/TrueType/TrueTypeFont.h"
#include "Libraries/TrueType/TrueTypeText.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Platform/os/BundleResources.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pairs of resource id and bitmap; each entry's reference is released by forget in
// releaseEditorCaches.
std::vector<std::pair<int, CBitmap*>> bitmaps;
BitmapResourceLoader installedLoader = nullptr;

struct CachedFont {
    std::string name;
    std::unique_ptr<TrueTypeFont> font;
};
// Each entry owns its font on the heap, so the info pointers handed out stay valid when the vector
// grows.
std::vector<CachedFont> fonts;
// Draws the characters the bundle's fonts lack; read with the first font.
constexpr const char* kFallbackFontName = "DejaVuSans-Bold";
std::unique_ptr<TrueTypeFont> fallbackFont;
// Set even when the fallback fails to read, so a missing fallback is not retried until the caches
// are released.
bool fallbackTried = false;

// The checked font of the bundle resource name.TTF; null when missing or damaged.
std::unique_ptr<TrueTypeFont> readFont(const char* name)
{
    char* data = nullptr;
    long length = 0;
    if (!readBundleResource(name, "TTF", &data, &length)) return nullptr;
    std::unique_ptr<TrueTypeFont> font = loadTrueTypeFont(data, size_t(length));
    std::free(data);
    return font;
}

CBitmap* loadBundleBitmap(int resourceId)
{
    auto* bitmap = new CDIB(resourceId);
    // A bitmap whose pixels did not load is released and treated as missing.
    if (bitmap->pixels) return bitmap;
    bitmap->forget();
    return nullptr;
}

}  // namespace

void setBitmapResourceLoader(BitmapResourceLoader loader) { installedLoader = loader; }

CBitmap* getBitmap(int resourceId)
{
    if (resourceId == 0) return nullptr;
    for (auto& [id, bitmap] : bitmaps)
        if (id == resourceId && bitmap) return bitmap;
    // An installed loader replaces the bundle loader entirely. A null answer is not cached, so a
    // missing id is loaded again on every call.
    CBitmap* bitmap = (installedLoader ? installedLoader : loadBundleBitmap)(resourceId);
    if (!bitmap) return nullptr;
    bitmaps.emplace_back(resourceId, bitmap);
    return bitmap;
}

stbtt_fontinfo* getTTFont(const char* name)
{
    if (!name) return nullptr;
    for (CachedFont& cached : fonts)
        if (cached.name == name) return &cached.font->info;
    // A damaged font is refused and not kept: the next call reads it again.
    std::unique_ptr<TrueTypeFont> font = readFont(name);
    if (!font) return nullptr;
    if (!fallbackTried) {
        fallbackTried = true;
        fallbackFont = readFont(kFallbackFontName);
        setFallbackFont(fallbackFont ? &fallbackFont->info : nullptr);
    }
    fonts.push_back({name, std::move(font)});
    return &fonts.back().font->info;
}

int cachedBitmapCount() { return int(bitmaps.size()); }
int cachedFontCount() { return int(fonts.size()); }

void releaseEditorCaches()
{
    for (auto& entry : bitmaps) entry.second->forget();
    bitmaps.clear();
    fonts.clear();
    // The renderer's fallback pointer is cleared before the font it points to is destroyed.
    setFallbackFont(nullptr);
    fallbackFont.reset();
    fallbackTried = false;
}
