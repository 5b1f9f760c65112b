// The master editor's tooltip sources.
#include "master/editor/Tooltips/MasterTooltips.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Libraries/UI/Widgets/Tables/nTable.h"
#include "Platform/kit/CControl.h"
#include "Platform/kit/CFrame.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Graphs/TuningLine.h"
#include "master/editor/Keyboard/Keyboard.h"
#include "master/editor/PlugEd.h"
#include "master/editor/Tooltips/TooltipTexts.h"
#include "master/engine/Plug.h"
#include "master/engine/RareriPreferences.h"

#include <mutex>

namespace rareri {

std::string masterTooltipText(PlugEd& editor, int tag)
{
    Plug& plug = *static_cast<Plug*>(editor.getEffect());
    TooltipSources sources;
    {
        ScaleHandle& active = plug.activeScale();
        std::lock_guard<Scale> lock(*active);
        sources.steps = active->definition.octsize;
    }
    sources.creatorDescription = [&plug](int c, int p) {
        const ScaleCreator* creator = plug.scaleCreators().creator(c);
        if (!creator || p < 0 || p >= plug.scaleCreators().parameterCount(c)) return std::string();
        return creator->parameterEntry(p).description;
    };
    sources.preferenceTooltip = [&editor](int t) {
        const int entry = editor.preferenceEntryOf(t);
        if (entry < 0) return std::string();
        return rareriPreferences().getItemTooltip(entry).value_or(std::string());
    };
    return tooltipText(tag, sources);
}

namespace {

constexpr int kKeyboardHelp = 594;
constexpr int kKeyHelp = 595;

// The view of the class under a frame point, if any, and the point in its
// parent's coordinates. The kit's deep lookup gives no view over a container
// without a child there (and a table answers itself), so the walk goes down
// one level at a time. A container may answer itself (a scroll box over its
// bars), which ends the walk; the depth is capped as well.
template <class View>
View* viewUnder(CFrame* frame, CPoint& where)
{
    constexpr int kMaxDepth = 32;
    const CViewContainer* container = frame;
    for (int depth = 0; container && depth < kMaxDepth; ++depth) {
        CView* child = container->getViewAt(where, false);
        const CRect& box = container->getViewSize();
        const CPoint inContainer(where.x - box.left, where.y - box.top);
        if (auto* found = dynamic_cast<View*>(child)) {
            where = inContainer;
            return found;
        }
        if (!child || child == container || !child->isContainer()) return nullptr;
        where = inContainer;
        container = static_cast<const CViewContainer*>(child);
    }
    return nullptr;
}

}  // namespace

int controlHelpTagAt(CFrame* frame, const CPoint& where, int controlTag)
{
    // A graph being dragged carries the dragged step's tag, not its help.
    CPoint inGraph = where;
    const TuningLine* graph = frame ? viewUnder<TuningLine>(frame, inGraph) : nullptr;
    return graph ? int(graph->helpTag()) : controlTag;
}

int helpTagAt(CFrame* frame, const CPoint& where, int controlTag)
{
    if (!frame) return controlTag;
    CPoint inTable = where;
    if (nTable* table = viewUnder<nTable>(frame, inTable)) {
        const auto* cell = dynamic_cast<const CControl*>(table->getCellViewAt(inTable));
        return cell && cell->getTag() >= 0 ? int(cell->getTag()) : controlTag;
    }
    if (controlTag != -1) return controlTag;
    CPoint inKeyboard = where;
    Keyboard* keyboard = viewUnder<Keyboard>(frame, inKeyboard);
    if (!keyboard) return -1;
    return keyboard->noteUnder(keyboard->frameToLocal(where)) >= 0 ? kKeyHelp : kKeyboardHelp;
}

}  // namespace rareri
