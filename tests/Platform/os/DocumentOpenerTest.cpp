// The document opener starts the desktop's opener beside the caller: the
// call returns while the opener still runs (as a viewer in the foreground
// does), and the path reaches it whole, never read by a shell.
#include "Platform/os/DocumentOpener.h"
#include "tests/support/FakeDocumentOpener.h"

#include <gtest/gtest.h>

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
