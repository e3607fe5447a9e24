#pragma once
// Pieces the collision tests share: a fixture that starts every test from a
// cleared engine (the process-wide counters included), actors built from a
// short description, stream helpers and a Lua state with the engine's
// prelude.

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_Counters.h"
#include "core/Core_File.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_Streams.h"

namespace CollisionTest {

using namespace Collision2D;
using Math::Vector2D;

// An actor owned by the test: deleted with its animations, frames and shapes.
struct ActorDeleter {
    void operator()(CollisionActor* actor) const { DeleteCollisionActor(actor); }
};
using ActorPointer = std::unique_ptr<CollisionActor, ActorDeleter>;

// Per frame: how many segments, circles and hot spots it gets.
struct FrameShape {
    int segments = 0;
    int circles = 0;
    int hotSpots = 0;
};

// An actor with one animation per entry of `animations`, each frame with the
// rectangle (top 10, left -10, right 10, bottom -10) and distinct shapes.
inline ActorPointer MakeActor(const std::vector<std::vector<FrameShape>>& animations) {
    ActorPointer actor(new CollisionActor());
    for (const auto& frames : animations) {
        auto* animation = new CollisionAnimation();
        actor->AddCollisionAnimation(animation);
        for (const FrameShape& shape : frames) {
            auto* frame = new CollisionFrame();
            animation->AddCollisionFrame(frame);
            frame->SetBoundingRectangle(KivRect(10, -10, 10, -10), true);
            for (int i = 0; i < shape.segments; ++i)
                frame->AddLineSegment(Vector2D(0, static_cast<float>(i)), Vector2D(5, static_cast<float>(i)),
                                      static_cast<uint32_t>(100 + i), true);
            for (int i = 0; i < shape.circles; ++i)
                frame->AddCircle(Vector2D(static_cast<float>(i), 1), 2.0f, static_cast<uint32_t>(200 + i), true);
            for (int i = 0; i < shape.hotSpots; ++i) frame->AddHotSpot(Vector2D(static_cast<float>(i), 3), true);
        }
    }
    return actor;
}

// A test that starts from a cleared engine and leaves one.
class CollisionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Clear();
        GetCollisionCounters().maximumInterpolationValue = 20;
    }
    void TearDown() override {
        engine.Clear();
        GetCollisionCounters().maximumInterpolationValue = 20;
    }

    // A dynamic object with the actor attached at (0, 0), as the level
    // builders make them.
    DynamicObject* NewDynamic(CollisionActor* actor) {
        auto* object = new DynamicObject();
        if (actor) object->AttachCollisionActor(actor, 0, 0);
        return object;
    }

    StaticCollisionCircle* NewCircle(Vector2D centre, float radius) {
        auto* circle = new StaticCollisionCircle();
        circle->SetCircle(new Math::Circle2D(centre, radius));
        return circle;
    }

    StaticCollisionLineSegment* NewSegment(Vector2D a, Vector2D b) {
        auto* segment = new StaticCollisionLineSegment();
        segment->SetLineSegment(new Math::LineSegment2D(a, b));
        return segment;
    }

    CollisionEngine engine;
};

// The bytes a save writes.
template <class Saver>
std::vector<uint8_t> Bytes(Saver save) {
    Core::MemoryFile file;
    save(file);
    return TestSupport::Bytes(file);
}

using TestSupport::Reader;

// A Lua state prepared as the main state is, with engine objects as globals.
class LuaState : public TestSupport::LuaState {
public:
    template <class T>
    void SetGlobal(const char* name, T& object) {
        object.PushToLua(Get());
        lua_setglobal(Get(), name);
    }
    // The chunk's first result as a string, with nil and booleans spelled out.
    std::string Eval(const std::string& chunk) const {
        return TestSupport::LuaState::Eval("local r = (function() " + chunk + "\n end)() return tostring(r)");
    }
    lua_State* get() const { return Get(); }
};

}  // namespace CollisionTest
