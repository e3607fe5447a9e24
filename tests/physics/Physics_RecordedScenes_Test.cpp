// Recorded scenes: a few worlds run for many steps and every body's motion,
// every solver multiplier and every contact's penetration, bit for bit, folded
// into one digest per scene. The digests were taken from the engine before
// its passes were made faster; the game's replays depend on the exact float
// results, so any change of an operation or of its order shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "physics/Physics_ConstraintSolver.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_JointAngularMotor.h"
#include "physics/Physics_JointFixed.h"
#include "physics/Physics_JointNail.h"
#include "physics/Physics_JointSlider.h"
#include "physics/Physics_PhysicsEngine.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using Math::Vector2D;
using PhysicsTest::MakeBody;

class RecordedScenes : public PhysicsTest::PhysicsFixture {};

// FNV-1a over the bits of every float folded in; all NaNs fold alike, as a
// compiler may pick either operand's payload.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Add(uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            value ^= (word >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    void Add(float f) { Add(std::isnan(f) ? 0x7fc00000u : std::bit_cast<uint32_t>(f)); }
    void Add(const Vector2D& v) {
        Add(v.x);
        Add(v.y);
    }
};

void AddWorld(Digest& digest, const PhysicsEngine& engine) {
    for (uint32_t id = 1; id <= engine.GetRigidBodyCount(); ++id) {
        const Core::SmartPointer<RigidBody> body = engine.GetRigidBody(id);
        if (!body) continue;
        digest.Add(body->GetPosition());
        digest.Add(body->GetOrientationRadians());
        digest.Add(body->GetVelocity());
        digest.Add(body->GetAngularVelocityRadians());
    }
    const ConstraintSolver& solver = engine.GetSolver();
    digest.Add(solver.GetRowCount());
    for (uint32_t row = 0; row < solver.GetRowCount(); ++row) digest.Add(solver.GetMultiplier(row));
}

void AddContacts(Digest& digest, const PhysicsEngine& engine) {
    digest.Add(static_cast<uint32_t>(engine.GetContacts().size()));
    for (const auto& contact : engine.GetContacts()) {
        digest.Add(contact->GetPenetration());
        digest.Add(contact->GetDisplacement1());
        digest.Add(contact->GetDisplacement2());
    }
}

// The contact builder: whatever the scene puts in `add`.
struct Builder {
    std::function<void(PhysicsEngine&)> add;
    static void Update(PhysicsEngine* engine, void* data) { static_cast<Builder*>(data)->add(*engine); }
};

// What the game's objects do with a position pass's correction.
void KeepCorrection(RigidBody* body, void*) {
    body->SetPosition(body->GetPosition());
    body->SetOrientation(body->GetOrientation());
}

// Runs the frames, folding the world in after both passes of each.
uint64_t RunFrames(PhysicsEngine& engine, int frames, float dt, const std::function<void(int)>& beforeFrame = {}) {
    Digest digest;
    for (int frame = 0; frame < frames; ++frame) {
        if (beforeFrame) beforeFrame(frame);
        engine.Update(dt);
        AddWorld(digest, engine);
        engine.PostCollisionUpdate(dt);
        AddWorld(digest, engine);
        AddContacts(digest, engine);
    }
    return digest.value;
}

void Expect(uint64_t digest, uint64_t recorded, const char* scene) {
    EXPECT_EQ(digest, recorded) << scene << ": 0x" << std::hex << digest;
}

// Columns of boxes on the static ground, two contacts per touching pair,
// as the game's builder gives them: enough contacts that the carry-over
// reaches its total limit every frame.
uint64_t Pile(uint32_t accuracy, bool warmStart) {
    constexpr int kColumns = 10, kRows = 6;
    constexpr float kSide = 15.0f;
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    engine.SetAccuracy(accuracy);
    engine.GetSolver().SetWarmStart(warmStart);
    std::vector<uint32_t> ids;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Core::SmartPointer<RigidBody> box(new RigidBody(MassProperties(1.0f, 0.0f, Vector2D()), INTEGRATOR_EULER,
                                                            nullptr, &KeepCorrection, nullptr));
            box->SetPosition(Vector2D(static_cast<float>(c) * 22.5f, (static_cast<float>(r) + 0.5f) * kSide));
            const uint32_t id = engine.AddRigidBody(box);
            uint32_t forceId = 0;
            engine.AddRigidBodyForce(id, new GravityForce(Vector2D(0, -1), 9.8f), forceId);
            ids.push_back(id);
        }
    }
    Builder builder{[&](PhysicsEngine& e) {
        const float half = kSide * 0.5f;
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                const uint32_t upper = ids[static_cast<size_t>(c * kRows + r)];
                const uint32_t lower = r == 0 ? 0 : ids[static_cast<size_t>(c * kRows + r - 1)];
                const Vector2D top = e.GetRigidBody(upper)->GetPosition();
                const Vector2D below = lower == 0 ? Vector2D(top.x, -half) : e.GetRigidBody(lower)->GetPosition();
                const float gap = (top.y - half) - (below.y + half);
                if (gap > 0.05f * kSide) continue;
                for (float dx : {-half, half})
                    e.AddContact(upper, lower,
                                 new Contact(Vector2D(top.x + dx, top.y - half), Vector2D(0, 1), top, below,
                                             std::max(0.0f, -gap), 0.3f, 0.5f, 1));
            }
        }
    }};
    engine.SetContactListUpdate(&Builder::Update);
    engine.SetContactListUpdateData(&builder);
    return RunFrames(engine, 60, 0.02f);
}

TEST_F(RecordedScenes, APileOfBoxes) {
    Expect(Pile(10, false), 0x3233e540d71265acull, "pile, 10 sweeps");
    Expect(Pile(150, false), 0x7179cb5b683c17c2ull, "pile, 150 sweeps");
    Expect(Pile(10, true), 0x1c82221cfaec4db3ull, "pile, warm start");
}

// Turning bodies of every integrator under joints of every kind, dropped on
// the static floor and on each other with off-centre contacts, friction and
// restitution; an immovable body, a body removed halfway and a contact whose
// two sides are the same body. Copies stand side by side, sharing only the
// static body.
uint64_t Machine(bool warmStart, float relaxation, float dt, int copies = 1) {
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    engine.SetAccuracy(40);
    engine.GetSolver().SetWarmStart(warmStart);
    engine.GetSolver().SetRelaxation(relaxation);
    struct Part {
        float mass, inertia;
        int32_t kind;
        Vector2D position, centre;
        float degrees;
    };
    const Part parts[] = {
        {1.0f, 40.0f, INTEGRATOR_EULER, {0, 30}, {0, 0}, 0.0f},
        {2.0f, 90.0f, INTEGRATOR_HEUN, {20, 35}, {1, -2}, 10.0f},
        {1.5f, 60.0f, INTEGRATOR_RUNGE_KUTTA, {40, 28}, {0, 0}, -20.0f},
        {0.0f, 0.0f, INTEGRATOR_EULER, {60, 10}, {0, 0}, 0.0f},  // immovable
        {1.0f, 0.0f, INTEGRATOR_EULER, {80, 20}, {0, 0}, 0.0f},
        {3.0f, 120.0f, INTEGRATOR_EULER, {100, 40}, {-1, 1}, 45.0f},
        {1.0f, 30.0f, INTEGRATOR_HEUN, {120, 25}, {0, 0}, 5.0f},
    };
    std::vector<std::vector<uint32_t>> machines;
    for (int copy = 0; copy < copies; ++copy) {
        const Vector2D shift(300.0f * static_cast<float>(copy), 0.0f);
        std::vector<uint32_t> ids;
        for (const Part& part : parts) {
            auto body = MakeBody(part.mass, part.inertia, part.kind, nullptr, part.centre);
            body->SetPosition(part.position + shift);
            body->SetOrientation(part.degrees);
            const uint32_t id = engine.AddRigidBody(body);
            uint32_t forceId = 0;
            engine.AddRigidBodyForce(id, new GravityForce(Vector2D(0, -1), 9.8f), forceId);
            engine.AddRigidBodyForce(id, new DragForce(0.1f, 0.05f), forceId);
            ids.push_back(id);
        }
        engine.SetRigidBodyVelocity(ids[4], Vector2D(3.0f, 0.0f));
        engine.SetRigidBodyAngularVelocity(ids[2], 90.0f);

        auto nail = new JointNail(Vector2D(10, 32) + shift, Vector2D(10, 32) + shift, Vector2D(1, 0), 15.0f, 0.2f);
        engine.AddJoint(ids[0], ids[1], nail);
        auto spring = new JointSpring(Vector2D(30, 31) + shift, Vector2D(30, 31) + shift, Vector2D(0, 1), 30.0f, 0.3f);
        spring->SetSpring(50.0f, 2.0f);
        engine.AddJoint(ids[1], ids[2], spring);
        engine.AddJoint(ids[2], ids[3], new JointSlider(Vector2D(1, 1), 0.4f));
        engine.AddJoint(ids[5], 0, new JointFixed(0.6f));
        engine.AddJoint(ids[5], ids[6], new JointAngularMotor(2.0f, 50.0f));
        const Vector2D hinge = Vector2D(125, 40) + shift;
        engine.AddJoint(ids[6], 0, new JointHinge(hinge, hinge, Vector2D(0, 1), 5.0f, 0.5f));
        auto idle = new JointNail(shift, shift, Vector2D(1, 0), 0.0f, 0.1f);
        engine.AddJoint(ids[4], ids[0], idle)->SetActive(false);
        machines.push_back(ids);
    }

    Builder builder{[&](PhysicsEngine& e) {
        for (const std::vector<uint32_t>& ids : machines) {
            for (size_t k = 0; k < ids.size(); ++k) {
                const auto body = e.GetRigidBody(ids[k]);
                if (!body) continue;
                const Vector2D p = body->GetPosition();
                // The floor at y = 0 under bodies of radius 8, two points apart.
                const float depth = 8.0f - p.y;
                if (depth > -1.0f) {
                    for (float dx : {-5.0f, 4.0f})
                        e.AddContact(ids[k], 0,
                                     new Contact(Vector2D(p.x + dx, 0.0f), Vector2D(0.1f, 1.0f), p, Vector2D(),
                                                 std::max(depth, 0.0f), 0.2f + 0.1f * static_cast<float>(k), 0.6f, 0));
                }
                // Neighbours closer than 16 touch along the line between them.
                if (k + 1 < ids.size()) {
                    const auto next = e.GetRigidBody(ids[k + 1]);
                    if (!next) continue;
                    const Vector2D q = next->GetPosition();
                    const Vector2D d = q - p;
                    const float gap = d.Length() - 16.0f;
                    if (gap < 1.0f)
                        e.AddContact(ids[k + 1], ids[k],
                                     new Contact((p + q) * 0.5f + Vector2D(0.0f, 2.0f), d, q, p, std::max(-gap, 0.0f),
                                                 0.4f, -0.3f, 1));
                }
            }
            // A contact of a body with itself, and one with an inactive twin.
            e.AddContact(ids[0], ids[0], new Contact(Vector2D(1, 1), Vector2D(0, 1), Vector2D(), Vector2D(), 0.5f,
                                                     0.1f, 0.2f, 1));
            e.AddContact(ids[1], 0,
                         new Contact(Vector2D(), Vector2D(1, 0), Vector2D(), Vector2D(), 1.0f, 0.0f, 0.0f, 0))
                ->SetActive(false);
        }
    }};
    engine.SetContactListUpdate(&Builder::Update);
    engine.SetContactListUpdateData(&builder);
    return RunFrames(engine, 120, dt, [&](int frame) {
        for (const std::vector<uint32_t>& ids : machines) {
            if (frame == 60) engine.RemoveRigidBody(ids[4]);
            if (frame == 90) engine.AddRigidBody(MakeBody(2.0f, 10.0f));  // takes a freed id
        }
    });
}

TEST_F(RecordedScenes, TurningBodiesUnderJoints) {
    Expect(Machine(false, 1.0f, 0.02f), 0x5d87d5e019cd74dfull, "machine");
    Expect(Machine(true, 1.0f, 0.02f), 0x84c64e65f6fb17a9ull, "machine, warm start");
    Expect(Machine(false, 0.7f, 0.016666668f), 0x555228a8b587ccf4ull, "machine, relaxed, 60 Hz");
    Expect(Machine(true, 1.3f, 0.05f), 0x44646db4b522728bull, "machine, warm start, over-relaxed, long frames");
    Expect(Machine(false, 1.0f, 0.02f, 6), 0x1c332be2c7733bd1ull, "six machines");
    Expect(Machine(true, 0.9f, 0.02f, 6), 0xd24a4f8b191fce40ull, "six machines, warm start, relaxed");
}

// A contact whose overlap is not a number turns the static body's
// accumulator to NaN mid-sweep: the rows of the bodies on the static body see
// it, while the bodies resting on an immovable body of their own, whose
// accumulator nothing poisons, stay finite.
TEST_F(RecordedScenes, ANaNContactPoisonsOnlyTheRowsSharingItsBody) {
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    engine.SetAccuracy(10);
    std::vector<uint32_t> ids;
    for (int k = 0; k < 6; ++k) {
        auto body = MakeBody(1.0f, 20.0f);
        body->SetPosition(Vector2D(static_cast<float>(k) * 20.0f, 7.0f));
        ids.push_back(engine.AddRigidBody(body));
    }
    auto platform = MakeBody(0.0f);
    platform->SetPosition(Vector2D(20.0f, -10.0f));
    const uint32_t platformId = engine.AddRigidBody(platform);
    Builder builder{[&](PhysicsEngine& e) {
        for (size_t k = 0; k < ids.size(); ++k) {
            const float penetration = k == 3 ? std::nanf("") : 1.0f;
            const Vector2D at(static_cast<float>(k) * 20.0f, 7.0f);
            e.AddContact(ids[k], k < 3 ? platformId : 0,
                         new Contact(at + Vector2D(3.0f, -7.0f), Vector2D(0, 1), at,
                                     k < 3 ? Vector2D(20.0f, -10.0f) : Vector2D(), penetration, 0.3f, 0.5f, 0));
        }
    }};
    engine.SetContactListUpdate(&Builder::Update);
    engine.SetContactListUpdateData(&builder);
    Expect(RunFrames(engine, 3, 0.02f), 0x820d9321dd3116ddull, "NaN contact");
    for (size_t k = 0; k < ids.size(); ++k)
        EXPECT_EQ(std::isnan(engine.GetRigidBody(ids[k])->GetPosition().y), k >= 3) << k;
}

}  // namespace
