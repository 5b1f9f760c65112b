#include "client/editor/EffectPortLister.h"

#include "client/engine/Plug.h"

namespace midiclient {

int EffectPortLister::portCount() { return effect.outputPortCount(); }

std::string EffectPortLister::portName(int index) { return effect.outputPortName(index); }

}  // namespace midiclient
