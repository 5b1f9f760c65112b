// Building an editor's views from a 2,000-element layout (parsed before the
// timing, as the reader has its own benchmark), and routing one parameter
// value to its controls among them.

#include "Libraries/PlugBase/ParameterRegistry.h"
#include "Libraries/UI/Editor/VGEditor.h"
#include "Libraries/UI/Layout/Xml.h"
#include "Platform/kit/CFrame.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// 40 containers of 49 controls each, every control tagged; the kinds of
// the layout table that products use most.
std::string bigLayout()
{
    // kinds[n % 7] cycles through these seven by the running control count.
    const char* kinds[] = {"CKickButton", "CTextLabel", "CHorizontalSlider", "COnOffButton",
                           "CKnob",       "CTextEdit",  "COptionMenu"};
    std::string text = "<ui>\n";
    int n = 0;
    // 40 containers of 49 controls are 1,960 controls plus 40 containers: 2,000 elements inside
    // the root.
    for (int c = 0; c < 40; ++c) {
        text += "<CGViewContainer x=\"0\" _y=\"2\" width=\"800\" height=\"20\">\n";
        // Tags repeat every 64 controls, so kBench17 falls on controls 17, 81, ..., 1937: 31
        // controls.
        for (int i = 0; i < 49; ++i, ++n)
            text += std::string("<") + kinds[n % 7] + " _x=\"1\" y=\"0\" width=\"15\" height=\"18\" tag=\"kBench" +
                    std::to_string(n % 64) + "\" txt=\"Label\"/>\n";
        text += "</CGViewContainer>\n";
    }
    return text + "</ui>\n";
}

class BenchEditor : public VGEditor {
public:
    BenchEditor() : VGEditor(nullptr, 800, 1000) {}
    void openFrame() { frame = createFrame(CRect(0, 0, 800, 1000), nullptr); }
};

void registerBenchTags()
{
    // The lambda runs only on the first call, so both benchmarks share one registration, made
    // before their layouts are parsed or loaded.
    static bool done = [] {
        std::string names = "kBench0=0";
        for (int i = 1; i < 64; ++i) names += ", kBench" + std::to_string(i);
        registerParameterNames(names.c_str());
        return true;
    }();
    (void)done;
}

void BM_BuildViewsOf2000Elements(benchmark::State& state)
{
    registerBenchTags();
    std::string text = bigLayout();
    // The text is copied into a mutable buffer, as the reader changes its text in place.
    std::vector<char> buffer(text.begin(), text.end());
    XmlNode* root = xmlParseText(buffer.data(), buffer.size());
    BenchEditor editor;
    for (auto _ : state) {
        // Each round builds into a fresh frame; closing is done with timing paused, so teardown is
        // not counted.
        editor.openFrame();
        editor.buildViews(root->child, editor.getFrame(), editor.getFrame(), &editor);
        editor.afterLayoutBuilt();
        benchmark::DoNotOptimize(editor.getControlCount());
        state.PauseTiming();
        editor.close();
        state.ResumeTiming();
    }
    xmlFree(root);
}
BENCHMARK(BM_BuildViewsOf2000Elements)->Unit(benchmark::kMillisecond);

void BM_RouteOneParameterAmong2000Controls(benchmark::State& state)
{
    registerBenchTags();
    std::string text = bigLayout();
    BenchEditor editor;
    editor.openFrame();
    // Parsing and building happen here, once, outside the timed loop.
    editor.loadLayoutText(text.data(), text.size());
    float value = 0;
    for (auto _ : state) {
        editor.setParameter(17, value);
        value = value > 0.5f ? 0 : 0.75f;
    }
    editor.close();
}
BENCHMARK(BM_RouteOneParameterAmong2000Controls);

}  // namespace
