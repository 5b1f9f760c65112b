#pragma once
// What a JSON text costs once parsed, found before it is parsed: cJSON makes
// one item of about 64 bytes (and its key's copy) per value, so a text of
// short values takes up to 40 times its size. A reader counts the values
// first and refuses a text above its budget without asking for that memory.

#include <cstddef>

// An upper bound of the values a parse of the text would make, found in one
// pass: the top value, and one more for each comma and each opened array or
// object outside strings. Exact for valid JSON without empty arrays and
// objects; the count of a text that does not parse does not matter.
size_t countJSONValues(const char* text, size_t length);

// The most values a formatted text (cJSON_Print) of this many bytes holds:
// every value in it takes at least 3 bytes ("0, "). A reader of files the
// product writes formatted refuses a text of more, which bare short values
// ("0,0,...", up to half the bytes) would take.
constexpr size_t formattedJSONValueLimit(size_t bytes) { return bytes / 3; }
