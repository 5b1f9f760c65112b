#pragma once
// The bundles this build made, loaded the way a host loads them: dlopen, the
// factory and the binary interfaces only (through orvix-host's own loader).

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tools/orvix-host/PluginInstance.h"
#include "tools/orvix-host/PluginModule.h"

struct BundleCase {
    const char* name;
    const char* path;  // empty: not in this build
};

inline std::vector<BundleCase> productBundles()
{
    return {
#ifdef ORVIX_MASTER_BUNDLE
        {"Master", ORVIX_MASTER_BUNDLE},
#else
        {"Master", ""},
#endif
#ifdef ORVIX_CLIENT_BUNDLE
        {"Client", ORVIX_CLIENT_BUNDLE},
#else
        {"Client", ""},
#endif
    };
}

// One loaded module and one instance of its first audio class.
struct LoadedBundle {
    std::unique_ptr<host::PluginModule> module;
    std::unique_ptr<host::PluginInstance> plugin;

    // A run loop given is offered through the host context; it must outlive the bundle.
    bool load(const std::string& path, std::string& error, vst3::IRunLoop* runLoop = nullptr)
    {
        module.reset(host::PluginModule::load(path, error));
        if (!module) return false;
        plugin = host::PluginInstance::create(*module, 0, error, runLoop);
        return plugin != nullptr;
    }
    // Loaded and started for 48 kHz blocks of 64 frames.
    bool loadAndStart(const std::string& path, std::string& error, vst3::IRunLoop* runLoop = nullptr)
    {
        return load(path, error, runLoop) && plugin->start(host::ProcessConfig{48000, 64, false, 0}, error);
    }
    ~LoadedBundle() { plugin.reset(); }  // the instance goes before its module

    // The parameters a host shows: neither the program nor the MIDI
    // controller stand-ins.
    std::vector<vst3::ParameterInfo> ownParameters()
    {
        std::set<vst3::ParamID> standIns;
        if (vst3::IMidiMapping* m = plugin->midiMapping())
            for (vst3::int16 ch = 0; ch < 16; ++ch)
                for (vst3::int16 num = 0; num <= vst3::kCountCtrlNumber; ++num) {
                    vst3::ParamID id = 0;
                    if (m->getMidiControllerAssignment(0, ch, num, id) == vst3::kResultOk) standIns.insert(id);
                }
        std::vector<vst3::ParameterInfo> list;
        vst3::IEditController* c = plugin->controller;
        for (vst3::int32 i = 0; i < c->getParameterCount(); ++i) {
            vst3::ParameterInfo info{};
            if (c->getParameterInfo(i, info) != vst3::kResultOk) continue;
            if ((info.flags & vst3::ParameterInfo::kIsProgramChange) || standIns.count(info.id)) continue;
            list.push_back(info);
        }
        return list;
    }
};
