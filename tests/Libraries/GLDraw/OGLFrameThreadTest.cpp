#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "Libraries/GLDraw/OpenGLFrame.h"
#include "Platform/kit/CDrawContext.h"

namespace {

// A view whose drawing holds the tick until the frame has begun to go.
class HoldingView : public CView {
public:
    HoldingView(const CRect& r, std::atomic<OGLRender*>& render) : CView(r), render(render) {}
    void draw(CDrawContext* context) override
    {
        ++started;
        OGLRender* r = render.load();
        while (r && !r->isStopped()) std::this_thread::yield();  // the removal has begun
        context->setFillColor(CColor{255, 0, 0, 255});
        context->fillRect(size);
        ++finished;
        setDirty(false);
    }
    std::atomic<OGLRender*>& render;
    static inline std::atomic<int> started{0}, finished{0};
};

}  // namespace

// Without a host run loop the frame ticks on a thread of its own. Closing
// the frame while a tick draws waits for that tick; no tick draws after.
TEST(OGLFrameThread, TeardownWaitsForTheRunningTick)
{
    std::atomic<OGLRender*> render{nullptr};
    auto* frame = new OGLFrame(CRect(0, 0, 32, 32), nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame->getRender());
    frame->lockContext();  // no tick draws before the view is in place
    render = frame->getRender();
    frame->addView(new HoldingView(CRect(0, 0, 16, 16), render));
    frame->unlockContext();
    while (HoldingView::started.load() == 0) std::this_thread::yield();
    frame->forget();
    EXPECT_EQ(HoldingView::finished.load(), HoldingView::started.load());
    EXPECT_GE(HoldingView::finished.load(), 1);
}
