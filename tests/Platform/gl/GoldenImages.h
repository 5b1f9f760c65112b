#pragma once
// Comparing drawn RGBA pixels with a small PNG image, with a tolerance:
// anti-aliased edges may move a little between driver versions, so up to
// one pixel in a hundred may differ by more than 24 in a channel. With
// ORVIX_UPDATE_GOLDENS=1 the image is written anew instead.

#include <cstdint>
#include <string>
#include <vector>

void expectMatchesGolden(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

class OGLFrame;
struct ManualFrameClock;
// Fires the clock so the frame draws, reads its pixels and forgets the
// frame; empty when no frame was drawn.
std::vector<uint8_t> drawAndRead(ManualFrameClock& clock, OGLFrame* frame, int& width, int& height);
