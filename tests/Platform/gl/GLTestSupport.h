#pragma once
// Shared pieces of the OpenGL tests: a manual frame clock offered in place of
// a host run loop, the test font, and pixel reading.

#include <memory>
#include <string>
#include <vector>

#include "Libraries/TrueType/StbTrueType.h"
#include "Platform/gl/DisplayLink.h"

// While it lives, every display link made ticks only when fire() is called.
struct ManualFrameClock {
    ManualFrameClock()
    {
        DisplayLink::offerHostTimers(this, [source = source] { return source; });
    }
    ~ManualFrameClock() { DisplayLink::withdrawHostTimers(this); }
    bool fire() { return source->fire(); }
    std::shared_ptr<ManualTimerSource> source = std::make_shared<ManualTimerSource>();
};

// DejaVu Sans (Debian's fonts-dejavu-core), loaded once; null when missing.
const stbtt_fontinfo* testFont();

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
Rgba pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y);
