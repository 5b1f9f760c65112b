#pragma once
// The basic types of the VST3 binary interface: result codes, interface ids,
// FUnknown and the few interfaces every other one builds on.
//
// Layout rules: x86-64 Linux, natural alignment, the default (System V)
// calling convention, interface ids in the non-COM byte order (each of the
// four 32-bit words written most significant byte first). The interfaces
// have no virtual destructor: their vtables hold exactly the listed methods.

#include <cstdint>
#include <cstddef>
#include <cstring>

namespace vst3 {

using int8 = char;
using uint8 = unsigned char;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using char16 = char16_t;
using TChar = char16;
using tresult = int32;
using FIDString = const char*;
using CString = const char*;
using TUID = int8[16];

enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6
};

// An interface id: four 32-bit words, each stored most significant byte first.
struct InterfaceId {
    TUID bytes;
    constexpr InterfaceId(uint32 a, uint32 b, uint32 c, uint32 d)
        : bytes{int8(a >> 24), int8(a >> 16), int8(a >> 8),  int8(a),       int8(b >> 24), int8(b >> 16),
                int8(b >> 8),  int8(b),       int8(c >> 24), int8(c >> 16), int8(c >> 8),  int8(c),
                int8(d >> 24), int8(d >> 16), int8(d >> 8),  int8(d)}
    {}
};

inline bool iidEqual(const void* a, const void* b) { return std::memcmp(a, b, sizeof(TUID)) == 0; }

#define ORVIX_VST3_IID(Interface, a, b, c, d)                                                                          \
    inline constexpr ::vst3::InterfaceId Interface##_iid { a, b, c, d }

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
};
ORVIX_VST3_IID(FUnknown, 0x00000000, 0x00000000, 0xC0000000, 0x00000046);

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};
ORVIX_VST3_IID(IPluginBase, 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

// A byte stream the host hands in for state.
class IBStream : public FUnknown {
public:
    enum IStreamSeekMode { kIBSeekSet = 0, kIBSeekCur, kIBSeekEnd };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
};
ORVIX_VST3_IID(IBStream, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;
    virtual tresult setInt(AttrID id, int64 value) = 0;
    virtual tresult getInt(AttrID id, int64& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    virtual tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
};
ORVIX_VST3_IID(IAttributeList, 0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);

using String128 = TChar[128];
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using Sample32 = float;
using Sample64 = double;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using KnobMode = int32;

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;
};
ORVIX_VST3_IID(IHostApplication, 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

}  // namespace vst3
