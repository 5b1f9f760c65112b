// The shared random generator: the exact classic sequence and draws from
// several threads at once.

#include <gtest/gtest.h>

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

TEST(Random, ConcurrentDrawsStayInRange)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<double>> drawn(4, std::vector<double>(2048));
    for (size_t t = 0; t < drawn.size(); ++t)
        threads.emplace_back([&drawn, t] {
            for (int round = 0; round < 4; ++round) {
                fillRandomBipolar(drawn[t].data(), 1024);
                for (int i = 1024; i < 2048; ++i) drawn[t][static_cast<size_t>(i)] = randomBipolar();
            }
        });
    for (auto& thread : threads) thread.join();
    for (const auto& values : drawn)
        for (double v : values) {
            ASSERT_GT(v, -1.0);
            ASSERT_LT(v, 1.0);
        }
}

}  // namespace
