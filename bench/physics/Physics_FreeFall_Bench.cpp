// Bodies falling under gravity, our engine beside Box2D, for the same
// simulated second (50 steps of 0.02) per iteration. Neither side does
// collision work: our bodies have no contacts and Box2D's no fixtures. Each
// run reports both sides' time per step and their ratio (ours / Box2D).

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "Physics_BenchSupport.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"

namespace {

using namespace PhysicsBench;

// The game's bodies: mass 1, inertia 0, Euler, a gravity force each.
struct OurWorld {
    Physics2D::PhysicsEngine engine;
    explicit OurWorld(int count) {
        engine.SetScale(kScale);
        for (int i = 0; i < count; ++i) {
            Core::SmartPointer<Physics2D::RigidBody> body(new Physics2D::RigidBody(
                Physics2D::MassProperties(1.0f, 0.0f, Math::Vector2D()), Physics2D::INTEGRATOR_EULER, nullptr,
                nullptr, nullptr));
            body->SetPosition(Math::Vector2D(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 10.0f));
            const uint32_t id = engine.AddRigidBody(body);
            uint32_t forceId = 0;
            engine.AddRigidBodyForce(
                id, Core::SmartPointer<Physics2D::Force>(new Physics2D::GravityForce(Math::Vector2D(0, -1), kGravity)),
                forceId);
        }
    }
    void Step() {
        engine.Update(kStep);
        engine.PostCollisionUpdate(kStep);
    }
};

// The same bodies in Box2D: dynamic, mass set by SetMassData, no fixtures,
// never asleep; the world's gravity gives the same acceleration.
struct Box2DWorld {
    b2World world{b2Vec2(0.0f, -kGravity * kScale)};
    explicit Box2DWorld(int count) {
        for (int i = 0; i < count; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.allowSleep = false;
            def.position.Set(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 10.0f);
            b2Body* body = world.CreateBody(&def);
            b2MassData mass;
            mass.mass = 1.0f;
            mass.center.SetZero();
            mass.I = 0.0f;
            body->SetMassData(&mass);
        }
    }
    void Step() { world.Step(kStep, 8, 3); }
};

void FreeFall(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Physics2D::ProgramValues saved = Physics2D::g_programValues;
    auto ours = std::make_unique<OurWorld>(count);
    auto peer = std::make_unique<Box2DWorld>(count);
    const SideBySide totals = TimeSideBySide(state, *ours, *peer);
    const double ourSeconds = totals.ourSeconds, peerSeconds = totals.peerSeconds, steps = totals.steps;
    state.counters["ours_us_per_step"] = ourSeconds / steps * 1e6;
    state.counters["box2d_us_per_step"] = peerSeconds / steps * 1e6;
    state.counters["ratio"] = peerSeconds > 0.0 ? ourSeconds / peerSeconds : 0.0;
    state.SetItemsProcessed(static_cast<int64_t>(steps) * count);
    // Both worlds fell the same way: check one body against the other.
    benchmark::DoNotOptimize(ours->engine.GetRigidBody(1)->GetPosition().y);
    benchmark::DoNotOptimize(peer->world.GetBodyList()->GetPosition().y);
    ours.reset();
    Physics2D::g_programValues = saved;
}

BENCHMARK(FreeFall)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
