/*
 * Keeps one rounded-rectangle bitmap per colour, size and backing scale, builds it on the first
 * request and hands out the same pointer after that. draw looks up the image for a rect's size and
 * blits it there. clear drops every image, so a pointer returned by image holds only until then.
 */
#include "master/editor/Keyboard/KeyImages.h"

#include "Libraries/UI/Bitmaps/BitmapHelpers.h"
#include "Libraries/UI/Bitmaps/CDIB.h"
#include "Libraries/UI/Bitmaps/PolygonFill.h"

#include <cmath>

namespace rareri {

KeyImages::KeyImages() = default;
KeyImages::~KeyImages() = default;

void KeyImages::clear() { images.clear(); }

CDIB* KeyImages::image(CDrawContext* context, uint32_t argb, float width, float height)
{
    // The negated comparisons turn away NaN sizes as well as zero and negative ones.
    if (!(width > 0) || !(height > 0)) return nullptr;
    const float scale = getBackingScale(context);
    // operator[] inserts an empty slot on a miss, which the block below fills.
    std::unique_ptr<CDIB>& made = images[Key{argb, width, height, scale}];
    if (!made) {
        const float w = width * scale, h = height * scale;
        made = std::make_unique<CDIB>(int64_t(std::ceil(w)), int64_t(std::ceil(h)), true);
        made->drawScale = scale;
        // The corners stay transparent: what lies under a key shows there.
        fillRoundedRectPolygon(made.get(), int(argb >> 16 & 0xff), int(argb >> 8 & 0xff), int(argb & 0xff), 3, 0, w, h,
                               kCornerRadius * scale, 0, float(argb >> 24) / 255.0f);
    }
    return made.get();
}

void KeyImages::draw(CDrawContext* context, const CRect& rect, uint32_t argb)
{
    if (CDIB* shown = image(context, argb, float(rect.width()), float(rect.height()))) shown->draw(context, rect);
}

}  // namespace rareri
