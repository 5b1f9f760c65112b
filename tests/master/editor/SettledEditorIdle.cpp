// The master's editor drawn offscreen through EGL on Mesa's software
// renderer, holding a full scale list (scrolled so that its top row shows
// only its lower edge) and a long active scale: once it has settled, an idle
// step with nothing changed marks nothing and draws nothing.
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/vst3wrap/VST3Wrap.h"
#include "Platform/gl/GLTestSupport.h"
#include "master/editor/ScaleList/ScaleList.h"
#include "master/engine/MasterEDLEntries.h"
#include "tests/master/editor/Macros/MacroTestSupport.h"
#include "support/SkipOutsideCI.h"
#include "tools/orvix-host/HostObjects.h"

using namespace rareri;
using namespace rareri::test;

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new Plug(audioMaster, &makeMasterEditor);
}

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

// Opens the editor offscreen and lets its first steps lay the views out and
// draw them; null (the editor closed again) where no offscreen OpenGL is.
OGLFrame* openSettled(PlugEd& editor, ManualFrameClock& clock)
{
    editor.idle();  // takes the engine's records
    if (!editor.open(nullptr)) return nullptr;  // offscreen: no window
    auto* frame = dynamic_cast<OGLFrame*>(editor.getFrame());
    if (!frame || !frame->getRender()) {
        editor.close();
        return nullptr;
    }
    for (int step = 0; step < 3; ++step) {
        editor.idle();
        EXPECT_TRUE(clock.fire()) << "settling step " << step;
    }
    return frame;
}

// The master with its drawn editor, on clocks the tests fire, in the
// adapter a host talks to.
struct SettledEditor : ::testing::Test {
    void SetUp() override { ASSERT_EQ(wrap->initialize(&hostApp), kResultOk); }
    ~SettledEditor() override
    {
        wrap->terminate();
        wrap->release();
    }
    // One block of the host's process call (a flush: parameters only)
    // handing the parameter the value.
    void hostBlock(int32_t parameter, float value)
    {
        host::ParameterChanges changes;
        int32 slot = 0;
        changes.addParameterData(ParamID(parameter), slot)
            ->addPoint(0, plug.convertHostValue(parameter, true, value), slot);
        ProcessData data{};
        data.inputParameterChanges = &changes;
        wrap->process(data);
    }

    ManualFrameClock clock;
    ManualIdleTimer idleTimer;
    BundleResources bundle;
    ScopedOrvixTable noLibrary{OrvixFunctions{}};
    host::HostApplication hostApp;
    VST3Wrap* wrap = new VST3Wrap;
    Plug& plug = *static_cast<Plug*>(wrap->getEffect());
};

}  // namespace

TEST_F(SettledEditor, AnIdleStepWithNothingChangedDrawsNothing)
{
    for (int i = 1; i < ScaleList::kMaxRows; ++i) {
        auto insert = std::make_unique<ScaleListEDLEntry>(ScaleListEDLEntry::kInsertDefault);
        insert->scale = i;
        plug.postEntry(std::move(insert));
    }
    plug.postEntry(std::make_unique<StepsEDLEntry>(0, 2047));
    ASSERT_TRUE(plug.waitForIdle(std::chrono::seconds(60)));
    auto* editor = static_cast<PlugEd*>(plug.getEditor());
    OGLFrame* frame = openSettled(*editor, clock);
    if (!frame) SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    const uint64_t drawn = frame->getRender()->renderCount();
    for (int step = 0; step < 5; ++step) {
        editor->idle();
        clock.fire();
        EXPECT_FALSE(frame->wantsFrame()) << "idle step " << step;
    }
    EXPECT_EQ(frame->getRender()->renderCount(), drawn);
    editor->close();
}

// A host's lane in Play hands the master its value at every block, even with
// the transport stopped. The open editor takes no record and draws nothing
// for a value that repeats. A macro that moves but acts on no step is
// published, yet the views of the tuning read nothing again: they ask the
// engine for no held chord's record, as a macro that moves a step does.
// Either is drawn once a frame, only where it shows (the whole frame is
// never drawn again).
TEST_F(SettledEditor, HostValuesDrawOnlyWhatTheyChange)
{
    for (int macro : {0, 1}) {
        auto bend = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, macro);
        bend->type = kMacroTypeBend;
        plug.postEntry(std::move(bend));
    }
    plug.postEntry(bendGroupRecord(-1, 0, 2, 0));
    ASSERT_TRUE(plug.waitForIdle(std::chrono::seconds(60)));
    auto* editor = static_cast<PlugEd*>(plug.getEditor());
    OGLFrame* frame = openSettled(*editor, clock);
    if (!frame) SKIP_OUTSIDE_CI("no offscreen OpenGL here");
    // The engine hands its records to an editor a host opened.
    int hostWindow = 0;
    editor->AEffEditor::open(&hostWindow);
    OGLRender& render = *frame->getRender();
    struct Stream {
        const char* what;
        int32_t parameter;
        float first, step;  // the first block's value, and each next block's move
        // The records the editor takes in a round once the stream runs (the
        // held chord's comes a round after the publication that asked it).
        uint64_t records;
        bool drawn;
    };
    const Stream streams[] = {
        {"Global Macro 1 held", kGlobalMacroParamOffset, 0.0f, 0.0f, 0, false},
        {"Global Macro 2 (a Bend on no step) moving", kGlobalMacroParamOffset + 1, 0.1f, 0.01f, 1, true},
        {"Global Macro 1 (a Bend) moving", kGlobalMacroParamOffset, 0.1f, 0.01f, 2, true},
    };
    for (const auto& [what, parameter, first, step, records, drawn] : streams) {
        const uint64_t streamFrames = render.renderCount();
        // Each round: three blocks of the host's process call, the main
        // thread's idle (the engine's, then the editor's) and a frame tick.
        for (int round = 0; round < 4; ++round) {
            const uint64_t frames = render.renderCount(), parts = render.partialRenderCount();
            const uint64_t taken = plug.editorObject()->receivedEntries.load();
            for (int block = 0; block < 3; ++block) hostBlock(parameter, first + float(round * 3 + block) * step);
            plug.idle();
            ASSERT_TRUE(plug.waitForIdle(std::chrono::seconds(10))) << what;
            editor->idle();
            clock.fire();
            const uint64_t framesNow = render.renderCount() - frames;
            EXPECT_EQ(render.partialRenderCount() - parts, framesNow) << what << ", round " << round;
            const uint64_t takenNow = plug.editorObject()->receivedEntries.load() - taken;
            if (round >= 2 || records == 0) {
                EXPECT_EQ(takenNow, records) << what << ", round " << round;
            }
            if (drawn) continue;
            EXPECT_EQ(framesNow, 0u) << what << ", round " << round;
        }
        if (drawn) {
            EXPECT_GT(render.renderCount(), streamFrames) << what;
        }
    }
    editor->close();
}
