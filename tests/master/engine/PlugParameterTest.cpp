// The master's host parameters: value texts, the scale selection and the
// dump trigger they drive, and the state keys of this version and before.
#include "tests/master/engine/PlugTestSupport.h"

#include "Libraries/PlugBase/IdleTimer.h"
#include "Libraries/PlugBase/JsonText.h"
#include "Libraries/PlugBase/MidiMap.h"
#include "tests/support/CommaLocale.h"

#include <cstring>
#include <string>

using namespace rareri;

namespace {

// Drives a Plug built over an empty library table through its host parameter calls, and checks the
// texts it reports, the scale it selects, the dump records it posts and the JSON state it writes
// and reads. The fixture builds a fresh Plug, takes it off the idle timer and waits for its
// worker, so only a test's own idle() calls run the main-thread side of a parameter change. Scale
// edits go in as posted EDL entries. Each check on the published tuning table follows a posted
// publish request. The state tests turn getChunk text into a tree with cJSON, at times edit it,
// and load it through setChunk, often into a second Plug.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class PlugParameters : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<Plug>(nullptr);
        // No idle run of the parameter actions races the ones a test makes.
        removeIdleInstance(plug.get());
        // Lets the worker finish its start-up work, so each test starts from a settled plug.
        waitForWorker(*plug);
    }
    // Appends one scale per name after the current last one, posting an insert and then a name for
    // the same index. Starting from the single default scale, {"Second", "Third"} lands at indices
    // 1 and 2, giving three scales.
    void addScales(std::initializer_list<const char*> names)
    {
        int i = plug->scaleCount();
        for (const char* name : names) {
            auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
            insert->scale = i;
            post(*plug, std::move(insert));
            post(*plug, std::make_unique<ScaleNameEDLEntry>(i++, name));
        }
        // The Scale parameter follows the selection on the main thread's idle.
        plug->idle();
        waitForWorker(*plug);
    }
    // The buffer is seeded with "untouched", so an index the plug leaves unwritten reads back as
    // that word. The plain value goes through toNormalised first, as a host would pass it.
    std::string text(int32_t index, float plain)
    {
        char buffer[kPlugTextSize] = "untouched";
        plug->getParameterText(index, buffer, false, -1, plug->toNormalised(index, plain));
        return buffer;
    }
    // Waits for the worker so the records posted by the change have run before the test looks.
    void setPlain(int32_t index, float plain)
    {
        plug->setParameter(index, plug->toNormalised(index, plain));
        waitForWorker(*plug);
    }

    // Declared before plug, so plug is destroyed while the empty library table is still installed.
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug;
};

// One row: parameter index, plain value, and the text the host should read.
struct TextCase {
    int32_t index;
    float plain;
    const char* text;
};

class ParameterTexts : public PlugParameters, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ParameterTexts, ReadAsTheParameterSays) { EXPECT_EQ(text(GetParam().index, GetParam().plain), GetParam().text); }

// 9.96 rounds up to "10.0 ms" and stays in milliseconds, 999 stays in milliseconds, 1500 reads
// "1.5 s". 0.2511886 is 10^(-12/20), so it reads "-12.0 dB". Index 300 lies past the parameters
// and leaves the seed text in place.
INSTANTIATE_TEST_SUITE_P(Table, ParameterTexts,
                         ::testing::Values(TextCase{5, 9.96f, "10.0 ms"}, TextCase{5, 999.0f, "999 ms"},
                                           TextCase{5, 1500.0f, "1.5 s"}, TextCase{5, 12000.0f, "12 s"},
                                           TextCase{6, 0.0f, "-inf dB"}, TextCase{6, 0.25118863582611084f, "-12.0 dB"},
                                           TextCase{6, 1.0f, "0.0 dB"}, TextCase{7, 0.0f, "OFF"},
                                           TextCase{7, 50.0f, "50%"}, TextCase{4, 2.0f, "SAW"},
                                           TextCase{8, 17.0f, "17"}, TextCase{300, 1.0f, "untouched"}));

// Hosts get the same texts under a decimal-comma locale.
TEST_F(PlugParameters, TextsReadTheSameUnderACommaLocale)
{
    // The same texts must come back with a comma as the decimal separator, so the formatting must
    // not follow the C locale.
    CommaDecimalLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    EXPECT_EQ(text(5, 1500.0f), "1.5 s");
    EXPECT_EQ(text(5, 9.96f), "10.0 ms");
    EXPECT_EQ(text(6, 0.25118863582611084f), "-12.0 dB");
}

// The host's text of a Morph Scale value names the scale that value selects,
// not the morph scale of the moment.
TEST_F(PlugParameters, MorphScaleTextNamesTheValuesScale)
{
    // After this there are three scales and the morph index is still 0, so the text can only come
    // from the value. Plain 1.0 selects index 1, shown numbered from one as "2 : Second".
    addScales({"Second", "Third"});
    ASSERT_EQ(plug->morphIndex.load(), 0);
    EXPECT_EQ(text(kParamMorphScale, 1.0f), "2 : Second");
    // Past the list's end: the value's own number, and the last scale, which
    // is what plays.
    EXPECT_EQ(text(kParamMorphScale, 5.0f), "6 : Third");
}

TEST_F(PlugParameters, ScaleTextAndSelectionNameTheLastScaleForAnIndexPastTheList)
{
    addScales({"Second", "Third"});
    // Plain 5.0 keeps its own number "6" in the text but names Third, the last scale, and
    // selecting it sets the active index to 2.
    EXPECT_EQ(text(kParamScale, 5.0f), "6 : Third");
    setPlain(kParamScale, 5.0f);
    EXPECT_EQ(plug->activeIndex.load(), 2);
    setPlain(kParamScale, 1.0f);
    EXPECT_EQ(plug->activeIndex.load(), 1);
}

TEST_F(PlugParameters, AutomationInsideTheHostsProcessCallActsAtTheNextIdle)
{
    // Each inserted scale becomes the selection, so the active index is 1 before the automation.
    addScales({"Second"});  // and selects it
    ASSERT_EQ(plug->activeIndex.load(), 1);
    {
        // For the scope's lifetime this thread counts as the audio thread, where setParameter only
        // records the change.
        const PlugBase::AudioThreadScope audioThread;
        plug->setParameter(kParamScale, plug->toNormalised(kParamScale, 0.0f));
    }
    waitForWorker(*plug);
    // The change waits, and the next idle on the main thread is what applies it.
    EXPECT_EQ(plug->activeIndex.load(), 1);  // nothing posted from the audio thread
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 0);
}

// A controller learned for a parameter acts inside the host's process call
// at every message, the value held included: a trigger at zero or a reset at
// the middle must see it again. Its message alone posts a record too, so the
// learned controller is counted against the same one unlearned.
TEST_F(PlugParameters, ALearnedControllerRepeatingTheValueAParameterHoldsActs)
{
    // Learning a controller must add records beyond those the message alone posts. The count
    // without learning serves as the baseline.
    constexpr int kController = 21;
    // The controller's value byte is left at zero by the value-initialisation below, the same as
    // the value the parameter already holds.
    ASSERT_EQ(plug->getParameter(kGlobalMacroParamOffset), 0.0f);
    VstMidiEvent controller{};
    controller.type = kVstMidiType;
    controller.byteSize = sizeof controller;
    // 0xB0 is the MIDI control-change status on the first channel.
    controller.midiData[0] = static_cast<char>(0xB0);
    controller.midiData[1] = kController;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&controller);
    // The exclusive hold keeps the worker from taking entries while the lambda counts them. It
    // processes the message as the audio thread, runs idle, and then drains and counts everything
    // left in the queue.
    auto postedFor = [&] {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        {
            const PlugBase::AudioThreadScope audioThread;
            plug->processEvents(&events);
        }
        plug->idle();
        int posted = 0;
        for (EDLEntryPtr entry; plug->entryQueue.try_dequeue(entry);) ++posted;
        return posted;
    };
    const int unlearned = postedFor();
    // MidiMap is a shared instance, so the mapping is removed again at the end to keep it out of
    // later tests.
    MidiMap::instance().assign(kGlobalMacroParamOffset, kController);
    EXPECT_GT(postedFor(), unlearned);
    MidiMap::instance().forgetParameter(kGlobalMacroParamOffset);
}

TEST_F(PlugParameters, ScaleNamesAreCutWithinTheBufferAndNeverMidCharacter)
{
    // The shown text is "1 : " followed by the name. That puts the two bytes of the e acute at the
    // last two places before the terminator, so a plain byte cut would keep 0xC3 and drop 0xA9.
    // The check on the last byte proves the whole character is dropped instead.
    std::string longName(kPlugTextSize, 'a');
    longName.replace(kPlugTextSize - 6, 2, "\xC3\xA9");  // an e acute across the cut
    post(*plug, std::make_unique<ScaleNameEDLEntry>(0, longName));
    const std::string shown = text(kParamScale, 0.0f);
    EXPECT_LT(shown.size(), static_cast<size_t>(kPlugTextSize));
    // rfind with position 0 only matches at the start, so this checks the prefix.
    EXPECT_EQ(shown.rfind("1 : aaaa", 0), 0u);
    EXPECT_NE(static_cast<unsigned char>(shown.back()), 0xC3);
}

TEST_F(PlugParameters, SelectingAScaleThroughItsParameterChangesThePublishedTable)
{
    addScales({"Low"});
    {
        // The scale is changed directly under the exclusive hold and its own lock, so neither the
        // worker nor a reader sees it half written.
        EDLHold hold(*plug);
        hold.waitForExclusive();
        std::lock_guard<Scale> lock(*plug->scaleAt(1));
        plug->scaleAt(1)->setRefFreq(true, 220.0);
    }
    setPlain(kParamScale, 0.0f);  // the inserted scale was selected: back to the first
    post(*plug, makePlainEntry(kEDLPublishRequest));
    // Key 60 of the first scale is 440 * 2^(-9/12), about 261.6256 Hz.
    EXPECT_NEAR(publishedTable(*plug)[60], 261.6255653005986, 1e-6);
    setPlain(kParamScale, 1.0f);
    post(*plug, makePlainEntry(kEDLPublishRequest));
    EXPECT_NEAR(publishedTable(*plug)[60], 220.0, 1e-9);  // the reference key of the new scale
}

TEST_F(PlugParameters, UpdateMidiClientsPostsADumpOnEachRiseOnly)
{
    // The hold keeps every posted record in the queue, so dumps() sees all of them. Parameter 1 is
    // the dump trigger.
    EDLHold hold(*plug);
    hold.waitForExclusive();
    auto dumps = [this] {
        int n = 0;
        EDLEntryPtr entry;
        while (plug->entryQueue.try_dequeue(entry)) n += entry->kind == kEDLDumpRequest;
        return n;
    };
    // Drains records left from construction so the counts start at zero.
    dumps();
    plug->setParameter(1, 1.0f);
    plug->setParameter(1, 1.0f);
    // Two writes of 1.0 make one rise from 0, so one dump. Repeating the held value posts nothing.
    EXPECT_EQ(dumps(), 1);
    plug->setParameter(1, 0.0f);
    plug->setParameter(1, 1.0f);
    // The fall to 0 posts nothing and the next rise posts one.
    EXPECT_EQ(dumps(), 1);
}

// ---- State ----

std::string stateText(Plug& plug)
{
    // Copies the chunk into a string, or gives an empty one when getChunk reports zero or a
    // negative size.
    void* data = nullptr;
    const int32_t size = plug.getChunk(&data, false);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

bool load(Plug& plug, const std::string& text)
{
    // setChunk takes a non-const pointer, so the text's data is cast. A nonzero return counts as a
    // successful load.
    return plug.setChunk(const_cast<char*>(text.data()), static_cast<int32_t>(text.size()), false) != 0;
}

TEST_F(PlugParameters, StateKeysFollowTheFrameworksInOrder)
{
    // Level 0 keeps the chunk as JSON text that cJSON_Parse can read.
    plug->setCompressionLevel(0);
    cJSON* tree = cJSON_Parse(stateText(*plug).c_str());
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> keys;
    const cJSON* item = nullptr;
    // cJSON_ArrayForEach walks an object's members in stored order, so the keys keep the order in
    // which they were written.
    cJSON_ArrayForEach(item, tree) keys.emplace_back(item->string);
    cJSON_Delete(tree);
    const std::vector<std::string> ours{
        "scaleList",       "macros",         "activeScaleMidiControl", "morphScaleMidiControl",
        "activeScaleMidi", "morphScaleMidi", "activeScaleStepMidi",    "morphScaleStepMidi",
        "refScaleIndex",   "versionNumber"};
    ASSERT_GE(keys.size(), ours.size());
    // Only the last ten keys are compared. Any keys the framework writes come before them.
    EXPECT_EQ(std::vector<std::string>(keys.end() - static_cast<long>(ours.size()), keys.end()), ours);
}

TEST_F(PlugParameters, MissingMidiKeysAndReferenceReadTheirDefaults)
{
    plug->setCompressionLevel(0);
    // Nonzero values, so each default read back after the load below is told apart from what was
    // stored.
    plug->scaleSelectMidi[0].store({3, 20, 5});
    plug->scaleSelectMidi[1].store({5, 7, 9});
    plug->referenceIndex.store(0);
    cJSON* tree = cJSON_Parse(stateText(*plug).c_str());
    ASSERT_NE(tree, nullptr);
    for (const char* key : {"activeScaleMidiControl", "morphScaleMidiControl", "activeScaleMidi", "morphScaleMidi",
                            "activeScaleStepMidi", "morphScaleStepMidi", "refScaleIndex"})
        cJSON_DeleteItemFromObject(tree, key);
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    ASSERT_TRUE(load(*plug, text));
    waitForWorker(*plug);
    EXPECT_EQ(plug->scaleSelectMidi[0].control, 0);
    EXPECT_EQ(plug->scaleSelectMidi[1].control, 0);
    EXPECT_EQ(plug->scaleSelectMidi[0].word, 0);
    EXPECT_EQ(plug->scaleSelectMidi[1].word, 0);
    EXPECT_EQ(plug->scaleSelectMidi[0].stepWord, -1);
    EXPECT_EQ(plug->scaleSelectMidi[1].stepWord, -1);
    // With its keys gone, control and word read 0, stepWord reads -1 and the reference index reads
    // -1.
    EXPECT_EQ(plug->referenceIndex.load(), -1);
}

TEST_F(PlugParameters, AStateRoundTripKeepsListSelectionMidiAndTable)
{
    addScales({"B", "C"});
    setPlain(kParamScale, 2.0f);
    // The word packs the low key 60 in bits 0–7 and the high key 64 in bits 8–15.
    plug->scaleSelectMidi[1].store({5, 60 | (64 << 8), -1});
    const std::string text = stateText(*plug);
    auto other = std::make_unique<Plug>(nullptr);
    waitForWorker(*other);
    ASSERT_TRUE(load(*other, text));
    waitForWorker(*other);
    // Both plugs publish so the two tables compared below are up to date.
    post(*other, makePlainEntry(kEDLPublishRequest));
    post(*plug, makePlainEntry(kEDLPublishRequest));
    EXPECT_EQ(other->scaleCount(), 3);
    EXPECT_EQ(scaleName(*other, 2), "C");
    EXPECT_EQ(other->activeIndex.load(), 2);
    EXPECT_EQ(other->scaleSelectMidi[1].control, 5);
    EXPECT_EQ(other->scaleSelectMidi[1].word, 60 | (64 << 8));
    const auto mine = publishedTable(*plug), theirs = publishedTable(*other);
    // Step ratios are stored with ten decimals.
    for (size_t k = 0; k < mine.size(); ++k) EXPECT_NEAR(theirs[k] / mine[k], 1.0, 1e-9) << k;
}

TEST_F(PlugParameters, AStateOfTheKeysBeforeThisVersionStillLoads)
{
    plug->setCompressionLevel(0);
    addScales({"B", "C"});
    cJSON* tree = cJSON_Parse(stateText(*plug).c_str());
    ASSERT_NE(tree, nullptr);
    // Moves the lists to the older key names "scales" and "globalMacros", and adds an
    // "activeScale" key that selects index 1.
    cJSON_AddItemToObject(tree, "scales", cJSON_DetachItemFromObject(tree, "scaleList"));
    cJSON_AddItemToObject(tree, "globalMacros", cJSON_DetachItemFromObject(tree, "macros"));
    cJSON_AddNumberToObject(tree, "activeScale", 1);
    const std::string text = printJSON(tree, false);
    cJSON_Delete(tree);
    auto other = std::make_unique<Plug>(nullptr);
    waitForWorker(*other);
    ASSERT_TRUE(load(*other, text));
    waitForWorker(*other);
    EXPECT_EQ(other->scaleCount(), 3);
    EXPECT_EQ(other->activeIndex.load(), 1);
    // The loaded selection is also reflected in the Scale parameter's plain value.
    EXPECT_NEAR(other->getPlain(kParamScale), 1.0f, 1e-4);
}

}  // namespace

namespace {

// A list holds at most 146 macros: the 147th is refused and no parameter
// past the scale macros' last is written.
TEST(PlugMacroCap, A147thMacroIsRefused)
{
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    auto plug = std::make_unique<Plug>(nullptr);
    waitForWorker(*plug);
    // The bound is inclusive, so kNumMacros + 1 inserts are posted and the last one must be
    // refused.
    for (int m = 0; m <= kNumMacros; ++m) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, 0, m);
        insert->type = kMacroTypeTranspose;
        plug->postEntry(std::move(insert));
    }
    waitForWorker(*plug);
    // The scale's lock is held while its macro list is read.
    std::lock_guard<Scale> lock(*plug->scaleAt(0));
    EXPECT_EQ(plug->scaleAt(0)->macros.count(), kNumMacros);
    // The last parameter belongs to the last accepted macro. It reads 64, the centred Transpose
    // value.
    EXPECT_NEAR(plug->getPlain(kRareriNumParams - 1), 64.0f, 1e-3);  // the last one, centred
    // The index one past the parameters is never written and reads 0.
    EXPECT_EQ(plug->getParameter(kRareriNumParams), 0.0f);
}

// A macro inserted before others: each of them keeps its own value in its
// new slot (a Transpose stays where it was set), and undo puts every value
// back where it was.
TEST(PlugMacroInsert, TheMacrosAfterTheNewOneKeepTheirValues)
{
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    auto plug = std::make_unique<Plug>(nullptr);
    waitForWorker(*plug);
    // Each insert is posted with scale -1 at the given position, followed by the macro's type.
    const auto insert = [&](int type, int at) {
        auto entry = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, at);
        entry->type = type;
        post(*plug, std::move(entry));
    };
    insert(kMacroTypeTranspose, 0);
    insert(kMacroTypeBend, 1);
    // Transpose is set through its plain value 70; Bend gets the normalised 0.8 directly.
    plug->setParameter(kGlobalMacroParamOffset, plug->toNormalised(kGlobalMacroParamOffset, 70.0f));
    plug->setParameter(kGlobalMacroParamOffset + 1, 0.8f);
    waitForWorker(*plug);
    const std::vector<float> before{plug->getParameter(kGlobalMacroParamOffset),
                                    plug->getParameter(kGlobalMacroParamOffset + 1)};
    // Inserting at position 0 moves Transpose to slot 1 and Bend to slot 2, with their values
    // going along.
    insert(kMacroTypeExpandContract, 0);
    EXPECT_EQ(plug->getParameter(kGlobalMacroParamOffset), 0.0f) << "the new macro's own value";
    EXPECT_EQ(plug->getParameter(kGlobalMacroParamOffset + 1), before[0]);
    EXPECT_EQ(plug->getParameter(kGlobalMacroParamOffset + 2), before[1]);
    // Undo takes the new macro out, and the two values return to slots 0 and 1.
    post(*plug, std::make_unique<EDLEntry>(kEDLUndo, false));
    EXPECT_EQ(plug->getParameter(kGlobalMacroParamOffset), before[0]);
    EXPECT_EQ(plug->getParameter(kGlobalMacroParamOffset + 1), before[1]);
}

}  // namespace
