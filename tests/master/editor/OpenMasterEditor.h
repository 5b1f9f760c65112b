#pragma once
// The master effect with its editor open, headless, on the bundle's layout:
// for tests of the views on the real engine. A fixture opens it in SetUp and
// closes it in TearDown.

#include "Platform/os/BundleResources.h"
#include "Platform/os/IdleRunLoop.h"
#include "master/editor/PlugEd.h"
#include "master/engine/Plug.h"

#include <memory>
#include <string>

struct OpenMasterEditor {
    // False when the editor did not open.
    bool openEditor()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        IdleRunLoop::offerHostTimer(&timer);
        plug = std::make_unique<rareri::Plug>(host, &rareri::makeMasterEditor);
        return editor().open(&window);
    }
    void closeEditor()
    {
        plug.reset();
        IdleRunLoop::withdrawHostTimer(&timer);
        setBundleContentsFolder({});
    }
    rareri::PlugEd& editor() { return *static_cast<rareri::PlugEd*>(plug->getEditor()); }

    ManualTimerSource timer;
    audioMasterCallback host = nullptr;  // the host the effect calls; null: none
    std::unique_ptr<rareri::Plug> plug;
    int window = 0;
};
