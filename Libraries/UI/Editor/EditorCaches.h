#pragma once
// The caches every editor of the process shares: bitmaps by bundle resource
// id and TrueType fonts by name. Entries stay until the last editor goes
// (releaseEditorCaches). Main thread only.

struct stbtt_fontinfo;
class CBitmap;

// The bitmap of resource id; null for 0 or a missing resource. The same id
// answers the same bitmap; the caller does not own it.
CBitmap* getBitmap(int resourceId);
// The font of the bundle resource name.TTF (exact name); null when missing
// or unreadable, and then tried again on the next call.
stbtt_fontinfo* getTTFont(const char* name);
// Frees every cached bitmap and font.
void releaseEditorCaches();
int cachedBitmapCount();
int cachedFontCount();

// How a missing bitmap is made from its resource id; tests install their
// own. Null restores the bundle loader.
using BitmapResourceLoader = CBitmap* (*)(int resourceId);
void setBitmapResourceLoader(BitmapResourceLoader loader);
