#include "Libraries/vst3wrap/VST3WrapFactory.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Platform/vst3/ModuleEntry.h"
#include "Platform/vst3/PluginFactory.h"
#include "Platform/vst3/Strings.h"
#include "Platform/x11/X11Connection.h"

bool moduleEntered = false;

bool InitModule()
{
    moduleEntered = true;
    return true;
}

// The host may unload the module now: our X error handlers leave the
// process's error path, or (while the OpenGL connection kept for the next
// editor is open, or another module chained on them) the module stays
// loaded, so the path never reaches unloaded code.
bool DeinitModule()
{
    X11Connection::releaseHandlers();
    return true;
}

namespace {

CPluginFactory* moduleFactory = nullptr;

PFactoryInfo vendorRecord(const char* vendor, const char* url, const char* email)
{
    PFactoryInfo info{};
    copyText(info.vendor, sizeof info.vendor, vendor);
    copyText(info.url, sizeof info.url, url);
    copyText(info.email, sizeof info.email, email);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

const PFactoryInfo& frameworkMaker()
{
    static const PFactoryInfo info =
        vendorRecord("KyrrAudio", "https://kyrraudio.example", "contact@kyrraudio.example");
    return info;
}

const PFactoryInfo& productMaker()
{
    static const PFactoryInfo info = vendorRecord("Halvane", "https://halvane.example", "support@halvane.example");
    return info;
}

// The class record lives for the process; its id is formed once.
PClassInfo2* classRecord = nullptr;

}  // namespace

void makeClassId(int32_t uniqueId, const char* name, TUID classId)
{
    char hex[33];
    int n = std::snprintf(hex, sizeof hex, "%06X%08X", 0x565345u, uint32_t(uniqueId));
    size_t length = name ? std::strlen(name) : 0;
    for (size_t i = 0; i < 9; ++i)
        n += std::snprintf(hex + n, sizeof hex - n, "%02X", i < length ? unsigned(uint8_t(name[i])) : 0u);
    for (int i = 0; i < 16; ++i) {
        unsigned byte = 0;
        std::sscanf(hex + 2 * i, "%2X", &byte);
        classId[i] = char(byte);
    }
}

FUnknown* createVST3WrapInstance(void*)
{
    try {
        return static_cast<IAudioProcessor*>(new VST3Wrap);
    } catch (const std::exception&) {  // no exception crosses the binary interface
        return nullptr;
    }
}

IPluginFactory* createPluginFactory(const char* name, const char* subCategories, const char* version, int32_t uniqueId)
{
    if (moduleFactory) {
        moduleFactory->addRef();
        return moduleFactory;
    }
    bool product = (uint32_t(uniqueId) >> 24) == 'H';
    moduleFactory = new CPluginFactory(product ? productMaker() : frameworkMaker(), &moduleFactory);
    if (!classRecord) {
        static PClassInfo2 record{};
        makeClassId(uniqueId, name, record.cid);
        record.cardinality = PClassInfo::kManyInstances;
        copyText(record.category, sizeof record.category, "Audio Module Class");
        record.classFlags = 0;
        copyText(record.sdkVersion, sizeof record.sdkVersion, "VST 3.6.9");
        classRecord = &record;
    }
    copyText(classRecord->name, sizeof classRecord->name, name);
    copyText(classRecord->subCategories, sizeof classRecord->subCategories, subCategories);
    copyText(classRecord->version, sizeof classRecord->version, version);
    moduleFactory->registerClass(*classRecord, createVST3WrapInstance, nullptr);
    return moduleFactory;
}
