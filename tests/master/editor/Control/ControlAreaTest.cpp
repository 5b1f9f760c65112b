// The control layer on the master effect and its editor, headless: frame
// tags, the scale selectors, creator tags, typed scale settings and the
// settings in the saved state. (The binary's private home is set up by the
// editor's own tests.)
#include "Libraries/PlugBase/IdleTimer.h"
#include "Platform/os/Alerts.h"
#include "Platform/os/BundleResources.h"
#include "master/editor/Control/ControlArea.h"
#include "master/editor/Control/ControlRoutes.h"
#include "master/editor/Control/TagRanges.h"
#include "Libraries/UI/Widgets/Pages/LayoutControls.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"
#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "master/model/Scale.h"
#include "tests/master/editor/Creators/CreatorMenuNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace rareri;

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

struct ControlAreaTest : ::testing::Test {
    ControlAreaTest()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        removeIdleInstance(plug.get());
        plug->waitUntilIdle();
        plug->clearHistories();
    }
    ~ControlAreaTest() override
    {
        plug.reset();
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return *static_cast<PlugEd*>(plug->getEditor()); }
    ControlArea& area() { return *controlAreaOf(editor()); }
    // The value of a creator's parameter in the active scale, once the
    // engine is idle.
    CreatorValue creatorValue(int creator, int parameter)
    {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return plug->scaleCreators().creator(creator)->parameterValue(s, parameter);
    }
    // A Bend macro first in the global list, once the engine is idle.
    void insertGlobalBend()
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
        insert->type = kMacroTypeBend;
        plug->postEntry(std::move(insert));
        plug->waitUntilIdle();
    }
    ScaleDefinition active()
    {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s->definition;
    }

    std::unique_ptr<Plug> plug;
};

}  // namespace

TEST_F(ControlAreaTest, UndoAndRedoButtonsPostRequestsOnPressOnly)
{
    plug->postEntry(std::make_unique<RatioEDLEntry>(0, 3, 2, true, 6));
    ASSERT_EQ(active().steps[6].ratio.value(), 1.5);
    EXPECT_TRUE(area().controlChanged(506, 0.0f));
    EXPECT_EQ(active().steps[6].ratio.value(), 1.5) << "a release posts nothing";
    EXPECT_TRUE(area().controlChanged(506, 1.0f));
    EXPECT_NE(active().steps[6].ratio.value(), 1.5);
    EXPECT_TRUE(area().controlChanged(507, 1.0f));
    EXPECT_EQ(active().steps[6].ratio.value(), 1.5);
}

TEST_F(ControlAreaTest, ScaleSelectorNeverGoesPastTheList)
{
    ASSERT_EQ(plug->scaleCount(), 1);
    EXPECT_TRUE(area().controlChanged(2, 1.0f));
    EXPECT_EQ(plug->getParameter(2), plug->toNormalised(2, 0.0f));
}

TEST_F(ControlAreaTest, CreatorTagsOutsideTheCollectionChangeNothing)
{
    for (int tag : {1000000 + 1000 * 900, 2000000 + 1000 * 147483, 100000 + 1000 * 77})
        EXPECT_TRUE(area().controlChanged(tag, -1.0f)) << "consumed: " << tag;
    EXPECT_TRUE(area().enterText(100000 + 1000 * 77, "5"));
    plug->waitUntilIdle();
    EXPECT_FALSE(plug->hasUndoStep());
}

// A typed creator value beyond its range is held at the parameter's end;
// "nan" is no value: an alert, and nothing changes. Rank 3 PB's SKEW shows
// percent, and a typed number is read in percent.
TEST_F(ControlAreaTest, TypedCreatorValuesAreClampedAndNoNumberIsRefused)
{
    constexpr int kSkew = 14;
    const struct {
        int creator, parameter;  // Rank 1 DIVISIONS (1 .. 2048), Rank 3 PB SKEW (0 .. 0.9999)
        const char* text;
        double stored;
        bool alert;
    } cases[] = {
        {kRank1Creator, 0, "17", 17, false},          {kRank1Creator, 0, "nan", 17, true},
        {kRank1Creator, 0, "5e9", 2048, false},       {kRank1Creator, 0, "-5e9", 1, false},
        {kRank1Creator, 0, "inf", 1, true},           {kRank1Creator, 0, "1e400", 2048, false},
        {kRank3PBCreator, kSkew, "75", 0.75f, false}, {kRank3PBCreator, kSkew, "20 %", 0.2f, false},
        {kRank3PBCreator, kSkew, "75%", 0.75f, false}, {kRank3PBCreator, kSkew, "0.75", 0.0075f, false},
        {kRank3PBCreator, kSkew, "1e400", 0.9999f, false}, {kRank3PBCreator, kSkew, "-5", 0.0f, false},
        {kRank3PBCreator, kSkew, "letters", 0.0f, true}, {kRank3PBCreator, kSkew, "53", 0.53f, false},
    };
    Alerts::getInstance().takeAll();
    for (const auto& c : cases) {
        const int tag = 100000 + 1000 * c.creator + c.parameter;
        editor().beginEdit(tag);
        EXPECT_TRUE(area().enterText(tag, c.text));
        editor().endEdit(tag);
        const CreatorValue v = creatorValue(c.creator, c.parameter);
        EXPECT_EQ(c.creator == kRank1Creator ? double(v.intValue) : double(v.floatValue), c.stored) << c.text;
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), c.alert ? 1u : 0u) << c.text;
    }
}

// Every ratio field of every creator: a plain number is a size in the
// interval measure in a field that shows one (the generators' size
// displays always, the grids' ratio cells while the values show in units),
// and a ratio in a field that shows ratios (Rank 2's and Rank 2 MOS's
// generator ratio, whatever the display); "/" and ":" always give ratios.
TEST_F(ControlAreaTest, TypedCreatorRatiosAreSizesWhereTheFieldShowsSizes)
{
    ScaleCreators& creators = plug->scaleCreators();
    int fields = 0;
    for (int c = 0; c < creators.creatorCount(); ++c)
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            const CreatorParamSpec* spec =
                creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
            if (!spec || spec->valueType != kCreatorValueRatio) continue;
            ++fields;
            const int display = creators.creator(c)->parameterEntry(p).ratioDisplay;
            const int tag = 100000 + 1000 * c + p;
            for (int valueDisplay : {1, 0}) {
                editor().valueDisplay = valueDisplay;
                const bool sizes =
                    display == kCreatorRatioSizeDisplay || (display == kCreatorRatioTableCell && valueDisplay == 1);
                const struct {
                    const char* text;
                    double cents;
                } cases[] = {
                    {"700", sizes ? 700.0 : 1200.0 * std::log2(700.0)},
                    {"3/2", 1200.0 * std::log2(1.5)},
                    {"3:2", -1200.0 * std::log2(1.5)},
                };
                for (const auto& t : cases) {
                    editor().beginEdit(tag);
                    area().enterText(tag, t.text);
                    editor().endEdit(tag);
                    EXPECT_NEAR(1200.0 * std::log2(creatorValue(c, p).ratio.value()), t.cents, 1e-6)
                        << creators.creator(c)->parameterEntry(p).name << " (creator " << c << ", display "
                        << valueDisplay << "): " << t.text;
                }
            }
        }
    EXPECT_EQ(fields, 8) << "two generator fields in each of Rank 2, Rank 2 MOS, Rank 3 and Rank 3 PB";
}

TEST_F(ControlAreaTest, TypedNotesBeyondTheKeyboardAreRefused)
{
    const int start = active().tonickey;
    struct Case {
        const char* text;
        int mapStart;
    } cases[] = {
        {"B8", start}, {"G#8", start}, {"xyz", start}, {"D3", 62}, {"C3", 60}, {"200", 127},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(area().enterText(kMapStartKey, c.text)) << c.text;
        EXPECT_EQ(active().tonickey, c.mapStart) << c.text;
    }
}

TEST_F(ControlAreaTest, TypedRatioReachesTheActiveScale)
{
    area().gestures().beginEdit(kStep1Ratio + 6);
    EXPECT_TRUE(area().enterText(kStep1Ratio + 6, "3/2"));
    area().gestures().endEdit(kStep1Ratio + 6);
    const ScaleDefinition d = active();
    EXPECT_EQ(d.steps[6].ratio.value(), 1.5);
    std::array<double, 128> published{};
    plug->copyPublishedTuning(published.data());
    EXPECT_NEAR(published[static_cast<size_t>(d.tonickey + 7)], d.tonicFreq * 1.5, 1e-9) << "the worker published it";
    EXPECT_TRUE(plug->hasUndoStep());
    EXPECT_FALSE(area().enterText(300, "1")) << "the framework's tags";
}

TEST_F(ControlAreaTest, SettingsRoundTripThroughTheState)
{
    PlugEd& ed = editor();
    ed.uiPage = 2;
    ed.labelDisplay = 1;
    ed.showScaleMacros = true;
    Json state(cJSON_CreateObject(), &cJSON_Delete);
    ed.writeSettings(state.get());
    ed.uiPage = 0;
    ed.labelDisplay = 0;
    ed.showScaleMacros = false;
    // The state's tree holds the editor's own objects by reference: a saved
    // and reloaded state holds copies.
    char* text = cJSON_PrintUnformatted(state.get());
    Json loaded(cJSON_Parse(text), &cJSON_Delete);
    cJSON_free(text);
    cJSON* settings = cJSON_GetObjectItem(loaded.get(), "settings");
    ASSERT_TRUE(settings);
    cJSON_ReplaceItemInObject(settings, "circleGraphInner", cJSON_CreateNumber(12));
    ASSERT_TRUE(cJSON_GetObjectItem(settings, "uiprefs"));
    cJSON_AddObjectToObject(cJSON_GetObjectItem(settings, "uiprefs"), "NoSuchGroup");
    cJSON_DeleteItemFromObjectCaseSensitive(settings, "uiState");
    cJSON_AddNumberToObject(cJSON_AddObjectToObject(settings, "uiState"), "Keyboard", 3);
    ed.readSettings(loaded.get());
    EXPECT_EQ(ed.uiPage, 2);
    EXPECT_EQ(ed.labelDisplay, 1);
    EXPECT_TRUE(ed.showScaleMacros);
    EXPECT_EQ(ed.circleGraphInner, 0);
    ASSERT_TRUE(ed.uiState);
    EXPECT_TRUE(cJSON_GetObjectItem(ed.uiState, "Keyboard"));
    ASSERT_TRUE(ed.uiPrefs);
    EXPECT_FALSE(cJSON_GetObjectItem(ed.uiPrefs, "NoSuchGroup")) << "nothing is added";
}

// A preset (a host's program chunk, a preset undo record) carries the
// editor's settings as a saved project does, and loading it gives them back.
TEST_F(ControlAreaTest, APresetCarriesTheEditorSettings)
{
    PlugEd& ed = editor();
    ed.labelDisplay = 1;
    void* data = nullptr;
    const int32_t size = plug->getChunk(&data, true);
    ASSERT_GT(size, 0);
    std::vector<char> preset(static_cast<char*>(data), static_cast<char*>(data) + size);
    ed.labelDisplay = 0;
    ASSERT_GT(plug->setChunk(preset.data(), size, true), 0);
    EXPECT_EQ(ed.labelDisplay, 1);
}

TEST_F(ControlAreaTest, TypedMacroSettingsOfTheSelectedMacro)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeBend;
    plug->postEntry(std::move(insert));
    plug->waitUntilIdle();
    editor().selectedMacro = 0;
    editor().valueDisplay = 1;
    const double f = active().reffreq;  // the range in Hz counts from it
    struct Case {
        int tag;
        const char* text;
        std::function<double(const Macro&)> read;
        double expected;
    } cases[] = {
        {688, "150", [](const Macro& m) { return m.tenneyHeight; }, 100.0},
        {689, "3.7", [](const Macro& m) { return double(m.compoundLimit); }, 3.0},
        {655, "3/2", [](const Macro& m) { return m.refFreqRange.value(); }, 1.5},
        {655, "2:3", [](const Macro& m) { return m.refFreqRange.value(); }, 1.5},
        {655, "1200", [](const Macro& m) { return m.refFreqRange.value(); }, 2.0},
        {656, "220", [](const Macro& m) { return m.refFreqRange.value(); }, (220 + f) / f},
        {657, "100", [](const Macro& m) { return m.refFreqRange.value(); }, f / (100 + f)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(area().enterText(c.tag, c.text)) << c.text;
        plug->waitUntilIdle();
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        EXPECT_NEAR(c.read(*plug->macros.macros[0]), c.expected, 1e-9) << c.tag << " " << c.text;
    }
    editor().selectedMacro = 5;  // no such macro
    EXPECT_TRUE(area().enterText(655, "5/4"));
}

TEST_F(ControlAreaTest, TypedCreatorModeTakesOnlyWholeStepSizes)
{
    auto pattern = [this] {
        plug->waitUntilIdle();
        ScaleHandle& s = plug->activeScale();
        std::lock_guard<Scale> lock(*s);
        return s->creatorMode;
    };
    Alerts::getInstance().takeAll();
    area().enterText(758, "2 3 2");
    EXPECT_EQ(pattern(), (std::vector<int>{2, 3, 2}));
    EXPECT_TRUE(Alerts::getInstance().takeAll().empty());

    // A size below 1 or text that is no size refuses the whole pattern.
    area().enterText(758, "2 0 3 -1 2 x 4");
    EXPECT_EQ(pattern(), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u);
}

TEST_F(ControlAreaTest, ACreatorParameterThatExistsTakesTheControlValue)
{
    ScaleCreators& creators = plug->scaleCreators();
    int parameter = -1;
    for (int p = 0; p < creators.parameterCount(0) && parameter < 0; ++p) {
        const CreatorParamSpec& spec = creatorSpec(creators, {0, p});
        if (spec.valueType == kCreatorValueInt && spec.maximum.intValue > spec.minimum.intValue) parameter = p;
    }
    ASSERT_GE(parameter, 0);
    const CreatorParamSpec& spec = creatorSpec(creators, {0, parameter});
    const int wanted = spec.minimum.intValue + 1;
    EXPECT_TRUE(area().controlChanged(100000 + parameter, static_cast<float>(wanted)));
    plug->waitUntilIdle();
    ScaleHandle& s = plug->activeScale();
    std::lock_guard<Scale> lock(*s);
    EXPECT_EQ(s->creatorParameterCell(creators.parameterGroupRow(0, parameter), creators.parameterGroupIndex(0, parameter))
                  .intValue,
              wanted);
}

// The table's selection notice waits in the editor's queue for the idle step,
// except while code sets the selection (a view state read): then the views
// follow at once (here: the graphs page asks for the selected steps' harmonics).
TEST_F(ControlAreaTest, TableSelectionNoticeIsAppliedAtOnceOnlyWhileTheTableReads)
{
    editor().uiPage = 2;
    editor().showSelectedHarmonics = true;
    const struct {
        bool reading;
        std::vector<int32_t> queued;
        bool appliedNow;
    } cases[] = {{false, {kEDLTableSelectionNotice}, false}, {true, {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading ? "reading" : "user");
        EDLEntryPtr drained;
        while (plug->editorQueue.try_dequeue(drained)) {}
        ASSERT_TRUE(area().harmonics().quiet());
        {
            std::optional<ControlArea::TableReading> reading;
            if (c.reading) reading.emplace(&area());
            area().postTableSelectionChanged();
        }
        std::vector<int32_t> queued;
        while (plug->editorQueue.try_dequeue(drained)) queued.push_back(drained->kind);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(!area().harmonics().quiet(), c.appliedNow);
    }
}

TEST_F(ControlAreaTest, OneOptionStepIsOneChangeAndOneUndoStep)
{
    ScaleCreators& creators = plug->scaleCreators();
    int checked = 0;
    for (int c = 0; c < creators.creatorCount(); ++c) {
        plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, c));
        plug->waitUntilIdle();
        if (!plug->activeScale()->scaleCache)
            plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
        plug->waitUntilIdle();
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            const int row = creators.parameterGroupRow(c, p), column = creators.parameterGroupIndex(c, p);
            const CreatorParamSpec* spec = creators.spec(row, column);
            if (!spec || spec->displayKind != kCreatorDisplayDynamicMenu) continue;
            const std::vector<int> items = creatorMenuNumbers(creators, c, p);
            auto cell = [&] {
                plug->waitUntilIdle();
                std::lock_guard<Scale> lock(*plug->activeScale());
                return plug->activeScale()->creatorParameterCell(row, column).intValue;
            };
            const int before = cell();
            const auto at = std::find(items.begin(), items.end(), before);
            if (at == items.end() || at + 1 == items.end()) continue;
            // Alone (a press), and as a wheel notch: within the gesture of
            // the menu's value tag, which makes the undo step at its end.
            for (const bool wheel : {false, true}) {
                SCOPED_TRACE(wheel ? "wheel" : "press");
                plug->clearHistories();
                const int valueTag = 100000 + 1000 * c + p;
                if (wheel) editor().beginEdit(valueTag);
                CTagUpdate press(CRect(), &editor(), 2000000 + 1000 * c + p);
                press.setValue(-1.0f);
                editor().valueChanged(&press);
                if (wheel) editor().endEdit(valueTag);
                EXPECT_EQ(cell(), *(at + 1)) << c << "/" << p << ": one option on";
                plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
                EXPECT_EQ(cell(), before) << c << "/" << p << ": one undo step takes it back";
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// While the period is below 1 MOS STEPS is stored negative; a notch of the
// wheel (a -1 or -2 from the option menu's tag) still moves it to the next
// or previous size of the menu.
TEST_F(ControlAreaTest, MosStepsMoveByOneOptionWhileThePeriodIsBelowOne)
{
    ScaleCreators& creators = plug->scaleCreators();
    constexpr int kMosSteps = 2;
    plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, kRank2MOSCreator));
    plug->waitUntilIdle();
    if (!plug->activeScale()->scaleCache)
        plug->postEntry(std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    plug->postEntry(std::make_unique<PeriodEDLEntry>(0, 1.0, 2.0, true));
    plug->waitUntilIdle();
    const int valueTag = 100000 + 1000 * kRank2MOSCreator + kMosSteps;
    editor().beginEdit(valueTag);
    EXPECT_TRUE(area().enterText(valueTag, "7"));
    editor().endEdit(valueTag);
    const int row = creators.parameterGroupRow(kRank2MOSCreator, kMosSteps);
    const int column = creators.parameterGroupIndex(kRank2MOSCreator, kMosSteps);
    const auto cell = [&] {
        plug->waitUntilIdle();
        std::lock_guard<Scale> lock(*plug->activeScale());
        return plug->activeScale()->creatorParameterCell(row, column).intValue;
    };
    ASSERT_EQ(cell(), -7) << "stored negative below a period of 1";
    const std::vector<int> sizes = creatorMenuNumbers(creators, kRank2MOSCreator, kMosSteps);
    const auto at = std::find(sizes.begin(), sizes.end(), 7);
    ASSERT_TRUE(at != sizes.end() && at != sizes.begin() && at + 1 != sizes.end());
    for (const auto& [notch, size] : {std::pair{-1.0f, *(at + 1)}, std::pair{-2.0f, 7}, std::pair{-2.0f, *(at - 1)}}) {
        editor().beginEdit(valueTag);
        CTagUpdate notchOf(CRect(), &editor(), 2000000 + 1000 * kRank2MOSCreator + kMosSteps);
        notchOf.setValue(notch);
        editor().valueChanged(&notchOf);
        editor().endEdit(valueTag);
        EXPECT_EQ(cell(), -size) << "notch " << notch;
    }
}

namespace {

int preferenceTag(const char* name)
{
    VaneGlobalPreferences& p = rareriPreferences();
    for (int i = 0; i < p.getNumItems(); ++i)
        if (p.getItemName(i) == std::string(name)) return VaneEd::kFirstPreferenceTag + i;
    return -1;
}

Ratio storedRatio(const char* name)
{
    const JsonPtr stored = rareriPreferences().findValue(name);
    return {cJSON_GetObjectItem(stored.get(), "num")->valuedouble, cJSON_GetObjectItem(stored.get(), "den")->valuedouble};
}

}  // namespace

// The preferences a test types into, as they were before it (the tests of
// this binary share one preference store).
struct KeptPreferences {
    KeptPreferences()
    {
        for (const char* name : kNames) kept.emplace_back(rareriPreferences().findValue(name));
    }
    ~KeptPreferences()
    {
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i]) rareriPreferences().setJSON(kNames[i], cJSON_Duplicate(kept[i].get(), true));
    }
    static constexpr const char* kNames[] = {"Snap Prime Limit", "Snap Max Error", "Comma Ratio", "MIDI Note Format"};
    std::vector<JsonPtr> kept;
};

TEST_F(ControlAreaTest, TypedSnapPreferencesStoreWhatTheyName)
{
    const KeptPreferences kept;
    const int limitTag = preferenceTag("Snap Prime Limit");
    ASSERT_GE(limitTag, 0);
    const struct {
        const char* text;
        int index;
    } limits[] = {{"20", 9}, {"1", 2}, {"20000", 1230}, {"7", 5}};
    for (const auto& c : limits) {
        editor().setParameterFromText(limitTag, c.text, false);
        int32_t stored = -1;
        rareriPreferences().getInt("Snap Prime Limit", stored);
        EXPECT_EQ(stored, c.index) << c.text;
    }
    const int errorTag = preferenceTag("Snap Max Error");
    ASSERT_GE(errorTag, 0);
    const struct {
        const char* text;
        double ratio;
    } errors[] = {{"50", std::exp2(50.0 / 1200.0)}, {"0", 1.000005776243187}, {"3000", 2.0}};
    for (const auto& c : errors) {
        editor().setParameterFromText(errorTag, c.text, false);
        const Ratio stored = storedRatio("Snap Max Error");
        EXPECT_NEAR(stored.num / stored.den, c.ratio, 1e-12) << c.text;
    }
}

TEST_F(ControlAreaTest, TheSnapMaxErrorControlChangesTheStoredRatioOnlyWhereItHoldsBothParts)
{
    const KeptPreferences kept;
    const int errorTag = preferenceTag("Snap Max Error");
    ASSERT_GE(errorTag, 0);
    // The setup page's control, as its row reports a drag.
    CTagUpdate control(CRect(), nullptr, errorTag);
    control.setValue(1.0f);
    editor().preferenceControlChanged(&control);
    EXPECT_NEAR(storedRatio("Snap Max Error").num, 2.0, 1e-6);
    EXPECT_EQ(storedRatio("Snap Max Error").den, 1.0);
    // A stored value without its denominator is no ratio to change.
    cJSON* numOnly = cJSON_CreateObject();
    cJSON_AddNumberToObject(numOnly, "num", 3);
    rareriPreferences().setJSON("Snap Max Error", numOnly);
    control.setValue(0.0f);
    editor().preferenceControlChanged(&control);
    const JsonPtr stored = rareriPreferences().findValue("Snap Max Error");
    EXPECT_EQ(cJSON_GetObjectItem(stored.get(), "num")->valuedouble, 3.0);
    EXPECT_EQ(cJSON_GetObjectItem(stored.get(), "den"), nullptr);
}

TEST_F(ControlAreaTest, TypedCustomCommaIsStoredOrRefused)
{
    const KeptPreferences kept;
    const struct {
        const char* text;
        double num, den;
    } cases[] = {{"81/80", 81, 80}, {"80/81", 81, 80}, {"1.0125", 1.0125, 1}, {"2048/2025", 2048, 2025}};
    for (const auto& c : cases) {
        editor().customCommaActive = true;
        editor().setParameterFromText(kCustomCommaRatio, c.text, false);
        const Ratio stored = storedRatio("Comma Ratio");
        EXPECT_EQ(stored.num, c.num) << c.text;
        EXPECT_EQ(stored.den, c.den) << c.text;
        EXPECT_FALSE(editor().customCommaActive) << c.text << ": the entry is over";
    }
    // A comma that is no ratio of whole numbers shows six decimals.
    editor().customCommaActive = true;
    editor().setParameterFromText(kCustomCommaRatio, "1.0136", false);
    editor().applyPreferences();  // the Setup's tags are looked up
    ASSERT_GE(editor().snapPreferenceTags[4], 0);
    char shown[256] = {};
    editor().getDisplayText(editor().snapPreferenceTags[4], shown, 0, -1);
    EXPECT_STREQ(shown, "1.013600");
    editor().intervalMeasure = 1;
    EDLEntryPtr queued;
    while (plug->editorQueue.try_dequeue(queued)) {}
    editor().setParameterFromText(kCustomCommaRatio, "81/80", false);
    EXPECT_EQ(plug->getLIMConvert().periodNum, 81);
    EXPECT_EQ(plug->getLIMConvert().periodDen, 80);
    // Every view that shows values in commas is told to take them again.
    std::vector<int32_t> notices;
    while (plug->editorQueue.try_dequeue(queued)) notices.push_back(queued->kind);
    EXPECT_NE(std::ranges::find(notices, kEDLEditorNotice32), notices.end());
    editor().intervalMeasure = 0;
}

// The synth level is typed in dB, at most 0; below -200 dB it is silent, and
// text that is no number ("nan" among it) counts as 0 dB.
TEST_F(ControlAreaTest, TypedSynthLevelIsClampedAndNoNumberIsZeroDecibels)
{
    constexpr int kLevel = 6;
    const struct {
        const char* text;
        float gain;
    } cases[] = {{"-6", std::pow(10.0f, -6.0f / 20.0f)}, {"nan", 1.0f}, {"-300", 0.0f}, {"6", 1.0f},
                 {"-inf", 0.0f}, {"abc", 1.0f}, {"-1e400", 0.0f}};
    for (const auto& c : cases) {
        editor().beginEdit(kLevel);
        editor().setParameterFromText(kLevel, c.text, false);
        editor().endEdit(kLevel);
        EXPECT_FLOAT_EQ(plug->getParameter(kLevel), plug->toNormalised(kLevel, c.gain)) << c.text;
    }
}

// The scale information's typed settings, as one gesture each: counts and
// frequencies are clamped, periods take every ratio form, keys names and
// hex numbers.
TEST_F(ControlAreaTest, TypedScaleSettingsAreClampedAndReadInEveryForm)
{
    const KeptPreferences kept;
    const auto typed = [&](int tag, const char* text) {
        editor().beginEdit(tag);
        editor().setParameterFromText(tag, text, false);
        editor().endEdit(tag);
        return active();
    };
    EXPECT_EQ(typed(kSteps, "0").octsize, 1);
    EXPECT_EQ(typed(kSteps, "5000").octsize, 2048);
    EXPECT_EQ(typed(kSteps, "12").octsize, 12);
    EXPECT_EQ(typed(kSteps, "many").octsize, 12) << "no number: refused";
    EXPECT_EQ(typed(kMapSize, "200").mapsize, 128);
    EXPECT_EQ(typed(kMapSize, "0").mapsize, 1);
    EXPECT_EQ(typed(kMapSize, "12").mapsize, 12);
    EXPECT_DOUBLE_EQ(typed(kRefFreq, "30000").reffreq, 21999.999);
    EXPECT_DOUBLE_EQ(typed(kRefFreq, "0.0001").reffreq, 0.001);
    EXPECT_DOUBLE_EQ(typed(kRefFreq, "0").reffreq, 0.001) << "no pitch: refused";
    EXPECT_DOUBLE_EQ(typed(kRefFreq, "440 Hz").reffreq, 440.0);
    const struct {
        const char* text;
        double period;
    } periods[] = {{"3/2", 1.5}, {"3:4", 4.0 / 3.0}, {"H3", 1.5}, {"2", 2.0}, {"3/2^2", 9.0 / 8.0}, {"1200c", 2.0}};
    for (const auto& c : periods) {
        typed(kScaleInfoPeriod, "2/1");
        EXPECT_NEAR(typed(kScaleInfoPeriod, c.text).period.value(), c.period, 1e-12) << c.text;
    }
    EXPECT_NEAR(typed(kScaleInfoPeriodLog, "701.955").period.value(), 1.5, 1e-6);
    typed(kScaleInfoPeriod, "2/1");

    rareriPreferences().setString("MIDI Note Format", "Hex");
    EXPECT_EQ(typed(kMapStartKey, "3E").tonickey, 62);
    rareriPreferences().setString("MIDI Note Format", "Names");
    EXPECT_EQ(typed(kMapStartKey, "C3").tonickey, 60);
    EXPECT_TRUE(plug->hasUndoStep());
}

// A step count or map size typed while the worker is still busy with an
// earlier record (past the hold's wait) is posted, not applied: the
// reference key it moves, and the mapping it cuts, still come back with one
// undo.
TEST_F(ControlAreaTest, TypedCountsMovingTheReferenceKeyUndoWhileTheWorkerIsBusy)
{
    const struct {
        int tag;
        const char* text;
        int refKey;  // mapped before, not after the change
    } cases[] = {
        {kSteps, "7", 69},     // steps 7 to 11 go, A4 with them
        {kMapSize, "24", 57},  // keys 0 to 11 below the tonic now map nothing
    };
    // A reference key of its own, not the map start's.
    plug->postEntry(std::make_unique<TonicLinkEDLEntry>(0, false));
    for (const auto& c : cases) {
        plug->postEntry(std::make_unique<RefKeyEDLEntry>(0, c.refKey));
        const ScaleDefinition before = active();
        ASSERT_EQ(before.refkey, c.refKey);
        plug->clearHistories();
        editor().beginEdit(c.tag);
        {
            // The worker waits for the scale this thread holds.
            ScaleHandle& scale = plug->activeScale();
            std::unique_lock<Scale> held(*scale);
            plug->postEntry(std::make_unique<ScaleNameEDLEntry>(0, "renamed"));
            while (!plug->isApplying()) std::this_thread::yield();
            editor().setParameterFromText(c.tag, c.text, false);
        }
        plug->waitUntilIdle();
        editor().endEdit(c.tag);
        const ScaleDefinition changed = active();
        ASSERT_NE(changed.refkey, c.refKey) << c.text;

        plug->postEntry(std::make_unique<EDLEntry>(kEDLUndo, false));
        const ScaleDefinition undone = active();
        EXPECT_EQ(undone.octsize, before.octsize) << c.text;
        EXPECT_EQ(undone.mapsize, before.mapsize) << c.text;
        EXPECT_EQ(undone.refkey, c.refKey) << c.text;
        const auto mapped = [](const ScaleDefinition& d) {
            return std::vector<int>(d.mapping.begin(), d.mapping.begin() + d.mapsize);
        };
        EXPECT_EQ(mapped(undone), mapped(before)) << c.text;
    }
}

// Every typed field of the editor, through the path a closed field takes:
// text with no number ("nan", letters) or no pitch is refused with the alert
// RATIO gives and changes nothing; a number merely too large ("1e400") is
// held at the field's end, or refused where the field refuses
// what lies beyond its range (the tuning table's cells, as RATIO does).
TEST_F(ControlAreaTest, EveryTypedFieldRefusesNoNumberAndClampsTooLarge)
{
    const KeptPreferences kept;
    insertGlobalBend();

    const auto step3 = [&] { return active().steps[2].ratio.value(); };
    const auto tenney = [&] {
        plug->waitUntilIdle();
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        return plug->macros.macros[0]->tenneyHeight;
    };
    const auto primeLimit = [] {
        int32_t stored = -1;
        rareriPreferences().getInt("Snap Prime Limit", stored);
        return double(stored);
    };
    const auto snapError = [] { return storedRatio("Snap Max Error").value(); };
    const int limitTag = preferenceTag("Snap Prime Limit"), errorTag = preferenceTag("Snap Max Error");
    constexpr int kDivisions = 100000;  // Rank 1, DIVISIONS (1 .. 2048)
    constexpr double kSame = -1.0;      // refused: the value before
    const struct {
        const char* field;
        int tag;
        int valueDisplay;
        const char* text;
        std::function<double()> read;
        double expected;
    } cases[] = {
        {"RATIO", kStep1Ratio + 2, 0, "nan", step3, kSame},
        {"RATIO", kStep1Ratio + 2, 0, "letters", step3, kSame},
        {"RATIO", kStep1Ratio + 2, 0, "3/2^-2147483648", step3, kSame},
        {"RATIO", kStep1Ratio + 2, 0, "H4294967297", step3, kSame},
        {"CENTS", kStep1Log + 2, 0, "nan", step3, kSame},
        {"CENTS", kStep1Log + 2, 0, "1e400", step3, kSame},
        {"CENTS", kStep1Log + 2, 0, "inf", step3, kSame},
        {"FREQ", kStep1Freq + 2, 0, "nan", step3, kSame},
        {"FREQ", kStep1Freq + 2, 0, "0", step3, kSame},
        {"FREQ", kStep1Freq + 2, 0, "-440", step3, kSame},
        {"INTERVAL", kStep1Interval + 2, 1, "nan", step3, kSame},
        {"INTERVAL", kStep1Interval + 2, 1, "1e400", step3, kSame},
        {"INTERVAL", kStep1Interval + 2, 0, "nan", step3, kSame},
        {"STEPS", kSteps, 0, "1e400", [&] { return double(active().octsize); }, 2048},
        {"STEPS", kSteps, 0, "nan", [&] { return double(active().octsize); }, kSame},
        {"REF FREQ", kRefFreq, 0, "-440", [&] { return active().reffreq; }, kSame},
        {"REF FREQ", kRefFreq, 0, "1e400", [&] { return active().reffreq; }, 21999.999},
        {"ET DIVISIONS", kDivisions, 0, "1e400", [&] { return double(creatorValue(kRank1Creator, 0).intValue); }, 2048},
        {"ET DIVISIONS", kDivisions, 0, "letters", [&] { return double(creatorValue(kRank1Creator, 0).intValue); }, kSame},
        {"macro TENNEY HEIGHT", 688, 0, "letters", tenney, kSame},
        {"macro TENNEY HEIGHT", 688, 0, "1e400", tenney, 100},
        {"SETUP Snap Prime Limit", limitTag, 0, "letters", primeLimit, kSame},
        {"SETUP Snap Prime Limit", limitTag, 0, "1e400", primeLimit, 1230},
        {"SETUP Snap Max Error", errorTag, 0, "nan", snapError, kSame},
        {"SETUP Snap Max Error", errorTag, 0, "1e400", snapError, 2.0},
    };
    editor().selectedMacro = 0;
    Alerts::getInstance().takeAll();
    for (const auto& c : cases) {
        editor().valueDisplay = c.valueDisplay;
        const double before = c.read();
        editor().beginEdit(c.tag);
        editor().setParameterFromText(c.tag, c.text, false);
        editor().endEdit(c.tag);
        const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
        const bool refused = c.expected == kSame;
        EXPECT_DOUBLE_EQ(c.read(), refused ? before : c.expected) << c.field << " \"" << c.text << "\"";
        ASSERT_EQ(alerts.size(), refused ? 1u : 0u) << c.field << " \"" << c.text << "\"";
        if (refused) {
            EXPECT_NE(alerts[0].message.find("Nothing was changed"), std::string::npos) << alerts[0].message;
        }
    }
    // The prime tables' MIN and MAX, and the synth's other typed preferences,
    // say so too.
    for (const int tag : {int(kSetupPrimeTableMinExp), int(kSetupPrimeTableMaxExp)}) {
        editor().setParameterFromText(tag, "letters", false);
        EXPECT_EQ(Alerts::getInstance().takeAll().size(), 1u) << tag;
    }
    editor().valueDisplay = 0;
}

// Text that is not wholly one number, ratio or note form is refused in
// every typed-number field with the alert, and the value is kept: never read
// in part ("3/2x" as 3/2, "2^0.5" as 2, "1.5.5" as 1.5, "3/2" as 3 Hz).
TEST_F(ControlAreaTest, TextLeftOverIsRefusedInEveryTypedNumberField)
{
    const KeptPreferences kept;
    insertGlobalBend();

    ScaleCreators& creators = plug->scaleCreators();
    int ratioCreator = -1, ratioParameter = -1;
    for (int c = 0; c < creators.creatorCount() && ratioCreator < 0; ++c)
        for (int p = 0; p < creators.parameterCount(c) && ratioCreator < 0; ++p) {
            const CreatorParamSpec* spec =
                creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
            if (spec && spec->valueType == kCreatorValueRatio) ratioCreator = c, ratioParameter = p;
        }
    ASSERT_GE(ratioCreator, 0);

    const auto step3 = [&] { return active().steps[2].ratio.value(); };
    const auto period = [&] { return active().period.value(); };
    const auto macro = [&](auto field) {
        return [&, field] {
            plug->waitUntilIdle();
            std::lock_guard<std::mutex> lock(plug->macros.mutex);
            return field(*plug->macros.macros[0]);
        };
    };
    const auto parameter = [&](int tag) { return [&, tag] { return double(plug->getParameter(tag)); }; };
    const auto primeLimit = [] {
        int32_t stored = -1;
        rareriPreferences().getInt("Snap Prime Limit", stored);
        return double(stored);
    };
    const struct {
        const char* field;
        int tag;
        int valueDisplay;
        bool takesRatios;
        std::function<double()> read;
    } fields[] = {
        {"RATIO", kStep1Ratio + 2, 0, true, step3},
        {"CENTS", kStep1Log + 2, 0, false, step3},
        {"FREQ", kStep1Freq + 2, 0, false, step3},
        {"INTERVAL", kStep1Interval + 2, 0, true, step3},
        {"INTERVAL in cents", kStep1Interval + 2, 1, true, step3},
        {"tonic FREQ", kTonicFreq, 0, false, [&] { return active().reffreq; }},
        {"PERIOD", kScaleInfoPeriod, 0, true, period},
        {"PERIOD in cents", kScaleInfoPeriodLog, 0, false, period},
        {"REF FREQ", kRefFreq, 0, false, [&] { return active().reffreq; }},
        {"STEPS", kSteps, 0, false, [&] { return double(active().octsize); }},
        {"MAP SIZE", kMapSize, 0, false, [&] { return double(active().mapsize); }},
        {"creator ratio", 100000 + 1000 * ratioCreator + ratioParameter, 0, true,
         [&] { return creatorValue(ratioCreator, ratioParameter).ratio.value(); }},
        {"ET DIVISIONS", 100000, 0, false, [&] { return double(creatorValue(kRank1Creator, 0).intValue); }},
        {"macro RANDOM RANGE", 670, 0, true, macro([](const Macro& m) { return m.randomModAmount.value(); })},
        {"macro RANGE in Hz", 656, 0, false, macro([](const Macro& m) { return m.refFreqRange.value(); })},
        {"macro TENNEY HEIGHT", 688, 0, false, macro([](const Macro& m) { return m.tenneyHeight; })},
        {"macro value", 8, 0, false, parameter(8)},
        {"SYNTH level", 6, 0, false, parameter(6)},
        {"SETUP Snap Prime Limit", preferenceTag("Snap Prime Limit"), 0, false, primeLimit},
        {"SETUP Snap Max Error", preferenceTag("Snap Max Error"), 0, false,
         [] { return storedRatio("Snap Max Error").value(); }},
    };
    const char* const texts[] = {"2^0.5", "3/2^0.5", "3/2/2", "3/2 foo", "3/2x", "1.5.5", "3/2^", "5/"};
    editor().selectedMacro = 0;
    Alerts::getInstance().takeAll();
    for (const auto& f : fields) {
        editor().valueDisplay = f.valueDisplay;
        std::vector<const char*> refused(std::begin(texts), std::end(texts));
        if (!f.takesRatios) refused.push_back("3/2");  // no ratio: not 3
        for (const char* text : refused) {
            const double before = f.read();
            editor().beginEdit(f.tag);
            editor().setParameterFromText(f.tag, text, false);
            editor().endEdit(f.tag);
            const std::vector<Alert> alerts = Alerts::getInstance().takeAll();
            EXPECT_DOUBLE_EQ(f.read(), before) << f.field << " \"" << text << "\"";
            EXPECT_EQ(alerts.size(), 1u) << f.field << " \"" << text << "\"";
        }
    }
    editor().valueDisplay = 0;
}

// A typed value for a macro's host parameter reads by the macro of the list
// the parameter belongs to: a scale Transpose takes its +64 offset with
// nothing selected, and a global macro takes none while a scale macro is.
TEST_F(ControlAreaTest, TypedMacroParameterFollowsTheListOfItsTag)
{
    auto global = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    global->type = kMacroTypeBend;
    plug->postEntry(std::move(global));
    auto transpose = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 0, 0);
    transpose->type = kMacroTypeTranspose;
    plug->postEntry(std::move(transpose));
    plug->waitUntilIdle();
    constexpr int kGlobalFirst = 8, kScaleFirst = 8 + 146;
    const struct {
        int selected;
        int tag;
        const char* text;
        float plain;
    } cases[] = {
        {-1, kScaleFirst, "5", 69.0f}, {0, kScaleFirst, "-3", 61.0f}, {146, kGlobalFirst, "5", 5.0f},
        {-1, kGlobalFirst, "7", 7.0f},
    };
    for (const auto& c : cases) {
        editor().selectedMacro = c.selected;
        editor().beginEdit(c.tag);
        EXPECT_TRUE(area().enterText(c.tag, c.text));
        editor().endEdit(c.tag);
        EXPECT_FLOAT_EQ(plug->getParameter(c.tag), plug->toNormalised(c.tag, c.plain))
            << c.tag << " \"" << c.text << "\" selected " << c.selected;
    }
}
