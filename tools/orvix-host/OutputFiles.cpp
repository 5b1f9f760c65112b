/*
 * Writes output files through a temporary sibling, so a target only appears once it is complete.
 * PendingFile creates target.partial-XXXXXX with mkstemp, records the first failed write, closes
 * the file in finish and renames it in commit. Its destructor removes any temporary that was never
 * committed. WavStream and MidiStream each own a PendingFile: open writes a header with
 * placeholder sizes, write streams data, and finish seeks back to fill in the sizes before
 * closing. Their finish must run before commit on file(), or the sizes stay as placeholders.
 */
#include "tools/orvix-host/OutputFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Platform/midifile/MidiFile.h"

namespace host {

namespace {

void putLE(unsigned char* at, uint32_t v, int n)
{
    // Little-endian: byte i takes bits 8i to 8i+7, so putLE(p, 0x11223344, 4) stores 44 33 22 11.
    // With n=2 only the low 16 bits are kept.
    for (int i = 0; i < n; ++i) at[i] = (unsigned char)(v >> (8 * i));
}

void putBE(unsigned char* at, uint32_t v, int n)
{
    // Big-endian, as Standard MIDI Files use: putBE(p, 480, 2) stores 01 E0.
    for (int i = 0; i < n; ++i) at[i] = (unsigned char)(v >> (8 * (n - 1 - i)));
}

constexpr uint32_t kTicksPerQuarter = 480;
// Byte offset of the MTrk length: the 14 MThd bytes (tag, length 6, format, track count, division)
// plus the 4-byte "MTrk" tag.
constexpr long kTrackLengthAt = 18;  // after the 14-byte header and "MTrk"

}  // namespace

PendingFile::~PendingFile()
{
    // A file that was never committed is closed and its temporary removed, so dropping a stream
    // mid-run leaves no output behind.
    if (file) std::fclose(file);
    if (!temporaryPath.empty()) std::remove(temporaryPath.c_str());
}

bool PendingFile::open(const std::string& target, std::string& error)
{
    targetPath = target;
    // mkstemp replaces the six X's in place, so the name is read back from pattern. The temporary
    // sits in the target's own directory, so the rename in commit stays within one file system.
    std::string pattern = target + ".partial-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return error = "cannot write " + target + ": " + std::strerror(errno), false;
    temporaryPath = pattern;
    file = fdopen(fd, "w+b");
    if (!file) {
        ::close(fd);
        return error = "cannot write " + target, false;
    }
    return true;
}

bool PendingFile::write(const void* data, size_t size)
{
    // After the first failed write every later write is refused, so callers may check for failure
    // only at the end.
    if (!file || failed) return false;
    if (size && std::fwrite(data, 1, size, file) != size) failed = true;
    return !failed;
}

bool PendingFile::finish(std::string& error)
{
    // Repeated calls return the earlier outcome without touching the file again.
    if (finished) return !failed;
    finished = true;
    if (!file) return error = "cannot write " + targetPath, false;
    // Both the flush and the close must succeed. The close is attempted even after a failure, so
    // the stream is always released.
    bool ok = std::fflush(file) == 0 && !failed;
    ok = std::fclose(file) == 0 && ok;
    file = nullptr;
    failed = !ok;
    if (!ok) error = "cannot write " + targetPath;
    return ok;
}

bool PendingFile::commit(std::string& error)
{
    if (!finished && !finish(error)) return false;
    if (failed) return error = "cannot write " + targetPath, false;
    if (std::rename(temporaryPath.c_str(), targetPath.c_str()) != 0)
        return error = "cannot write " + targetPath + ": " + std::strerror(errno), false;
    // Clearing the temporary name keeps the destructor from deleting the file that now sits at the
    // target.
    temporaryPath.clear();
    return true;
}

bool WavStream::open(const std::string& path, int channels, double sampleRate, std::string& error)
{
    if (channels <= 0) return error = "no audio output to write to " + path, false;
    if (!out.open(path, error)) return false;
    channelCount = channels;
    // The 44-byte header: the RIFF size placeholder at byte 4, WAVE, a 16-byte fmt chunk, then
    // "data" with its size placeholder at byte 40.
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    putLE(header + 16, 16, 4);
    putLE(header + 20, 3, 2);  // IEEE float
    putLE(header + 22, uint32_t(channels), 2);
    putLE(header + 24, uint32_t(sampleRate), 4);
    // Byte rate and block align for 4-byte samples: stereo at 48000 Hz gives 384000 bytes a second
    // and 8 bytes a frame. The sample rate is truncated to an integer.
    putLE(header + 28, uint32_t(sampleRate) * uint32_t(channels) * 4, 4);
    putLE(header + 32, uint32_t(channels) * 4, 2);
    putLE(header + 34, 32, 2);
    std::memcpy(header + 36, "data", 4);
    return out.write(header, sizeof header) || (error = "cannot write " + path, false);
}

bool WavStream::write(const float* const* channels, int32_t frames)
{
    // Interleaves frame by frame, copying raw float bytes: 2 channels of 3 frames become L0 R0 L1
    // R1 L2 R2, 24 bytes.
    interleaved.resize(size_t(frames) * size_t(channelCount) * 4);
    unsigned char* at = interleaved.data();
    for (int32_t f = 0; f < frames; ++f)
        for (int c = 0; c < channelCount; ++c, at += 4) std::memcpy(at, &channels[c][f], 4);
    dataBytes += interleaved.size();
    return out.write(interleaved.data(), interleaved.size());
}

bool WavStream::finish(std::string& error)
{
    // Sizes beyond 32 bits are clamped: readers then take the data to the end.
    unsigned char riff[4], data[4];
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data.
    putLE(riff, uint32_t(std::min<uint64_t>(36 + dataBytes, UINT32_MAX)), 4);
    putLE(data, uint32_t(std::min<uint64_t>(dataBytes, UINT32_MAX)), 4);
    FILE* f = out.stream();
    bool ok = f && std::fseek(f, 4, SEEK_SET) == 0 && out.write(riff, 4) && std::fseek(f, 40, SEEK_SET) == 0 &&
              out.write(data, 4);
    if (!ok) {
        // The file is still closed on failure, and the generic message replaces whatever finish
        // set.
        out.finish(error);
        return error = "cannot write " + out.target(), false;
    }
    return out.finish(error);
}

bool MidiStream::open(const std::string& path, double sampleRate, double tempo, std::string& error)
{
    if (!out.open(path, error)) return false;
    // Ticks per sample are quarters per second times 480, divided by the sample rate. At 120 BPM
    // and 48000 Hz that gives 2 × 480 / 48000 = 0.02.
    ticksPerSample = tempo / 60.0 * kTicksPerQuarter / sampleRate;
    // MThd with length 6, format 0 and one track. Bytes 12-13 take the division, and the MTrk
    // length in bytes 18-21 stays zero until finish fills it in.
    unsigned char header[22] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 'M', 'T', 'r', 'k'};
    putBE(header + 12, kTicksPerQuarter, 2);
    if (!out.write(header, sizeof header)) return error = "cannot write " + path, false;
    // The tempo meta event at tick 0 gives microseconds per quarter: 120 BPM gives 500000.
    const uint32_t usPerQuarter = uint32_t(std::lround(60e6 / tempo));
    return write(0, {0xFF, 0x51, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}) ||
           (error = "cannot write " + path, false);
}

bool MidiStream::write(int64_t sample, const std::vector<uint8_t>& message)
{
    // Rounds the sample position to the nearest tick, clamping negatives to 0 and very large
    // values to UINT32_MAX. At 0.02 ticks a sample, sample 1000 becomes tick 20.
    const double at = std::floor(double(sample) * ticksPerSample + 0.5);
    const uint32_t tick = at >= UINT32_MAX ? UINT32_MAX : uint32_t(std::max(at, 0.0));
    encoded.clear();
    // Delta times are measured from the latest tick written so far, so an earlier tick gets delta
    // 0 instead of wrapping round.
    appendTrackEvent(encoded, tick >= lastTick ? tick - lastTick : 0, message);
    lastTick = std::max(lastTick, tick);
    trackBytes += encoded.size();
    return out.write(encoded.data(), encoded.size());
}

bool MidiStream::finish(std::string& error)
{
    // The end-of-track meta event with delta 0 is added to the track length before it is written.
    const unsigned char end[4] = {0x00, 0xFF, 0x2F, 0x00};
    trackBytes += sizeof end;
    unsigned char length[4];
    putBE(length, uint32_t(std::min<uint64_t>(trackBytes, UINT32_MAX)), 4);
    FILE* f = out.stream();
    bool ok = out.write(end, sizeof end) && std::fseek(f, kTrackLengthAt, SEEK_SET) == 0 && out.write(length, 4);
    if (!ok) {
        out.finish(error);
        return error = "cannot write " + out.target(), false;
    }
    return out.finish(error);
}

bool readFile(const std::string& path, std::vector<char>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

}  // namespace host
