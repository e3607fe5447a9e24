/*
 * Checks the per-thread random helpers: each new thread starts from the same state, and a random
 * point or colour takes one raw draw shared by all its components.
 */
#include <gtest/gtest.h>

#include <thread>

#include "math/Math_Random.h"

TEST(RandomMath, PointAndColourDrawOnceWithOneFactor) {
    Math::Vector2D point;
    Math::Color colour;
    int32_t afterPoint = 0, afterColour = 0;
    std::thread([&] {
        point = Core::RandomPoint(Math::Vector2D(0, 0), Math::Vector2D(32767, -32767));
        afterPoint = Core::Rand();
    }).join();
    std::thread([&] {
        colour = Core::RandomColor(Math::Color(0, 0, 0, 1), Math::Color(32767, 32767, 32767, 1));
        afterColour = Core::Rand();
    }).join();
    // The first raw value of a thread is 41: one factor 41 / 32767 for every component.
    const float r = static_cast<float>(41.0 / 32767.0);
    EXPECT_EQ(point, Math::Vector2D(32767.0f * r, -32767.0f * r));
    EXPECT_EQ(colour, Math::Color(32767.0f * r, 32767.0f * r, 32767.0f * r, 1.0f));
    // In each thread the next raw value is the second one, 18467, so each helper used exactly one
    // draw.
    EXPECT_EQ(afterPoint, 18467);
    EXPECT_EQ(afterColour, 18467);
}

TEST(RandomMath, EqualEndsGiveTheEnd) {
    Core::SeedRandom(99);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(Core::RandomPoint(Math::Vector2D(3, 4), Math::Vector2D(3, 4)), Math::Vector2D(3, 4));
        const Math::Vector2D p = Core::RandomPoint(Math::Vector2D(0, 10), Math::Vector2D(10, 0));
        // With the shared factor t, x = 10t and y = 10 - 10t, so the sum is 10 whatever the draw.
        ASSERT_FLOAT_EQ(p.x + p.y, 10.0f);  // on the segment
    }
}
