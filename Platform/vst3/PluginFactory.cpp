/*
 * Implements a factory that keeps registered classes in a vector and serves them by index or by
 * class id. The index calls copy a stored PClassInfo2 into the narrow or UTF-16 record the host
 * asks for. createInstance builds an object through the registered function and hands back the
 * requested interface. The factory lives as long as its reference count and clears the module's
 * pointer to it when destroyed.
 */
#include "Platform/vst3/PluginFactory.h"

#include "Platform/vst3/Strings.h"

namespace vst3 {

CPluginFactory::CPluginFactory(const PFactoryInfo& info, CPluginFactory** reg) : factoryInfo(info), registration(reg) {}

CPluginFactory::~CPluginFactory()
{
    if (hostContext) hostContext->release();
    // Cleared only while it still points here, so a factory built later and stored in the same
    // place is kept.
    if (registration && *registration == this) *registration = nullptr;
}

void CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context)
{
    // A class's index is its registration order; duplicate class ids are kept, but createInstance
    // uses the first one.
    classes.push_back({info, create, context});
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    if (answerInterface<IPluginFactory3>(iid, FUnknown_iid, this, obj) ||
        answerInterface<IPluginFactory3>(iid, IPluginFactory_iid, this, obj) ||
        answerInterface<IPluginFactory3>(iid, IPluginFactory2_iid, this, obj) ||
        answerInterface<IPluginFactory3>(iid, IPluginFactory3_iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginFactory::addRef() { return refs.add(); }

uint32 CPluginFactory::release()
{
    uint32 left = refs.drop();
    if (left == 0) delete this;
    return left;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 CPluginFactory::countClasses() { return int32(classes.size()); }

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    // index must lie in 0..countClasses()-1; only cid, cardinality, category and name fit the
    // short record.
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    const PClassInfo2& c = classes[index].info;
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    copyText(info->category, sizeof info->category, c.category);
    copyText(info->name, sizeof info->name, c.name);
    return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    *info = classes[index].info;
    return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    const PClassInfo2& c = classes[index].info;
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    copyText(info->category, sizeof info->category, c.category);
    // The limit of 64 matches the char16 arrays in PClassInfoW; category and subCategories stay
    // narrow and are copied up to their size.
    toUtf16(c.name, info->name, 64);
    info->classFlags = c.classFlags;
    copyText(info->subCategories, sizeof info->subCategories, c.subCategories);
    toUtf16(c.vendor, info->vendor, 64);
    toUtf16(c.version, info->version, 64);
    toUtf16(c.sdkVersion, info->sdkVersion, 64);
    return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj || !cid || !iid) return kInvalidArgument;
    *obj = nullptr;
    for (const Entry& e : classes) {
        if (!iidEqual(e.info.cid, cid)) continue;
        FUnknown* instance = e.create(e.context);
        if (!instance) return kOutOfMemory;
        tresult r = instance->queryInterface(iid, obj);
        instance->release();  // the creation reference; queryInterface added its own
        // Any failure from queryInterface becomes kNoInterface; a cid that no entry matches yields
        // kInvalidArgument below.
        return r == kResultOk ? kResultOk : kNoInterface;
    }
    return kInvalidArgument;
}

tresult CPluginFactory::setHostContext(FUnknown* context)
{
    // Retaining before releasing keeps the context alive when the same one is set again.
    if (context) context->addRef();
    if (hostContext) hostContext->release();
    hostContext = context;
    return kResultOk;
}

}  // namespace vst3
