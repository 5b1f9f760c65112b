/*
 * Binds both the VST2 editor base and the engine link to the same effect.
 */
#include "master/engine/ViewlessEditor.h"

#include "master/engine/Plug.h"

namespace rareri {

ViewlessEditor::ViewlessEditor(Plug* effect) : AEffEditor(effect), EditorLink(effect) {}

}  // namespace rareri
