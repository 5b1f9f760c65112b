/*
 * Converts state text to and from its chunk bytes. compressChunk deflates the text plus its NUL in
 * a single Z_FINISH call, writing behind the marker into a buffer sized by deflateBound.
 * decompressChunk treats unmarked bytes as plain text and inflates marked ones through a 16 KiB
 * window, capped at kMaxStateTextBytes. StateChunkScope raises a per-thread flag for as long as a
 * chunk is applied, and restores the earlier value so that scopes nest.
 */
#include "Libraries/PlugBase/PlugBaseChunk.h"

#include "Libraries/PlugBase/HostTurn.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Per thread: a scope open on one thread is never seen by active() on another.
thread_local bool applyingChunk = false;

constexpr char kZipMarker[4] = {'Z', 'I', 'P', ' '};
constexpr size_t kWindow = 16384;

}  // namespace

bool compressChunk(const std::string& text, int level, std::vector<char>& out)
{
    out.clear();
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) return false;
    // The +1 puts the NUL into the stream, so the inflated text carries its own terminator.
    const auto inputSize = static_cast<uLong>(text.size() + 1);  // with the NUL
    // deflateBound gives the worst-case output size, so one Z_FINISH call should end the stream;
    // if it does not, result is not Z_STREAM_END and false is returned.
    out.resize(sizeof(kZipMarker) + deflateBound(&stream, inputSize));
    std::memcpy(out.data(), kZipMarker, sizeof(kZipMarker));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.c_str()));
    stream.avail_in = static_cast<uInt>(inputSize);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + sizeof(kZipMarker));
    stream.avail_out = static_cast<uInt>(out.size() - sizeof(kZipMarker));
    const int result = deflate(&stream, Z_FINISH);
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(sizeof(kZipMarker) + produced);
    return true;
}

ChunkTextResult decompressChunk(const void* data, size_t size, std::string& text)
{
    text.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Chunks shorter than the marker or with other first bytes are plain; strnlen stops at the
    // first NUL or at size, so unterminated bytes stay in bounds.
    if (size < sizeof(kZipMarker) || std::memcmp(bytes, kZipMarker, sizeof(kZipMarker)) != 0) {
        text.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
        return ChunkTextResult::kPlain;
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return ChunkTextResult::kCorrupt;
    std::string inflated;
    size_t offset = sizeof(kZipMarker);
    int result = Z_OK;
    unsigned char window[kWindow];
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            // A stream cut short leaves result short of Z_STREAM_END, which gives kCorrupt.
            if (offset >= size) break;  // input used up before the stream ended
            const size_t piece = std::min(kWindow, size - offset);
            stream.next_in = const_cast<Bytef*>(bytes + offset);
            stream.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
        stream.next_out = window;
        stream.avail_out = kWindow;
        result = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress in this call and is tolerated; any other error ends
        // the loop as kCorrupt.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) break;
        const size_t produced = kWindow - stream.avail_out;
        // Tested before appending, so inflated never grows past the limit.
        if (inflated.size() + produced > kMaxStateTextBytes) {
            inflateEnd(&stream);
            return ChunkTextResult::kTooLarge;
        }
        inflated.append(reinterpret_cast<const char*>(window), produced);
        // No progress while all input is already handed over means the stream cannot end; stopping
        // here prevents an endless loop.
        if (result == Z_BUF_ERROR && stream.avail_in == 0 && offset >= size) break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return ChunkTextResult::kCorrupt;
    // strnlen drops the stored NUL and anything after it.
    text.assign(inflated.c_str(), strnlen(inflated.c_str(), inflated.size()));
    return ChunkTextResult::kInflated;
}

StateChunkScope::StateChunkScope() : outer(applyingChunk) { applyingChunk = true; }

StateChunkScope::~StateChunkScope() { applyingChunk = outer; }

bool StateChunkScope::active() { return applyingChunk; }
