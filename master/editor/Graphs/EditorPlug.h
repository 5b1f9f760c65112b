#pragma once
// The master effect an editor belongs to (the editor is always made by the
// effect for itself).

#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

namespace rareri {

inline Plug& editorPlug(PlugEd& editor) { return *static_cast<Plug*>(editor.getEffect()); }

}  // namespace rareri
