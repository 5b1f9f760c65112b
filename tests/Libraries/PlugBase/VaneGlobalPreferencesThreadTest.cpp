#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "Libraries/PlugBase/VaneGlobalPreferences.h"
#include "Platform/os/TemporaryHome.h"

// The edit worker and the main thread share one instance: setters replace
// items while readers hold what they were given, which must be copies.
TEST(VaneGlobalPreferencesThread, ReadersAndWritersShareOneInstance)
{
    TemporaryHome home;
    VaneGlobalPreferences prefs("org.orvix.test", 50000);
    prefs.loadSchema(R"({"Mode": {"datatype": 2, "value": "A", "values": ["A", "B"]},
                       "Primes": {"datatype": 3, "value": [2, 3]}})");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i) {
            prefs.setString("Mode", i % 2 ? "A" : "B");
            cJSON* primes = cJSON_CreateIntArray(&i, 1);
            prefs.setJSON("Primes", primes);
        }
        done = true;
    });
    int reads = 0;
    while (!done.load() || reads == 0) {
        auto mode = prefs.getString("Mode");
        ASSERT_TRUE(mode && (*mode == "A" || *mode == "B"));
        JsonPtr primes = prefs.findValue("Primes");
        ASSERT_TRUE(cJSON_IsArray(primes.get()));
        std::this_thread::yield();
        EXPECT_TRUE(cJSON_IsArray(primes.get()));  // still ours after the writer moved on
        ++reads;
    }
    writer.join();
    EXPECT_EQ(prefs.getString("Mode"), "A");
}
