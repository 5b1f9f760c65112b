#pragma once
// WAV files: read PCM (16, 24, 32 bit) and IEEE float (32, 64 bit) into
// float channels; write 32-bit float.

#include <string>
#include <vector>

namespace host {

struct Audio {
    double sampleRate = 48000;
    std::vector<std::vector<float>> channels;
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool readWav(const std::string& path, Audio& out, std::string& error);
bool writeWav(const std::string& path, const Audio& audio, std::string& error);

}  // namespace host
