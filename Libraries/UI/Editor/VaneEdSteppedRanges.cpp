// Controls of stepped parameters show the step number (the plain value for
// integer steps, the count of sixes or twelves less one for those curves),
// so their range and drag steps are in step numbers too: one step of the
// parameter is one unit of the control.
#include "Libraries/UI/Editor/VaneEd.h"
#include "Libraries/PlugBase/PlugBaseJSON.h"
#include "Libraries/UI/Widgets/Text/CTTText.h"
#include "Platform/kit/CControl.h"

float VaneEd::stepNumberOf(int tag, float plain) const
{
    switch (plug->getCurve(tag)) {
        case 7: return plain / 12.0f - 1.0f;
        case 5: return plain / 6.0f - 1.0f;
        default: return plain;
    }
}

float VaneEd::controlValueOf(int tag, float normalised) const
{
    if (!plug || !isHostParameter(tag)) return normalised;
    const int64_t curve = plug->getCurve(tag);
    if (curve != 4 && curve != 5 && curve != 7) return normalised;
    return stepNumberOf(tag, plug->toPlain(tag, normalised));
}

void VaneEd::afterLayoutBuilt()
{
    VGEditor::afterLayoutBuilt();
    if (!plug) return;
    for (int i = 0; i < getControlCount(); ++i) {
        CControl* control = getControl(i);
        const int tag = getTagOfIndex(i);
        if (!control || !isHostParameter(tag)) continue;
        const int64_t curve = plug->getCurve(tag);
        if (curve != 4 && curve != 5 && curve != 7) continue;
        const float low = stepNumberOf(tag, plug->getMinimum(tag));
        const float high = stepNumberOf(tag, plug->getMaximum(tag));
        control->setMin(low);
        control->setMax(high);
        if (auto* field = dynamic_cast<CTTText*>(control)) field->setSnap(1.0f, int(high - low), 1.0f);
    }
}
