// A change to the macro list that is not shown moves the selection that list
// keeps for its page: an insertion selects the inserted rows, any other
// change the record's macro alone; the page shows it when it comes back.
#include "tests/master/editor/Control/OpenEditor.h"

#include "master/editor/Macros/MacroList.h"
#include "master/editor/Macros/MacroTags.h"
#include "master/model/Macro.h"

#include <gtest/gtest.h>

using namespace rareri;

namespace {

const auto* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace

TEST(OtherMacroPage, FollowsTheRecordsOfItsList)
{
    OpenEditor e;
    ASSERT_TRUE(e.opened);
    choose(e, kGUIPage, 1.0f);
    for (int position = 0; position < 3; ++position) {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsertSingle, -1, position);
        insert->type = kMacroTypeBend;
        e.post(std::move(insert));
        e.step();
    }
    auto* list = e.viewWithTag<MacroList>(kGUIMacroList);
    ASSERT_NE(list, nullptr);
    const auto globalPageAfter = [&](const std::function<EDLEntryPtr()>& record) {
        choose(e, kMacroListPage, 1.0f);  // the active scale's macros shown
        e.step();
        e.post(record());
        e.step();
        choose(e, kMacroListPage, 0.0f);
        e.step();
        return std::pair{list->selectedMacros(), e.editor().selectedMacro};
    };
    const auto inserted = globalPageAfter([] {
        auto insert = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kInsert, -1, 1);
        insert->indices = {1, 2};
        for (int k = 0; k < 2; ++k) insert->macros.push_back(std::make_unique<Macro>(kMacroTypeBend));
        return insert;
    });
    EXPECT_EQ(inserted.first, (std::vector<int>{1, 2})) << "an insertion";
    EXPECT_EQ(inserted.second, 1) << "an insertion";
    const auto pasted = globalPageAfter([] {
        auto paste = std::make_unique<MacroListEDLEntry>(MacroListEDLEntry::kPaste, -1, 3);
        paste->macros.push_back(std::make_unique<Macro>(kMacroTypeTranspose));
        return paste;
    });
    EXPECT_EQ(pasted.first, (std::vector<int>{3})) << "a paste";
    EXPECT_EQ(pasted.second, 3) << "a paste";
}
