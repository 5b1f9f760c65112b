#pragma once
// A plug-in factory (IPluginFactory3) holding registered classes.

#include <vector>

#include "Platform/vst3/Factory.h"
#include "Platform/vst3/RefCount.h"

namespace vst3 {

class CPluginFactory : public IPluginFactory3 {
public:
    using CreateFunction = FUnknown* (*)(void* context);

    // `registration` (may be null) is the module's pointer to this factory;
    // it is cleared when the last reference goes, so that the next request
    // builds a new factory.
    CPluginFactory(const PFactoryInfo& info, CPluginFactory** registration);
    virtual ~CPluginFactory();

    void registerClass(const PClassInfo2& info, CreateFunction create, void* context);

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

private:
    struct Entry {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };
    RefCount refs;
    PFactoryInfo factoryInfo;
    CPluginFactory** registration;
    FUnknown* hostContext = nullptr;
    std::vector<Entry> classes;
};

}  // namespace vst3
