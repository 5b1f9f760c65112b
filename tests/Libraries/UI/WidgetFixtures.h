#pragma once
// Pieces of the widget tests: an editor whose display texts the test sets,
// a listener that logs what controls report, a headless frame whose pointer
// the test moves, and what a cached text bitmap shows.

#include "Libraries/UI/Editor/VGEditor.h"
#include "Platform/gl/GLTestSupport.h"
#include "Libraries/UI/Widgets/Text/TextLabels.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CControlListener.h"
#include "Platform/kit/CFrame.h"
#include "Platform/kit/HeadlessFrameBackend.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

class FakeEditor : public VGEditor {
public:
    FakeEditor() : VGEditor(nullptr, 400, 300) {}
    void getDisplayText(int tag, char* text, int, int) override
    {
        std::strncpy(text, texts[tag].c_str(), 255);
        text[255] = 0;
    }
    void setParameterFromText(int tag, const char* text, bool) override { typed.emplace_back(tag, text); }
    std::map<int, std::string> texts;
    // The texts typed into fields, with their tags, as they were applied.
    std::vector<std::pair<int, std::string>> typed;
};

struct ReportLog : CControlListener {
    void valueChanged(CControl* control) override { reports.emplace_back(control->getTag(), control->getValue()); }
    void controlBeginEdit(CControl*) override { ++begins; }
    void controlEndEdit(CControl*) override { ++ends; }
    std::vector<std::pair<int, float>> reports;
    int begins = 0;
    int ends = 0;
};

// A 400 x 300 frame without a window; the pointer is where the test puts it.
struct HeadlessFrame {
    HeadlessFrame() : frame(new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr)) {}
    ~HeadlessFrame() { frame->forget(); }
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;
    HeadlessFrameBackend& backend() { return *static_cast<HeadlessFrameBackend*>(frame->getBackend()); }
    void movePointer(CCoord x, CCoord y) { backend().pointer = CPoint{x, y}; }
    CFrame* frame;
};

// The text and colour a cached text bitmap was made from.
struct LabelShown {
    std::string text;
    uint32_t colour = 0;
};
inline LabelShown labelOf(const CDIB* bitmap)
{
    StaticTextLabelCache& cache = StaticTextLabelCache::getInstance();
    std::lock_guard<std::mutex> guard(cache.mutex);
    for (const auto& entry : cache.entries)
        if (bitmap && entry.bitmap == bitmap) return {entry.key.text, uint32_t(entry.key.colour)};
    return {};
}
