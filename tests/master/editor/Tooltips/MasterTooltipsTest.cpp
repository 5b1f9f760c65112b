// The master editor's tooltips read the active scale and the creators.
#include "master/editor/Tooltips/MasterTooltips.h"

#include "Platform/os/BundleResources.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/PlugEd.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <gtest/gtest.h>

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

TEST(MasterTooltips, FollowTheActiveScaleAndTheCreatorsDescriptions)
{
    setBundleContentsFolder(std::string(ORVIX_RARERI_BUNDLE) + "/Contents");
    {
        Plug plug(nullptr, &makeMasterEditor);
        PlugEd& editor = static_cast<PlugEd&>(*plug.getEditor());
        EXPECT_NE(masterTooltipText(editor, 2012).find("the period as a ratio"), std::string::npos);
        EXPECT_NE(masterTooltipText(editor, 2011).find("step interval as ratio"), std::string::npos);
        ScaleCreators& creators = plug.scaleCreators();
        for (int c = 0; c < creators.creatorCount(); ++c)
            for (int p = 0; p < creators.parameterCount(c); ++p)
                EXPECT_EQ(masterTooltipText(editor, kCreatorTagBase + 1000 * c + p),
                          creators.creator(c)->parameterEntry(p).description);
        EXPECT_EQ(masterTooltipText(editor, kCreatorTagBase + 1000 * creators.creatorCount()), "");
    }
    setBundleContentsFolder({});
}

}  // namespace
