// The document opener starts the desktop's opener beside the caller: the
// call returns while the opener still runs (as a viewer in the foreground
// does), the path reaches it whole, never read by a shell, and an opener
// that is missing or fails is told afterwards.
#include "Platform/os/DocumentOpener.h"
#include "tests/support/FakeDocumentOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

TEST(DocumentOpener, ReturnsWhileTheOpenerRunsAndHandsItThePathWhole)
{
    for (const std::string path : {"/tmp/Orvix Rareri.vst3/Contents/Resources/Orvix_Rareri_Manual.html",
                                   "/tmp/it's $(touch /tmp/orvix-opened) `id` \"quoted\"; *.html"}) {
        SCOPED_TRACE(path);
        FakeDocumentOpener opener;
        // The opener waits for this test to let it go: a call that waited
        // for it would never come back.
        ASSERT_TRUE(openDocumentBeside(path));
        EXPECT_EQ(opener.openedPath(), path);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/orvix-opened"));
}

TEST(DocumentOpener, TellsWhenTheOpenerIsMissingOrCannotOpenTheDocument)
{
    const struct {
        FakeDocumentOpener::Kind kind;
        OpenerFailure told;
        const char* name;
    } cases[] = {{FakeDocumentOpener::kMissing, OpenerFailure::kMissing, "no xdg-open"},
                 {FakeDocumentOpener::kFails, OpenerFailure::kFailed, "xdg-open fails"}};
    for (const auto& c : cases) {
        FakeDocumentOpener opener(c.kind);
        auto told = std::make_shared<std::promise<OpenerFailure>>();
        std::future<OpenerFailure> answer = told->get_future();
        ASSERT_TRUE(openDocumentBeside("/tmp/manual.html", [told](OpenerFailure f) { told->set_value(f); })) << c.name;
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name << ": nothing told";
        EXPECT_EQ(answer.get(), c.told) << c.name;
    }
}
