// Circle and line objects: their scene nodes, clones and streams.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Core_File.h"
#include "engine/Engine_Circle.h"
#include "engine/Engine_Lines.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Line.h"

namespace {

using Brimwork::Circle;
using Brimwork::Line;
using Core::SmartPointer;

// Writes the object into one memory file and reads it back through a second memory file built over
// the same bytes, so the result is a separately loaded object that tests compare with the
// original. A reader left in the failed state is reported as a test failure here, but the loaded
// pointer is still returned for the caller to check.
template <class T>
SmartPointer<T> RoundTrip(T& object) {
    Core::MemoryFile out;
    out.WriteObject(&object);
    Core::MemoryFile in(out.GetBuffer().GetData(), static_cast<int32_t>(out.GetBuffer().GetSize()));
    SmartPointer<T> loaded(Core::ReadObjectOf<T>(in));
    EXPECT_FALSE(in.HasFailed());
    return loaded;
}

// Whether node hangs directly under the object's transformation node.
bool IsChildOf(const Brimwork::GameObject& object, const Engine::Node* node) {
    // Only the direct children of the transformation node are scanned, so a node nested one level
    // deeper reports false.
    const Engine::TransformationGroup* group = object.GetTransformationNode();
    for (int32_t i = 0; i < group->GetChildCount(); ++i)
        if (group->GetChild(i) == node) return true;
    return false;
}

TEST(Brimwork_Circle, TheOutlineClosesEveryFiveDegreesAndFollowsTheRadius) {
    SmartPointer<Circle> circle(new Circle(10.0f));
    Engine::Circle* node = circle->GetNode();
    ASSERT_TRUE(IsChildOf(*circle, node));
    // From 0 to 360 inclusive, each segment starting where the last ended.
    ASSERT_EQ(node->GetSegmentCount(), 73);
    const Math::Vector3D* p = node->GetPoints();
    // Index 2k+1 is taken as segment k's end point, and segment k ends at 5k degrees. Segment 72
    // therefore ends at 360 degrees, back at (10, 0), and segment 18 ends at 90 degrees, at (0,
    // 10).
    EXPECT_NEAR(p[2 * 72 + 1].x, 10.0f, 1e-4f);
    EXPECT_NEAR(p[2 * 72 + 1].y, 0.0f, 1e-4f);
    EXPECT_NEAR(p[2 * 18 + 1].y, 10.0f, 1e-4f);  // 90 degrees
    // A zero radius is kept, not rejected, and every outline point then collapses onto the origin.
    circle->SetRadius(0.0f);
    EXPECT_EQ(circle->GetRadius(), 0.0f);
    for (int32_t i = 0; i < node->GetPointCount(); ++i) EXPECT_EQ(node->GetPoints()[i], Math::Vector3D(0, 0, 0));

    // The node takes the object's colour and opacity at its update.
    circle->SetModulationColor(Math::Color(0.5f, 0.25f, 0.125f, 0.75f));
    circle->SetOpacity(0.5f);
    // The colour and opacity reach the node only through this update; the two setters alone are
    // not checked to change it.
    circle->UpdateInternal(0.016f);
    EXPECT_EQ(node->color, Math::Color(0.5f, 0.25f, 0.125f, 0.75f));
    EXPECT_EQ(node->opacity, 0.5f);
}

TEST(Brimwork_Circle, ClonesAndStreamsRebuildTheirOwnOutline) {
    SmartPointer<Circle> circle(new Circle(7.5f));
    circle->SetVisible(false);
    SmartPointer<Circle> clone(static_cast<Circle*>(circle->CreateInstance()));
    EXPECT_EQ(clone->GetRadius(), 7.5f);
    ASSERT_TRUE(clone->GetNode());
    EXPECT_NE(clone->GetNode(), circle->GetNode());
    EXPECT_TRUE(IsChildOf(*clone, clone->GetNode()));
    // The prototype was hidden before cloning, so the clone's own node must come out hidden as
    // well.
    EXPECT_FALSE(clone->GetNode()->IsVisible());

    // Made by the class registry, a circle has no outline until it loads.
    SmartPointer<Core::Object> bare(Core::CreateObjectByName("Brimwork::Circle"));
    ASSERT_TRUE(bare);
    // An object made by name gets no node from its constructor; only loading builds one.
    EXPECT_EQ(static_cast<Circle*>(bare.Get())->GetNode(), nullptr);
    static_cast<Circle*>(bare.Get())->UpdateInternal(0.016f);  // nothing to colour, no crash

    SmartPointer<Circle> loaded = RoundTrip(*circle);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->GetRadius(), 7.5f);
    ASSERT_TRUE(loaded->GetNode());
    EXPECT_EQ(loaded->GetNode()->GetSegmentCount(), 73);
    EXPECT_TRUE(IsChildOf(*loaded, loaded->GetNode()));
    // Exactly one child shows that loading builds a single outline node under the transformation
    // node.
    EXPECT_EQ(loaded->GetTransformationNode()->GetChildCount(), 1);
}

TEST(Brimwork_Line, OneSegmentInTheObjectsFrameThroughClonesAndStreams) {
    SmartPointer<Line> line(new Line(Math::Vector2D(1.0f, 2.0f), Math::Vector2D(3.0f, 4.0f)));
    ASSERT_TRUE(IsChildOf(*line, line->GetNode()));
    EXPECT_EQ(line->GetNode()->GetSegmentCount(), 1);
    EXPECT_EQ(line->GetNode()->color, Math::Color(1, 1, 1, 1));
    line->SetStart(Math::Vector2D(-5.0f, 6.0f));
    line->SetEnd(Math::Vector2D(7.0f, -8.0f));
    EXPECT_EQ(line->GetStart(), Math::Vector2D(-5.0f, 6.0f));
    EXPECT_EQ(line->GetEnd(), Math::Vector2D(7.0f, -8.0f));
    // The segment end is the object-frame end point with z set to 0.
    EXPECT_EQ(*line->GetNode()->GetSegmentEnd(0), Math::Vector3D(7.0f, -8.0f, 0.0f));

    SmartPointer<Line> clone(static_cast<Line*>(line->CreateInstance()));
    EXPECT_NE(clone->GetNode(), line->GetNode());
    EXPECT_EQ(clone->GetStart(), Math::Vector2D(-5.0f, 6.0f));
    clone->SetEnd(Math::Vector2D(0.0f, 0.0f));
    // Moving the clone's end leaves the prototype untouched, so the two lines share no point data.
    EXPECT_EQ(line->GetEnd(), Math::Vector2D(7.0f, -8.0f));

    // Both points come back; the colour comes from the object at its next
    // update.
    line->SetModulationColor(Math::Color(0.0f, 1.0f, 0.0f, 1.0f));
    SmartPointer<Line> loaded = RoundTrip(*line);
    ASSERT_TRUE(loaded && loaded->GetNode());
    EXPECT_EQ(loaded->GetStart(), Math::Vector2D(-5.0f, 6.0f));
    EXPECT_EQ(loaded->GetEnd(), Math::Vector2D(7.0f, -8.0f));
    // The loaded node starts white even though the saved line was green; the colour is not read
    // from the stream.
    EXPECT_EQ(loaded->GetNode()->color, Math::Color(1, 1, 1, 1));
    loaded->SetModulationColor(line->GetModulationColor());
    loaded->UpdateInternal(0.016f);
    EXPECT_EQ(loaded->GetNode()->color, Math::Color(0.0f, 1.0f, 0.0f, 1.0f));

    SmartPointer<Core::Object> bare(Core::CreateObjectByName("Brimwork::Line"));
    ASSERT_TRUE(bare);
    auto* empty = static_cast<Line*>(bare.Get());
    EXPECT_EQ(empty->GetNode(), nullptr);
    empty->SetStart(Math::Vector2D(1.0f, 1.0f));
    // A line with no node ignores SetStart, and its start stays at the origin.
    EXPECT_EQ(empty->GetStart(), Math::Vector2D(0.0f, 0.0f));
}

TEST(Brimwork_Line, ADamagedStreamLeavesTheLineWithoutASegment) {
    SmartPointer<Line> line(new Line(Math::Vector2D(1.0f, 2.0f), Math::Vector2D(3.0f, 4.0f)));
    Core::MemoryFile out;
    out.WriteObject(line.Get());
    const Core::MemoryBuffer& buffer = out.GetBuffer();
    // Cut inside the end point.
    Core::MemoryFile in(buffer.GetData(), static_cast<int32_t>(buffer.GetSize()) - 3);
    const int32_t live = Core::Object::GetLiveCount();
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_TRUE(in.HasFailed());
    // An unchanged live count shows that the half-read line was freed rather than leaked.
    EXPECT_EQ(Core::Object::GetLiveCount(), live);
}

}  // namespace
