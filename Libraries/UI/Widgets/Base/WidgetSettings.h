#pragma once
// Settings every widget reads at the moment of use: the modifier masks of
// reset, fine and alternative gestures, the three standard text sizes and
// the state colours. The editor overwrites them (font sizes when it is made,
// modifiers whenever it reads the preferences); main thread only.

#include <cstdint>

// Kit button bits: kControl 32, kShift 16, kAlt 64.
extern int32_t resetModifier;
extern int32_t fineModifier;
extern int32_t altModifier;
extern int32_t largeFontSize;
extern int32_t mediumFontSize;
extern int32_t smallFontSize;

// Text colours, 0xAARRGGBB.
constexpr uint32_t midiLearnColour = 0xff489660;
constexpr uint32_t midiLearnOffColour = 0xff2f613e;
constexpr uint32_t linkedColour = 0xff858132;
constexpr uint32_t accentTextColour = 0xff5785a6;
// Meters and line faders: the byte their empty bitmaps are filled with (0
// until the first editor is made, then 3) and the lit segments' colour
// (packed, red in the low byte).
extern uint8_t meterBackgroundByte;
constexpr uint32_t meterLitColour = 0xa68557;

// Sets the three modifier masks from the "ProTools Opt/Shift" preference:
// "On" (in any letter case) makes Option reset, Cmd fine and Shift the
// alternative; anything else (or none) Cmd, Shift and Option.
void applyModifierPreference(const char* proToolsOptShift);
