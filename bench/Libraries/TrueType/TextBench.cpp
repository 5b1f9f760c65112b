// Measuring and rendering a 40-character label with the bundle font, as a
// widget does when its text changes. Target: under 50 us.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "Libraries/TrueType/TrueTypeText.h"

namespace {

void MeasureAndRenderLabel(benchmark::State& state)
{
    std::ifstream file(ORVIX_RESOURCE_DIR "/OpenSans-Regular.TTF", std::ios::binary);
    std::vector<unsigned char> data(std::istreambuf_iterator<char>(file), {});
    stbtt_fontinfo font;
    if (data.empty() || !stbtt_InitFont(&font, data.data(), 0)) {
        state.SkipWithError("the bundle font cannot be read");
        return;
    }
    const char* label = "Harmonic 7/4 \xE2\x80\x94 968.826 cents (+31.20 Hz)";  // 40 characters
    for (auto _ : state) {
        float width;
        int height, w, h;
        measureTTString(&font, label, &width, &height, 15);
        unsigned char* bitmap = renderTTString(&font, label, &w, &h, 15, 0, 0, 0);
        benchmark::DoNotOptimize(bitmap);
        std::free(bitmap);
    }
}
BENCHMARK(MeasureAndRenderLabel)->Unit(benchmark::kMicrosecond);

}  // namespace
