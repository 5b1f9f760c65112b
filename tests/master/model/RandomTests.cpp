// The shared random generator: the exact classic sequence, runs replayed
// from their state, and draws from several threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "master/model/Random.h"

using namespace rareri;

namespace {

// Runs first in this process: nothing has drawn yet.
TEST(Random, FirstBipolarDrawOfTheProcess)
{
    EXPECT_NEAR(randomBipolar(), -0.429238202, 1e-9);
    EXPECT_NEAR(randomBipolar(), 2 * 0.253358189 - 1, 1e-9);  // the sequence continues
}

TEST(Random, SequenceFromASeedOfMinusOne)
{
    const double expected[] = {0.285380899, 0.253358189, 0.0934685310, 0.608496891, 0.903420260};
    int64_t seed = -1;
    for (double value : expected) EXPECT_NEAR(randomUniform(&seed), value, 1e-9);
    int64_t zero = 0;  // the same as -1
    EXPECT_NEAR(randomUniform(&zero), expected[0], 1e-9);
}

// A run taken for a caller is replayed from its state exactly as the
// process-wide generator would have drawn it, and the generator goes on
// after it.
TEST(Random, ARunTakenReplaysTheDrawsItSkips)
{
    const RandomState here = takeRandomBipolarRun(0);
    std::vector<double> drawn(3000);
    for (double& value : drawn) value = randomBipolar();
    RandomReplay replay(here);
    for (double value : drawn) ASSERT_EQ(replay.nextBipolar(), value);

    const RandomState run = takeRandomBipolarRun(2048);
    const double after = randomBipolar();
    RandomReplay again(run);
    for (int i = 0; i < 2048; ++i) again.nextBipolar();
    EXPECT_EQ(again.nextBipolar(), after);
    EXPECT_TRUE(isRandomStateValid(run));
}

// Runs taken on several threads at once while others draw single values:
// every run is whole (its replay stays in range) and no two overlap.
TEST(Random, ConcurrentRunsAndDraws)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<double>> firsts(4);
    for (size_t t = 0; t < firsts.size(); ++t)
        threads.emplace_back([&firsts, t] {
            for (int round = 0; round < 8; ++round) {
                RandomReplay run(takeRandomBipolarRun(1024));
                firsts[t].push_back(run.nextBipolar());
                for (int i = 1; i < 1024; ++i) {
                    const double v = run.nextBipolar();
                    ASSERT_GT(v, -1.0);
                    ASSERT_LT(v, 1.0);
                }
                for (int i = 0; i < 100; ++i) ASSERT_LT(std::fabs(randomBipolar()), 1.0);
            }
        });
    for (auto& thread : threads) thread.join();
    std::vector<double> all;
    for (const auto& values : firsts) all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

}  // namespace
