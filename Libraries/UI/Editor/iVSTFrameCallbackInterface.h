#pragma once
// How an editor and the host view that shows it talk to each other.

class iVSTFrameCallbackInterface {
public:
    virtual ~iVSTFrameCallbackInterface() = default;
    // The tag of the parameter control at the point; tag stays as it was when
    // there is none.
    virtual void getTagAt(int x, int y, int& tag) = 0;
    // Requests about the editor's frame. Kinds: 0 a mouse-down on a tagged
    // control (arg: the tag; a non-zero answer consumes the click), 1 the
    // editor's size changed, 2 the editor is being destroyed, 3 the frame lost
    // focus.
    virtual int frameRequest(int kind, int arg = 0) = 0;
    // An OpenGL frame's clock is about to draw: the editor's tick runs here,
    // once per frame, under the OpenGL context lock.
    virtual void frameWillDraw() {}
};
