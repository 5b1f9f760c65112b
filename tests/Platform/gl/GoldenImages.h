#pragma once
// Comparing drawn RGBA pixels with a small PNG image, one region at a time:
// each widget's (or shape's) rectangle is judged alone, and so is what lies
// outside every rectangle. Anti-aliased edges may move a little between
// driver versions, so a region may hold a few pixels (1 in 400, at least 2)
// that differ by more than 24 in a channel; a widget that loses a row of
// text fails. With ORVIX_UPDATE_GOLDENS=1 the image is written anew instead.

#include <cstdint>
#include <string>
#include <vector>

// A rectangle of the image in pixels, right and bottom excluded.
struct GoldenRegion {
    std::string name;
    int left, top, right, bottom;
};

void expectMatchesGolden(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
                         const std::vector<GoldenRegion>& regions);

class OGLFrame;
struct ManualFrameClock;
// Fires the clock so the frame draws, reads its pixels and forgets the
// frame; empty when no frame was drawn.
std::vector<uint8_t> drawAndRead(ManualFrameClock& clock, OGLFrame* frame, int& width, int& height);
