#pragma once
// Benchmark set-up shared by the engine's and the editor's benchmarks: the
// active scale gets a number of steps and the global list that many Bend
// macros, each moving one step by 81/80 and driven half way.

#include "master/engine/Plug.h"

#include <chrono>
#include <memory>

namespace rareri {

inline void addStepsAndBendMacros(Plug& plug, int steps, int macroCount)
{
    auto waitIdle = [&plug] { plug.waitForIdle(std::chrono::seconds(60)); };
    waitIdle();
    plug.postEntry(std::make_unique<StepsEDLEntry>(0, steps, true));
    for (int m = 0; m < macroCount; ++m) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, m);
        insert->type = kMacroTypeBend;
        plug.postEntry(std::move(insert));
    }
    waitIdle();
    for (int m = 0; m < plug.macros.count(); ++m) {
        plug.macros.macros[static_cast<size_t>(m)]->stepMods = {StepMod{Ratio{81.0, 80.0}, {m % steps}}};
        plug.setParameter(kGlobalMacroParamOffset + m, 0.5f);
    }
    waitIdle();
    plug.clearHistories();
}

}  // namespace rareri
