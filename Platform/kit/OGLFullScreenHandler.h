#pragma once
// What an editor says about leaving full screen: asked before the
// full-screen window closes (true keeps it open) and told once it closed.

class OGLFullScreenHandler {
public:
    virtual bool refuseLeave() = 0;
    virtual void didLeave() = 0;

protected:
    ~OGLFullScreenHandler() = default;
};
