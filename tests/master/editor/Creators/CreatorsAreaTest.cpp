// The creator controls of the master's editor on the master effect: a
// parameter changed in the editor gives the scale the creator gives when run
// directly with that value, for every parameter of the six creators.
#include "master/editor/Creators/CreatorsArea.h"

#include "Libraries/PlugBase/ValueCurves.h"
#include "master/creators/ScaleCreators.h"
#include "master/editor/Creators/CreatorControlValues.h"
#include "master/editor/PlugEd.h"
#include "tests/master/editor/Creators/AreaFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Registered with gtest during static initialisation, so this environment is set up before any
// test in the binary runs.
const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct CreatorsFixture : AreaFixture<CreatorsArea> {
    void useCreator(int c)
    {
        post(*plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kCreatorSelect, 0, c));
        // The enter entry is posted only when the active scale has no scaleCache yet, so a later
        // call for another creator just changes the selection.
        if (!plug->activeScale()->scaleCache)
            post(*plug, std::make_unique<ScaleCreatorEDLEntry>(ScaleCreatorEDLEntry::kEnterScaleCreator, 0, -1));
    }
    // A control value away from the parameter's default, and the plain value
    // it stands for.
    static std::pair<float, CreatorValue> changedValue(const CreatorParamSpec& spec)
    {
        // Int parameters step one away from their default: up unless the default is already the
        // maximum, e.g. default 12 with maximum 12 gives 11. Float parameters take normalised 0.37
        // mapped through the parameter's curve. Any other type is a ratio: 0.52 gives
        // 2^((2·0.52−1)·20), about 2^0.8 ≈ 1.74 over 1.
        switch (spec.valueType) {
            case kCreatorValueInt: {
                const int v = spec.defaultValue.intValue < spec.maximum.intValue ? spec.defaultValue.intValue + 1
                                                                                 : spec.defaultValue.intValue - 1;
                return {float(v), CreatorValue::fromInt(v)};
            }
            case kCreatorValueFloat: {
                const float n = 0.37f;
                return {n, CreatorValue::fromFloat(normalisedToPlain(spec.curve, n, spec.minimum.floatValue,
                                                                     spec.maximum.floatValue))};
            }
            default: return {0.52f, CreatorValue::fromRatio(std::pow(2.0, (2.0 * 0.52f - 1.0) * 20.0), 1.0)};
        }
    }
};

TEST_F(CreatorsFixture, EachParameterChangeGivesTheScaleTheCreatorGivesDirectly)
{
    ScaleCreators& creators = plug->scaleCreators();
    ASSERT_EQ(creators.creatorCount(), 6);
    int checked = 0;
    for (int c = 0; c < creators.creatorCount(); ++c) {
        useCreator(c);
        for (int p = 0; p < creators.parameterCount(c); ++p) {
            // Each creator owns a block of 1000 tags, e.g. creator 2, parameter 3 is
            // kCreatorValueTags + 2003.
            const int tag = kCreatorValueTags + 1000 * c + p;
            const CreatorParamSpec* spec =
                creators.spec(creators.parameterGroupRow(c, p), creators.parameterGroupIndex(c, p));
            ASSERT_NE(spec, nullptr) << c << "/" << p;
            const auto [control, plain] = changedValue(*spec);

            // The reference result comes from a copy of the active scale taken under its lock,
            // with the plain value set and the creator run on the copy, so the editor's own scale
            // is left for the control to change.
            ScaleHandle direct;
            {
                std::lock_guard<Scale> lock(*plug->activeScale());
                direct.reset(new Scale(*plug->activeScale()));
            }
            creators.setParameterValue(direct, c, p, plain);
            {
                std::lock_guard<Scale> lock(*direct);
                direct->runScaleCreator(true, false, false);
            }

            EXPECT_TRUE(area->controlChanged(tag, control));
            // The control's change is applied by the worker, so the active scale is read only
            // after the worker is done.
            waitForWorker(*plug);
            std::lock_guard<Scale> lock(*plug->activeScale());
            const ScaleDefinition& made = plug->activeScale()->definition;
            ASSERT_EQ(made.octsize, direct->definition.octsize) << c << "/" << p;
            // Steps 0 through octsize inclusive are compared, so the step that closes the period
            // is checked too.
            for (int s = 0; s <= made.octsize; ++s)
                ASSERT_DOUBLE_EQ(made.stepValue(s), direct->definition.stepValue(s)) << c << "/" << p << " step " << s;
            ++checked;
        }
    }
    // Guards against a loop that passes without checking anything.
    EXPECT_GT(checked, 20);
}

TEST_F(CreatorsFixture, OptionStepsMoveAlongTheOptionsAndStopAtTheEnds)
{
    const std::vector<std::string> options{"5", "7", "12", "19"};
    const struct {
        int current, value;
        std::optional<int> next;
    } cases[] = {{7, -1, 12}, {7, -2, 5}, {19, -1, std::nullopt}, {5, -2, std::nullopt},
                 {8, -1, std::nullopt}, {7, 3, std::nullopt}};
    // A value of -1 moves to the next option and -2 to the previous one. There is no result past
    // either end, for a current value that is not an option such as 8, or for any other value such
    // as 3.
    for (const auto& c : cases)
        EXPECT_EQ(steppedCreatorOption(options, c.current, c.value), c.next) << c.current << " " << c.value;
}

TEST_F(CreatorsFixture, TagsOutsideTheCreatorsChangeNothing)
{
    ScaleCreators& creators = plug->scaleCreators();
    // One block past the last creator, one parameter past creator 0's last, and an unrelated tag
    // all name no parameter.
    EXPECT_FALSE(creatorParameterOf(creators, kCreatorValueTags + 1000 * creators.creatorCount(), kCreatorValueTags));
    EXPECT_FALSE(creatorParameterOf(creators, kCreatorValueTags + creators.parameterCount(0), kCreatorValueTags));
    EXPECT_FALSE(creatorParameterOf(creators, 99999, kCreatorValueTags));
    // Such a tag is still taken by the area, yet it leaves nothing to undo.
    EXPECT_TRUE(area->controlChanged(kCreatorValueTags + 1000 * creators.creatorCount(), 0.5f));
    waitForWorker(*plug);
    EXPECT_FALSE(plug->canUndo());
    EXPECT_FALSE(area->controlChanged(500, 1.0f));
}

TEST_F(CreatorsFixture, TheDisplayMenuSwitchesOnlyToAnotherDisplay)
{
    PlugEd& ed = editor();
    area->controlChanged(kCreatorDisplayMenu, 1.0f);
    EXPECT_EQ(ed.uiCreatorDisplay, 1);
    EXPECT_EQ(ed.creatorDisplay.load(), 1);
    // 5 is outside the display menu's choices, so the display stays at 1.
    area->controlChanged(kCreatorDisplayMenu, 5.0f);
    EXPECT_EQ(ed.uiCreatorDisplay, 1);
    area->controlChanged(kCreatorDisplayMenu, 0.0f);
    EXPECT_EQ(ed.uiCreatorDisplay, 0);
}

}  // namespace
