/*
 * Implements the view bases: CPluginView answers the host's IPlugView calls by storing the
 * rectangle, the parent window and a counted frame reference, and turns down input and resizing.
 * EditorView holds a counted controller reference for the view's lifetime.
 */
#include "Platform/vst3/EditorView.h"

namespace vst3 {

CPluginView::CPluginView(const ViewRect* r)
{
    if (r) rect = *r;
}

CPluginView::~CPluginView()
{
    if (plugFrame) plugFrame->release();
}

// Only the FUnknown and IPlugView ids are answered, both with this pointer; any other id nulls
// obj.
tresult CPluginView::queryInterface(const TUID iid, void** obj)
{
    if (!obj) return kInvalidArgument;
    if (answerInterface<IPlugView>(iid, FUnknown_iid, this, obj) ||
        answerInterface<IPlugView>(iid, IPlugView_iid, this, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 CPluginView::addRef() { return refs.add(); }

uint32 CPluginView::release()
{
    // left is read before delete this, so the return never touches the freed view.
    uint32 left = refs.drop();
    if (left == 0) delete this;
    return left;
}

tresult CPluginView::isPlatformTypeSupported(FIDString) { return kNotImplemented; }

tresult CPluginView::attached(void* parent, FIDString)
{
    systemWindow = parent;
    return kResultOk;
}

tresult CPluginView::removed()
{
    systemWindow = nullptr;
    return kResultOk;
}

tresult CPluginView::onWheel(float) { return kResultFalse; }
tresult CPluginView::onKeyDown(char16, int16, int16) { return kResultFalse; }
tresult CPluginView::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult CPluginView::getSize(ViewRect* size)
{
    if (!size) return kInvalidArgument;
    *size = rect;
    return kResultOk;
}

tresult CPluginView::onSize(ViewRect* newSize)
{
    if (newSize) rect = *newSize;
    return kResultOk;
}

tresult CPluginView::onFocus(TBool) { return kResultFalse; }

tresult CPluginView::setFrame(IPlugFrame* frame)
{
    // Retaining the new frame before releasing the old one keeps the count above zero when the
    // host passes the frame already held.
    if (frame) frame->addRef();
    if (plugFrame) plugFrame->release();
    plugFrame = frame;
    return kResultOk;
}

tresult CPluginView::canResize() { return kResultFalse; }
tresult CPluginView::checkSizeConstraint(ViewRect*) { return kResultFalse; }

IRunLoop* CPluginView::queryRunLoop()
{
    void* loop = nullptr;
    // Null with no frame or with no IRunLoop; otherwise the reference that queryInterface added
    // passes to the caller.
    if (!plugFrame || plugFrame->queryInterface(IRunLoop_iid.bytes, &loop) != kResultOk) return nullptr;
    return static_cast<IRunLoop*>(loop);
}

EditorView::EditorView(IEditController* c, const ViewRect* r) : CPluginView(r), controller(c)
{
    if (controller) controller->addRef();
}

EditorView::~EditorView()
{
    if (controller) controller->release();
}

}  // namespace vst3
