#pragma once
// The VST 2 editor with a kit frame: the host's idle, key and wheel calls go
// to the frame, and the frame's edit gestures go to the effect. Derived
// editors make the frame in open and delete it in close.

#include "Platform/vst2/AEffEditor.h"

class CFrame;

// How knobs follow the mouse.
enum CKnobMode : int32_t { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

    void idle() override;
    // Keys go to the frame; true when a view took the key.
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;
    // A wheel turn from the host goes to the view under the pointer.
    bool onWheel(float distance) override;
    bool setKnobMode(int32_t mode) override;
    static int32_t getKnobMode();

    // The user starts and ends editing a parameter.
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};
