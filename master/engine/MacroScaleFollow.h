#pragma once
// Macro settings that name a scale by its list position (a Scale morph's
// target, a Transpose's drift scale) follow the scales as the list is
// reordered or grows, as the engine's own morph index does.

#include "Libraries/PlugBase/EDLEntry.h"

#include <cstdint>
#include <functional>

namespace rareri {

class Plug;

// Moves every macro setting that names a scale position to newPosition of
// it; answers the records that set them back, each naming its macro by the
// list as it is now.
EDLEntryList followMacroScales(Plug& plug, const std::function<int32_t(int32_t)>& newPosition);

// The undo step of a list edit whose undo does not move the settings back by
// itself (an insert, undone by a removal): the settings are set back first,
// while the scales still stand where the edit put them, then the edit is
// undone.
void pushWithRestores(EDLEntryPtr undo, EDLEntryList restores, EDLEntryList& inverse);

}  // namespace rareri
