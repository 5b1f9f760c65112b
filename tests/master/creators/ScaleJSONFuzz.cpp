// Feeds arbitrary text to the scale reader: whatever the text, reading must
// not crash, hang or leave the scale out of range.

#include "tests/master/model/FakeEngine.h"

#include "master/creators/ScaleCreators.h"

#include <cJSON.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace rareri;

namespace {

// A failed check aborts the process rather than reporting to gtest, so the fuzzer records the
// input as a crash.
void require(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The engine and creators are built once and shared by every input, while each input gets a
    // fresh Scale.
    static FakeEngine engine;
    static ScaleCreators creators(engine);
    cJSON* root = cJSON_ParseWithLength(reinterpret_cast<const char*>(data), size);
    // Text that does not parse returns at once, so only parsed trees reach fromJSON.
    if (!root) return 0;
    Scale scale([] { return LIMConvert(); }, &engine, kScaleMacroParamOffset, &creators);
    scale.fromJSON(root);
    cJSON_Delete(root);

    const ScaleDefinition& d = scale.definition;
    require(d.octsize >= 1 && d.octsize <= kMaxStepsPerPeriod);
    require(d.mapsize >= 1 && d.mapsize <= kNumKeys);
    require(d.tonickey >= 0 && d.tonickey < kNumKeys && d.refkey >= 0 && d.refkey < kNumKeys);
    // Each of the first mapsize entries must lie in [-1, octsize), so with octsize 12 the values
    // -1 to 11 pass.
    for (int i = 0; i < d.mapsize; ++i)
        require(d.mapping[static_cast<size_t>(i)] >= -1 && d.mapping[static_cast<size_t>(i)] < d.octsize);
    require(scale.displayOrder.size() == static_cast<size_t>(kDisplayOrderSize));
    require(scale.tableRowCount() <= kDisplayOrderSize);
    for (double f : d.freqs) require(!std::isnan(f));

    // Writing the scale back out must also survive whatever was read, and the result is freed at
    // once.
    cJSON* out = scale.toJSON();
    cJSON_Delete(out);
    return 0;
}
