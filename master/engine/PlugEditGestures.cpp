// Parameter gestures of the host and the editor: each parameter carries an
// editing mark from its begin to its end (MIDI pickup reads it), and the
// framework records the gesture as one parameter undo step and one "param
// change" record.
#include "master/engine/Plug.h"

namespace rareri {

namespace {

bool isEditorNotice(int32_t index) { return index == kUndoEditorNotice || index == kUndoEditorNoticePresetLoad; }

}  // namespace

bool Plug::beginEdit(int32_t index)
{
    if (isEditorNotice(index)) return PlugBaseEDL::beginEdit(index);
    if (index < 0 || index >= kRareriNumParams) return true;
    setParameterEditing(index, true);
    return PlugBaseEDL::beginEdit(index);
}

bool Plug::endEdit(int32_t index)
{
    if (isEditorNotice(index)) {
        // The editor's own undo step ends here; the host never saw it begin.
        clearRedoStack();
        return true;
    }
    if (index < 0 || index >= kRareriNumParams) return true;
    setParameterEditing(index, false);
    return PlugBaseEDL::endEdit(index);
}

void Plug::setParameterAutomated(int32_t index, float value)
{
    // Editor tags (300 and up) reach setParameter without the host, which
    // knows no such parameter; negative indexes name nothing.
    if (index >= 0) PlugBaseEDL::setParameterAutomated(index, value);
}

}  // namespace rareri
