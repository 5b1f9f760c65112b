#pragma once
// Conversions between the 8-bit texts of our code and the UTF-16 strings of
// the binary interface.

#include <cstddef>

#include "Platform/vst3/Base.h"

namespace vst3 {

// Writes UTF-8 `src` as UTF-16 into `dst` of `capacity` units, always
// NUL-terminated; characters beyond the basic plane become '?'.
void toUtf16(const char* src, char16* dst, std::size_t capacity);

// Writes UTF-16 `src` as UTF-8 into `dst` of `capacity` bytes, always
// NUL-terminated; a character that does not fit whole is dropped.
void toUtf8(const char16* src, char* dst, std::size_t capacity);

// Copies `src` into the fixed byte array `dst`, truncated and NUL-terminated.
void copyText(char* dst, std::size_t capacity, const char* src);

}  // namespace vst3
