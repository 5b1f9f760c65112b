// Cancelling an open desktop dialog: the program is killed without the UI
// thread waiting for it, reaped on a thread of its own, and never answers.
#include "Platform/os/DesktopFileDialogs.h"

#include "tests/Platform/os/HeldDialog.h"
#include "tests/Platform/os/TemporaryHome.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <memory>

namespace {

TEST(DesktopFileDialogsThreads, CancellingKillsTheProgramAndItsChildrenAndReapsThem)
{
    TemporaryHome home;
    HeldDialog held(home.path() + "/bin");
    auto dialogs = std::make_unique<DesktopFileDialogs>();
    bool answered = false;
    int frame = 0;
    FileDialogRequest r;
    r.parent = &frame;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(dialogs->start(r, [&](const std::vector<std::string>&) { answered = true; }));
        held.waitUntilRunning();
        dialogs->cancel(&frame);
        EXPECT_FALSE(dialogs->isOpen());
        held.waitUntilEnded();  // the shell and the reader it started
        dialogs->poll();
    }
    // The service that goes with its host ends an open dialog too.
    ASSERT_TRUE(dialogs->start(r, [&](const std::vector<std::string>&) { answered = true; }));
    held.waitUntilRunning();
    dialogs.reset();
    held.waitUntilEnded();
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a dialog program was left to reap";
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(answered);
}

}  // namespace
