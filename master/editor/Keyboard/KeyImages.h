#pragma once
// The keyboard's key images: rounded rectangles (corner radius 2) in the
// colours of the key states, shared by all keys of one size and made once at
// the context's backing scale. The keyboard forgets them when it lays its
// keys out again. UI thread only.

#include "Platform/kit/KitTypes.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>

class CDIB;
class CDrawContext;

namespace rareri {

class KeyImages {
public:
    static constexpr float kCornerRadius = 2;

    KeyImages();
    ~KeyImages();
    KeyImages(const KeyImages&) = delete;
    KeyImages& operator=(const KeyImages&) = delete;

    // Draws the image of the colour (0xAARRGGBB) over rect (view
    // coordinates), made on first use for rect's size.
    void draw(CDrawContext* context, const CRect& rect, uint32_t argb);
    // The image of the colour and size, made on first use; null for an
    // empty size.
    CDIB* image(CDrawContext* context, uint32_t argb, float width, float height);
    // Every image goes (the key widths changed).
    void clear();

private:
    struct Key {
        uint32_t argb;
        float width, height, scale;
        auto operator<=>(const Key&) const = default;
    };
    std::map<Key, std::unique_ptr<CDIB>> images;
};

}  // namespace rareri
