/*
 * Lists the effect's output ports, but reports zero until startListing is called.
 */
#include "client/editor/EffectPortLister.h"

#include "client/engine/Plug.h"

namespace midiclient {

int EffectPortLister::portCount() { return listing ? effect.outputPortCount() : 0; }

std::string EffectPortLister::portName(int index) { return effect.outputPortName(index); }

}  // namespace midiclient
