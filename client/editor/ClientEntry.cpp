// The client bundle's module: the effect's creation function (the effect
// with its editor) and the factory.
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "client/editor/PlugEd.h"
#include "client/engine/Plug.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new midiclient::Plug(audioMaster, &midiclient::makeClientEditor);
}

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix MIDI Client", "Instrument", "1.09", midiclient::Plug::kUniqueId);
}
