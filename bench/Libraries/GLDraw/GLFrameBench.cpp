// A whole redraw of a 1,000 x 700 editor frame with 100 text labels through
// EGL on Mesa's software renderer, and the texture uploads a second,
// identical frame makes (there should be none); then a frame in which one
// label changed, as in a value drag, which draws only that label's area.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "Libraries/GLDraw/CGLContext.h"
#include "tests/Platform/gl/GLTestSupport.h"
#include "Libraries/GLDraw/OpenGLFrame.h"

namespace {

class Label : public CView {
public:
    Label(const CRect& r, std::string text) : CView(r), text(std::move(text)) {}
    void draw(CDrawContext* context) override
    {
        context->setFillColor(CColor{40, 44, 52, 255});
        context->fillRect(size);
        if (auto* gl = dynamic_cast<CGLContext*>(context))
            gl->drawBakedString(text.c_str(), CPoint{size.left + 4, size.top + 6}, testFont(), 0xFFE0E0E0, 0, 13);
        setDirty(false);
    }
    std::string text;
};

struct Uploads {
    uint64_t textures;
    size_t atlases;
};

Uploads uploadsSoFar(OGLFrame* frame)
{
    CGLContext* context = frame->getRender()->getContext();
    return {context ? context->textures().counts().uploads : 0, context ? context->bakedFontCount() : 0};
}

// A 1,000 x 700 frame of 100 labels in a grid; null without a surface.
OGLFrame* labelFrame(benchmark::State& state, std::vector<Label*>& labels)
{
    auto* frame = new OGLFrame(CRect(0, 0, 1000, 700), nullptr, nullptr, nullptr, testFont());
    if (!frame->getRender()) {
        state.SkipWithError("no OpenGL surface");
        frame->forget();
        return nullptr;
    }
    for (int i = 0; i < 100; ++i) {
        const double x = (i % 10) * 100.0, y = (i / 10) * 70.0;
        labels.push_back(new Label(CRect(x + 2, y + 2, x + 98, y + 30), "Label " + std::to_string(i) + ": 440.0 Hz"));
        frame->addView(labels.back());
    }
    return frame;
}

}  // namespace

static void BM_FullRedraw1000x700With100Labels(benchmark::State& state)
{
    ManualFrameClock clock;
    std::vector<Label*> labels;
    OGLFrame* frame = labelFrame(state, labels);
    if (!frame) return;
    clock.fire();  // the first frame bakes the atlas
    const Uploads before = uploadsSoFar(frame);
    frame->invalid();
    clock.fire();
    const Uploads after = uploadsSoFar(frame);
    state.counters["uploadsOnSecondFrame"] =
        double(after.textures - before.textures) + double(after.atlases - before.atlases);
    for (auto _ : state) {
        frame->invalid();
        clock.fire();
    }
    frame->forget();
}
BENCHMARK(BM_FullRedraw1000x700With100Labels)->Unit(benchmark::kMillisecond);

static void BM_OneLabelChanged1000x700With100Labels(benchmark::State& state)
{
    ManualFrameClock clock;
    std::vector<Label*> labels;
    OGLFrame* frame = labelFrame(state, labels);
    if (!frame) return;
    clock.fire();
    int value = 0;
    for (auto _ : state) {
        labels[45]->text = "Value: " + std::to_string(++value) + " ms";
        labels[45]->invalid();
        clock.fire();
    }
    state.counters["partialFrames"] = double(frame->getRender()->partialRenderCount());
    frame->forget();
}
BENCHMARK(BM_OneLabelChanged1000x700With100Labels)->Unit(benchmark::kMillisecond);
