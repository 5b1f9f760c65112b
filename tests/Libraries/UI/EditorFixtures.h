#pragma once
// An effect and an editor for the editor tests: the effect keeps its
// parameter values, passes them on to its editor as a host would, and logs
// the window sizes it asks the host for.

#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/vst2/AudioEffectX.h"

#include <string>
#include <vector>

struct HostLog {
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::pair<int, float>> automated;
};

inline HostLog hostLog;

inline intptr_t loggingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    if (opcode == audioMasterSizeWindow) hostLog.sizes.emplace_back(index, int(value));
    if (opcode == audioMasterAutomate) hostLog.automated.emplace_back(index, opt);
    return 1;
}

class ValueEffect : public AudioEffectX {
public:
    ValueEffect() : AudioEffectX(loggingHost, 1, 8) {}
    void setParameter(int32_t index, float value) override
    {
        if (index >= 0 && index < 8) values[index] = value;
        if (editor) editor->setParameter(index, value);
    }
    float getParameter(int32_t index) override { return index >= 0 && index < 8 ? values[index] : 0; }
    VGEditor* editor = nullptr;
    float values[8] = {};
};

// An editor that builds a layout text in place of a bundle resource.
class LayoutEditor : public VGEditor {
public:
    LayoutEditor(AudioEffect* effect, int width = 400, int height = 300) : VGEditor(effect, width, height) {}
    void openText(std::string layout)
    {
        text = std::move(layout);
        openWithLayout(&window, "no such layout");
        loadLayoutText(text.data(), text.size());
    }
    std::string text;
    int window = 0;
};
