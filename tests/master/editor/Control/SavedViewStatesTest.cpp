// The views' states in the master's saved state, as a host saves and
// reopens a project again and again: one member per view, a state saved
// unchanged is as large as before, and an older state that names a view
// more than once is read by its last member.
#include "tests/master/editor/HeadlessMasterEditor.h"
#include "tests/master/engine/PlugTestSupport.h"

#include <cJSON.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

struct SavedViewStates : ::testing::Test, HeadlessMasterEditor {
    // The state's text as a host's save writes it (uncompressed).
    std::string save()
    {
        cJSON* tree = plug->createStateJSON(false);
        char* text = cJSON_PrintUnformatted(tree);
        std::string saved = text ? text : "";
        cJSON_free(text);
        cJSON_Delete(tree);
        return saved;
    }
    void load(const std::string& saved)
    {
        plug->setChunk(const_cast<char*>(saved.data()), int32_t(saved.size()), false);
        editor().idle();
    }
    // The editor's window opened and closed again, one idle step between.
    void openAndClose()
    {
        ASSERT_TRUE(editor().open(&window));
        editor().idle();
        editor().close();
    }
};

// How often each member name of the saved state's view container occurs.
std::map<std::string, int> viewMembers(const std::string& saved)
{
    std::map<std::string, int> counts;
    cJSON* tree = cJSON_Parse(saved.c_str());
    const cJSON* views =
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(tree, "settings"), "uiState");
    for (const cJSON* member = views ? views->child : nullptr; member; member = member->next)
        ++counts[member->string ? member->string : ""];
    cJSON_Delete(tree);
    return counts;
}

}  // namespace

TEST_F(SavedViewStates, SavesAndReopeningsKeepOneMemberPerView)
{
    openAndClose();
    std::string saved = save();
    for (int round = 0; round < 3; ++round) {
        load(saved);
        openAndClose();
        const std::string again = save();
        const std::map<std::string, int> members = viewMembers(again);
        EXPECT_EQ(members.count("TuningTable"), 1u) << "round " << round;
        for (const auto& [name, count] : members) EXPECT_EQ(count, 1) << name << ", round " << round;
        EXPECT_EQ(again.size(), saved.size()) << "round " << round;
        saved = again;
    }
}

TEST_F(SavedViewStates, AViewNamedTwiceIsReadByItsLastMember)
{
    openAndClose();
    cJSON* tree = cJSON_Parse(save().c_str());
    cJSON* views = cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(tree, "settings"), "uiState");
    ASSERT_NE(views, nullptr);
    cJSON_DeleteItemFromObjectCaseSensitive(views, "ScaleList");
    for (const double scroll : {0.25, 0.75}) {
        cJSON* list = cJSON_CreateObject();
        cJSON_AddNumberToObject(list, "scroll", scroll);
        cJSON_AddItemToObject(views, "ScaleList", list);
    }
    char* text = cJSON_PrintUnformatted(tree);
    cJSON_Delete(tree);
    load(text);
    cJSON_free(text);

    const std::string saved = save();
    EXPECT_EQ(viewMembers(saved)["ScaleList"], 1);
    cJSON* again = cJSON_Parse(saved.c_str());
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(
        cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(again, "settings"), "uiState"), "ScaleList");
    const cJSON* scroll = cJSON_GetObjectItemCaseSensitive(list, "scroll");
    ASSERT_TRUE(cJSON_IsNumber(scroll));
    EXPECT_EQ(scroll->valuedouble, 0.75);
    cJSON_Delete(again);
}
