/*
 * Passes the host's idle, key and wheel calls to the frame while one is open, and sends parameter
 * edit gestures to the effect when it is an AudioEffectX.
 */
#include "Platform/kit/AEffGUIEditor.h"

#include "Platform/kit/CFrame.h"
#include "Platform/vst2/AudioEffectX.h"

#include <atomic>

namespace {
// One knob mode for every editor of the process, atomic so any thread can set and read it.
std::atomic<int32_t> knobMode{kCircularMode};
}

void AEffGUIEditor::idle()
{
    if (frame) frame->idle();
}

// The frame returns 1 when a view took the key; with no frame the key counts as not taken.
bool AEffGUIEditor::onKeyDown(VstKeyCode& key) { return frame && frame->onKeyDown(key) == 1; }

bool AEffGUIEditor::onKeyUp(VstKeyCode& key) { return frame && frame->onKeyUp(key) == 1; }

bool AEffGUIEditor::onWheel(float distance)
{
    if (!frame) return false;
    // The frame takes window positions, as from its own window's events.
    return frame->onWheel(frame->getBackend()->getPointerPosition(), kMouseWheelAxisY, distance, 0);
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode.store(mode);
    return true;
}

int32_t AEffGUIEditor::getKnobMode() { return knobMode.load(); }

void AEffGUIEditor::beginEdit(int32_t index)
{
    // Effects of other types get no edit gestures.
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (auto* fx = dynamic_cast<AudioEffectX*>(effect)) fx->endEdit(index);
}
