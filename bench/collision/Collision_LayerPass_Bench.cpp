// One collision pass of a layer: N moving geometry objects (a circle and two
// segments each, a few units a frame, some running into scenery or each
// other) over a static world of 2,000 segments and 200 circles on 100-unit
// cells. Reports the time per pass, per object, and the records one pass
// makes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_Counters.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_Shapes.h"

namespace {

using namespace Collision2D;
using Math::Vector2D;

constexpr float kWorld = 10000.0f;
constexpr int32_t kCell = 100;
constexpr int kStaticSegments = 2000;
constexpr int kStaticCircles = 200;

// A small deterministic generator, so every run builds the same world.
struct Random {
    uint32_t state = 2463534242u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xFFFFFF) / static_cast<float>(0x1000000);
    }
    float Between(float low, float high) { return low + (high - low) * Next(); }
};

// A body of 16 x 16: a circle, a floor facing down and a roof facing up.
CollisionActor* MakeBodyActor() {
    auto* actor = new CollisionActor();
    auto* animation = new CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    auto* frame = new CollisionFrame();
    animation->AddCollisionFrame(frame);
    frame->SetBoundingRectangle(KivRect(8, -8, 8, -8), true);
    frame->AddCircle(Vector2D(0, 0), 5, 1, true);
    frame->AddLineSegment(Vector2D(6, -8), Vector2D(-6, -8), 2, true);
    frame->AddLineSegment(Vector2D(-6, 8), Vector2D(6, 8), 3, true);
    return actor;
}

struct Scene {
    CollisionEngine engine;
    CollisionActor* actor = nullptr;
    std::vector<DynamicObject*> objects;
    std::vector<Vector2D> velocities;

    explicit Scene(int count) {
        engine.Clear();
        GetCollisionCounters().maximumInterpolationValue = 20;
        engine.AddLayer();
        engine.SetLayerPartition(0, Vector2D(0, 0), static_cast<int32_t>(kWorld), static_cast<int32_t>(kWorld), kCell);
        Random random;
        for (int i = 0; i < kStaticSegments; ++i) {
            const Vector2D a(random.Between(0, kWorld), random.Between(0, kWorld));
            const float angle = random.Between(0, 6.2831853f);
            const float length = random.Between(20, 80);
            auto* segment = new StaticCollisionLineSegment();
            segment->SetLineSegment(
                new Math::LineSegment2D(a, a + Vector2D(std::cos(angle), std::sin(angle)) * length));
            segment->SetUserId(static_cast<uint32_t>(i));
            engine.AddObject(segment, 0, Vector2D());
        }
        for (int i = 0; i < kStaticCircles; ++i) {
            auto* circle = new StaticCollisionCircle();
            circle->SetCircle(new Math::Circle2D(Vector2D(random.Between(0, kWorld), random.Between(0, kWorld)),
                                                 random.Between(5, 20)));
            engine.AddObject(circle, 0, Vector2D());
        }
        actor = MakeBodyActor();
        // Objects keep to the same density as N grows: the first N of one
        // fixed sequence of places in the world.
        for (int i = 0; i < count; ++i) {
            auto* object = new DynamicObject();
            object->AttachCollisionActor(actor, 0, 0);
            object->SetCollisionType(COLLISION_TYPE_GEOMETRY);
            object->SetCollisionThickness(4.0f);
            object->SetCanCollid(0u, true);
            const Vector2D at(random.Between(100, kWorld - 100), random.Between(100, kWorld - 100));
            engine.AddObject(object, 0, at);
            object->ResetOldState();
            const float angle = random.Between(0, 6.2831853f);
            const float speed = random.Between(2, 5);
            objects.push_back(object);
            velocities.push_back(Vector2D(std::cos(angle), std::sin(angle)) * speed);
        }
        // Every tenth object is sent at its neighbour in the list, so that
        // some pairs meet.
        for (int i = 0; i + 1 < count; i += 10) {
            objects[static_cast<size_t>(i + 1)]->SetPosition(objects[static_cast<size_t>(i)]->position +
                                                              Vector2D(30, 0));
            objects[static_cast<size_t>(i + 1)]->ResetOldState();
            velocities[static_cast<size_t>(i)] = Vector2D(3, 0);
            velocities[static_cast<size_t>(i + 1)] = Vector2D(-3, 0);
        }
    }
    ~Scene() {
        engine.Clear();
        DeleteCollisionActor(actor);
    }

    // The game's part of a frame: every object takes its next position,
    // turning back at the world's edge.
    void Move() {
        for (size_t i = 0; i < objects.size(); ++i) {
            Vector2D next = objects[i]->position + velocities[i];
            if (next.x < 50 || next.x > kWorld - 50) velocities[i].x = -velocities[i].x;
            if (next.y < 50 || next.y > kWorld - 50) velocities[i].y = -velocities[i].y;
            objects[i]->SetPosition(objects[i]->position + velocities[i]);
        }
    }

    int64_t Records() const {
        int64_t records = 0;
        for (const DynamicObject* object : objects) {
            const CollisionBuffer& buffer = object->GetCollisionBuffer();
            records += buffer.geometryContacts.used + buffer.segmentContacts.used + buffer.circleContacts.used +
                       buffer.rectangleContacts.used;
        }
        return records;
    }
};

void LayerPass(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene(count);
    int64_t records = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        scene.Move();
        scene.engine.Update(1.0f / 60.0f);
        state.PauseTiming();
        records += scene.Records();
        ++passes;
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
    state.counters["per_object"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["records_per_pass"] = passes ? static_cast<double>(records) / static_cast<double>(passes) : 0.0;
}

BENCHMARK(LayerPass)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
