/*
 * Checks a VST 3 plug-in factory and the single-component base with a stub effect: a class
 * registered with a creation function can be listed, its text fields read back as UTF-16, and
 * instances made from its class id. created counts live Probe objects, so the tests can see that
 * releasing the last reference destroys the instance. The factory is handed the address of the
 * pointer that holds it and clears that pointer when it is released for the last time. Bus queries
 * and the UTF-8/UTF-16 converters are checked at their edges: bad indices, a truncating capacity,
 * and an invalid byte.
 */
#include <gtest/gtest.h>

#include "Platform/vst3/PluginFactory.h"
#include "Platform/vst3/SingleComponentEffect.h"
#include "Platform/vst3/Strings.h"

using namespace vst3;

namespace {
// Rises in Probe's constructor and falls in its destructor, so it is the number of live instances.
int created = 0;
// Stubs out every abstract method with a fixed answer; only its buses and reference counting are
// under test.
struct Probe : SingleComponentEffect {
    Probe() { ++created; }
    ~Probe() override { --created; }
    tresult setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override { return kResultFalse; }
    tresult canProcessSampleSize(int32) override { return kResultOk; }
    uint32 getLatencySamples() override { return 0; }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData&) override { return kResultOk; }
    uint32 getTailSamples() override { return 0; }
    tresult setState(IBStream*) override { return kResultOk; }
    tresult getState(IBStream*) override { return kResultOk; }
    int32 getParameterCount() override { return 0; }
    tresult getParameterInfo(int32, ParameterInfo&) override { return kResultFalse; }
    tresult getParamStringByValue(ParamID, ParamValue, String128) override { return kResultFalse; }
    tresult getParamValueByString(ParamID, TChar*, ParamValue&) override { return kResultFalse; }
    ParamValue normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue getParamNormalized(ParamID) override { return 0; }
    tresult setParamNormalized(ParamID, ParamValue) override { return kResultOk; }
    IPlugView* createView(FIDString) override { return nullptr; }
    // Registers one stereo audio input and one event input with 16 channels, and no outputs.
    void buses()
    {
        addAudioInput("In", Speakers::kStereo, kMain, BusInfo::kDefaultActive);
        addEventInput("Ev", 16, kMain, 0);
    }
};
// Goes through IAudioProcessor to fix which FUnknown base the factory receives.
FUnknown* makeProbe(void*) { return static_cast<IAudioProcessor*>(new Probe); }

PClassInfo2 classInfo()
{
    PClassInfo2 info{};
    // Bytes 1 to 16, so the id is not zero and differs from the zeroed id used at the end of the
    // first test.
    for (int i = 0; i < 16; ++i) info.cid[i] = char(i + 1);
    info.cardinality = PClassInfo::kManyInstances;
    copyText(info.category, 32, "Audio Module Class");
    copyText(info.name, 64, "Probe");
    // é written as its two UTF-8 bytes, which must come back as the single UTF-16 unit checked
    // below.
    copyText(info.vendor, 64, "V\xC3\xA9");
    return info;
}
}  // namespace

TEST(Vst3Factory, CreatesInstancesByClassIdAndClearsItsRegistration)
{
    CPluginFactory* slot = nullptr;
    PFactoryInfo fi{};
    // The factory keeps &slot, and its final release sets slot to null, as checked at the end.
    slot = new CPluginFactory(fi, &slot);
    slot->registerClass(classInfo(), makeProbe, nullptr);
    ASSERT_EQ(slot->countClasses(), 1);

    PClassInfoW w{};
    ASSERT_EQ(slot->getClassInfoUnicode(0, &w), kResultOk);
    EXPECT_EQ(std::u16string(w.name), u"Probe");
    EXPECT_EQ(std::u16string(w.vendor), u"V\u00e9");
    // There is only one class, so index 1 is refused before the null output pointer is touched.
    EXPECT_EQ(slot->getClassInfo(1, nullptr), kInvalidArgument);

    void* obj = nullptr;
    TUID cid;
    std::memcpy(cid, classInfo().cid, 16);
    ASSERT_EQ(slot->createInstance(cid, IComponent_iid.bytes, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    EXPECT_EQ(created, 1);
    void* processor = nullptr;
    ASSERT_EQ(component->queryInterface(IAudioProcessor_iid.bytes, &processor), kResultOk);
    // queryInterface added a reference; releasing it leaves the component alive, so created stays
    // 1 until the component's own release.
    static_cast<IAudioProcessor*>(processor)->release();
    EXPECT_EQ(component->queryInterface(IUnitInfo_iid.bytes, &processor), kNoInterface);
    // A failed query also sets the output pointer to null.
    EXPECT_EQ(processor, nullptr);
    component->release();
    EXPECT_EQ(created, 0);

    TUID other{};
    // An id no class was registered under gives kInvalidArgument.
    EXPECT_EQ(slot->createInstance(other, IComponent_iid.bytes, &obj), kInvalidArgument);
    slot->release();
    EXPECT_EQ(slot, nullptr);
}

TEST(Vst3Factory, BusListsAnswerInfoAndRefuseBadIndices)
{
    Probe* p = new Probe;
    p->buses();
    BusInfo info{};
    ASSERT_EQ(p->getBusInfo(kAudio, kInput, 0, info), kResultOk);
    EXPECT_EQ(std::u16string(info.name), u"In");
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(p->getBusInfo(kAudio, kOutput, 0, info), kInvalidArgument);
    // 7 is neither input nor output.
    EXPECT_EQ(p->getBusInfo(kEvent, 7, 0, info), kInvalidArgument);
    EXPECT_EQ(p->getBusCount(kEvent, kInput), 1);
    // Index 3 is past the only event bus.
    EXPECT_EQ(p->activateBus(kEvent, kInput, 3, 1), kInvalidArgument);
    EXPECT_EQ(p->initialize(nullptr), kResultOk);
    p->release();
}

TEST(Vst3Strings, Utf8AndUtf16RoundTripWithinCapacity)
{
    char16 wide[4];
    // The capacity counts the terminator, so four units hold "abc" and the rest is dropped.
    toUtf16("abcdef", wide, 4);
    EXPECT_EQ(std::u16string(wide), u"abc");
    char narrow[4];
    toUtf8(u"\u00e9\u00e9", narrow, 4);  // two 2-byte characters; only one fits
    EXPECT_STREQ(narrow, "\xC3\xA9");
    // An invalid UTF-8 byte becomes '?', and decoding carries on with the next byte.
    toUtf16("\xFF"
            "a",
            wide, 4);
    EXPECT_EQ(std::u16string(wide), u"?a");
}
