/*
 * Loads a plug-in module. The given path is first resolved to the shared object inside a bundle
 * folder, which is opened with dlopen. Its ModuleEntry is called when the module exports one, and
 * its factory is then fetched through GetPluginFactory. A failure at any step deletes the
 * half-built module and returns null with a message. The destructor releases the factory and pairs
 * ModuleExit with a successful entry, but it leaves the handle open.
 */
#include "tools/orvix-host/PluginModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace host {

namespace {
bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

std::string bundleBinaryPath(const std::string& path)
{
    // A path that is not a directory, or does not exist, is returned unchanged, so the shared
    // object itself can be given.
    if (!isDirectory(path)) return path;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // For example, "/p/Synth.vst3/" loses its trailing slash, the name becomes "Synth", and the
    // result is "/p/Synth.vst3/Contents/x86_64-linux/Synth.so". A folder without the suffix keeps
    // its whole name.
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return folder + "/Contents/x86_64-linux/" + name + ".so";
}

PluginModule* PluginModule::load(const std::string& path, std::string& error)
{
    std::string so = bundleBinaryPath(path);
    // RTLD_NOW resolves every symbol here, so missing ones fail at load. RTLD_LOCAL keeps this
    // plug-in's symbols from resolving other modules' references.
    void* handle = dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load " + so + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto module = new PluginModule;
    module->handle = handle;
    module->soPath = so;
    using EntryProc = bool (*)(void*);
    if (auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"))) {
        if (!entry(handle)) {
            error = "ModuleEntry failed in " + so;
            // The destructor runs with no factory and with entered still false, so it neither
            // releases anything nor calls ModuleExit.
            delete module;
            return nullptr;
        }
        module->entered = true;
    }
    auto getFactory = reinterpret_cast<vst3::GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    module->pluginFactory = getFactory ? getFactory() : nullptr;
    if (!module->pluginFactory) {
        error = "no plug-in factory in " + so;
        delete module;
        return nullptr;
    }
    return module;
}

PluginModule::~PluginModule()
{
    if (pluginFactory) pluginFactory->release();
    if (entered) {
        using ExitProc = bool (*)();
        if (auto exitProc = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit"))) exitProc();
    }
    // The module stays mapped: plug-ins may leave threads or static objects
    // behind that outlive their last reference.
}

vst3::IPluginFactory2* PluginModule::factory2() const
{
    void* f2 = nullptr;
    if (pluginFactory->queryInterface(vst3::IPluginFactory2_iid.bytes, &f2) != vst3::kResultOk) return nullptr;
    return static_cast<vst3::IPluginFactory2*>(f2);
}

}  // namespace host
