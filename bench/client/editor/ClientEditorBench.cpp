// The client editor's open (the budget is 300 ms) and one idle step of an
// open editor with nothing changed (it runs every 10 ms: 1 % of a core is
// 100 us a step).
#include "Platform/os/BundleResources.h"
#include "client/editor/PlugEd.h"
#include "client/engine/Plug.h"

#include <benchmark/benchmark.h>

namespace {

intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

struct Setup {
    Setup() { setBundleContentsFolder(std::string(ORVIX_CLIENT_BUNDLE) + "/Contents"); }
};

void BM_ClientEditorOpen(benchmark::State& state)
{
    static Setup setup;
    midiclient::Plug plug(silentHost, &midiclient::makeClientEditor);
    AEffEditor* editor = plug.getEditor();
    int window = 0;
    for (auto _ : state) {
        editor->open(&window);
        editor->close();
    }
}
BENCHMARK(BM_ClientEditorOpen)->Unit(benchmark::kMillisecond);

void BM_ClientEditorIdle(benchmark::State& state)
{
    static Setup setup;
    midiclient::Plug plug(silentHost, &midiclient::makeClientEditor);
    AEffEditor* editor = plug.getEditor();
    int window = 0;
    editor->open(&window);
    for (auto _ : state) editor->idle();
    editor->close();
}
BENCHMARK(BM_ClientEditorIdle)->Unit(benchmark::kMicrosecond);

}  // namespace
