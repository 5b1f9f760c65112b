// The "Orvix Rareri" module: the effect's creation function (the effect with
// its editor) and the plug-in factory of the tuning master.
#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

// The adapter makes each instance through this; a constructor that throws
// releases the memory and passes the exception on.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new rareri::Plug(audioMaster, &rareri::makeMasterEditor);
}

extern "C" __attribute__((visibility("default"))) vst3::IPluginFactory* GetPluginFactory()
{
    return createPluginFactory("Orvix Rareri", "Instrument", "1.09", rareri::kRareriUniqueId);
}
