#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <limits>

#include "physics/Physics_Force.h"
#include "physics/Physics_PhysicsEngine.h"
#include "PhysicsTestSupport.h"

namespace {

using namespace Physics2D;
using PhysicsTest::Bytes;
using PhysicsTest::MakeBody;

class Records : public PhysicsTest::PhysicsFixture {};

// A body in motion with every force kind and a freed force slot.
Core::SmartPointer<RigidBody> BusyBody(int32_t kind) {
    auto body = MakeBody(2.0f, 3.0f, kind, nullptr, Math::Vector2D(1, 2));
    body->SetPosition(Math::Vector2D(10, 20));
    body->SetOrientation(30.0f);
    body->SetVelocity(Math::Vector2D(4, -5));
    body->SetAngularVelocity(45.0f);
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce(Math::Vector2D(1, 2), 5.0f)));
    body->AddForce(Core::SmartPointer<Force>(new DragForce(0.5f, 0.1f)));
    body->AddForce(Core::SmartPointer<Force>(new GravityForce(Math::Vector2D(0, -1), 9.8f)));
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce(Math::Vector2D(3, 3), 0.0f)));
    body->RemoveForce(1);
    body->RemoveForce(3);
    body->AccumulateForces(0.02f);
    body->Update(0.02f);
    return body;
}

using PhysicsTest::SaveReference;

Core::SmartPointer<RigidBody> LoadReference(const std::vector<uint8_t>& bytes, bool& failed) {
    return PhysicsTest::LoadReference<RigidBody>(bytes, failed);
}

TEST_F(Records, BodiesOfEveryKindRoundTripByteForByte) {
    for (int32_t kind : {0, 1, 2, 3}) {
        auto body = BusyBody(kind);
        const std::vector<uint8_t> saved = SaveReference(body.Get());
        bool failed = true;
        auto loaded = LoadReference(saved, failed);
        ASSERT_FALSE(failed) << kind;
        ASSERT_TRUE(loaded);
        EXPECT_EQ(SaveReference(loaded.Get()), saved) << kind;
        EXPECT_EQ(loaded->GetIntegratorKind(), kind);
        EXPECT_EQ(loaded->GetVelocityIntegrator() == nullptr, kind == INTEGRATOR_NONE);
        EXPECT_EQ(loaded->GetPosition(), body->GetPosition());
    }
}

// The record's fixed part: mass properties, then the force list (one free
// slot, two slots), then the motion, the three matrices and the kind.
TEST_F(Records, TheRecordStartsWithMassThenTheForceList) {
    auto body = MakeBody(2.0f, 4.0f);
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->RemoveForce(0);
    Core::MemoryFile file;
    body->Save(file);
    Core::MemoryFile in(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
    float values[6];
    for (float& v : values) Core::ReadFloat(in, v);
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 0.5f);
    EXPECT_EQ(values[2], 4.0f);
    EXPECT_EQ(values[3], 0.25f);
    int32_t freeCount = 0, freeSlot = 0, slotCount = 0;
    uint8_t empty = 9;
    Core::ReadInt32(in, freeCount);
    Core::ReadInt32(in, freeSlot);
    Core::ReadInt32(in, slotCount);
    Core::ReadByte(in, empty);
    EXPECT_EQ(freeCount, 1);
    EXPECT_EQ(freeSlot, 0);
    EXPECT_EQ(slotCount, 2);
    EXPECT_EQ(empty, 0);  // the freed slot is the null reference
}

// Loaded forces act on their body again, and the free slots come back in
// their order.
TEST_F(Records, ALoadedBodyKeepsItsForcesWorking) {
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    auto body = MakeBody(1.0f);
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->AddForce(Core::SmartPointer<Force>(new GravityForce(Math::Vector2D(0, -1), 9.8f)));
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->RemoveForce(3);
    body->RemoveForce(0);
    body->RemoveForce(2);
    bool failed = true;
    auto loaded = LoadReference(SaveReference(body.Get()), failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(loaded->GetForces().GetSlots()[1]->GetBody(), loaded.Get());

    const uint32_t id = engine.AddRigidBody(loaded);
    engine.Update(0.02f);
    Math::Vector2D v;
    engine.GetRigidBodyVelocity(id, v);
    EXPECT_NEAR(v.y, -0.196f, 1e-6f);
    const uint32_t expected[] = {2, 0, 3};
    for (uint32_t e : expected) EXPECT_EQ(loaded->AddForce(Core::SmartPointer<Force>(new ConstantForce())), e);
}

// Every cut of a record fails cleanly; a failed load leaves no body half
// taken and the program-wide limit untouched.
TEST_F(Records, TruncatedRecordsFailCleanly) {
    const std::vector<uint8_t> saved = SaveReference(BusyBody(INTEGRATOR_RUNGE_KUTTA).Get());
    g_programValues.angularSpeedLimit = 1.5f;
    for (size_t length = 0; length < saved.size(); ++length) {
        const std::vector<uint8_t> cut(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(length));
        Core::MemoryFile file(cut.data(), static_cast<int32_t>(cut.size()));
        Core::SmartPointer<RigidBody> target(new RigidBody());
        RigidBody& body = *target;
        body.Load(file);
        if (length > 0) {
            EXPECT_TRUE(file.HasFailed()) << length;
        }
        EXPECT_EQ(body.GetVelocityIntegrator(), nullptr);
        EXPECT_EQ(body.GetPosition(), Math::Vector2D());
        EXPECT_TRUE(body.GetForces().GetSlots().empty());
        EXPECT_EQ(g_programValues.angularSpeedLimit, 1.5f);
    }
}

// Damaged fields are refused whole: the stream fails and the body stays as
// the registry made it.
TEST_F(Records, InconsistentRecordsAreRefused) {
    auto body = MakeBody(1.0f);
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->AddForce(Core::SmartPointer<Force>(new ConstantForce()));
    body->RemoveForce(0);
    Core::MemoryFile file;
    body->Save(file);
    const std::vector<uint8_t> good = Bytes(file);
    // Offsets in the record: 24 bytes of mass properties, then the free
    // count, the free slot and the slot count.
    const size_t freeSlot = 28, slotCount = 32;
    // From the end: two Euler integrator references, the kind, the limit.
    const size_t integratorReference = 1 + 4 + std::string("Physics2D::ODESolverEuler").size() + 4 + 36;
    const size_t angularLimit = good.size() - 2 * integratorReference - 4 - 4;

    auto withInt = [&](size_t at, int32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return bytes;
    };
    auto withFloat = [&](size_t at, float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return withInt(at, static_cast<int32_t>(bits));
    };
    // Sanity: the offset really is the limit field.
    {
        Core::MemoryFile in(good.data(), static_cast<int32_t>(good.size()));
        for (size_t i = 0; i < angularLimit; ++i) {
            uint8_t skip;
            Core::ReadByte(in, skip);
        }
        float limit = 0;
        Core::ReadFloat(in, limit);
        ASSERT_EQ(limit, g_programValues.angularSpeedLimit);
    }
    const std::vector<uint8_t> damaged[] = {
        withInt(freeSlot, 1),       // a free slot that holds a force
        withInt(freeSlot, 2),       // beyond the slots
        withInt(freeSlot, -1),      // beyond the slots
        withInt(slotCount, 1 << 30),
        withFloat(angularLimit, std::numeric_limits<float>::quiet_NaN()),
        withFloat(angularLimit, std::numeric_limits<float>::infinity()),
        withFloat(angularLimit, 0.0f),
        withFloat(angularLimit, -1.0f),
    };
    const float limitBefore = g_programValues.angularSpeedLimit;
    for (const auto& bytes : damaged) {
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::SmartPointer<RigidBody> target(new RigidBody());
        target->Load(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_TRUE(target->GetForces().GetSlots().empty());
        EXPECT_EQ(target->GetVelocityIntegrator(), nullptr);
        EXPECT_EQ(g_programValues.angularSpeedLimit, limitBefore);
    }
}

// Objects shared where they must not be: a force in two bodies' lists, one
// integrator for two bodies, one integrator for both states of a body. An
// integrator or force calls back into its one body.
TEST_F(Records, SharedForcesAndIntegratorsAreRefused) {
    Core::SmartPointer<Force> shared(new GravityForce());
    auto a = MakeBody(), b = MakeBody();
    a->AddForce(shared);
    b->GetForces().AddForce(shared);
    {
        Core::MemoryFile file;
        file.WriteObject(a.Get());
        file.WriteObject(b.Get());
        Core::MemoryFile in(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
        Core::SmartPointer<RigidBody> first, second;
        Core::ReadObjectPointer(in, first);
        EXPECT_FALSE(in.HasFailed());
        Core::ReadObjectPointer(in, second);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(first->GetForces().GetSlots()[0]->GetBody(), first.Get());
    }

    // Integrators by hand: a reference to an object already read is its
    // header with the earlier id. The stream below holds body C (id 1) with
    // its integrators (ids 2 and 3), then records that name them again.
    auto c = MakeBody();
    Core::MemoryFile file;
    file.WriteObject(c.Get());
    const std::vector<uint8_t> bodyC = Bytes(file);
    const std::string bodyName = "Physics2D::RigidBody", eulerName = "Physics2D::ODESolverEuler";
    const size_t bodyHeader = 1 + 4 + bodyName.size() + 4;
    const size_t integratorReference = 1 + 4 + eulerName.size() + 4 + (4 + 12 + 4 + 12 + 4);
    // C's record without its header and its two integrator references.
    const std::vector<uint8_t> fields(bodyC.begin() + static_cast<std::ptrdiff_t>(bodyHeader),
                                      bodyC.end() - static_cast<std::ptrdiff_t>(2 * integratorReference));
    auto reference = [](std::vector<uint8_t>& out, const std::string& name, int32_t id) {
        out.push_back(1);
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(name.size() >> (8 * i)));
        out.insert(out.end(), name.begin(), name.end());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * i)));
    };
    auto bodyNaming = [&](int32_t velocity, int32_t position) {
        std::vector<uint8_t> out = bodyC;
        reference(out, bodyName, 4);
        out.insert(out.end(), fields.begin(), fields.end());
        reference(out, eulerName, velocity);
        reference(out, eulerName, position);
        return out;
    };
    struct Case {
        int32_t velocity, position;
    };
    for (const Case k : {Case{2, 3}, Case{2, 2}}) {
        const std::vector<uint8_t> stream = bodyNaming(k.velocity, k.position);
        Core::MemoryFile in(stream.data(), static_cast<int32_t>(stream.size()));
        Core::SmartPointer<RigidBody> first, second;
        Core::ReadObjectPointer(in, first);
        ASSERT_FALSE(in.HasFailed());
        Core::ReadObjectPointer(in, second);
        EXPECT_TRUE(in.HasFailed()) << k.velocity << " " << k.position;
        EXPECT_EQ(first->GetVelocityIntegrator()->GetOwner(), first.Get());
    }
    // The same stream with fresh integrators loads.
    {
        std::vector<uint8_t> stream = bodyC;
        reference(stream, bodyName, 4);
        stream.insert(stream.end(), bodyC.begin() + static_cast<std::ptrdiff_t>(bodyHeader), bodyC.end());
        // Renumber the copied integrator references 5 and 6.
        stream[stream.size() - integratorReference - (integratorReference - (1 + 4 + eulerName.size()))] = 5;
        stream[stream.size() - (integratorReference - (1 + 4 + eulerName.size()))] = 6;
        Core::MemoryFile in(stream.data(), static_cast<int32_t>(stream.size()));
        Core::SmartPointer<RigidBody> first, second;
        Core::ReadObjectPointer(in, first);
        Core::ReadObjectPointer(in, second);
        EXPECT_FALSE(in.HasFailed());
        ASSERT_TRUE(second);
        EXPECT_EQ(second->GetPositionIntegrator()->GetOwner(), second.Get());
    }
}

}  // namespace
