// The master editor's tooltip sources.
#include "master/editor/Tooltips/MasterTooltips.h"

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "master/creators/ScaleCreators.h"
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

}  // namespace rareri
