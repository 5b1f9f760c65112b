/*
 * Reads and writes WAV files through a byte buffer that holds the whole file. readWav walks the
 * RIFF chunks after the 12-byte header, taking the format from "fmt " and the samples from "data".
 * It then converts each interleaved sample into one float vector per channel. writeWav builds a
 * complete 32-bit float file in memory with a 44-byte header and writes it with a single call.
 */
#include "tools/orvix-host/Wav.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {

namespace {
// Little-endian value of n bytes, n at most 4. For example, the bytes 0x34, 0x12 give 0x1234.
uint32_t le(const unsigned char* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void put(std::vector<unsigned char>& out, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}
bool slurp(const std::string& path, std::vector<unsigned char>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}
// Format 3 is IEEE float and is copied bit for bit. Everything else is signed PCM scaled into [-1,
// 1).
float sampleAt(const unsigned char* p, int format, int bits)
{
    if (format == 3 && bits == 32) {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    if (format == 3 && bits == 64) {
        double d;
        std::memcpy(&d, p, 8);
        return float(d);
    }
    if (bits == 16) return float(int16_t(le(p, 2))) / 32768.0f;
    // Shifting the 24-bit value into the top of an int32 and back sign-extends it, so 0xFFFFFF
    // becomes -1.
    if (bits == 24) return float(int32_t(le(p, 3) << 8) >> 8) / 8388608.0f;
    return float(double(int32_t(le(p, 4))) / 2147483648.0);
}
}  // namespace

bool readWav(const std::string& path, Audio& out, std::string& error)
{
    std::vector<unsigned char> d;
    if (!slurp(path, d)) return error = "cannot open " + path, false;
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
        return error = path + ": not a WAV file", false;
    int format = 0, channels = 0, bits = 0;
    double rate = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    // Requiring pos + 8 within the data keeps every chunk header readable. Chunks with other ids
    // are stepped over.
    for (size_t pos = 12; pos + 8 <= d.size();) {
        uint32_t len = le(&d[pos + 4], 4);
        size_t body = pos + 8;
        // A length beyond the end of the file is cut to what is there, so a truncated data chunk
        // still yields its whole frames.
        if (len > d.size() - body) len = uint32_t(d.size() - body);  // tolerate a short last chunk
        if (!std::memcmp(&d[pos], "fmt ", 4) && len >= 16) {
            format = int(le(&d[body], 2));
            channels = int(le(&d[body + 2], 2));
            rate = le(&d[body + 4], 4);
            bits = int(le(&d[body + 14], 2));
            // In the extensible format, the subformat's first two bytes, at offset 24 of the
            // chunk, hold the real format code.
            if (format == 0xFFFE && len >= 26) format = int(le(&d[body + 24], 2));  // extensible
        } else if (!std::memcmp(&d[pos], "data", 4)) {
            samples = &d[body];
            sampleBytes = len;
        }
        // Chunks are padded to an even length, so an odd len skips one pad byte.
        pos = body + len + (len & 1);
    }
    bool supported =
        (format == 1 && (bits == 16 || bits == 24 || bits == 32)) || (format == 3 && (bits == 32 || bits == 64));
    // These checks also guarantee that frameBytes below is never zero.
    if (!supported || channels <= 0 || channels > 64 || rate <= 0)
        return error = path + ": unsupported WAV format", false;
    if (!samples) return error = path + ": no data chunk", false;
    size_t frameBytes = size_t(channels) * size_t(bits / 8);
    // A trailing partial frame is dropped. For example, 10 bytes of stereo 16-bit audio give 2
    // frames.
    size_t frames = sampleBytes / frameBytes;
    Audio a;
    a.sampleRate = rate;
    a.channels.assign(size_t(channels), std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            a.channels[c][f] = sampleAt(samples + f * frameBytes + c * (bits / 8), format, bits);
    out = std::move(a);
    return true;
}

bool writeWav(const std::string& path, const Audio& audio, std::string& error)
{
    uint32_t channels = uint32_t(audio.channels.size());
    uint32_t frames = uint32_t(audio.frames());
    uint32_t dataBytes = frames * channels * 4;
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header, plus the samples.
    put(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back((unsigned char)c);
    put(out, 16, 4);
    put(out, 3, 2);  // IEEE float
    put(out, channels, 2);
    put(out, uint32_t(audio.sampleRate), 4);
    // The byte rate is rate × channels × 4, so 48000 Hz stereo gives 384000. The rate is truncated
    // to whole hertz.
    put(out, uint32_t(audio.sampleRate) * channels * 4, 4);
    put(out, channels * 4, 2);
    put(out, 32, 2);
    for (char c : std::string("data")) out.push_back((unsigned char)c);
    put(out, dataBytes, 4);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c) {
            uint32_t bitsOf;
            // The float's bit pattern is copied and then written little-endian by put.
            std::memcpy(&bitsOf, &audio.channels[c][f], 4);
            put(out, bitsOf, 4);
        }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return error = "cannot write " + path, false;
    bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace host
