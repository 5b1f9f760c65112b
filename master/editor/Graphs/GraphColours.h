/*
 * Colour constants the graph views share, each an alpha, red, green and blue byte packed into one
 * 32-bit word, with kMarkerSize, a float size, kept beside them.
 */
#pragma once
// The graphs' colours (0xAARRGGBB).

#include <cstdint>

namespace rareri::graph {

inline constexpr uint32_t kLightBlue = 0xff8bafc6;
inline constexpr uint32_t kDarkBlueGrey = 0xff162e40;
inline constexpr uint32_t kGrey = 0xff808080;
inline constexpr uint32_t kLightGrey = 0xffcccccc;
inline constexpr uint32_t kOrange = 0xffbe8f57;
inline constexpr uint32_t kDarkGrey = 0xff484848;
inline constexpr uint32_t kMidGrey = 0xffaaaaaa;
inline constexpr uint32_t kHarmonicBlue = 0xff4ca0df;
inline constexpr uint32_t kSubHarmonicRed = 0xffc6332e;
inline constexpr float kMarkerSize = 6;

}  // namespace rareri::graph
