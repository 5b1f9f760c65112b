#pragma once
// A master effect with its editor built from the bundle's resources, and one
// editor area of the test's kind on that editor.

#include "Platform/os/BundleResources.h"
#include "master/editor/PlugEd.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

template <class Area>
struct AreaFixture : ::testing::Test {
    AreaFixture()
    {
        setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
        plug = std::make_unique<Plug>(nullptr, &makeMasterEditor);
        area = std::make_unique<Area>(editor());
    }
    ~AreaFixture() override
    {
        area.reset();
        plug.reset();
        setBundleContentsFolder({});
    }
    PlugEd& editor() { return static_cast<PlugEd&>(*plug->getEditor()); }

    std::unique_ptr<Plug> plug;
    std::unique_ptr<Area> area;
};
