// A scale chosen by a selection record (the scale list, MIDI) against the
// host's parameter passes: the Scale or Morph Scale parameter takes the
// selection as soon as it is applied, and no pass on another thread selects
// the old scale again.
#include "Libraries/PlugBase/IdleTimer.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

class ScaleSelection : public ::testing::Test {
protected:
    ScaleSelection()
    {
        removeIdleInstance(plug.get());
        for (int position : {1, 2}) plug->insertNewScale(position);
        waitForWorker(*plug);
        plug->clearHistories();
    }
    // A parameter change as the host makes it inside its process call.
    void hostSets(int32_t parameter, float normalised)
    {
        std::thread audio([&] {
            PlugBase::AudioThreadScope scope;
            plug->setParameter(parameter, normalised);
        });
        audio.join();
    }
    int named(int32_t parameter) { return static_cast<int>(std::lround(plug->getPlain(parameter))); }
    void select(int scale, int which)
    {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(scale, which));
        waitForWorker(*plug);
    }

    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    std::unique_ptr<Plug> plug = std::make_unique<Plug>(nullptr);
};

}  // namespace

TEST_F(ScaleSelection, APassBeforeTheParameterFollowsKeepsTheSelection)
{
    ASSERT_EQ(plug->scaleCount(), 3);
    select(2, 0);
    select(1, 1);
    ASSERT_EQ(plug->activeIndex.load(), 2);
    // Another parameter's change runs a pass while the Scale parameter
    // still names the old scale.
    plug->parametersChanged(false);
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 2);
    EXPECT_EQ(plug->morphIndex.load(), 1);

    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(named(kParamScale), 2);
    EXPECT_EQ(named(kParamMorphScale), 1);
    hostSets(kParamSynthLevel, 0.25f);
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 2);
    EXPECT_EQ(plug->morphIndex.load(), 1);
    EXPECT_TRUE(plug->undoHistory.empty()) << "following a selection is no edit";
}

TEST_F(ScaleSelection, TheHostsLaterValueWins)
{
    select(2, 0);
    hostSets(kParamScale, plug->toNormalised(kParamScale, 1.0f));
    plug->idle();
    waitForWorker(*plug);
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(named(kParamScale), 1);
}

// A reordered list moves the active and morph scales to new positions: the
// parameters follow at once, and a later pass keeps the moved selection.
TEST_F(ScaleSelection, AReorderedListMovesTheParameters)
{
    select(2, 0);
    select(1, 1);
    ASSERT_EQ(named(kParamScale), 2);
    auto move = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kMove);
    move->indices = {2, 1, 0};
    post(*plug, std::move(move));
    ASSERT_EQ(plug->activeIndex.load(), 0);
    EXPECT_EQ(named(kParamScale), 0);
    EXPECT_EQ(named(kParamMorphScale), 1);
    plug->parametersChanged(false);
    plug->idle();
    waitForWorker(*plug);
    EXPECT_EQ(plug->activeIndex.load(), 0);
    EXPECT_EQ(plug->morphIndex.load(), 1);
}

// A list change that moves the active or morph scale moves its parameter
// with it, also from a value past the end of the list: a parameter left
// behind names another scale once the list has grown, and the next parameter
// pass or a saved state would select that one.
TEST_F(ScaleSelection, AListChangeMovesTheParametersWithTheSelection)
{
    // A copy of scale `from` named `name`, carried into the list at `at`.
    const auto copyOf = [](Plug& plug, int from, const char* name, int at) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsert);
        ScaleHandle& original = plug.scaleAt(from);
        std::lock_guard<Scale> lock(*original);
        auto scale = std::make_unique<Scale>(*original);
        scale->definition.name = name;
        insert->scales.push_back(std::make_unique<ScaleHandle>(scale.release()));
        insert->indices = {at};
        return insert;
    };
    struct Case {
        const char* what;
        float scalePlain, morphPlain;  // the host's values before the change
        const char* before;
        std::function<void(Plug&)> change;
        int active, morph;
        const char* selected;
    };
    const Case cases[] = {
        {"a removal before the selection, then a scale where it was", 2.0f, 2.0f, "C/C",
         [&](Plug& p) {
             auto remove = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kRemove);
             remove->indices = {0};
             post(p, std::move(remove));
             post(p, copyOf(p, 1, "C (copy)", 2));
         },
         1, 1, "C/C"},
        {"a carried scale before a value past the list", 5.0f, 0.0f, "C/A",
         [&](Plug& p) { post(p, copyOf(p, 0, "D", 0)); }, 3, 1, "C/A"},
        {"a default scale before a value past the list", 5.0f, 0.0f, "C/A",
         [](Plug& p) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
             insert->scale = 0;
             post(p, std::move(insert));
             post(p, std::make_unique<ScaleNameEDLEntry>(0, "D"));
         },
         0, 1, "D/A"},
        {"a file scale before a morph value past the list", 0.0f, 5.0f, "A/C",
         [](Plug& p) {
             auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertFiles);
             insert->indices = {0};
             insert->files = {"defaultCreator"};
             post(p, std::move(insert));
             post(p, std::make_unique<ScaleNameEDLEntry>(0, "D"));
         },
         0, 3, "D/C"},
    };
    const auto selected = [](Plug& p) {
        return scaleName(p, p.activeIndex.load()) + "/" + scaleName(p, p.morphIndex.load());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plug = std::make_unique<Plug>(nullptr);
        removeIdleInstance(plug.get());
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) plug->insertNewScale(i);
            post(*plug, std::make_unique<ScaleNameEDLEntry>(i, names[i]));
        }
        hostSets(kParamScale, plug->toNormalised(kParamScale, c.scalePlain));
        hostSets(kParamMorphScale, plug->toNormalised(kParamMorphScale, c.morphPlain));
        plug->idle();
        waitForWorker(*plug);
        ASSERT_EQ(selected(*plug), c.before);
        c.change(*plug);
        // Another parameter's change runs the next pass.
        hostSets(kGlobalMacroParamOffset, 0.5f);
        plug->idle();
        waitForWorker(*plug);
        EXPECT_EQ(selected(*plug), c.selected);
        EXPECT_EQ(plug->activeIndex.load(), c.active);
        EXPECT_EQ(plug->morphIndex.load(), c.morph);
        EXPECT_EQ(named(kParamScale), c.active);
        EXPECT_EQ(named(kParamMorphScale), c.morph);

        void* data = nullptr;
        const int32_t size = plug->getChunk(&data, false);
        std::string state(static_cast<const char*>(data), static_cast<size_t>(size));
        auto reopened = std::make_unique<Plug>(nullptr);
        removeIdleInstance(reopened.get());
        ASSERT_NE(reopened->setChunk(state.data(), size, false), 0);
        waitForWorker(*reopened);
        EXPECT_EQ(selected(*reopened), c.selected);
    }
}

// The host's passes run on its audio thread while selections arrive and the
// main thread idles; once everything settles the last selection stands and
// the parameters name it.
TEST_F(ScaleSelection, SelectionsAndHostPassesOnTheirOwnThreads)
{
    std::atomic<bool> running{true};
    std::thread audio([&] {
        PlugBase::AudioThreadScope scope;
        float level = 0.0f;
        while (running.load()) {
            level = level > 0.9f ? 0.0f : level + 0.01f;
            plug->setParameter(kParamSynthLevel, level);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 60; ++round) {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(round % 3, 0));
        plug->idle();
    }
    running.store(false);
    audio.join();
    select(1, 0);
    select(2, 1);
    for (int settle = 0; settle < 3; ++settle) {
        plug->idle();
        waitForWorker(*plug);
    }
    EXPECT_EQ(plug->activeIndex.load(), 1);
    EXPECT_EQ(plug->morphIndex.load(), 2);
    EXPECT_EQ(named(kParamScale), 1);
    EXPECT_EQ(named(kParamMorphScale), 2);
}

// A scale-morph macro follows the morph scale while the active and morph
// selections take turns: a recomputed scale never takes another scale's lock
// while holding its own (ThreadSanitizer reports both orders), and the morph
// tables still follow the last selections.
TEST_F(ScaleSelection, AlternatingMorphAndActiveSelectionsFollowTheMorphScale)
{
    auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, 0);
    insert->type = kMacroTypeScaleMorph;
    post(*plug, std::move(insert));
    {
        EDLHold hold(*plug);
        hold.waitForExclusive();
        plug->macros.macros[0]->scaleMorphType = 0;
        plug->macros.recountTypes();
        std::lock_guard<Scale> lock(*plug->scaleAt(1));
        plug->scaleAt(1)->setStepRatio(3, 0, 5.0, 4.0);
        plug->scaleAt(1)->update();
    }
    plug->setParameter(static_cast<int32_t>(plug->macros.paramOffset), 1.0f);
    waitForWorker(*plug);

    for (int round = 0; round < 6; ++round) {
        plug->postEntry(std::make_unique<ScaleEDLEntry>(round % 3, 1));
        plug->postEntry(std::make_unique<ScaleEDLEntry>((round + 1) % 3, 0));
    }
    const std::array<int, 2> sameAsActive{0, 0};
    const std::array<int, 2> majorThird{0, 1};
    std::array<double, kNumKeys> followed[2];
    for (size_t c = 0; c < 2; ++c) {
        const auto& [active, morph] = c == 0 ? sameAsActive : majorThird;
        select(active, 0);
        select(morph, 1);
        post(*plug, makePlainEntry(kEDLPublishRequest));
        followed[c] = publishedTable(*plug);
    }
    ScaleHandle& active = plug->scaleAt(0);
    std::lock_guard<Scale> lock(*active);
    for (int k : {60, 61, 62, 64, 67})
        EXPECT_DOUBLE_EQ(followed[0][static_cast<size_t>(k)], active->definition.freqs[static_cast<size_t>(k)]) << k;
    EXPECT_NEAR(followed[1][64], followed[0][64] * 1.25 / std::pow(2.0, 4.0 / 12.0), 1e-6) << "a pure major third";
    EXPECT_DOUBLE_EQ(followed[1][62], followed[0][62]);
}

// The audio thread's learn reads the control kind, word and step word of a
// selection while the edit worker stores new ones: it takes one whole store,
// never a control of one with the words of another.
TEST_F(ScaleSelection, TheMidiWordsOfASelectionAreReadAsOne)
{
    Plug::ScaleSelectMidi& shared = plug->scaleSelectMidi[0];
    const Plug::ScaleSelectWords stores[2] = {{3, 20, 0x15007F80}, {5, 0x01403C30, -1}};
    shared.store(stores[0]);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int k = 0; k < 200000; ++k) shared.store(stores[k % 2]);
        done.store(true);
    });
    int torn = 0;
    while (!done.load()) {
        const Plug::ScaleSelectWords read = shared.load();
        bool whole = false;
        for (const auto& s : stores)
            whole = whole || (read.control == s.control && read.word == s.word && read.stepWord == s.stepWord);
        torn += whole ? 0 : 1;
    }
    worker.join();
    EXPECT_EQ(torn, 0);
}
