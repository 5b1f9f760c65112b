#pragma once
// The text colours (0xAARRGGBB) and glyphs the text fields and menus share.

#include <cstdint>

constexpr uint32_t kFieldBlue = 0xff8bafc6;     // values, names and menu texts
constexpr uint32_t kUnitBlue = 0xff4ca0df;      // units of "CTTText"
constexpr uint32_t kDarkUnitBlue = 0xff2e6288;  // units of the smaller fields
constexpr uint32_t kDisabledRed = 0xff8b3a0f;   // disabled fields and menus
constexpr uint32_t kHeaderOrange = 0xffbe8f57;  // headings and menu triangles
// The outline colour passed with every text (outline width 0).
constexpr uint32_t kTextShadowColour = 0x202020;
// The menu triangle: a downward triangle (U+25BC), which Montserrat Bold
// has (its U+010A is a plain letter).
constexpr const char* kMenuTriangleGlyph = "\xE2\x96\xBC";
