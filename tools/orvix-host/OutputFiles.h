#pragma once
// The files a run writes, each under a temporary name beside its target and
// renamed only when the whole run succeeded, so a failed run leaves no
// partial or stale output. Audio, MIDI and event lines stream to their files
// as blocks are made: memory stays flat however long the run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// One output under a temporary name; removed unless committed.
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file beside `target`; false with a message.
    bool open(const std::string& target, std::string& error);
    bool isOpen() const { return file != nullptr; }
    FILE* stream() const { return file; }
    bool write(const void* data, size_t size);
    // Closes the file; false when any write or the close failed.
    bool finish(std::string& error);
    // Moves the finished file to its target.
    bool commit(std::string& error);
    const std::string& target() const { return targetPath; }

private:
    FILE* file = nullptr;
    bool failed = false;
    bool finished = false;
    std::string targetPath, temporaryPath;
};

// Appends the whole file to data (a state to load); false when it cannot be read.
bool readFile(const std::string& path, std::vector<char>& data);

// A 32-bit float WAV file written block by block; the header's sizes are
// filled in at the end (clamped where a very long file overflows them).
class WavStream {
public:
    bool open(const std::string& path, int channels, double sampleRate, std::string& error);
    bool isOpen() const { return out.isOpen(); }
    bool write(const float* const* channels, int32_t frames);
    bool finish(std::string& error);
    PendingFile& file() { return out; }

private:
    PendingFile out;
    int channelCount = 0;
    uint64_t dataBytes = 0;
    std::vector<unsigned char> interleaved;
};

// A format-0 Standard MIDI File (480 ticks per quarter, one tempo) written
// message by message; the track length is filled in at the end.
class MidiStream {
public:
    bool open(const std::string& path, double sampleRate, double tempo, std::string& error);
    bool isOpen() const { return out.isOpen(); }
    // Messages (as MidiFileEvent keeps them) come in sample order.
    bool write(int64_t sample, const std::vector<uint8_t>& message);
    bool finish(std::string& error);
    PendingFile& file() { return out; }

private:
    PendingFile out;
    double ticksPerSample = 0;
    uint32_t lastTick = 0;
    uint64_t trackBytes = 0;
    std::vector<uint8_t> encoded;
};

}  // namespace host
