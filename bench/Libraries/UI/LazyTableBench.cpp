// A lazy table of 2,049 rows x 6 columns in a 992 x 702 editor frame: one
// wheel step's redraw and a full redraw through EGL on Mesa's software
// renderer; the same wheel step drawn into a recording context (the
// table's own work without the renderer); selecting every row and
// rebuilding; the row views it keeps and the memory it takes (built and
// drawn once, without the OpenGL frame's own surfaces and atlases).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "Libraries/GLDraw/CGLContext.h"
#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Widgets/Tables/nLazyTable.h"
#include "Platform/kit/CRecordingContext.h"
#include "tests/Platform/gl/GLTestSupport.h"

namespace {

class TextsEditor : public VGEditor {
public:
    TextsEditor() : VGEditor(nullptr, 992, 702) {}
    // The text is always the tag modulo 1000 with two zero decimals; tag 10042 gives "42.00 Hz".
    // The write is bounded at 256 bytes.
    void getDisplayText(int tag, char* text, int, int) override { std::snprintf(text, 256, "%d.00 Hz", tag % 1000); }
};

nLazyTable* makeTable(CFrame* frame, VGEditor* editor)
{
    // The table fills the frame below a 30-pixel strip at the top and holds 2,049 rows.
    auto* table = new nLazyTable(CRect(0, 30, 992, 702), frame, 1, nullptr, editor, 24, 2, testFont(), 2049, false, 3,
                                 0xffffffff, 0xff402010, 0xff303030);
    table->addRowNumberColumn(0, 0xffc0c0c0, 0, 0, 0, 60);
    // Columns 1 to 5 start at x = 60 + 150 * (c - 1), so at 60, 210, 360, 510 and 660. Each is 140
    // wide, so the last ends at 800, inside the 992-pixel width. Column c gets 10000 * c as its
    // second argument.
    for (int c = 1; c < 6; ++c)
        table->addTextValueColumn(c, 10000 * c, false, 0xffc0c0c0, 0xff808080, 60.0f + 150.0f * float(c - 1), 140, 0,
                                  true);
    table->setRowCount(2049);
    frame->addView(table);
    table->rebuild(false, true);
    return table;
}

// glibc's count of bytes in allocated heap blocks; it is used only as a difference between two
// readings.
size_t heapInUse() { return mallinfo2().uordblks; }

// The editor frame drawn through EGL; null (the benchmark skipped) without
// an OpenGL surface.
OGLFrame* glFrame(benchmark::State& state)
{
    auto* frame = new OGLFrame(CRect(0, 0, 992, 702), nullptr, nullptr, nullptr, testFont());
    // A null renderer means no OpenGL surface; the frame is then released with forget and the
    // caller must return at once.
    if (frame->getRender()) return frame;
    state.SkipWithError("no OpenGL surface");
    frame->forget();
    return nullptr;
}

}  // namespace

static void BM_LazyTableWheelStepRedraw(benchmark::State& state)
{
    ManualFrameClock clock;
    TextsEditor editor;
    OGLFrame* frame = glFrame(state);
    if (!frame) return;
    nLazyTable* table = makeTable(frame, &editor);
    // Two frames are run before timing, so the loop does not include the first draws.
    clock.fire();
    clock.fire();
    float step = -1.0f;
    for (auto _ : state) {
        table->onWheel(CPoint(400, 300), step, 0);
        // The step direction flips near either end of the scroll range, so the wheel moves back
        // and forth between 0.05 and 0.95.
        if (table->getScrollY() >= 0.95f || table->getScrollY() <= 0.05f) step = -step;
        clock.fire();
    }
    // Reports how many row views the table holds after the run.
    state.counters["rowViews"] = double(table->getRowViews().size());
    frame->forget();
}
BENCHMARK(BM_LazyTableWheelStepRedraw)->Unit(benchmark::kMillisecond);

static void BM_LazyTableFullRedraw(benchmark::State& state)
{
    ManualFrameClock clock;
    TextsEditor editor;
    OGLFrame* frame = glFrame(state);
    if (!frame) return;
    makeTable(frame, &editor);
    clock.fire();
    auto uploads = [frame] {
        CGLContext* context = frame->getRender()->getContext();
        // Reads the context's cumulative texture-upload count, or 0 without a context. The
        // difference over the loop divided by the iterations gives uploads per frame.
        return context ? double(context->textures().counts().uploads) : 0.0;
    };
    const double before = uploads();
    for (auto _ : state) {
        // Invalidates the whole frame, so every fire redraws all of it.
        frame->invalid();
        clock.fire();
    }
    state.counters["uploadsPerFrame"] = (uploads() - before) / double(state.iterations());
    frame->forget();
}
BENCHMARK(BM_LazyTableFullRedraw)->Unit(benchmark::kMillisecond);

static void BM_LazyTableSelectAllAndRebuild(benchmark::State& state)
{
    TextsEditor editor;
    // A plain frame without OpenGL: only the table's selection and rebuild work is measured.
    auto* frame = new CFrame(CRect(0, 0, 992, 702), nullptr, nullptr);
    nLazyTable* table = makeTable(frame, &editor);
    table->setKeyboardEnabled(true);
    for (auto _ : state) {
        // Each round starts from the same selection before Ctrl+A is sent.
        table->selectOnly(-1);
        VstKeyCode selectAll{'a', 0, MODIFIER_CONTROL};
        table->onKeyDown(selectAll);
        table->rebuild(true, true);
    }
    state.counters["selected"] = double(table->countSelectedRows());
    frame->forget();
}
BENCHMARK(BM_LazyTableSelectAllAndRebuild)->Unit(benchmark::kMillisecond);

static void BM_LazyTableWheelStepHeadless(benchmark::State& state)
{
    TextsEditor editor;
    auto* frame = new CFrame(CRect(0, 0, 992, 702), nullptr, nullptr);
    CRecordingContext context;
    // The heap is read before the table is built and after two draws, so tableBytes includes what
    // those first draws allocate.
    const size_t before = heapInUse();
    nLazyTable* table = makeTable(frame, &editor);
    frame->drawRect(&context, frame->getViewSize());
    frame->drawRect(&context, frame->getViewSize());
    state.counters["tableBytes"] = double(heapInUse() - before);
    float step = -1.0f;
    for (auto _ : state) {
        table->onWheel(CPoint(400, 300), step, 0);
        if (table->getScrollY() >= 0.95f || table->getScrollY() <= 0.05f) step = -step;
        // The recording is cleared every round, so it does not grow across iterations.
        context.clear();
        frame->drawRect(&context, frame->getViewSize());
    }
    state.counters["rowViews"] = double(table->getRowViews().size());
    frame->forget();
}
BENCHMARK(BM_LazyTableWheelStepHeadless)->Unit(benchmark::kMillisecond);
