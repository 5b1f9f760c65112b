#include <clocale>
#include <cmath>
#include <iterator>
#include <string>

#include "Libraries/vst3wrap/VST3WrapFactory.h"
#include "Platform/vst3/ModuleEntry.h"
#include "tests/Libraries/vst3wrap/WrapFixture.h"
#include "tests/support/SkipOutsideCI.h"

namespace {
constexpr ParamID kProg = VST3Wrap::kProgramId, kPitc = VST3Wrap::kPitchBendId, kAftt = VST3Wrap::kAftertouchId,
                  kCtrl = VST3Wrap::kControllerId, kPrgc = VST3Wrap::kProgramChangeId;

std::string text(VST3Wrap* w, ParamID id, double v)
{
    String128 s{};
    w->getParamStringByValue(id, v, s);
    return utf8(s);
}
}  // namespace

TEST_F(WrapTest, ParameterListOrderIdsAndInfo)
{
    // 5 effect parameters, 'prog', one pitch bend, one aftertouch, 128 controllers, one program change.
    ASSERT_EQ(wrap->getParameterCount(), 137);
    ParameterInfo info{};
    ASSERT_EQ(wrap->getParameterInfo(5, info), kResultOk);
    EXPECT_EQ(info.id, kProg);
    EXPECT_EQ(info.stepCount, 2);  // the effect's program count
    EXPECT_EQ(info.flags, 0x8001);
    EXPECT_EQ(utf8(info.title), "Program");
    ASSERT_EQ(wrap->getParameterInfo(6, info), kResultOk);
    EXPECT_EQ(utf8(info.title), "Pitch Bend");
    EXPECT_EQ(info.defaultNormalizedValue, 0.5);
    EXPECT_EQ(info.flags, 0);
    ASSERT_EQ(wrap->getParameterInfo(7, info), kResultOk);
    EXPECT_EQ(info.id, kAftt);
    for (auto [index, title, id] : {std::tuple{8, "CC0", kCtrl}, std::tuple{135, "CC127", kCtrl + 127},
                                    std::tuple{136, "Program Change", kPrgc}}) {
        ASSERT_EQ(wrap->getParameterInfo(index, info), kResultOk);
        EXPECT_EQ(utf8(info.title), title);
        EXPECT_EQ(info.id, id);
        EXPECT_EQ(info.unitId, 4);  // the MIDI unit: U + 1 with U = 3
    }
    EXPECT_EQ(wrap->getParameterInfo(137, info), kResultFalse);
    EXPECT_EQ(wrap->getParameterInfo(-1, info), kResultFalse);

    ASSERT_EQ(wrap->getParameterInfo(0, info), kResultOk);
    EXPECT_EQ(utf8(info.title), "Bypass");
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(info.stepCount, 1);
    ASSERT_EQ(wrap->getParameterInfo(3, info), kResultOk);
    EXPECT_EQ(info.unitId, 2);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);

    // A stepped parameter's default is in the host's scale: resetting to it
    // gives the default step.
    ASSERT_EQ(wrap->getParameterInfo(2, info), kResultOk);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, wrap->getParamNormalized(2));
    EXPECT_EQ(wrap->normalizedParamToPlain(2, info.defaultNormalizedValue), 60);

    moduleEntered = false;
    wrap->getParameterInfo(2, info);
    EXPECT_EQ(info.stepCount, 128);
    InitModule();
    wrap->getParameterInfo(2, info);
    EXPECT_EQ(info.stepCount, 127);  // 128 values, 127 steps between them
}

TEST(VST3WrapController, PerChannelControllersMakeSixteenOfEach)
{
    VST3Wrap* w = makeWrap(true);
    host::HostApplication app;
    w->initialize(&app);
    EXPECT_EQ(w->getParameterCount(), 5 + 1 + 16 + 16 + 2048 + 16);
    ParameterInfo info{};
    w->getParameterInfo(6 + 15, info);
    EXPECT_EQ(utf8(info.title), "Pitch Bend Chan 16");
    w->getParameterInfo(6 + 32 + 128 + 5, info);
    EXPECT_EQ(utf8(info.title), "CC5 Chan 2");
    EXPECT_EQ(info.id, kCtrl + 133);
    w->getParameterInfo(6 + 32 + 2048 + 2, info);
    EXPECT_EQ(utf8(info.title), "Program Change Chan 3");
    EXPECT_EQ(info.id, kPrgc + 2);
    ParamID id = 0;
    EXPECT_EQ(w->getMidiControllerAssignment(0, 3, 7, id), kResultOk);
    EXPECT_EQ(id, kCtrl + 391);
    EXPECT_EQ(w->getMidiControllerAssignment(0, 3, kPitchBend, id), kResultOk);
    EXPECT_EQ(id, kPitc + 3);
    EXPECT_EQ(w->getMidiControllerAssignment(0, 3, kCtrlProgramChange, id), kResultOk);
    EXPECT_EQ(id, kPrgc + 3);
    w->terminate();
    w->release();
}

TEST_F(WrapTest, UnitsProgramListAndMapping)
{
    EXPECT_EQ(wrap->getUnitCount(), 5);
    UnitInfo u{};
    const char* names[] = {"Unit", "Main", "Tone", "Filter", "MIDI"};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(wrap->getUnitInfo(i, u), kResultOk);
        EXPECT_EQ(utf8(u.name), names[i]);
        EXPECT_EQ(u.id, i);
        EXPECT_EQ(u.parentUnitId, i == 0 ? -1 : 0);
    }
    wrap->getUnitInfo(99, u);
    EXPECT_EQ(utf8(u.name), "Unit");
    EXPECT_EQ(wrap->selectUnit(0), kResultOk);
    EXPECT_EQ(wrap->selectUnit(2), kResultFalse);
    ProgramListInfo list{};
    EXPECT_EQ(wrap->getProgramListCount(), 1);
    ASSERT_EQ(wrap->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(utf8(list.name), "Presets");
    EXPECT_EQ(list.programCount, 2);
    String128 name{};
    EXPECT_EQ(wrap->getProgramName(0, 1, name), kResultOk);
    EXPECT_EQ(utf8(name), "None");

    ParamID id = 0;
    EXPECT_EQ(wrap->getMidiControllerAssignment(0, 3, 7, id), kResultOk);
    EXPECT_EQ(id, kCtrl + 7);
    EXPECT_EQ(wrap->getMidiControllerAssignment(0, 3, kPitchBend, id), kResultOk);
    EXPECT_EQ(id, kPitc);
    EXPECT_EQ(wrap->getMidiControllerAssignment(0, 3, kCtrlProgramChange, id), kResultOk);
    EXPECT_EQ(id, kPrgc);
    EXPECT_EQ(wrap->getMidiControllerAssignment(0, 0, 131, id), kResultFalse);
}

TEST_F(WrapTest, ValueConversionsAndTexts)
{
    struct Case {
        ParamID id;
        double normalised, plain;
    } cases[] = {{kPitc, 0.5, 8192}, {kPitc, 1.0, 16383}, {kPitc, 0.0, 0}, {kCtrl + 1, 0.5, 64},
                 {kCtrl, 1.0, 127},  {kAftt, 0.25, 32},   {kProg, 0.5, 1}, {2, 1.0, 127}};
    for (const Case& c : cases) EXPECT_EQ(wrap->normalizedParamToPlain(c.id, c.normalised), c.plain) << c.id;
    EXPECT_DOUBLE_EQ(wrap->plainParamToNormalized(kPitc, 16383), 1.0);
    EXPECT_DOUBLE_EQ(wrap->plainParamToNormalized(kCtrl, 64), 0.5);
    EXPECT_EQ(text(wrap, kPitc, 0.5), "0.000000");
    EXPECT_EQ(text(wrap, kProg, 0.0), "1");
    EXPECT_EQ(text(wrap, kCtrl, 1.0), "127");
    EXPECT_EQ(text(wrap, 0, 1.0), "On");

    ParamValue v = 0;
    char16_t twoK[] = u"2k", oneK5[] = u"1k5", junk[] = u"abc";
    wrap->getParamValueByString(3, twoK, v);
    EXPECT_NEAR(wrap->normalizedParamToPlain(3, v), 2000, 0.5);
    wrap->getParamValueByString(3, oneK5, v);
    EXPECT_NEAR(wrap->normalizedParamToPlain(3, v), 1500, 0.5);
    wrap->getParamValueByString(kPitc, junk, v);
    EXPECT_EQ(v, 0.0);
}

// Typed texts and plain values give the host normalised values in 0..1, a
// number beyond a double's range the end on its side; the words "inf" and
// "nan" are refused and leave the value alone.
TEST_F(WrapTest, TypedAndPlainValuesStayInTheHostsRange)
{
    struct Case {
        ParamID id;
        const char16_t* typed;
        tresult result;
        double normalised;
    } cases[] = {
        {kProg, u"-5", kResultOk, 0.0},     {kProg, u"1e300", kResultOk, 1.0}, {kPitc, u"-5", kResultOk, 0.0},
        {kPitc, u"1e300", kResultOk, 1.0},  {kCtrl, u"200", kResultOk, 1.0},   {kAftt, u"-1", kResultOk, 0.0},
        {kPrgc, u"1e300", kResultOk, 1.0},  {kProg, u"inf", kResultFalse, -1}, {kPitc, u"nan", kResultFalse, -1},
        {kCtrl, u"-inf", kResultFalse, -1}, {3, u"nan", kResultFalse, -1},     {kProg, u"1e400", kResultOk, 1.0},
        {kPitc, u"-1e400", kResultOk, 0.0}, {3, u"1e400", kResultOk, 1.0},     {3, u"-1e400", kResultOk, 0.0}};
    for (const Case& c : cases) {
        char16_t typed[32] = {};
        std::char_traits<char16_t>::copy(typed, c.typed, std::char_traits<char16_t>::length(c.typed));
        ParamValue v = -1;
        EXPECT_EQ(wrap->getParamValueByString(c.id, typed, v), c.result) << utf8(c.typed);
        EXPECT_EQ(v, c.normalised) << c.id << " " << utf8(c.typed);
    }
    for (ParamID id : {kProg, kPitc, kCtrl})
        for (double plain : {-1e9, std::nan(""), 1e300}) {
            const double v = wrap->plainParamToNormalized(id, plain);
            EXPECT_TRUE(v >= 0 && v <= 1) << id << " " << plain << " gave " << v;
        }
}

// A host running under a decimal-comma locale (as a desktop set to German
// gives it) reads and shows the same numbers as under the C locale.
TEST_F(WrapTest, TypedValuesAndTextsIgnoreTheHostsLocale)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = name;
            break;
        }
    if (!commaLocale) SKIP_OUTSIDE_CI("no decimal-comma locale is installed (scripts/deps.sh makes de_DE.UTF-8)");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << commaLocale;  // the locale does what the host's would

    struct Case {
        const char16_t* typed;
        double plain;
    } cases[] = {{u"1.5", 1.5}, {u"1,5", 1.5}, {u" 150.25 %", 150.25}, {u"0k15", 150.0}};
    for (const Case& c : cases) {
        char16_t typed[32] = {};
        std::char_traits<char16_t>::copy(typed, c.typed, std::char_traits<char16_t>::length(c.typed));
        ParamValue v = -1;
        EXPECT_EQ(wrap->getParamValueByString(1, typed, v), kResultOk);  // Gain, 0..200 %
        EXPECT_NEAR(wrap->normalizedParamToPlain(1, v), c.plain, 1e-4) << utf8(c.typed);
    }
    EXPECT_EQ(text(wrap, kPitc, 0.75), "0.500000");
    EXPECT_EQ(text(wrap, kPitc, 0.0), "-1.000000");
    std::setlocale(LC_NUMERIC, before.c_str());
}

// Through the controller a value goes once; through the processing call
// every value goes (an RPN message repeats its parameter number), and a
// value handed both ways, in either order, goes once: the processing path's
// echo comes in the call that hands the controller's value over.
TEST_F(WrapTest, ControllerValuesReachTheEffectOnceWhicheverWayTheHostHandsThem)
{
    setup();
    auto& got = effect().received;
    EXPECT_EQ(wrap->getParamNormalized(kPitc), 0.5);  // nothing sent yet
    EXPECT_EQ(wrap->getParamNormalized(kCtrl + 1), 0.0);
    // Values the host sets through the controller wait for the next
    // processing call, which hands them over first, in order.
    wrap->setParamNormalized(kCtrl + 7, 0.5);
    wrap->setParamNormalized(kCtrl + 7, 0.5);
    EXPECT_TRUE(got.empty());
    run(16);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes[0], 0xB0);
    EXPECT_EQ(got[0].bytes[1], 7);
    EXPECT_EQ(got[0].bytes[2], 0x40);
    wrap->setParamNormalized(kCtrl + 7, 0.6);
    wrap->setParamNormalized(kPitc, 0.75);
    EXPECT_EQ(wrap->getParamNormalized(kPitc), 0.75);
    wrap->setParamNormalized(kPrgc, 5 / 127.0);  // a host's program change 5
    ASSERT_EQ(got.size(), 1u);
    // The call that hands them over carries the host's echo of one on the
    // processing path: nothing more.
    host::EventList notes;
    notes.events.push_back(noteOn(60, 0.5f, 0));
    host::ParameterChanges echo;
    int32 index;
    echo.addParameterData(kCtrl + 7, index)->addPoint(0, 0.6, index);
    run(16, &notes, nullptr, &echo);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1].bytes[2], 0x4C);
    EXPECT_EQ(got[2].bytes[0], 0xE0);
    EXPECT_EQ(got[2].bytes[1], 0x7F);
    EXPECT_EQ(got[2].bytes[2], 0x5F);
    EXPECT_EQ(got[3].bytes[0], 0xC0);
    EXPECT_EQ(got[3].bytes[1], 5);
    EXPECT_EQ(got[4].bytes[0], 0x90);  // the block's own events come after them

    // A later call's values are the player's, repeats of values set through
    // the controller included (with or without an echo); every point arrives
    // at its frame, a bend after the controllers of its frame.
    host::ParameterChanges changes;
    changes.addParameterData(kCtrl + 7, index)->addPoint(0, 0.6, index);
    changes.addParameterData(kPitc, index)->addPoint(0, 0.75, index);
    changes.addParameterData(kAftt, index)->addPoint(0, 0.1, index);
    changes.addParameterData(kAftt, index)->addPoint(8, 1.0, index);
    const struct {
        uint8_t status, data1;
        int frame;
    } later[] = {{0xB0, 7, 0}, {0xD0, 12, 0}, {0xE0, 0x7F, 0}, {0xD0, 127, 8}};
    // Handed again by the processing call, the same values go again; their
    // echo through the controller sends nothing.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        got.clear();
        run(16, nullptr, nullptr, &changes);
        ASSERT_EQ(got.size(), std::size(later));
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes[0], later[i].status);
            EXPECT_EQ(got[i].bytes[1], later[i].data1);
            EXPECT_EQ(got[i].deltaFrames, later[i].frame);
            EXPECT_EQ(got[i].reserved, 0);
        }
    }
    got.clear();
    wrap->setParamNormalized(kCtrl + 7, 0.6);
    wrap->setParamNormalized(kAftt, 1.0);
    run(16);
    EXPECT_TRUE(got.empty());
}

// A controller value that found the ring full was never sent: the host's
// next delivery of the same value sends it.
TEST_F(WrapTest, AControllerValueDroppedByAFullRingIsSentLater)
{
    setup();
    auto& got = effect().received;
    for (int i = 0; wrap->droppedEventCount() == 0; ++i) {
        ASSERT_LT(i, 4 * VST3Wrap::kControllerSlots);
        wrap->setParamNormalized(kCtrl + 1, i % 2 ? 0.25 : 0.75);
    }
    wrap->setParamNormalized(kCtrl + 7, 0.5);  // dropped as well
    EXPECT_EQ(wrap->droppedEventCount(), 2u);
    run(16);
    got.clear();
    wrap->setParamNormalized(kCtrl + 7, 0.5);
    run(16);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes[0], 0xB0);
    EXPECT_EQ(got[0].bytes[1], 7);
    EXPECT_EQ(got[0].bytes[2], 0x40);
}

TEST_F(WrapTest, ProgramsFromTheHostAndFromTheEffect)
{
    auto programEdits = [this] {
        std::vector<std::string> edits;  // the program's parameter values are reported as well
        for (const auto& line : handler.log)
            if (line.find("0x70726F67") != std::string::npos) edits.push_back(line);
        return edits;
    };
    wrap->setParamNormalized(kProg, 0.5);
    EXPECT_EQ(effect().getProgram(), 1);
    EXPECT_TRUE(programEdits().empty());  // no report back of the host's own change
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(kProg), 0.5);
    effect().setProgram(0);  // the effect's own change
    EXPECT_EQ(programEdits(), (std::vector<std::string>{"beginEdit 0x70726F67", "performEdit 0x70726F67 0.000000",
                                                        "endEdit 0x70726F67"}));
}

TEST_F(WrapTest, ParameterValuesBetweenHostAndEffect)
{
    wrap->setParamNormalized(1, 0.3);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(1), 0.3);
    EXPECT_FLOAT_EQ(effect().getParameter(1), 0.5f);  // reaches the effect only through process
    // The effect's own automation reaches the host and the cache.
    VST3Wrap::hostCallback(effect().getAeffect(), audioMasterAutomate, 1, 0, nullptr, 0.125f);
    EXPECT_DOUBLE_EQ(wrap->getParamNormalized(1), 0.125);
    ASSERT_EQ(handler.log.size(), 1u);
    EXPECT_EQ(handler.log[0], "performEdit 0x00000001 0.125000");
    EXPECT_EQ(wrap->setParamNormalized(0x12345678, 1.0), kResultOk);  // ignored
    EXPECT_EQ(wrap->getParamNormalized(0x12345678), 0.0);
}

TEST_F(WrapTest, OutOfRangeAndNaNValuesStayInRange)
{
    const double nan = std::nan("");
    for (double v : {nan, -1.0, 2.0, 1e300}) {
        wrap->setParamNormalized(kProg, v);
        EXPECT_GE(effect().getProgram(), 0);
        EXPECT_LE(effect().getProgram(), 1);
        text(wrap, kProg, v);
        text(wrap, kCtrl, v);
        wrap->setParamNormalized(kPitc, v);
        wrap->setParamNormalized(kCtrl + 3, v);
    }
    run(16);
    EXPECT_FALSE(effect().received.empty());
    for (const auto& r : effect().received) {
        EXPECT_LT(r.bytes[1], 128);
        EXPECT_LT(r.bytes[2], 128);
    }
}

TEST(VST3WrapController, HostProgramNumbersSelectThatProgram)
{
    TestEffect::programCount = 49;
    VST3Wrap* w = makeWrap();
    TestEffect::programCount = 2;
    auto& effect = *static_cast<TestEffect*>(w->getEffect());
    for (int k = 0; k < 49; ++k) {
        w->setParamNormalized(VST3Wrap::kProgramId, double(k) / 49);
        EXPECT_EQ(effect.getProgram(), k);
    }
    w->release();
}
