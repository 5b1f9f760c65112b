#pragma once
// What a headless test of the master's editor starts from: the bundle's
// resources (made before the effect, which builds its editor), the idle
// timer that fires only when the test says so, and the effect. A fixture
// derives from it beside ::testing::Test and opens the editor itself.

#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"
#include "tests/master/editor/RareriBundleResources.h"
#include "tests/support/ManualIdleTimer.h"

#include <memory>

struct HeadlessMasterEditor {
    rareri::PlugEd& editor() { return *static_cast<rareri::PlugEd*>(plug->getEditor()); }

    RareriBundleResources bundle;
    ManualIdleTimer idleTimer;
    std::unique_ptr<rareri::Plug> plug = std::make_unique<rareri::Plug>(nullptr, &rareri::makeMasterEditor);
    int window = 0;
};
