// The private drag data of tuning-table rows, written and read back; data of
// another product or of the wrong shape is refused whole.
#include "master/editor/TuningTable/TuningDragData.h"

#include "master/engine/Plug.h"
#include "tests/master/engine/PlugTestSupport.h"
#include "tests/master/editor/ListedDrag.h"

#include <gtest/gtest.h>

#include <cJSON.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

std::optional<std::vector<int>> read(Plug& plug, const std::string& text)
{
    return readTuningTableDragData(plug, text.data(), int(text.size()));
}

// The header of plug with "tuningtable" set to the given JSON.
std::string withSteps(Plug& plug, const char* steps)
{
    cJSON* tree = plug.createHeaderJSON();
    cJSON_AddItemToObject(tree, "tuningtable", cJSON_Parse(steps));
    char* printed = cJSON_PrintUnformatted(tree);
    std::string text(printed);
    cJSON_free(printed);
    cJSON_Delete(tree);
    return text;
}

}  // namespace

TEST(TuningDragData, WrittenStepsReadBackInTheirOrder)
{
    Plug plug(nullptr);
    for (const std::vector<int>& steps : {std::vector<int>{0}, {12}, {3, 2, 1, 0}, {2048}}) {
        const auto text = writeTuningTableDragText(plug, steps);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->back(), '}');  // no terminating NUL is part of the data
        EXPECT_EQ(read(plug, *text), steps);
    }
    EXPECT_FALSE(writeTuningTableDragText(plug, {}));
}

// The data of every step of the table reads; a longer text is refused
// before it is parsed, whatever it holds.
TEST(TuningDragData, TextsLongerThanEveryStepsDataAreRefused)
{
    Plug plug(nullptr);
    std::vector<int> every(kLargestTableStep + 1);
    for (int s = 0; s <= kLargestTableStep; ++s) every[size_t(s)] = s;
    EXPECT_EQ(read(plug, *writeTuningTableDragText(plug, every)), every);
    std::string ones = "[1";
    while (ones.size() < size_t(kMaxTuningDragBytes)) ones += ",1";
    EXPECT_FALSE(read(plug, withSteps(plug, (ones + "]").c_str())));
}

TEST(TuningDragData, ForeignOrMalformedDataIsRefused)
{
    Plug plug(nullptr);
    const std::string foreign =
        R"({"plug":"0x1","brandname":"Other","plugname":"Other Plug","progname":"x","tuningtable":[1]})";
    // Another product that happens to share the program name.
    cJSON* header = plug.createHeaderJSON();
    cJSON_ReplaceItemInObject(header, "plugname", cJSON_CreateString("Other Plug"));
    cJSON_ReplaceItemInObject(header, "plug", cJSON_CreateString("0x1"));
    cJSON_AddItemToObject(header, "tuningtable", cJSON_Parse("[1]"));
    char* printed = cJSON_PrintUnformatted(header);
    const std::string sameProgram(printed);
    cJSON_free(printed);
    cJSON_Delete(header);
    const std::string cases[] = {
        foreign,
        sameProgram,
        "",
        "not json",
        R"([1, 2])",
        withSteps(plug, "1"),
        withSteps(plug, "[]"),
        withSteps(plug, R"([1, "2"])"),
        withSteps(plug, "[1.5]"),
        withSteps(plug, "[-1]"),
        withSteps(plug, "[2049]"),
        withSteps(plug, "[1e300]"),
    };
    for (const std::string& text : cases) EXPECT_FALSE(read(plug, text)) << text;
    EXPECT_FALSE(readTuningTableDragData(plug, nullptr, 4));
    // Cut short: the length given is what counts, not a terminator.
    const std::string whole = *writeTuningTableDragText(plug, {1, 2});
    EXPECT_FALSE(readTuningTableDragData(plug, whole.data(), int(whole.size()) - 2));
}

// A drag's rows are those of its first private item that reads as rows of
// this product; files and foreign or damaged items are passed over.
TEST(TuningDragData, ADragGivesItsFirstItemThatReads)
{
    Plug plug(nullptr);
    ListedDrag drag;
    EXPECT_FALSE(draggedTuningTableSteps(&drag, plug));
    EXPECT_FALSE(draggedTuningTableSteps(nullptr, plug));
    drag.add(CDragContainer::kFile, "/tmp/a.kbm");
    drag.add(CDragContainer::kPrivate, withSteps(plug, "[1, -2]"));
    drag.add(CDragContainer::kPrivate, "not json");
    EXPECT_FALSE(draggedTuningTableSteps(&drag, plug));
    drag.add(CDragContainer::kPrivate, *writeTuningTableDragText(plug, {4, 2}));
    drag.add(CDragContainer::kPrivate, *writeTuningTableDragText(plug, {7}));
    EXPECT_EQ(draggedTuningTableSteps(&drag, plug), (std::vector<int>{4, 2}));
}

TEST(TuningDragPicture, NamesTheDraggedStepsWithRunsShortened)
{
    const struct {
        std::vector<int> steps;
        int stepCount;
        const char* text;
    } cases[] = {
        {{0}, 12, "Step Tonic"},
        {{12}, 12, "Step Period"},
        {{5, 3}, 12, "Steps 3, 5"},
        {{4, 3}, 12, "Steps 3, 4"},
        {{3, 4, 5, 7}, 12, "Steps 3-5, 7"},
        {{12, 11, 10, 0, 1, 2, 2}, 12, "Steps Tonic-2, 10-Period"},
        {{3, 2, 1, 0}, 3, "Steps Tonic-Period"},
        {{-1, 13}, 12, ""},
        {{}, 12, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(tuningDragPictureText(c.steps, c.stepCount), c.text);
}
