// Any bytes as the "settings" object of a saved state: what is read stays in
// the editor's ranges, and writing it and reading it back gives the same
// settings.
#include "master/editor/Control/ViewSettings.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace rareri;

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

bool within(int v, int lowest, int highest) { return v >= lowest && v <= highest; }

bool inRange(const ViewSettings& s, int scales)
{
    return within(s.selectedMacro, -1, 291) && within(s.valueDisplay, 0, 1) && within(s.intervalDisplay, 0, 2) &&
           within(s.intervalMeasure, 0, 1) && within(s.uiLayoutMode, 0, 1) && within(s.lastUILayoutMode, 0, 1) &&
           within(s.tableMode, 0, 1) && within(s.uiPage, 0, 2) && within(s.uiGraphDisplay, 0, 1) &&
           within(s.uiCreatorDisplay, 0, 1) && within(s.labelDisplay, 0, 2) && within(s.refLabelDisplay, 0, 1) &&
           within(s.snapSource, 0, 2) && within(s.harmonicType, 0, 2) && within(s.circleGraphInner, 0, 2) &&
           within(s.midiConvertSrcScale, -1, scales - 1) && within(s.midiConvertDestScale, -1, scales - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int scales = 1 + data[0] % 8;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Json settings(cJSON_Parse(text.c_str()), &cJSON_Delete);
    ViewSettings read;
    readViewSettings(settings.get(), read, scales);
    if (!inRange(read, scales)) std::abort();

    Json written(cJSON_CreateObject(), &cJSON_Delete);
    writeViewSettings(read, written.get());
    ViewSettings again;
    again.displayHarmonics.set(7);  // every key is written, so nothing of this survives
    readViewSettings(written.get(), again, scales);
    if (!(read == again)) std::abort();
    return 0;
}
