#pragma once
// A loaded VST3 module: the bundle's shared object opened with dlopen, its
// entry called, and its factory.

#include <string>

#include "Platform/vst3/Factory.h"

namespace host {

class PluginModule {
public:
    // `path` is a bundle folder (X.vst3) or the shared object itself.
    static PluginModule* load(const std::string& path, std::string& error);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    vst3::IPluginFactory* factory() const { return pluginFactory; }
    // IPluginFactory2 when the factory offers it (caller releases), else null.
    vst3::IPluginFactory2* factory2() const;
    const std::string& path() const { return soPath; }

private:
    PluginModule() = default;
    void* handle = nullptr;
    vst3::IPluginFactory* pluginFactory = nullptr;
    bool entered = false;
    std::string soPath;
};

// The shared object inside a bundle: Contents/x86_64-linux/<Name>.so.
std::string bundleBinaryPath(const std::string& path);

}  // namespace host
