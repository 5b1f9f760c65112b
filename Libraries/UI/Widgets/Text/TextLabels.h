#pragma once
// All TrueType text of the editors goes through drawTTString. On the OpenGL
// context plain text is drawn straight from a baked atlas; a widget that
// keeps its text as a bitmap passes a bitmap slot instead, and the text is
// rendered once into a coloured bitmap shared through the process-wide
// StaticTextLabelCache, which counts the slots that hold each bitmap.

#include <cstdint>
#include <mutex>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"
#include "Libraries/UI/Bitmaps/TextBitmaps.h"
#include "Platform/kit/KitTypes.h"

class CDIB;
class CDrawContext;

class StaticTextLabelCache {
public:
    static StaticTextLabelCache& getInstance();

    struct Entry {
        TextLabelKey key;
        CDIB* bitmap = nullptr;  // owned
        int32_t refCount = 0;
    };
    // Guards the entries: lookups, insertions and releases.
    std::mutex mutex;
    std::vector<Entry> entries;

    // With the mutex held: one slot gives the bitmap back; the last one
    // deletes it (its texture goes with it, through the bitmap observers).
    void release(CDIB* bitmap);
};

// The widget's slot gives its bitmap back and is cleared.
void releaseStaticTextLabel(CDIB** slot);

// Draws text in rect and answers its width in frame units: hAlign 0 left,
// 1 centre, 2 right; vCentre centres the line vertically; size in points;
// colour 0xAARRGGBB (alpha 0 counts as opaque on every path); haloWidth
// in points and haloColour (red in the low byte) outline bitmap text.
float drawTTString(CDrawContext* context, const CRect& rect, const stbtt_fontinfo* font, const char* text, int hAlign,
                   bool vCentre, float size, float letterSpacing, uint32_t colour, CDIB** bitmapSlot, float haloWidth,
                   uint32_t haloColour);
