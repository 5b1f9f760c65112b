/*
 * Declares the factory interfaces and the records they fill: factory-wide details and per-class
 * entries in three widening forms. A host picks the form by asking for IPluginFactory,
 * IPluginFactory2 or IPluginFactory3. Each factory interface extends the previous one, so its
 * vtable repeats the earlier methods before adding its own.
 */
#pragma once
// The plug-in factory interfaces and their records.

#include "Platform/vst3/Base.h"

namespace vst3 {

struct PFactoryInfo {
    enum FactoryFlags {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4
    };
    char vendor[64];
    char url[256];
    char email[128];
    int32 flags;
};
// 64 + 256 + 128 + 4 = 452, all char fields plus one int32.
static_assert(sizeof(PFactoryInfo) == 452);

struct PClassInfo {
    // A cardinality value that puts no limit on the number of instances.
    enum { kManyInstances = 0x7FFFFFFF };
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
};
static_assert(sizeof(PClassInfo) == 116);

struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char category[32];
    char name[64];
    uint32 classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);
// PClassInfo2 starts with the same 116 bytes as PClassInfo, so classFlags sits at 116, and the
// later char fields bring the total to 440.
static_assert(offsetof(PClassInfo2, classFlags) == 116);

struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char category[32];
    char16 name[64];
    uint32 classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696);
// With name as 64 char16 (128 bytes), classFlags moves to 16 + 4 + 32 + 128 = 180, and the three
// 128-byte wide strings end the record at 696.
static_assert(offsetof(PClassInfoW, classFlags) == 180);

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};
ORVIX_VST3_IID(IPluginFactory, 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
};
ORVIX_VST3_IID(IPluginFactory2, 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};
ORVIX_VST3_IID(IPluginFactory3, 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

// The signature of the module's exported factory entry.
using GetFactoryProc = IPluginFactory* (*)();

}  // namespace vst3
