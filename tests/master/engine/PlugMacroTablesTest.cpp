// Macro-list edits, macro settings and prime tables on the worker, as tables
// of cases: what the host parameters carry, what the editor hears, and what
// undo brings back; plus the inputs that must change nothing.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/JsonText.h"
#include "master/engine/RareriPreferences.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>

using namespace rareri;

namespace {

// gtest takes ownership of the PrivateHome environment and runs its SetUp once, before any test in
// this binary.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Each test gets its own Plug with a null host callback and an empty function table for its
// lifetime; tests that need a different Plug replace plug and repeat the SetUp steps themselves.
class PlugMacroTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        removeIdleInstance(plug.get());  // the editor's idle would empty its queue
        // Lets the worker finish whatever the new Plug queued, so a test starts from settled
        // state.
        waitForWorker(*plug);
    }
    void TearDown() override
    {
        // Only a test that called openEditor closed nothing yet; closing an editor that was never
        // opened is not attempted.
        if (editorOpen) plug->getEditor()->close();
    }
    void openEditor()
    {
        // window only has to be a live address for open; its value is not used here.
        plug->getEditor()->open(&window);
        editorOpen = true;
        // Drains what opening the editor posted, so later takeEditorKinds calls see only the kinds
        // a test's own records cause.
        takeEditorKinds(*plug);
    }
    // scale -1 targets the global macro list; any other value names a scale whose own list gets
    // the macro at position at.
    void insertGlobal(int at, int32_t type, int32_t scale = -1)
    {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, scale, at);
        insert->type = type;
        post(*plug, std::move(insert));
    }
    void addScales(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            // Each insert goes at the end of the list, so n calls append n scales after the
            // existing ones.
            insert->scale = plug->scaleCount();
            post(*plug, std::move(insert));
        }
        plug->idle();  // the Scale parameter follows the inserted scales first
        waitForWorker(*plug);
        // Puts the Scale parameter back on plain value 0, so the first scale is active again, as
        // the assertion below requires.
        plug->setParameter(kParamScale, plug->toNormalised(kParamScale, 0.0f));
        waitForWorker(*plug);
        ASSERT_EQ(plug->activeIndex.load(), 0);
    }
    float value(int32_t parameter) { return plug->getParameter(parameter); }
    void undo() { post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false)); }
    void redo() { post(*plug, std::make_unique<EDLEntry>(kEDLRedo, false)); }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
    int window = 0;
    bool editorOpen = false;
};

// g + k is the host parameter of global macro k.
constexpr int32_t g = kGlobalMacroParamOffset;

TEST_F(PlugMacroTables, RemovingFromTheShownGlobalListReLaysTheParameters)
{
    // Eight macros, with a Switch at 2 and a Randomise at 5, so undo can be checked by type at
    // those positions.
    for (int i = 0; i < 8; ++i)
        insertGlobal(i, i == 2 ? kMacroTypeSwitch : i == 5 ? kMacroTypeRandomise : kMacroTypeBend);
    for (int i = 0; i < 8; ++i) plug->setParameter(g + i, static_cast<float>(i) / 10.0f);
    waitForWorker(*plug);
    auto remove = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kRemove, -1, 0);
    remove->indices = {2, 5};
    post(*plug, std::move(remove));
    ASSERT_EQ(plug->macros.count(), 6);
    // The four macros after the removed ones move down two places and keep their values; the last
    // two parameters, now past the list, still read 0.6 and 0.7.
    const float laid[] = {0.0f, 0.1f, 0.3f, 0.4f, 0.6f, 0.7f, 0.6f, 0.7f};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(value(g + k), laid[k]) << k;
    undo();
    ASSERT_EQ(plug->macros.count(), 8);
    EXPECT_EQ(plug->macros.macroAt(2)->type, kMacroTypeSwitch);
    EXPECT_EQ(plug->macros.macroAt(5)->type, kMacroTypeRandomise);
    // Undo brings back both removed macros and every parameter's k / 10 value, not only the list.
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(value(g + k), static_cast<float>(k) / 10.0f) << k;
}

TEST_F(PlugMacroTables, ANewMacroStartsAtItsNeutralValue)
{
    insertGlobal(0, kMacroTypeTranspose);
    // A Transpose's neutral value is the middle key step, 64 of 127.
    EXPECT_FLOAT_EQ(value(g), 64.0f / 127.0f);
    plug->setParameter(g, 0.9f);
    insertGlobal(0, kMacroTypeBend);
    // The new Bend takes position 0 and writes its own neutral 0 over the 0.9 the parameter held.
    EXPECT_EQ(value(g), 0.0f);
}

TEST_F(PlugMacroTables, APasteAndItsUndoRestoreTheFirstMacro)
{
    insertGlobal(0, kMacroTypeBend);
    Macro* first = plug->macros.macroAt(0);
    auto paste = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPaste, -1, 0);
    paste->macros.push_back(std::make_unique<Macro>(kMacroTypeSwitch));
    post(*plug, std::move(paste));
    EXPECT_EQ(plug->macros.macroAt(0)->type, kMacroTypeSwitch);
    undo();
    // Compares pointers: undo puts back the very Macro object the paste replaced, not a copy of
    // it.
    EXPECT_EQ(plug->macros.macroAt(0), first);
}

TEST_F(PlugMacroTables, EditingAScaleThatIsNotActiveWritesNoParameterAndPostsNothing)
{
    // With one scale added and the first still active, scale 1 is the one not shown.
    addScales(1);
    openEditor();
    plug->setParameter(kScaleMacroParamOffset, 0.3f);
    waitForWorker(*plug);
    takeEditorKinds(*plug);
    insertGlobal(0, kMacroTypeTranspose, 1);
    {
        // Scale is locked as a mutex while its list is read, since the worker owns it.
        std::lock_guard<Scale> lock(*plug->scaleAt(1));
        EXPECT_EQ(plug->scaleAt(1)->macros.count(), 1);
    }
    EXPECT_FLOAT_EQ(value(kScaleMacroParamOffset), 0.3f);
    // No kEDLMacroList reaches the editor for a list it does not show.
    for (int32_t kind : takeEditorKinds(*plug)) EXPECT_NE(kind, kEDLMacroList);
}

// A preset for a list that is not shown leaves the shown list's parameters
// alone, also through undo and redo; one for the global list writes no more
// than its 146 parameters.
cJSON* presetOf(int macros, int values, double value)
{
    // The macro count and the value count are independent, so a preset can carry more values than
    // macros, as the global case below does with four extras.
    cJSON* preset = cJSON_CreateObject();
    cJSON* list = cJSON_AddArrayToObject(preset, "macros");
    for (int i = 0; i < macros; ++i) cJSON_AddItemToArray(list, Macro(kMacroTypeBend).toJSON());
    cJSON* vals = cJSON_AddArrayToObject(preset, "macroVals");
    for (int i = 0; i < values; ++i) cJSON_AddItemToArray(vals, cJSON_CreateNumber(value));
    return preset;
}

TEST_F(PlugMacroTables, APresetTouchesParametersOnlyOfAShownListAndWithinIt)
{
    addScales(1);
    plug->setParameter(kScaleMacroParamOffset, 0.3f);
    waitForWorker(*plug);
    // Targets scale 1's list, which is not the shown one; undo and redo must leave the 0.3 on the
    // scale parameter too.
    post(*plug, makeSubPresetEntry(2, 1, "p.DorireZariri", presetOf(2, 2, 0.8)));
    undo();
    redo();
    EXPECT_FLOAT_EQ(value(kScaleMacroParamOffset), 0.3f);
    // kNumMacros macros with kNumMacros + 4 values: the last macro's parameter takes 0.8 and the
    // four extra values land nowhere.
    post(*plug, makeSubPresetEntry(2, -1, "p.DorireZariri", presetOf(kNumMacros, kNumMacros + 4, 0.8)));
    EXPECT_EQ(plug->macros.count(), kNumMacros);
    EXPECT_FLOAT_EQ(value(g + kNumMacros - 1), 0.8f);
    EXPECT_FLOAT_EQ(value(kScaleMacroParamOffset), 0.3f);
}

// A preset combines its macros as it says; undoing its load gives the list
// back the way it combined them before, and redo the preset's way again.
TEST_F(PlugMacroTables, UndoingAPresetLoadKeepsHowTheListCombinedItsMacros)
{
    // Waits for the worker first, then reads the flag under the list's mutex.
    const auto parallel = [&] {
        waitForWorker(*plug);
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        return plug->macros.parallel;
    };
    cJSON* preset = presetOf(2, 0, 0.0);
    cJSON_AddTrueToObject(preset, "parallel");
    post(*plug, makeSubPresetEntry(2, -1, "p.DorireZariri", preset));
    EXPECT_TRUE(parallel());
    undo();
    EXPECT_FALSE(parallel());
    redo();
    EXPECT_TRUE(parallel());
}

// What the host hears of parameter edits, from the worker thread.
std::mutex automatedMutex;
// Keyed by parameter index; a later automate call for the same index overwrites the earlier value.
std::map<int32_t, float> automated;

// Records only audioMasterAutomate calls and answers 0 to every opcode.
intptr_t recordAutomation(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float value)
{
    if (opcode == audioMasterAutomate) {
        std::lock_guard<std::mutex> lock(automatedMutex);
        automated[index] = value;
    }
    return 0;
}

// A preset's stored values reach the host as normalised values, whatever
// the file holds.
TEST_F(PlugMacroTables, APresetsValuesReachTheHostWithinZeroToOne)
{
    // A Plug whose host callback is recordAutomation, so the worker's automate calls land in
    // automated.
    plug = std::make_unique<Plug>(recordAutomation);
    removeIdleInstance(plug.get());
    waitForWorker(*plug);
    cJSON* preset = presetOf(4, 0, 0.0);
    cJSON* values = cJSON_GetObjectItem(preset, "macroVals");
    // After four Bend macros, values 5, -2, 1e300 and 0.25 are expected to arrive as 1, 0, 1 and
    // 0.25.
    for (double v : {5.0, -2.0, 1e300, 0.25}) cJSON_AddItemToArray(values, cJSON_CreateNumber(v));
    {
        std::lock_guard<std::mutex> lock(automatedMutex);
        // Cleared after the new Plug settled, so only the preset's own automation is counted.
        automated.clear();
    }
    post(*plug, makeSubPresetEntry(2, -1, "p.DorireZariri", preset));
    std::lock_guard<std::mutex> lock(automatedMutex);
    const float expected[] = {1.0f, 0.0f, 1.0f, 0.25f};
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(automated.count(g + k)) << k;
        EXPECT_EQ(automated[g + k], expected[k]) << k;
        // getParameter must agree with what the host was told for each macro.
        EXPECT_EQ(value(g + k), expected[k]) << k;
    }
}

TEST_F(PlugMacroTables, ATypeOutsideTheTypesStillReachesTheEditor)
{
    insertGlobal(0, kMacroTypeSwitch);
    openEditor();
    auto type = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kType, -1, 0);
    type->value = 10;
    post(*plug, std::move(type));
    // The unknown type 10 leaves the Switch in place, yet a kEDLMacro record still goes to the
    // editor.
    EXPECT_EQ(plug->macros.macroAt(0)->type, kMacroTypeSwitch);
    const auto kinds = takeEditorKinds(*plug);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kEDLMacro), kinds.end());
}

TEST_F(PlugMacroTables, AControllerTheStepPairUsesIsNotTaken)
{
    insertGlobal(0, kMacroTypeTranspose);
    Macro& transpose = *plug->macros.macroAt(0);
    transpose.midiControl = 3;
    transpose.midiCC = 7;
    // Controller 20 is already the step pair's, so learning it as the macro's main controller must
    // be refused.
    transpose.stepCC = (20 << 24) | (1 << 16) | 0x80;  // upper pair on controller 20, lower pair off
    auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
    midi->midiControl = 3;
    midi->value = 20;
    // The step word is passed back unchanged, so only the main controller differs from what is
    // stored.
    midi->value2 = transpose.stepCC;
    const size_t steps = plug->undoHistory.size();
    post(*plug, std::move(midi));
    EXPECT_EQ(transpose.midiControl, 3);
    EXPECT_EQ(transpose.midiCC, 7);
    // A refused learn changes neither field and leaves no undo step.
    EXPECT_EQ(plug->undoHistory.size(), steps);
}

// The two pairs of a step word are compared whole: an unset value differs
// from value 127 on the same controller, so that choice is taken.
TEST_F(PlugMacroTables, StepPairsCollideOnlyWhenEqualWithTheirDisableBits)
{
    insertGlobal(0, kMacroTypeTranspose);
    Macro& transpose = *plug->macros.macroAt(0);
    // Upper pair is controller 0x14 (20) at 0x7F (127); the lower pair's bytes are all set.
    transpose.stepCC = 0x147FFFFF;  // Increment CC 20 value 127, Decrement unset
    struct Case {
        int32_t word;
        bool taken;
    };
    // 0x147F14FF puts the lower pair on controller 20 with value byte 0xFF, unequal to the upper
    // pair, so it is taken; 0x147F147F makes both pairs controller 20 at 127 and is refused.
    for (const Case& c : {Case{0x147F14FF, true}, Case{0x147F147F, false}}) {
        auto midi = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kMidi, -1, 0);
        midi->midiControl = transpose.midiControl;
        midi->value = transpose.midiCC;
        midi->value2 = c.word;
        const int32_t before = transpose.stepCC;
        const size_t steps = plug->undoHistory.size();
        post(*plug, std::move(midi));
        EXPECT_EQ(transpose.stepCC, c.taken ? c.word : before) << std::hex << c.word;
        EXPECT_EQ(plug->undoHistory.size(), steps + (c.taken ? 1 : 0)) << std::hex << c.word;
    }
}

TEST_F(PlugMacroTables, TheMorphScaleSettingIsClampedToTheList)
{
    addScales(2);
    insertGlobal(0, kMacroTypeScaleMorph);
    // With three scales the last index is 2: 7.5 clamps to 2, while NaN and -3 both store 0.
    for (const auto& [in, stored] : std::vector<std::pair<double, double>>{{7.5, 2.0}, {NAN, 0.0}, {-3.0, 0.0}}) {
        post(*plug, std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroScaleMorphScale, in));
        EXPECT_EQ(plug->macros.macroAt(0)->getParam(kMacroScaleMorphScale), stored) << in;
    }
}

TEST_F(PlugMacroTables, AResetOfAMacroPrimeTableIsUndone)
{
    insertGlobal(0, kMacroTypeSnapToRatio);
    PrimeSettings& table = *plug->primeTable(kGUIMacroPrimeTable, 0);
    // Cell 0 disabled and cell 1 given exponents -1..2, so the reset has two cells to change back.
    table[0] = {0, 0, false};
    table[1] = {-1, 2, true};
    post(*plug, std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, -1, 0));
    EXPECT_TRUE(table[0].isDefault());
    EXPECT_TRUE(table[1].isDefault());
    const size_t steps = plug->undoHistory.size();
    post(*plug, std::make_unique<ResetPrimeTableEDLEntry>(kGUIMacroPrimeTable, -1, 0));
    // A reset of an already default table records no undo step.
    EXPECT_EQ(plug->undoHistory.size(), steps);  // nothing left to reset
    undo();
    EXPECT_FALSE(table[0].enabled);
    EXPECT_EQ(table[1].minExponent, -1);
    EXPECT_EQ(table[1].maxExponent, 2);
}

TEST_F(PlugMacroTables, SetupCellsTheEditorChangedAreOnlySaved)
{
    plug->primeSettings[3] = {0, 4, true};
    const size_t steps = plug->undoHistory.size();
    auto saved = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, 714, -1, -1);
    // apply clear: the record only reports a change, so 9 is not written into the table.
    saved->apply = false;
    saved->paramChanges = {{3, 9.0}};
    post(*plug, std::move(saved));
    EXPECT_EQ(plug->primeSettings[3].maxExponent, 4);
    EXPECT_EQ(plug->undoHistory.size(), steps);
    JsonPtr primes = rareriPreferences().findValue("Primes");
    ASSERT_NE(primes, nullptr);
    // The saved preference holds the table's own value 4 for cell 3 and no entry for any other
    // cell.
    EXPECT_EQ(printJSON(primes.get(), false), R"({"3":{"maxExponent":4}})");
}

// The preferences are read again (a resume, the editor opening, a setting
// changed) while the worker writes Setup cells and the editor reads the
// Setup's snap settings (run under the thread sanitizer too): the last cell
// written stands once it is read back.
TEST_F(PlugMacroTables, SetupSnapSettingsReadAgainWhileTheWorkerWritesCells)
{
    rareriPreferences().setInt("Snap Prime Limit", 4);
    for (int i = 1; i <= 100; ++i) {
        auto cell = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, 714, -1, -1);
        // Each record sets cell 2 to i % 5 + 1, between 1 and 5, while the preferences are
        // reapplied in the same loop.
        cell->paramChanges = {{2, double(i % 5 + 1)}};
        plug->postEntry(std::move(cell));
        plug->applyGlobalPreferences();
        plug->primeSettingsAreDefault();
    }
    waitForWorker(*plug);
    plug->applyGlobalPreferences();
    // Reads primeLimit and primeSettings while holding setupSnapMutex.
    std::lock_guard<std::recursive_mutex> lock(plug->setupSnapMutex);
    EXPECT_EQ(plug->primeLimit, 4);
    EXPECT_EQ(plug->primeSettings[2].maxExponent, 1);  // 100 % 5 + 1
    // Writing null clears both preferences, so later tests start without them.
    rareriPreferences().setJSON("Snap Prime Limit", cJSON_CreateNull());
    rareriPreferences().setJSON("Primes", cJSON_CreateNull());
}

TEST_F(PlugMacroTables, AnUnlistedSettingTheEditorMadeLeavesNoUndoStep)
{
    insertGlobal(0, kMacroTypeBend);
    const size_t steps = plug->undoHistory.size();
    // The last argument false and apply clear together must leave the undo history as it was.
    auto setting = std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroRandomMode, 1.0, false);
    setting->apply = false;
    post(*plug, std::move(setting));
    EXPECT_EQ(plug->undoHistory.size(), steps);
}

// A change the editor already made (apply clear) still comes back to the
// editor showing its list, and settings and amounts still publish.
TEST_F(PlugMacroTables, ChangesTheEditorMadeReachItAndPublish)
{
    insertGlobal(0, kMacroTypeSnapToRatio);
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<std::mutex> lock(plug->macros.mutex);
        // Adds one step modifier directly, with the worker held and the list locked, so no record
        // and no undo step is involved.
        plug->macros.macros[0]->stepMods.push_back(StepMod{});
    }
    openEditor();
    struct Case {
        // record builds a fresh entry per run; kind is what must come back to the editor;
        // publishes says whether a publish request follows.
        std::function<EDLEntryPtr()> record;
        int32_t kind;
        bool publishes;
    };
    const Case cases[] = {
        {[] {
             auto e = std::make_unique<MacroParamEDLEntry>(-1, 0, kMacroRandomMode, 1.0);
             e->apply = false;
             return e;
         },
         kEDLMacroParam, true},
        {[] {
             auto e = std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, kMacroExpandRange, 3.0, 2.0);
             e->apply = false;
             return e;
         },
         kEDLMacroIntervalParam, true},
        {[] {
             // A macro prime-table cell edit reaches the editor but, unlike the three other cases,
             // publishes nothing.
             auto e = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 704, -1, 0);
             e->paramChanges = {{0, 0.0}};
             e->apply = false;
             return e;
         },
         kEDLPrimeTableParam, false},
        {[] {
             auto e = std::make_unique<MacroEDLEntry>(MacroEDLEntry::kRatioModAmt, -1, 0);
             e->value = 9.0;
             e->value2 = 8.0;
             e->apply = false;
             return e;
         },
         kEDLMacro, true},
    };
    for (const Case& c : cases) {
        post(*plug, c.record());
        const auto kinds = takeEditorKinds(*plug);
        const auto has = [&](int32_t kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
        EXPECT_TRUE(has(c.kind)) << c.kind;
        // Either the ordinary or the forced publish request counts.
        EXPECT_EQ(has(kEDLPublishRequest) || has(kEDLForcedPublishRequest), c.publishes) << c.kind;
    }
}

TEST_F(PlugMacroTables, ARatioSettingAndItsUndo)
{
    insertGlobal(0, kMacroTypeExpandContract);
    Ratio* range = plug->macroRatioParam(0, kMacroExpandRange, -1);
    ASSERT_NE(range, nullptr);
    const Ratio before = *range;
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, kMacroExpandRange, 3.0, 2.0));
    // 3 over 2 gives 1.5; undo must restore numerator and denominator separately.
    EXPECT_EQ(range->num / range->den, 1.5);
    undo();
    EXPECT_EQ(range->num, before.num);
    EXPECT_EQ(range->den, before.den);
}

TEST_F(PlugMacroTables, RatioSettingsOfScaleMacrosFallBackToTheActiveScale)
{
    insertGlobal(0, kMacroTypeExpandContract, 0);
    // Index kNumMacros is the first scale macro; the active scale 0 holds it.
    Ratio* active = plug->macroRatioParam(kNumMacros, kMacroExpandRange, 0);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(plug->macroRatioParam(kNumMacros, kMacroExpandRange, -1), active);
    // Scale -1 and the out-of-range 99 both resolve to the active scale's ratio.
    EXPECT_EQ(plug->macroRatioParam(kNumMacros, kMacroExpandRange, 99), active);
    // kNumMacros + 1 names a second scale macro, which does not exist.
    EXPECT_EQ(plug->macroRatioParam(kNumMacros + 1, kMacroExpandRange, 0), nullptr);
    EXPECT_EQ(plug->macroRatioParam(0, kMacroExpandRange, -1), nullptr);  // no global macro
    // 2 * kNumMacros lies past the scale macro range.
    EXPECT_EQ(plug->macroRatioParam(2 * kNumMacros, kMacroExpandRange, 0), nullptr);
}

TEST_F(PlugMacroTables, ARatioSettingOfAnUnknownTagIsIgnored)
{
    insertGlobal(0, kMacroTypeExpandContract);
    const size_t steps = plug->undoHistory.size();
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, 999, 3.0, 2.0));
    post(*plug, std::make_unique<MacroIntervalParamEDLEntry>(-1, 0, 20001, 3.0, 2.0));
    // Neither unknown tag adds an undo step.
    EXPECT_EQ(plug->undoHistory.size(), steps);
}

// An exponent that is no whole number (NaN, infinite, beyond int32) changes
// no cell of either table and leaves no undo step.
TEST_F(PlugMacroTables, PrimeCellsThatAreNoNumberChangeNothing)
{
    insertGlobal(0, kMacroTypeSnapToRatio);
    // Empties the history, so any undo step below would come from the bad values.
    plug->clearHistories();
    const PrimeSettings macroBefore = *plug->primeTable(kGUIMacroPrimeTable, 0);
    const PrimeSettings setupBefore = plug->primeSettings;
    // NaN, infinity and -1e300 are each posted to the macro table and to the Setup table.
    for (const double bad : {std::nan(""), HUGE_VAL, -1e300}) {
        auto macroCells = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 706, -1, 0);
        macroCells->paramChanges = {{1, bad}};
        post(*plug, std::move(macroCells));
        auto setupCells = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, 714, -1, -1);
        setupCells->paramChanges = {{1, bad}};
        post(*plug, std::move(setupCells));
        EXPECT_EQ((*plug->primeTable(kGUIMacroPrimeTable, 0))[1].minExponent, macroBefore[1].minExponent) << bad;
        EXPECT_EQ(plug->primeSettings[1].maxExponent, setupBefore[1].maxExponent) << bad;
        EXPECT_TRUE(plug->undoHistory.empty()) << bad;
    }
}

TEST_F(PlugMacroTables, ANegativeCellIndexEndsTheWalkInBothTables)
{
    insertGlobal(0, kMacroTypeSnapToRatio);
    auto macroCells = std::make_unique<PrimeTableParamEDLEntry>(kGUIMacroPrimeTable, 704, -1, 0);
    // The walk stops at the negative index, so the following change to cell 0 is never reached and
    // cell 0 stays enabled.
    macroCells->paramChanges = {{-1, 0.0}, {0, 0.0}};
    post(*plug, std::move(macroCells));
    EXPECT_TRUE((*plug->primeTable(kGUIMacroPrimeTable, 0))[0].enabled);
    auto setupCells = std::make_unique<PrimeTableParamEDLEntry>(kGUISetupPrimeTable, 711, -1, -1);
    // Same for the Setup table with index -4: cell 0 keeps its enabled state.
    setupCells->paramChanges = {{-4, 0.0}, {0, 0.0}};
    post(*plug, std::move(setupCells));
    EXPECT_TRUE(plug->primeSettings[0].enabled);
}

}  // namespace
