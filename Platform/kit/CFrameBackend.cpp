/*
 * Chooses the back end each new frame gets and defines three steps of the headless one.
 * makeFrameBackend uses the installed factory when one is set, else a HeadlessFrameBackend.
 */
#include "Platform/kit/CFrameBackend.h"

#include "Platform/kit/CDrawContext.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/DragSession.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <atomic>

namespace {
std::atomic<CFrameBackendFactory> installedFactory{nullptr};
}

void setFrameBackendFactory(CFrameBackendFactory factory) { installedFactory.store(factory); }

std::unique_ptr<CFrameBackend> makeFrameBackend(CFrame* frame, void* systemWindow)
{
    if (CFrameBackendFactory factory = installedFactory.load()) return factory(frame, systemWindow);
    return std::make_unique<HeadlessFrameBackend>(frame);
}

bool HeadlessFrameBackend::setSize(CCoord w, CCoord h)
{
    width = w;
    height = h;
    return true;
}

bool HeadlessFrameBackend::startDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap)
{
    // As with a real window, no drag starts without a held button. A started drag is recorded in
    // drags and announced to DragSession with this back end's pasteboard.
    if (!buttonHeld) return false;
    drags.push_back({source, offset, dragBitmap});
    DragSession::dragStarted(source, pasteboard);
    return true;
}

CRect HeadlessFrameBackend::paint(CDrawContext* context, bool all)
{
    // The invalid area is taken and cleared before drawing, so the next paint draws only what was
    // invalidated after this one; all draws the whole frame instead.
    CRect area = all ? frame->getViewSize() : invalid;
    invalid = {};
    if (area.isEmpty()) return area;
    context->setClipRect(area);
    frame->drawRect(context, area);
    return area;
}
