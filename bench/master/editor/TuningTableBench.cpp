// The tuning table of a 2,047-step scale (2,048 rows) in a 992 x 702 editor
// frame, its texts made by the engine: one wheel step's scroll and redraw
// through EGL on Mesa's software renderer; the same step drawn into a
// recording context (the table's own work without the renderer); the
// refresh of every shown row after an edit came back from the engine; and a
// typed ratio from the text to the redrawn frame (read by the cell grammar
// and posted in one frame, the rows refreshed and drawn in the next once the
// engine applied it). The drawn cases report their slowest frame and their
// 99th percentile.
#include <benchmark/benchmark.h>

#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Tables/nTableContainer.h"
#include "Platform/kit/CRecordingContext.h"
#include "master/editor/TuningTable/TuningTable.h"
#include "master/editor/TuningTable/TuningTableHost.h"
#include "master/editor/TuningTable/TypedCellRecords.h"
#include "master/engine/EditorLink.h"
#include "master/engine/Plug.h"
#include "tests/Platform/gl/GLTestSupport.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

using namespace rareri;

namespace {

constexpr int kSteps = 2047;

// The engine's texts for the table's tags.
class EngineTexts : public VGEditor {
public:
    explicit EngineTexts(Plug& plug) : VGEditor(nullptr, 992, 702), plug(plug) {}
    void getDisplayText(int tag, char* text, int flag, int precision) override
    {
        plug.getDisplayText(tag, text, flag != 0, precision);
    }
    Plug& plug;
};

// The table's view of the engine, without an editor around it.
class EngineHost : public TuningTableHost {
public:
    explicit EngineHost(Plug& plug) : plug(plug) {}
    ScaleHandle& activeScale() override { return plug.activeScale(); }
    int activeScaleIndex() override { return plug.activeIndex.load(); }
    Macros& globalMacros() override { return plug.macros; }
    double macroPosition(int, int) override { return 0; }
    void post(EDLEntryPtr entry) override { plug.postEntry(std::move(entry)); }
    LIMConvert measure() override { return plug.getLIMConvert(); }
    SnapLimits snapLimits() override { return {}; }
    bool fineAdjustByDefault() override { return false; }
    void setContext(int step, int row) override
    {
        if (!plug.editorObject()) return;
        plug.editorObject()->setTuningTableContext(step);
        plug.editorObject()->tuningTableSelectedIndex.store(row);
    }
    PlugBaseJSON& json() override { return plug; }
    void selectionChanged() override {}
    bool isStepSounding(int) override { return false; }
    void alert(const std::string&) override {}
    bool cellTextTyped(int, const std::string&) override { return false; }
    void cellGesture(bool) override {}
    Plug& plug;
};

struct Bench {
    Bench()
    {
        plug.postEntry(std::make_unique<StepsEDLEntry>(0, kSteps));
        plug.waitUntilWorkApplied();
    }
    TuningTable* place(CFrame* frame)
    {
        TuningTable* table = nullptr;
        frame->addView(TuningTable::makeWithHeadings(CRect(16, 296, 976, 680), frame, nullptr, &texts, host, table));
        table->rebuild(false, true);
        return table;
    }
    Plug plug{nullptr};
    EngineTexts texts{plug};
    EngineHost host{plug};
};

// The table in a frame drawn into a recording context.
struct Headless {
    Headless() { draw(); }
    ~Headless() { frame->forget(); }
    void draw() { frame->drawRect(&context, frame->getViewSize()); }
    Bench bench;
    CFrame* frame = new CFrame(CRect(0, 0, 992, 702), nullptr, nullptr);
    CRecordingContext context;
    TuningTable* table = bench.place(frame);
};

// One wheel step over the rows, turning back near either end.
void wheelStep(TuningTable& table, float& step)
{
    table.onWheel(CPoint(400, 500), step, 0);
    if (table.getScrollY() >= 0.95f || table.getScrollY() <= 0.05f) step = -step;
}

// The frames' times: the slowest and the 99th percentile, in milliseconds;
// the processor time the whole process spent on the slowest frame (all
// threads, the software renderer's included) and the most any frame took;
// and the most processor time the editor's own thread took in a frame. On a
// shared machine a slow frame whose processor time is small waited for the
// scheduler.
class SlowestFrame {
public:
    void start()
    {
        begun = std::chrono::steady_clock::now();
        cpuBegun = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        threadBegun = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    }
    void stop()
    {
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begun;
        frames.push_back(
            {took.count(), cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuBegun, cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadBegun});
    }
    void report(benchmark::State& state)
    {
        if (frames.empty()) return;
        std::sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.wall < b.wall; });
        state.counters["maxMs"] = frames.back().wall;
        state.counters["p99Ms"] = frames[frames.size() * 99 / 100].wall;
        state.counters["cpuOfMaxMs"] = frames.back().cpu;
        double maxCpu = 0, maxThread = 0;
        for (const Frame& f : frames) {
            maxCpu = std::max(maxCpu, f.cpu);
            maxThread = std::max(maxThread, f.thread);
        }
        state.counters["maxCpuMs"] = maxCpu;
        state.counters["maxEditorCpuMs"] = maxThread;

    }

    void reportFirst(benchmark::State& state)
    {
        if (frames.empty()) return;
        state.counters["firstMs"] = frames.front().wall;
        state.counters["firstEditorCpuMs"] = frames.front().thread;
    }

private:
    struct Frame {
        double wall, cpu, thread;
    };
    static double cpuMs(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }
    std::chrono::steady_clock::time_point begun;
    double cpuBegun = 0, threadBegun = 0;
    std::vector<Frame> frames;
};

// The table in an OpenGL frame drawn by a frame clock the benchmark fires,
// drawn twice to begin with; no table without an OpenGL surface.
struct Drawn {
    Drawn()
    {
        if (!frame->getRender()) return;
        table = bench.place(frame);
        clock.fire();
        clock.fire();
    }
    ~Drawn() { frame->forget(); }
    bool skipped(benchmark::State& state)
    {
        if (!table) state.SkipWithError("no OpenGL surface");
        return !table;
    }
    ManualFrameClock clock;
    Bench bench;
    OGLFrame* frame = new OGLFrame(CRect(0, 0, 992, 702), nullptr, nullptr, nullptr, testFont());
    TuningTable* table = nullptr;
};

}  // namespace

static void BM_TuningTable2047WheelStepRedraw(benchmark::State& state)
{
    Drawn drawn;
    if (drawn.skipped(state)) return;
    ManualFrameClock& clock = drawn.clock;
    TuningTable* table = drawn.table;
    float step = -1.0f;
    SlowestFrame slowest;
    // The first scrolled frame after opening is a frame of its own: the
    // renderer prepares its scrolling path once (the same step drawn
    // headless costs what every other step does).
    SlowestFrame first;
    first.start();
    wheelStep(*table, step);
    clock.fire();
    first.stop();
    for (auto _ : state) {
        slowest.start();
        wheelStep(*table, step);
        clock.fire();
        slowest.stop();
    }
    slowest.report(state);
    first.reportFirst(state);
    state.counters["rows"] = double(table->getRowCount());
    state.counters["rowViews"] = double(table->getRowViews().size());
}
BENCHMARK(BM_TuningTable2047WheelStepRedraw)->Unit(benchmark::kMillisecond);

static void BM_TuningTable2047WheelStepHeadless(benchmark::State& state)
{
    Headless headless;
    float step = -1.0f;
    for (auto _ : state) {
        wheelStep(*headless.table, step);
        headless.draw();
    }
}
BENCHMARK(BM_TuningTable2047WheelStepHeadless)->Unit(benchmark::kMillisecond);

static void BM_TuningTable2047RefreshAfterEdit(benchmark::State& state)
{
    Headless headless;
    headless.table->makeRowVisible(1500);
    headless.draw();
    for (auto _ : state) {
        headless.table->refreshValues();
        headless.draw();
    }
}
BENCHMARK(BM_TuningTable2047RefreshAfterEdit)->Unit(benchmark::kMillisecond);

static void BM_TuningTable2047TypedRatioToFrame(benchmark::State& state)
{
    Drawn drawn;
    if (drawn.skipped(state)) return;
    ManualFrameClock& clock = drawn.clock;
    TuningTable* table = drawn.table;
    table->makeRowVisible(1500);
    clock.fire();
    TypedCellSettings settings;
    Plug& plug = drawn.bench.plug;
    settings.measure = plug.getLIMConvert();
    const char* texts[] = {"3/2", "1501*9/8"};
    SlowestFrame slowest;
    int n = 0;
    // The editor's two frames: the one that reads the text and posts the
    // records, and the one that shows what the engine applied. The engine's
    // work between them runs on its own thread and is not timed.
    for (auto _ : state) {
        slowest.start();
        TypedCellOutcome outcome;
        {
            ScaleHandle& scale = plug.activeScale();
            std::lock_guard<Scale> lock(*scale);
            outcome = typedCellRecords(*scale, 2000 + 1502, texts[n++ % 2], settings);
        }
        if (outcome.records) plug.postEntry(std::move(outcome.records));
        clock.fire();
        slowest.stop();
        state.PauseTiming();
        plug.waitUntilWorkApplied();
        state.ResumeTiming();
        slowest.start();
        table->refreshValues();
        clock.fire();
        slowest.stop();
    }
    slowest.report(state);
}
BENCHMARK(BM_TuningTable2047TypedRatioToFrame)->Unit(benchmark::kMillisecond);
