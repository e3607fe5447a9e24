// A pile of boxes at rest on the ground, our engine beside Box2D, at equal
// sweeps: our accuracy 10 against Box2D's 10 velocity and 10 position
// iterations. Our contacts come from the contact callback, two per touching
// pair, as the game's builder gives them (a box on the ground, a box on the
// box below); Box2D finds its own. Each run reports per step our two passes
// (callback included), Box2D's whole step and the solve part of its profile,
// their ratios, and how far the top of our piles sank, which shows the pile
// stayed a pile. The boxes do not turn (inertia 0, as the game's bodies;
// fixed rotation in Box2D).

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Physics_BenchSupport.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"

namespace {

using namespace PhysicsBench;

constexpr float kSide = 1.0f;      // metres
constexpr float kColumnGap = 0.5f;  // columns never touch each other

// Columns of a pile of count boxes: as square as a pile of boxes gets.
int ColumnsFor(int count) { return count <= 100 ? 10 : 40; }

// Our pile, in the game's units: sides of 15, the ground's top at y = 0.
struct OurPile {
    Physics2D::PhysicsEngine engine;
    int columns;
    int rows;
    float side = kSide * kScale;
    std::vector<uint32_t> ids;  // column by column, bottom up

    explicit OurPile(int count) : columns(ColumnsFor(count)), rows(count / columns) {
        engine.SetScale(kScale);
        engine.SetAccuracy(10);
        // The game's bodies: mass 1, inertia 0, so they never turn.
        const float inertia = 0.0f;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                Core::SmartPointer<Physics2D::RigidBody> box(new Physics2D::RigidBody(
                    Physics2D::MassProperties(1.0f, inertia, Math::Vector2D()), Physics2D::INTEGRATOR_EULER, nullptr,
                    &KeepCorrection, nullptr));
                box->SetPosition(Math::Vector2D(X(c), (static_cast<float>(r) + 0.5f) * side));
                const uint32_t id = engine.AddRigidBody(box);
                uint32_t forceId = 0;
                engine.AddRigidBodyForce(id, new Physics2D::GravityForce(Math::Vector2D(0, -1), kGravity), forceId);
                ids.push_back(id);
            }
        }
        engine.SetContactListUpdate(&BuildContacts);
        engine.SetContactListUpdateData(this);
    }

    // What the game's objects do with a position pass's correction: write
    // it back, so the next integration starts from it.
    static void KeepCorrection(Physics2D::RigidBody* body, void*) {
        body->SetPosition(body->GetPosition());
        body->SetOrientation(body->GetOrientation());
    }

    float X(int column) const { return static_cast<float>(column) * (kSide + kColumnGap) * kScale; }

    // Two contacts per touching pair, at the corners of the shared edge,
    // with the overlap as penetration; body 1 is the upper box.
    static void BuildContacts(Physics2D::PhysicsEngine* engine, void* data) {
        OurPile& pile = *static_cast<OurPile*>(data);
        const float half = pile.side * 0.5f;
        const float touching = 0.05f * pile.side;
        for (int c = 0; c < pile.columns; ++c) {
            for (int r = 0; r < pile.rows; ++r) {
                const uint32_t upper = pile.ids[static_cast<size_t>(c * pile.rows + r)];
                const uint32_t lower = r == 0 ? 0 : pile.ids[static_cast<size_t>(c * pile.rows + r - 1)];
                const Math::Vector2D top = engine->GetRigidBody(upper)->GetPosition();
                const Math::Vector2D below =
                    lower == 0 ? Math::Vector2D(top.x, -half) : engine->GetRigidBody(lower)->GetPosition();
                const float gap = (top.y - half) - (below.y + half);
                if (gap > touching) continue;
                const float penetration = std::max(0.0f, -gap);
                const float y = top.y - half;
                for (float dx : {-half, half}) {
                    engine->AddContact(upper, lower,
                                       new Physics2D::Contact(Math::Vector2D(top.x + dx, y), Math::Vector2D(0, 1), top,
                                                              below, penetration, 0.3f, 0.5f, 1));
                }
            }
        }
    }

    void Step() {
        engine.Update(kStep);
        engine.PostCollisionUpdate(kStep);
    }

    // How far the top box of the lowest column sits below where it started.
    float Sink() const {
        float lowest = 0.0f;
        for (int c = 0; c < columns; ++c) {
            const uint32_t top = ids[static_cast<size_t>(c * rows + rows - 1)];
            const float start = (static_cast<float>(rows) - 0.5f) * side;
            lowest = std::max(lowest, start - engine.GetRigidBody(top)->GetPosition().y);
        }
        return lowest / kScale;  // in metres, as Box2D's
    }
};

// The same pile in Box2D, in metres, never asleep.
struct Box2DPile {
    b2World world{b2Vec2(0.0f, -kGravity)};
    double solveSeconds = 0.0;

    explicit Box2DPile(int count) {
        world.SetAllowSleeping(false);
        const int columns = ColumnsFor(count);
        const int rows = count / columns;
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2PolygonShape groundShape;
        const float width = static_cast<float>(columns) * (kSide + kColumnGap);
        groundShape.SetAsBox(width + 10.0f, 0.5f, b2Vec2(width * 0.5f, -0.5f), 0.0f);
        ground->CreateFixture(&groundShape, 0.0f);
        b2PolygonShape box;
        box.SetAsBox(kSide * 0.5f, kSide * 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = 0.5f;
        fixture.restitution = 0.3f;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.fixedRotation = true;  // as our bodies of inertia 0
                def.position.Set(static_cast<float>(c) * (kSide + kColumnGap), (static_cast<float>(r) + 0.5f) * kSide);
                world.CreateBody(&def)->CreateFixture(&fixture);
            }
        }
    }
    void Step() {
        world.Step(kStep, 10, 10);
        solveSeconds += world.GetProfile().solve / 1000.0;
    }
};

void BoxPile(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const Physics2D::ProgramValues saved = Physics2D::g_programValues;
    auto ours = std::make_unique<OurPile>(count);
    auto peer = std::make_unique<Box2DPile>(count);
    // Both piles settle first: the figures are for piles at rest.
    for (int s = 0; s < kStepsPerIteration; ++s) {
        ours->Step();
        peer->Step();
    }
    peer->solveSeconds = 0.0;
    const SideBySide totals = TimeSideBySide(state, *ours, *peer);
    const double ourSeconds = totals.ourSeconds, peerSeconds = totals.peerSeconds, steps = totals.steps;
    const size_t contacts = ours->engine.GetContacts().size();
    state.counters["ours_us_per_step"] = ourSeconds / steps * 1e6;
    state.counters["box2d_step_us"] = peerSeconds / steps * 1e6;
    state.counters["box2d_solve_us"] = peer->solveSeconds / steps * 1e6;
    state.counters["ratio_to_step"] = peerSeconds > 0.0 ? ourSeconds / peerSeconds : 0.0;
    state.counters["ratio_to_solve"] = peer->solveSeconds > 0.0 ? ourSeconds / peer->solveSeconds : 0.0;
    state.counters["our_contacts"] = static_cast<double>(contacts);
    state.counters["box2d_contacts"] = static_cast<double>(peer->world.GetContactCount());
    state.counters["our_sink_m"] = ours->Sink();
    ours.reset();
    Physics2D::g_programValues = saved;
}

BENCHMARK(BoxPile)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
