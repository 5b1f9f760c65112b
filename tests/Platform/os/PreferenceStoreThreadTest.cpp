#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/os/PreferenceStore.h"
#include "Platform/os/TemporaryHome.h"

// Writers of different keys in many threads and processes lose nothing:
// each write is a locked read-modify-write of the whole file.
TEST(PreferenceStoreThread, ConcurrentWritersKeepEveryKey)
{
    TemporaryHome home;
    constexpr int kThreads = 4, kKeys = 10;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int k = 0; k < kKeys; ++k) ok = writePreference("org.test", "child" + std::to_string(k), "c") && ok;
        _exit(ok ? 0 : 1);
    }
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int k = 0; k < kKeys; ++k)
                writePreference("org.test", "key" + std::to_string(t) + "-" + std::to_string(k), std::to_string(k));
        });
    for (auto& writer : writers) writer.join();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string value;
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kKeys; ++k) {
            ASSERT_TRUE(readPreference("org.test", "key" + std::to_string(t) + "-" + std::to_string(k), value));
            EXPECT_EQ(value, std::to_string(k));
        }
    for (int k = 0; k < kKeys; ++k) EXPECT_TRUE(readPreference("org.test", "child" + std::to_string(k), value));
}
