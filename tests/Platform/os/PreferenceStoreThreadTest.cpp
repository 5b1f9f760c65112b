#include <fcntl.h>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/os/Alerts.h"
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

// A domain file that is a named pipe, or far larger than preferences are, is
// refused without waiting for a writer or asking for its size in memory: the
// read finds nothing, and the next write keeps it aside and says why.
TEST(PreferenceStoreThread, APipeOrAHugeFileIsRefusedWithoutWaiting)
{
    struct Case {
        const char* what;
        bool pipe;
        const char* reason;
    };
    for (const Case& c : {Case{"a named pipe", true, "is not a regular file"},
                          Case{"a file of 2 MB", false, "is larger than 1 MB"}}) {
        TemporaryHome home;
        Alerts::getInstance().takeAll();
        const std::string path = preferenceFilePath("org.test");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        if (c.pipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << c.what;
        } else {
            TemporaryHome::writeFile(path, "{\"globals\": \"\"}");
            std::filesystem::resize_file(path, size_t(2) << 20);
        }
        std::promise<bool> found;
        std::future<bool> answer = found.get_future();
        std::thread reader([&found] {
            std::string value;
            found.set_value(readPreference("org.test", "globals", value));
        });
        const bool ended = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(ended) << c.what << ": the read waits for a writer";
        if (!ended) {
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets the waiting read end
            reader.join();
            continue;  // a write would wait the same way
        }
        reader.join();
        EXPECT_FALSE(answer.get()) << c.what;

        ASSERT_TRUE(writePreference("org.test", "MIDIMap", "m")) << c.what;
        const std::vector<Alert> shown = Alerts::getInstance().takeAll();
        ASSERT_EQ(shown.size(), 1u) << c.what;
        EXPECT_NE(shown[0].message.find(c.reason), std::string::npos) << shown[0].message;
        std::string value;
        ASSERT_TRUE(readPreference("org.test", "MIDIMap", value)) << c.what;
        EXPECT_EQ(value, "m");
    }
}
