#pragma once
// The byte form of a state chunk: the JSON text with its final NUL, either
// plain or compressed with zlib behind the four-byte marker "ZIP ".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Inflated state texts above this size are refused as corrupt or hostile.
constexpr size_t kMaxStateTextBytes = size_t(64) << 20;

// State texts of more values than this are refused before they are parsed:
// parsed, each value costs about 100 bytes, so this keeps a load's tree
// within about 600 MB where 64 MB of short values would take 2.5 GB. The
// states the product writes stay below it: 128 scales of 2047 steps with a
// Randomise macro in every place hold about 2.2 million values, Switch
// macros that set values on every step up to the text limit about 4.5 million.
constexpr size_t kMaxStateValues = 6'000'000;

// "ZIP " followed by the zlib stream of text plus its NUL. False (and out
// empty) when zlib fails.
bool compressChunk(const std::string& text, int level, std::vector<char>& out);

enum class ChunkTextResult {
    kPlain,     // the chunk is the text itself
    kInflated,  // a "ZIP " chunk, inflated completely
    kCorrupt,   // a "ZIP " chunk whose stream is damaged or cut short
    kTooLarge,  // a "ZIP " chunk that inflates beyond kMaxStateTextBytes
};

// The JSON text of a chunk of size bytes: inflated for "ZIP " chunks (checked
// only when the chunk holds at least the four marker bytes), else the bytes
// themselves; the text ends before the first NUL. On kCorrupt and kTooLarge
// text is empty.
ChunkTextResult decompressChunk(const void* data, size_t size, std::string& text);
