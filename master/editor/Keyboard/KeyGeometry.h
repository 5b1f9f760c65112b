#pragma once
// Where each of the 128 MIDI keys lies on the on-screen keyboard, and which
// key a point falls on. Pure arithmetic in content coordinates (x from the
// left edge of key 0, y from the top of the keys), so the view, its tests and
// its hit tests share one geometry.

#include <string>

namespace rareri {

inline constexpr float kWhiteKeyHeight = 79.0f;
inline constexpr float kBlackKeyHeight = 52.0f;
inline constexpr int kWhiteKeyCount = 75;

struct KeyMetrics {
    float whiteMin = 0, whiteMax = 0;
    float blackMin = 0, blackMax = 0;
};

struct KeyWidths {
    float white = 0;
    float black = 0;
};

struct KeySpan {
    float left = 0, right = 0, bottom = 0;
};

bool isBlackKey(int note);
// From the view's width: one octave fills it at zoom 1, all 75 white keys at 0.
KeyMetrics keyMetrics(float viewWidth);
// Zoom is clamped to [0, 1]; NaN counts as 0.
float clampKeyZoom(float zoom);
KeyWidths keyWidths(const KeyMetrics& metrics, float zoom);
// Key note (0..127) in content coordinates; a black key sits half its width
// left of the next white key's edge.
KeySpan keySpan(int note, const KeyWidths& widths);
// Width of all white keys.
float keyboardContentWidth(const KeyWidths& widths);
// The note under a point: black keys lie above white keys; -1 outside the
// keys.
int noteAt(float x, float y, const KeyWidths& widths);
// The black-key width above which step labels show, by map size.
float labelThreshold(int mapSize);
// The text a key shows for a displayed step.
std::string keyLabel(int step, float keyWidth);

}  // namespace rareri
