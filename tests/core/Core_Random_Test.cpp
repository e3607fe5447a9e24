/*
 * Checks the per-thread pseudo-random generator. It covers the fixed opening sequence of a fresh
 * thread and shows that each helper consumes exactly one raw value. It also checks how
 * RandomInteger and RandomFloat map a raw value in 0..32767 onto their ranges. SeedForNext inverts
 * the generator's step, so a test can force the next raw value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "core/Core_Random.h"

namespace {

// Runs body on a fresh thread, whose generator starts at 1.
void OnFreshThread(const std::function<void()>& body) {
    std::thread thread(body);
    thread.join();
}

// The seed whose next raw value is v.
uint32_t SeedForNext(int32_t v) {
    const uint32_t a = 214013u;
    // For odd a, a*a is 1 mod 8, so the starting guess has three correct bits; each step doubles
    // them, and five steps (3, 6, 12, 24, 48) cover all 32.
    uint32_t inverse = a;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    const uint32_t next = static_cast<uint32_t>(v) << 16;
    // Solving seed*214013 + 2531011 = v<<16 puts v in the upper bits of the next state; for
    // example, v = 0 gives the seed whose next state is exactly 0.
    return (next - 2531011u) * inverse;
}

}  // namespace

TEST(Random, FreshThreadStartsAtTheUnseededSequence) {
    std::vector<int32_t> values;
    OnFreshThread([&] {
        for (int i = 0; i < 5; ++i) values.push_back(Core::Rand());
    });
    EXPECT_EQ(values, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));

    // Threads keep their own state: a second fresh thread starts again.
    int32_t first = 0;
    OnFreshThread([&] { first = Core::Rand(); });
    EXPECT_EQ(first, 41);
}

TEST(Random, FirstRandomFloatIs41Over32767) {
    float value = 0.0f;
    OnFreshThread([&] { value = Core::RandomFloat(0.0f, 1.0f); });
    EXPECT_EQ(value, static_cast<float>(41.0 / 32767.0));
}

TEST(Random, EachFunctionDrawsExactlyOnce) {
    const std::function<void()> calls[] = {
        [] { Core::RandomInteger(10); }, [] { Core::RandomInteger(0); }, [] { Core::RandomInteger(-4); },
        [] { Core::RandomFloat(0.0f, 1.0f); }, [] { Core::RandomFloat(2.0f, 2.0f); },
    };
    for (const auto& call : calls) {
        int32_t after = 0;
        OnFreshThread([&] {
            call();
            after = Core::Rand();
        });
        // 18467 is the second value of the fresh sequence. A helper that drew twice, or drew
        // nothing for n of 0 or an empty float range, would shift it.
        EXPECT_EQ(after, 18467);
    }
}

TEST(Random, RandomIntegerRoundsUpOnlyAboveOneHalf) {
    struct Case {
        int32_t raw, n, expected;
    } cases[] = {
        {0, 7, 0},
        {32767, 7, 7},
        {32767, -7, -7},
        {16384, 1, 1},  // 0.500015 rounds up
        {16383, 1, 0},  // 0.499985 rounds down
        {902, 5000001, 137638},    // x is exactly 137638.5: stays down
        {902, -5000001, -137638},
        {12345, 0, 0},
        {32767, INT32_MIN, INT32_MIN},
        {32767, INT32_MAX, INT32_MAX},  // |n| rounds up as a float; the result stays within n
    };
    for (const Case& c : cases) {
        Core::SeedRandom(SeedForNext(c.raw));
        EXPECT_EQ(Core::RandomInteger(c.n), c.expected) << "raw " << c.raw << " n " << c.n;
    }
}

TEST(Random, RandomIntegerEndsAreHalfAsLikely) {
    Core::SeedRandom(1);
    int counts[4] = {};
    const int draws = 60000;
    // Rounding raw/32767*3 to the nearest integer gives 0 and 3 intervals half as wide as the
    // middle ones. The tolerance of 1000 draws is well below the 5000 gap between a one-sixth and
    // a one-quarter share.
    for (int i = 0; i < draws; ++i) {
        const int32_t v = Core::RandomInteger(3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        ++counts[v];
    }
    // Expected shares 1/6, 1/3, 1/3, 1/6.
    EXPECT_NEAR(counts[0], draws / 6, draws / 60);
    EXPECT_NEAR(counts[1], draws / 3, draws / 60);
    EXPECT_NEAR(counts[2], draws / 3, draws / 60);
    EXPECT_NEAR(counts[3], draws / 6, draws / 60);
}

TEST(Random, RandomFloatRanges) {
    Core::SeedRandom(SeedForNext(32767));
    // With reversed arguments the result still moves from the first argument toward the second:
    // raw 32767 reaches the second (0), and raw 0 stays at the first (1).
    EXPECT_EQ(Core::RandomFloat(1.0f, 0.0f), 0.0f);
    Core::SeedRandom(SeedForNext(0));
    EXPECT_EQ(Core::RandomFloat(1.0f, 0.0f), 1.0f);
    Core::SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const float v = Core::RandomFloat(1.0f, 0.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ASSERT_EQ(Core::RandomFloat(2.5f, 2.5f), 2.5f);
        const int32_t k = Core::RandomInteger(-4);
        ASSERT_GE(k, -4);
        ASSERT_LE(k, 0);
    }
}
