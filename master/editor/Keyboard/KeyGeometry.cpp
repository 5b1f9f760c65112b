/*
 * Piano keyboard geometry: which keys are black, key widths taken from the view width and a zoom,
 * each key's horizontal span, the note under a point, and key label texts. White widths run from
 * fitting every white key in the view up to one octave per view, and black keys are a fixed
 * fraction of that.
 */
#include "master/editor/Keyboard/KeyGeometry.h"

#include <algorithm>
#include <cmath>

namespace rareri {

namespace {

// The fraction of the white width that a black key takes.
constexpr float kBlackRatio = 0.84375f;
// White pitch classes below each pitch class of the octave.
constexpr int kWhitesBelow[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};

}  // namespace

// A bitmask with one bit per pitch class, set for black keys; the double modulo maps negative
// notes into 0..11.
bool isBlackKey(int note) { return (0x54A >> (((note % 12) + 12) % 12) & 1) != 0; }

KeyMetrics keyMetrics(float viewWidth)
{
    KeyMetrics m;
    // Zoom 0 fits all kWhiteKeyCount white keys into the view, and zoom 1 fits seven, one octave.
    m.whiteMin = std::ceil(viewWidth / kWhiteKeyCount);
    m.whiteMax = std::floor(viewWidth / 7);
    m.blackMin = std::ceil(viewWidth / kWhiteKeyCount * kBlackRatio);
    m.blackMax = std::floor(viewWidth / 7 * kBlackRatio);
    return m;
}

// NaN zoom reads as 0, the narrowest keys.
float clampKeyZoom(float zoom) { return std::isnan(zoom) ? 0.0f : std::clamp(zoom, 0.0f, 1.0f); }

KeyWidths keyWidths(const KeyMetrics& m, float zoom)
{
    const float z = clampKeyZoom(zoom);
    return {std::floor(m.whiteMin + (m.whiteMax - m.whiteMin) * z), std::floor(m.blackMin + (m.blackMax - m.blackMin) * z)};
}

KeySpan keySpan(int note, const KeyWidths& w)
{
    const int octave = note / 12;
    const int pitch = note % 12;
    float x = float(kWhitesBelow[pitch] + 7 * octave) * w.white;
    if (isBlackKey(note)) {
        // A black key sits on the boundary between two white keys, shifted left by half its width,
        // floored. With white 20 and black 17, note 1 spans 12..29.
        x -= std::floor(w.black / 2);
        return {x, x + w.black, kBlackKeyHeight};
    }
    return {x, x + w.white, kWhiteKeyHeight};
}

float keyboardContentWidth(const KeyWidths& w) { return kWhiteKeyCount * w.white + 1; }

int noteAt(float x, float y, const KeyWidths& w)
{
    // The negated comparisons also reject a NaN x or y.
    if (!(y >= 0 && y < kWhiteKeyHeight) || !(x >= 0) || w.white <= 0) return -1;
    const int white = int(x / w.white);
    if (white >= kWhiteKeyCount) return -1;
    // The white key under x, then the black keys on either side of it.
    constexpr int kWhitePitches[7] = {0, 2, 4, 5, 7, 9, 11};
    // White key 9 gives note 12 + 2 = 14.
    const int whiteNote = white / 7 * 12 + kWhitePitches[white % 7];
    // In the upper band the neighbouring black keys lie over the white key, so they are tested
    // first.
    if (y < kBlackKeyHeight)
        for (int note : {whiteNote - 1, whiteNote + 1}) {
            if (note < 0 || note > 127 || !isBlackKey(note)) continue;
            const KeySpan s = keySpan(note, w);
            if (x >= s.left && x < s.right) return note;
        }
    return whiteNote <= 127 ? whiteNote : -1;
}

float labelThreshold(int mapSize)
{
    // More digits in the map size need a wider key before labels show.
    if (mapSize <= 9) return 8;
    if (mapSize <= 99) return 16;
    if (mapSize <= 999) return 23;
    return 31;
}

std::string keyLabel(int step, float keyWidth)
{
    if (step < 0) return "-";
    // Keys wider than 39 show "TONIC", wider than 27 "TON", otherwise "T".
    if (step == 0) return keyWidth > 39 ? "TONIC" : keyWidth > 27 ? "TON" : "T";
    return std::to_string(step);
}

}  // namespace rareri
