#pragma once
// Small texts and choices the editor's views show, kept apart from the views
// so each can be checked on its own: the macro info line, the heading of a
// value column, the macro type names and the scale the MIDI-file conversion
// may use.

#include <string>

namespace rareri {

// Global macros come first, then the active scale's.
inline constexpr int kMacrosPerList = 146;

// "GLOBAL 3 : EXPAND/CONTRACT": the list, the macro's number from 1 and its
// type name in capitals (ASCII letters only); "" without a selected macro.
std::string macroInfoLine(int selectedMacro, int type, bool bypassed);

// "VALUE (CENTS)" in the interval measure (mode 1) or "VALUE (RATIO)".
std::string valueColumnHeading(const std::string& title, int mode, const std::string& upperUnit);

// The scale index the MIDI-file conversion stores when index is chosen from
// a list of count scales with the active one at active: -1 for a list of one
// scale, else the index clamped into the list, and never the active scale
// (the scale before it, or scale 1 for scale 0).
int midiConvertScaleChoice(int index, int count, int active);

}  // namespace rareri
