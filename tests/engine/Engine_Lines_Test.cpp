// Circle and line nodes: the outline's points for a step, segment editing,
// the line entry they submit, and their pixels on the OpenGL device.

#include <gtest/gtest.h>

#include <cmath>

#include "Engine_LeafTestSupport.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_Lines.h"

namespace {

using Core::SmartPointer;
using TestSupport::FrameBuffer;
using TestSupport::Pixel;

void ExpectPoint(const Math::Vector3D& p, float x, float y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 1e-4f) << what;
    EXPECT_NEAR(p.y, y, 1e-4f) << what;
    EXPECT_EQ(p.z, 0.0f) << what;
}

TEST(CircleOutline, SegmentsForEachStep) {
    struct Case {
        int32_t step;
        int32_t segments;
        float lastAngle;  // where the last segment ends
    };
    const Case cases[] = {{90, 5, 360.0f}, {5, 73, 360.0f}, {7, 52, 357.0f}, {360, 2, 360.0f}, {400, 1, 0.0f}};
    for (const Case& c : cases) {
        SmartPointer<Engine::Circle> circle(CORE_NEW Engine::Circle(10.0f, c.step));
        ASSERT_EQ(circle->GetSegmentCount(), c.segments) << c.step;
        const Math::Vector3D* p = circle->GetPoints();
        // The first segment runs from (r, 0, 0) to itself; each starts where
        // the previous ended.
        ExpectPoint(p[0], 10.0f, 0.0f, "first start");
        ExpectPoint(p[1], 10.0f, 0.0f, "first end");
        for (int32_t i = 1; i < c.segments; ++i) EXPECT_EQ(p[2 * i], p[2 * i - 1]);
        const float a = c.lastAngle * 0.017453292f;
        ExpectPoint(p[2 * c.segments - 1], 10.0f * std::cos(a), 10.0f * std::sin(a), "last end");
        EXPECT_EQ(circle->color, Math::Color(1, 1, 1, 1));
        EXPECT_EQ(circle->opacity, 1.0f);
    }
    SmartPointer<Engine::Circle> square(CORE_NEW Engine::Circle(10.0f, 90));
    const Math::Vector3D* p = square->GetPoints();
    ExpectPoint(p[3], 0.0f, 10.0f, "90");
    ExpectPoint(p[5], -10.0f, 0.0f, "180");
    ExpectPoint(p[7], 0.0f, -10.0f, "270");

    // A step of 0 or below would never end: no outline.
    for (int32_t step : {0, -5}) {
        SmartPointer<Engine::Circle> circle(CORE_NEW Engine::Circle(10.0f, step));
        EXPECT_EQ(circle->GetPointCount(), 0) << step;
    }
    // Rebuilding replaces the points.
    square->BuildOutline(20.0f, 180);
    EXPECT_EQ(square->GetSegmentCount(), 3);
    ExpectPoint(square->GetPoints()[3], -20.0f, 0.0f, "rebuilt");
    // A copy has its own points.
    SmartPointer<Engine::Circle> copy(static_cast<Engine::Circle*>(square->CreateInstance()));
    square->BuildOutline(5.0f, 90);
    EXPECT_EQ(copy->GetSegmentCount(), 3);
    EXPECT_STREQ(copy->GetClassName(), "Engine::Node");
}

TEST(LinesNode, SegmentEditingStaysInsideTheSegments) {
    SmartPointer<Engine::Lines> lines(CORE_NEW Engine::Lines());
    lines->AddSegment({0, 0, 0}, {1, 0, 0}, Math::Color(1, 0, 0, 1));
    lines->AddSegment({2, 0, 0}, {3, 0, 0}, Math::Color(0, 1, 0, 1));
    lines->SetSegmentEnd(1, {9, 9, 0});
    const Math::Vector3D* p = lines->GetPoints();
    EXPECT_EQ(p[0], Math::Vector3D(0, 0, 0));
    EXPECT_EQ(p[1], Math::Vector3D(1, 0, 0));
    EXPECT_EQ(p[2], Math::Vector3D(2, 0, 0));
    EXPECT_EQ(p[3], Math::Vector3D(9, 9, 0));
    lines->SetSegmentStart(0, {5, 5, 5});
    EXPECT_EQ(*lines->GetSegmentStart(0), Math::Vector3D(5, 5, 5));
    EXPECT_EQ(lines->GetSegmentEnd(1), &p[3]);
    // The segment colour is not kept: every segment takes the node's.
    EXPECT_EQ(lines->color, Math::Color(1, 1, 1, 1));
    // Outside the segments: nothing written, nothing returned.
    for (int32_t i : {2, -1, 1000000}) {
        lines->SetSegmentStart(i, {7, 7, 7});
        lines->SetSegmentEnd(i, {7, 7, 7});
        EXPECT_EQ(lines->GetSegmentStart(i), nullptr);
        EXPECT_EQ(lines->GetSegmentEnd(i), nullptr);
    }
    EXPECT_EQ(lines->GetPointCount(), 4);

    // Saved as a plain node: points, colour and opacity are not in the record.
    Core::MemoryFile out;
    out.WriteObject(lines.Get());
    EXPECT_EQ(out.GetBuffer().GetSize(), 1 + 4 + 12 + 4 + 74);  // reference header, then the node record
    Core::MemoryFile in(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    Core::SmartPointer<Core::Object> loaded(in.ReadObject());
    EXPECT_FALSE(in.HasFailed());
    EXPECT_STREQ(loaded->GetClassName(), "Engine::Node");
}

class LinesDraw : public LeafTest::LeafScene {};

TEST_F(LinesDraw, SubmitsOneLineEntryOverItsPoints) {
    RenderFrame();
    Engine::RenderQueue& queue = root->GetRenderQueue();
    queue.Reset();
    SmartPointer<Engine::Lines> empty(CORE_NEW Engine::Lines());
    SmartPointer<Engine::Lines> one(CORE_NEW Engine::Lines());
    one->AddSegment({0, 0, 0}, {10, 0, 0}, Math::Color());
    one->color = Math::Color(1.0f, 0.0f, 0.0f, 0.2f);
    one->opacity = 0.8f;
    Place(empty, 0.0f, 0.0f);
    Place(one, 0.0f, 0.0f, -2.0f);
    root->UpdateScene(0.0f);
    empty->Draw();
    EXPECT_EQ(queue.GetTransparentCount(), 0u);
    one->Draw();
    ASSERT_EQ(queue.GetTransparentCount(), 1u);
    const Engine::RenderEntry& entry = queue.GetTransparent()[0];
    EXPECT_EQ(entry.primitiveType, 1);
    EXPECT_EQ(entry.vertexCount, 2);
    EXPECT_EQ(entry.vertexArray, &one->GetPoints()->x);
    EXPECT_EQ(entry.color, Math::Color(1.0f, 0.0f, 0.0f, 0.8f));
    EXPECT_EQ(entry.worldMatrix.m[14], -2.0f);  // the update took the parent's matrix
    EXPECT_FALSE(entry.mesh);
    queue.Reset();
    one->SetVisible(false, false);
    one->Draw();
    EXPECT_EQ(queue.GetTransparentCount(), 0u);
}

TEST_F(LinesDraw, OutlinesAndSegmentsAppearAtTheirComputedPoints) {
    const Pixel yellow{255, 255, 0};
    const Pixel cyan{0, 255, 255};
    // A diamond: the circle of radius 40 with step 90, heads-up.
    SmartPointer<Engine::Circle> circle(CORE_NEW Engine::Circle(40.0f, 90));
    circle->color = Math::Color(1, 1, 0, 0);
    circle->hudObject = true;
    Place(circle, -80.0f, 40.0f);
    // A five-degree circle through the camera.
    SmartPointer<Engine::Circle> round(CORE_NEW Engine::Circle(30.0f, 5));
    round->color = Math::Color(0, 1, 1, 1);
    Place(round, 80.0f, 40.0f);
    // Horizontal and vertical segments through pixel centres.
    SmartPointer<Engine::Lines> lines(CORE_NEW Engine::Lines());
    lines->AddSegment({-100.5f, -60.5f, 0}, {99.5f, -60.5f, 0}, Math::Color());
    lines->AddSegment({120.5f, -100.5f, 0}, {120.5f, -20.5f, 0}, Math::Color());
    lines->color = Math::Color(1, 1, 0, 1);
    Place(lines, 0.0f, 0.0f);
    RenderFrame();
    FrameBuffer frame(renderer);

    // The diamond's edges through their midpoints; its centre stays empty.
    for (const auto& m : {std::pair{20.0f, 20.0f}, {-20.0f, 20.0f}, {-20.0f, -20.0f}, {20.0f, -20.0f}})
        EXPECT_TRUE(LineNear(frame, -80.0f + m.first, 40.0f + m.second, yellow));
    EXPECT_TRUE(PixelIs(frame, -80.0f, 40.0f, Background));
    EXPECT_TRUE(PixelIs(frame, -80.0f + 30.0f, 40.0f + 30.0f, Background));
    // The round outline at 0, 45 and 225 degrees.
    for (float degrees : {0.0f, 45.0f, 225.0f}) {
        const float a = degrees * 0.017453292f;
        EXPECT_TRUE(LineNear(frame, 80.0f + 30.0f * std::cos(a), 40.0f + 30.0f * std::sin(a), cyan)) << degrees;
    }
    EXPECT_TRUE(PixelIs(frame, 80.0f, 40.0f, Background));
    // The segments, and nothing beyond their ends or beside them.
    EXPECT_TRUE(PixelIs(frame, 0.5f, -60.5f, yellow));
    EXPECT_TRUE(PixelIs(frame, -99.5f, -60.5f, yellow));
    EXPECT_TRUE(PixelIs(frame, 0.5f, -57.5f, Background));
    EXPECT_TRUE(PixelIs(frame, -104.5f, -60.5f, Background));
    EXPECT_TRUE(PixelIs(frame, 120.5f, -40.5f, yellow));
    EXPECT_TRUE(PixelIs(frame, 123.5f, -40.5f, Background));
    EXPECT_TRUE(PixelIs(frame, 120.5f, -15.5f, Background));
}

}  // namespace
