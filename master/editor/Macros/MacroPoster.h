#pragma once
// Where the macro views send what the user did: records for the engine's
// edit worker, edit groups, host-parameter gestures and macro MIDI learn.
// The editor's poster forwards to the effect; tests record.

#include "Libraries/PlugBase/EDLEntry.h"

namespace rareri {

class MacroPoster {
public:
    virtual ~MacroPoster() = default;
    virtual void post(EDLEntryPtr entry) = 0;
    // Records posted between these undo as one step.
    virtual void beginGroup() = 0;
    virtual void endGroup() = 0;
    // A host parameter set as one user gesture (normalised value).
    virtual void setParameterGesture(int parameter, float normalised) = 0;
    // The normalised value of a plain value of a host parameter.
    virtual float normalisedOf(int parameter, float plain) = 0;
    // Arms a macro MIDI learn (row + 292 x kind), or disarms with -1; a
    // learn of a host parameter the editor had armed ends first.
    virtual void setLearnTarget(int target) = 0;
    virtual int learnTarget() = 0;
};

}  // namespace rareri
