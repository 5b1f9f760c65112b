// The records of the binary interface have the published sizes and field
// offsets, and interface ids are stored in the non-COM byte order.
#include <gtest/gtest.h>

#include <cstring>

#include <cstddef>

#include "Platform/vst3/Controller.h"
#include "Platform/vst3/Factory.h"
#include "Platform/vst3/Processor.h"
#include "Platform/vst3/View.h"

using namespace vst3;

TEST(Vst3Layout, InterfaceIdsAreBigEndianWords)
{
    const unsigned char expected[16] = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                                        0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
    EXPECT_EQ(0, std::memcmp(IAudioProcessor_iid.bytes, expected, 16));
    EXPECT_EQ(0, std::memcmp(FUnknown_iid.bytes + 8, "\xC0\0\0\0\0\0\0\x46", 8));
}

TEST(Vst3Layout, RecordOffsets)
{
    EXPECT_EQ(offsetof(ProcessData, processContext), 72u);
    EXPECT_EQ(offsetof(AudioBusBuffers, channelBuffers32), 16u);
    EXPECT_EQ(offsetof(ProcessContext, sampleRate), 8u);
    EXPECT_EQ(offsetof(ProcessContext, projectTimeMusic), 40u);
    EXPECT_EQ(offsetof(ProcessContext, frameRate), 96u);
    EXPECT_EQ(offsetof(ParameterInfo, stepCount), 772u);
    EXPECT_EQ(offsetof(ParameterInfo, flags), 788u);
    EXPECT_EQ(offsetof(BusInfo, busType), 268u);
    EXPECT_EQ(offsetof(Event, data.bytes), 32u);
    EXPECT_EQ(offsetof(Event, noteOff.tuning), 36u);
    EXPECT_EQ(offsetof(PClassInfo2, sdkVersion), 376u);
    EXPECT_EQ(offsetof(PFactoryInfo, flags), 448u);
    EXPECT_EQ(offsetof(UnitInfo, programListId), 264u);
}

// Vtable slot order: a call through the interface reaches the method of the
// same position. Checked on one interface with many methods.
namespace {
struct SlotProbe : IParamValueQueue {
    int last = -1;
    tresult queryInterface(const TUID, void**) override { return last = 0; }
    uint32 addRef() override { return last = 1; }
    uint32 release() override { return last = 2; }
    ParamID getParameterId() override { return last = 3; }
    int32 getPointCount() override { return last = 4; }
    tresult getPoint(int32, int32&, ParamValue&) override { return last = 5; }
    tresult addPoint(int32, ParamValue, int32&) override { return last = 6; }
};
}  // namespace

TEST(Vst3Layout, VtableHoldsOnlyTheInterfaceMethodsInOrder)
{
    SlotProbe probe;
    using Slot = long (*)(void*);
    // The object's first word is its vtable pointer; copied out, not punned.
    Slot* vtable = nullptr;
    std::memcpy(&vtable, static_cast<IParamValueQueue*>(&probe), sizeof vtable);
    EXPECT_EQ(vtable[4](&probe), 4);  // getPointCount is the fifth slot
    EXPECT_EQ(probe.last, 4);
    EXPECT_EQ(vtable[3](&probe), 3);
}
