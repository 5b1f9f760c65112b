#pragma once
// The root of an editor's views. It owns the window back end, routes the
// window's events (a modal view first; keys to the focus view, and Tab it
// leaves alone to the containers around it to move the focus on; a press
// on the text field being typed into to that field alone, a press elsewhere
// ending the entry with its text taken; pointer enter and exit to the view
// under the pointer), turns dirty views into
// repaint requests at each idle step, forwards edit gestures to the editor,
// and runs drags in both directions: drags that start in a view (doDrag) and
// drops that arrive from the window system (onDragEnter/Move/Leave/Drop,
// routed to the view under the pointer while drops are active).

#include "Platform/kit/CFrameBackend.h"
#include "Platform/kit/CViewContainer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AEffGUIEditor;
class CTextEdit;

class CFrame : public CViewContainer {
public:
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    ~CFrame() override;

    AEffGUIEditor* getEditor() const { return editor; }
    // The back end's own window where it made one, else the host's window.
    void* getSystemWindow() const
    {
        void* own = backend ? backend->nativeWindow() : nullptr;
        return own ? own : systemWindow;
    }
    CFrameBackend* getBackend() const { return backend.get(); }

    // Resizes the window and the frame; false when the window refused.
    virtual bool setSize(CCoord width, CCoord height);
    // Main-thread idle: a quiet wheel gesture ends and dirty views are asked
    // to repaint.
    virtual void idle();
    void invalidRect(const CRect& rect);
    void invalid() override { invalidRect(size); }
    // What was invalidated since the last call, in frame coordinates: a few
    // rectangles that do not overlap (past kMostRepaintAreas, their union).
    // A frame that draws by itself redraws only these.
    std::vector<CRect> takeRepaintAreas();
    bool hasRepaintAreas() const { return !repaintAreas.empty(); }
    static constexpr size_t kMostRepaintAreas = 8;

    // Events from the window (frame coordinates).
    CMouseEventResult onMouseDown(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, int32_t buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, int32_t buttons) override;
    bool onWheel(const CPoint& where, CMouseWheelAxis axis, float distance, int32_t buttons) override;
    using CViewContainer::onWheel;
    int32_t onKeyDown(VstKeyCode& key) override;
    int32_t onKeyUp(VstKeyCode& key) override;
    // The window lost the keyboard focus.
    virtual void onFocusLost();

    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    // The focus view when it is a text field being typed into, else null.
    CTextEdit* getOpenTextEntry() const;
    // Whether a point of the frame lies on the open text field where it
    // shows. A press there stays with the field: it places the caret and
    // keeps the typed text. A press anywhere else ends the entry.
    bool isOnOpenTextEntry(const CPoint& where) const;
    // A view that takes all events until it is removed again (menus, text
    // entry); it is added to the frame. Null removes the current one.
    void setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    CView* getMouseOverView() const { return mouseOverView; }

    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    void setCursor(CCursorType type);
    // The pointer in frame coordinates.
    virtual bool getCurrentMouseLocation(CPoint& where);

    // Drags that start here. Answers -1 without drag data or while the drag
    // runs (the result arrives with dragEnded), 0 when no drag could start.
    int32_t doDrag(CDropSource* source, const CPoint& offset, CBitmap* dragBitmap);
    // The window system reports the end of a drag started here: 0 nothing
    // happened, 1 moved, 2 copied or another operation.
    void dragEnded(int32_t result);
    int32_t getDragResult() const { return dragResult; }
    CDropSource* getCurrentDragSource() const { return currentDragSource; }
    // The view that runs the drag started here (set by the view itself).
    void setDraggingView(CView* view) { draggingView = view; }
    CView* getDraggingView() const { return draggingView; }
    void setDropDelegate(CView* view) { dropDelegate = view; }
    CView* getDropDelegate() const { return dropDelegate; }
    // The delegate's answers when one is set, else none and the default list.
    CBitmap* getDragBitmap() override;
    std::vector<int32_t> getAcceptedDragTypes() override;
    const std::vector<std::string>& getDropFileExtensions() const { return dropFileExtensions; }
    void addDropFileExtension(const std::string& extension) { dropFileExtensions.push_back(extension); }
    void setDropActive(bool active) { dropActive = active; }
    bool isDropActive() const { return dropActive; }
    // Drops from the window system; refused while drops are not active.
    bool onDrop(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragEnter(CDragContainer* drag, const CPoint& where) override;
    void onDragLeave(CDragContainer* drag, const CPoint& where) override;
    int32_t onDragMove(CDragContainer* drag, const CPoint& where) override;

    // A view left the tree: the frame stops pointing at it.
    void onViewRemoved(CView* view);
    bool isTypeOf(std::string_view name) const override { return name == "CFrame" || CViewContainer::isTypeOf(name); }

protected:
    // Where the open field shows, in frame coordinates: its rectangle cut
    // to its containers. A frame that draws the field itself answers with
    // the box it draws.
    virtual CRect textEntryArea(const CTextEdit& field) const;
    // The offset of the typed text nearest a point of the frame; none where
    // the frame does not lay the text out itself (the caret stays).
    virtual std::optional<size_t> textEntryOffsetAt(const CTextEdit& field, const CPoint& where) const;
    // Marks dirty views of container for repainting, each cut to shown (the
    // part of the frame the container shows, in the frame's coordinates);
    // origin is the container's top left in the frame.
    void invalidateDirtyViews(CViewContainer* container, const CPoint& origin, const CRect& shown);
    void updateMouseOver(const CPoint& where, int32_t buttons);
    // An open text field takes its typed text, as Return does.
    void confirmOpenTextEntry();

    AEffGUIEditor* editor;
    void* systemWindow;
    std::unique_ptr<CFrameBackend> backend;
    CView* focusView = nullptr;
    CView* modalView = nullptr;
    CView* mouseOverView = nullptr;
    CView* dropDelegate = nullptr;
    CDropSource* currentDragSource = nullptr;
    CView* draggingView = nullptr;
    std::vector<std::string> dropFileExtensions;
    std::vector<CRect> repaintAreas;
    int32_t dragResult = 0;
    bool dropActive = true;
};
