#pragma once
// The VST 2 editor base: what an effect and its host view ask of an editor.
// The framework's editor derives from it; the effect owns its editor.

#include "Platform/vst2/VstRecords.h"

#include <atomic>

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // The editor's rectangle; false (and *rect null) when it has none.
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    // Opens the editor on a parent window given by the host.
    virtual bool open(void* parentWindow)
    {
        systemWindow.store(parentWindow);
        return true;
    }
    // Closes the editor's window; the editor object stays alive.
    virtual void close() { systemWindow.store(nullptr); }
    // The effect's worker asks this while the host thread opens and closes.
    virtual bool isOpen() { return systemWindow.load() != nullptr; }
    // Called every 10 ms on the main thread by the shared idle timer.
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(int32_t /*mode*/) { return false; }
    // The effect reports a parameter value (or an editor notice such as -1002)
    // so that the editor shows it; may be called from any thread.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}

    AudioEffect* getEffect() { return effect; }

protected:
    AudioEffect* effect;
    std::atomic<void*> systemWindow{nullptr};
};
