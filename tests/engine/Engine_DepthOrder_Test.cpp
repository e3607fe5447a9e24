// The depth order of the render queue's sorts, checked with the standard
// library's debug mode on in this file: it must be a strict weak ordering for
// every float, NaN included, or the sorts may leave their range.
// Nothing here may pass a standard container to code built without debug
// mode, so this file includes only the order itself.
#define _GLIBCXX_DEBUG 1

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/Engine_DepthOrder.h"

namespace {

using Engine::DepthBefore;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(DepthOrder, IsAStrictWeakOrderingOverEveryKindOfFloat) {
    const std::vector<float> values = {kNaN, -kNaN, -kInf, -FLT_MAX, -1.0f, -0.0f, 0.0f,
                                       FLT_TRUE_MIN, 1.0f, FLT_MAX, kInf};
    auto equivalent = [](float a, float b) { return !DepthBefore(a, b) && !DepthBefore(b, a); };
    for (float a : values) {
        EXPECT_FALSE(DepthBefore(a, a)) << a;
        for (float b : values) {
            EXPECT_FALSE(DepthBefore(a, b) && DepthBefore(b, a)) << a << " " << b;
            for (float c : values) {
                EXPECT_FALSE(DepthBefore(a, b) && DepthBefore(b, c) && !DepthBefore(a, c)) << a << " " << b << " " << c;
                EXPECT_FALSE(equivalent(a, b) && equivalent(b, c) && !equivalent(a, c)) << a << " " << b << " " << c;
            }
        }
    }
    // NaN is the farthest: before every number, infinities included.
    EXPECT_TRUE(DepthBefore(kNaN, -kInf));
    EXPECT_FALSE(DepthBefore(-kInf, kNaN));
}

TEST(DepthOrder, SortsWithNaNsStayInRangeAndOrderTheNumbers) {
    // Long enough for the unstable sort's partitioning and insertion passes.
    std::vector<float> depths;
    for (int i = 0; i < 700; ++i) depths.push_back(i % 5 == 0 ? kNaN : static_cast<float>((i * 37) % 101) - 50.0f);
    for (bool stable : {false, true}) {
        std::vector<float> sorted = depths;
        if (stable)
            std::stable_sort(sorted.begin(), sorted.end(), DepthBefore);
        else
            std::sort(sorted.begin(), sorted.end(), DepthBefore);
        const auto firstNumber = std::find_if(sorted.begin(), sorted.end(), [](float d) { return !std::isnan(d); });
        EXPECT_EQ(firstNumber - sorted.begin(), 140) << "stable " << stable;
        EXPECT_TRUE(std::is_sorted(firstNumber, sorted.end())) << "stable " << stable;
        EXPECT_EQ(std::count_if(firstNumber, sorted.end(), [](float d) { return std::isnan(d); }), 0);
    }
}

}  // namespace
