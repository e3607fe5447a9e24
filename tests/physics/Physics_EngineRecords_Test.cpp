/*
 * Checks how a physics engine is written to a saved stream and read back from it: the engine's
 * block of fields, the joint records inside it, and the class registry that recreates objects by
 * name on load. Block rebuilds the engine's block byte by byte, so a test can compare it with what
 * Save writes and can damage one field at a time. SaveBlock writes the block alone, while
 * SaveReference and LoadReference go through an object reference, as a saved game does. Each test
 * derives from the fixture that restores the program-wide values, because loading an engine puts
 * its scale, maximum step and static body into them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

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
using PhysicsTest::Bytes;
using PhysicsTest::MakeBody;

class EngineRecords : public PhysicsTest::PhysicsFixture {};

// The engine's block written field by field, as the test expects it: the
// good block must equal what the engine writes, and damaged ones are this
// with one field changed.
struct Block {
    // The block opens with this tag; a block that carries 244 here is refused in the damage test
    // below.
    int32_t tag = 245;
    // Written as an object reference; a block whose static body is null is refused.
    RigidBody* staticBody = nullptr;
    std::vector<uint32_t> freeIds;  // top of the stack first
    // Holds one entry per id, starting from id 1, with nullptr where a removed id left a hole. The
    // count written is the array's length, so removed ids still take up their slots.
    std::vector<RigidBody*> bodies;
    // Must not hold a null entry; a block with a null step body is refused.
    std::vector<RigidBody*> stepBodies;
    // Each joint must be bound to its bodies, so a joint that was never added to an engine is
    // refused, and so is a null joint.
    std::vector<Joint*> joints;
    // The solver's iteration count, which GetAccuracy reports. The damage test refuses 9 and
    // 10001.
    uint32_t iterations = 75;
    uint8_t warmStart = 0;
    // A NaN relaxation is refused.
    float relaxation = 1.0f;
    int32_t totalLimit = 500;
    int32_t perContactLimit = 25;
    // Plus infinity, step, inverse step, maximum step, scale, epsilon.
    float values[6] = {3.4028235e38f, 0.0f, 0.0f, 0.02f, 1.0f, 1e-10f};

    // Writes the fields in the order that the engine's Save uses. The free ids go out as a count
    // followed by each id, the three object arrays go through WriteObjectVector, and then come the
    // solver settings and the six values.
    std::vector<uint8_t> Write() const {
        Core::MemoryFile file;
        Core::WriteInt32(file, tag);
        file.WriteObject(staticBody);
        // The count goes ahead of the ids so that a reader knows how many to read. For example,
        // free ids {7, 2, 4} are written as 3, 7, 2, 4.
        Core::WriteInt32(file, static_cast<int32_t>(freeIds.size()));
        for (uint32_t id : freeIds) Core::WriteUInt32(file, id);
        // Null entries are written as null references, and that is how a removed id's hole
        // survives the round trip.
        Core::WriteObjectVector(file, bodies);
        Core::WriteObjectVector(file, stepBodies);
        Core::WriteObjectVector(file, joints);
        Core::WriteUInt32(file, iterations);
        Core::WriteByte(file, warmStart);
        Core::WriteFloat(file, relaxation);
        Core::WriteInt32(file, totalLimit);
        Core::WriteInt32(file, perContactLimit);
        for (float value : values) Core::WriteFloat(file, value);
        return Bytes(file);
    }
};

// Calls Save directly, so the bytes are the block alone, with no reference header in front; these
// are the bytes that Block::Write is compared with.
std::vector<uint8_t> SaveBlock(PhysicsEngine& engine) {
    Core::MemoryFile file;
    engine.Save(file);
    return Bytes(file);
}

// Writes the engine as an object reference, so loading it goes through the registry and builds a
// fresh engine.
std::vector<uint8_t> SaveReference(PhysicsEngine& engine) { return PhysicsTest::SaveReference(&engine); }

Core::SmartPointer<PhysicsEngine> LoadReference(const std::vector<uint8_t>& bytes, bool& failed) {
    return PhysicsTest::LoadReference<PhysicsEngine>(bytes, failed);
}

TEST_F(EngineRecords, TheBlockHoldsFreeIdsTopFirstAndEmptyElementsAsNull) {
    Core::SmartPointer<PhysicsEngine> engine(new PhysicsEngine());
    auto one = MakeBody(), two = MakeBody(), three = MakeBody();
    engine->AddRigidBody(one);
    engine->AddRigidBody(two);
    engine->AddRigidBody(three);
    // Removing id 2 leaves a hole in the middle of the array and puts 2 on the free stack.
    engine->RemoveRigidBody(2);

    Block expected;
    expected.staticBody = engine->GetStaticBody();
    expected.freeIds = {2};
    expected.bodies = {one.Get(), nullptr, three.Get()};
    ASSERT_EQ(SaveBlock(*engine), expected.Write());

    bool failed = true;
    auto loaded = LoadReference(SaveReference(*engine), failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(loaded->GetRigidBodyCount(), 3u);
    EXPECT_FALSE(loaded->GetRigidBody(2));
    // The loaded engine hands out the freed id 2 first. Only after that does it give a new id past
    // the three slots, which is 4.
    EXPECT_EQ(loaded->AddRigidBody(MakeBody()), 2u);
    EXPECT_EQ(loaded->AddRigidBody(MakeBody()), 4u);
}

TEST_F(EngineRecords, FreeIdsAreHandedOutInTheSavedOrder) {
    PhysicsEngine engine;
    for (int i = 0; i < 7; ++i) engine.AddRigidBody(MakeBody());
    // Removing the ids in the order 4, 2, 7 leaves 7 on top of the stack, so the block lists them
    // as 7, 2, 4.
    for (uint32_t id : {4u, 2u, 7u}) engine.RemoveRigidBody(id);
    Block expected;
    expected.staticBody = engine.GetStaticBody();
    expected.freeIds = {7, 2, 4};
    // Every id up to 7 fills its slot whether it was removed or not; for a removed id,
    // GetRigidBody gives null.
    for (uint32_t id = 1; id <= 7; ++id) expected.bodies.push_back(engine.GetRigidBody(id).Get());
    ASSERT_EQ(SaveBlock(engine), expected.Write());
    // Saving works on a copy: the stack is unchanged.
    EXPECT_EQ(engine.GetFreeIds(), (std::deque<uint32_t>{4, 2, 7}));

    bool failed = true;
    auto loaded = LoadReference(SaveReference(engine), failed);
    ASSERT_FALSE(failed);
    // After the three freed ids come out in top-first order, the next id is 8, one past the seven
    // slots.
    for (uint32_t id : {7u, 2u, 4u, 8u}) EXPECT_EQ(loaded->AddRigidBody(MakeBody()), id);
}

// Everything an engine holds, with every joint kind, forces, contacts and
// a pass's step bodies: saved, loaded and saved again it is the same bytes,
// shared bodies are one body again, and the static body read is the one
// the program and the joints use.
TEST_F(EngineRecords, AWholeWorldRoundTripsByteForByte) {
    PhysicsEngine engine;
    engine.SetScale(15.0f);
    engine.SetAccuracy(150);
    engine.SetMaximumSimulationStep(0.015f);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) {
        // Passes i % 3 as the integrator kind, which gives the kinds 0, 1, 2, 0, 1, so several
        // kinds go through the round trip.
        auto body = MakeBody(1.0f + static_cast<float>(i), 2.0f, i % 3);
        body->SetPosition(Math::Vector2D(10.0f * static_cast<float>(i), 5.0f));
        body->AddForce(new GravityForce());
        ids.push_back(engine.AddRigidBody(body));
    }
    // Leaves a hole and a free id in the world that gets saved.
    engine.RemoveRigidBody(ids[4]);
    Core::SmartPointer<JointNail> nail(
        new JointNail(Math::Vector2D(5, 5), Math::Vector2D(5, 5), Math::Vector2D(1, 1), 30.0f, 0.2f));
    nail->SetSpring(10.0f, 2.0f);
    Core::SmartPointer<Joint> joints[] = {
        nail,
        new JointHinge(Math::Vector2D(15, 5), Math::Vector2D(15, 5), Math::Vector2D(0, 1), 10.0f, 0.3f),
        new JointSpring(Math::Vector2D(0, 0), Math::Vector2D(20, 5), Math::Vector2D(1, 0), 90.0f, 0.1f),
        new JointSlider(Math::Vector2D(1, 0), 0.4f),
        new JointFixed(0.6f),
        new JointAngularMotor(1.5f, 20.0f),
        new Contact(Math::Vector2D(1, 2), Math::Vector2D(0, 1), Math::Vector2D(), Math::Vector2D(), 0.5f, 0.3f, 0.5f, 1),
    };
    engine.AddJoint(ids[0], ids[1], joints[0]);
    engine.AddJoint(ids[1], ids[2], joints[1]);
    // Body id 0 stands for the static body. The spring has it as its first end and the motor below
    // has it as its second, so both sides of the anchoring are covered.
    engine.AddJoint(0, ids[2], joints[2]);
    engine.AddJoint(ids[2], ids[3], joints[3]);
    engine.AddJoint(ids[3], ids[0], joints[4]);
    engine.AddJoint(ids[0], 0, joints[5]);
    engine.AddJoint(ids[1], ids[3], joints[6]);
    // This joint must come back inactive after loading.
    joints[3]->SetActive(false);
    struct Builder {
        uint32_t id;
        static void Add(PhysicsEngine* e, void* data) {
            const uint32_t id = static_cast<Builder*>(data)->id;
            e->AddContact(id, 0, new Contact(Math::Vector2D(0, 4), Math::Vector2D(0, 1), Math::Vector2D(0, 5),
                                             Math::Vector2D(), 1.0f, 0.3f, 0.5f, 0));
        }
    } builder{ids[0]};
    // The builder adds a fresh contact on every pass, so the frames below leave contacts and step
    // bodies for the save to hold.
    engine.SetContactListUpdate(&Builder::Add);
    engine.SetContactListUpdateData(&builder);
    for (int frame = 0; frame < 3; ++frame) {
        engine.Update(0.02f);
        engine.PostCollisionUpdate(0.02f);
    }
    ASSERT_FALSE(engine.GetStepBodies().empty());

    RigidBody* originalStatic = engine.GetStaticBody();
    const std::vector<uint8_t> saved = SaveReference(engine);
    // The offset skips 5 bytes, the class name and 4 more bytes of the reference. That lands on
    // the first byte of the block's tag.
    EXPECT_EQ(saved[5 + std::string("Physics2D::PhysicsEngine").size() + 4], 245);
    const ProgramValues before = g_programValues;
    // Both values are changed before loading, so the checks below show that loading puts the saved
    // values back.
    g_programValues.scale = 1.0f;
    g_programValues.maximumSimulationStep = 0.02f;
    bool failed = true;
    auto loaded = LoadReference(saved, failed);
    ASSERT_FALSE(failed);
    // Saving the loaded engine again must give exactly the same bytes.
    EXPECT_EQ(SaveReference(*loaded), saved);
    EXPECT_EQ(g_programValues.scale, before.scale);
    EXPECT_EQ(g_programValues.maximumSimulationStep, before.maximumSimulationStep);
    EXPECT_EQ(loaded->GetAccuracy(), 150u);

    // One static body: the program's, the engine's and the anchored joint's.
    RigidBody* staticBody = loaded->GetStaticBody();
    // Loading builds a new static body instead of keeping the one from the saved engine.
    EXPECT_NE(staticBody, originalStatic);
    EXPECT_EQ(g_programValues.staticBody, staticBody);
    const auto& loadedJoints = loaded->GetJoints();
    ASSERT_EQ(loadedJoints.size(), 7u);
    // Joint 2 was added with body id 0 as its first end, so its first body must be the loaded
    // static body.
    EXPECT_EQ(loadedJoints[2]->GetBody1(), staticBody);
    // A body of the array and of joints is one body.
    EXPECT_EQ(loadedJoints[0]->GetBody1(), loaded->GetRigidBody(ids[0]).Get());
    EXPECT_EQ(loadedJoints[4]->GetBody2(), loaded->GetRigidBody(ids[0]).Get());
    // The hinge's first body and the nail's second body were both ids[1]. If they are the same
    // pointer, a shared body was read back as one object.
    EXPECT_EQ(loadedJoints[1]->GetBody1(), loadedJoints[0]->GetBody2());
    EXPECT_STREQ(loadedJoints[1]->GetClassName(), "Physics2D::JointHinge");
    EXPECT_FALSE(loadedJoints[3]->IsActive());

    // The loaded world runs on.
    loaded->Update(0.02f);
    // The gravity force of this body is bound to the loaded body, so loading reattached the
    // forces.
    EXPECT_TRUE(loaded->GetRigidBody(ids[1])->GetForces().GetSlots()[0]->GetBody());
}

// Damaged blocks fail the stream and leave the engine as it was.
TEST_F(EngineRecords, DamagedBlocksAreRefused) {
    PhysicsEngine source;
    auto one = MakeBody(), two = MakeBody();
    source.AddRigidBody(one);
    source.AddRigidBody(two);
    source.AddRigidBody(MakeBody());
    // Removing id 3 leaves the last slot null, with 3 as the only free id.
    source.RemoveRigidBody(3);
    Core::SmartPointer<JointFixed> joint(new JointFixed(0.5f));
    source.AddJoint(1, 2, joint);
    Block good;
    good.staticBody = source.GetStaticBody();
    good.freeIds = {3};
    good.bodies = {one.Get(), two.Get(), nullptr};
    good.stepBodies = {one.Get()};
    good.joints = {joint.Get()};

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // This joint is never added to an engine, so it has no bodies; the "joint without bodies"
    // damage relies on that.
    Core::SmartPointer<JointFixed> unbound(new JointFixed(0.5f));
    // Each entry names one change to one field, and the name is printed when an expectation fails.
    // The free-id cases cover id 0, an id past the three slots, the id of a live body and an id
    // listed twice.
    const std::pair<const char*, std::function<void(Block&)>> damages[] = {
        {"tag", [](Block& b) { b.tag = 244; }},
        {"no static body", [](Block& b) { b.staticBody = nullptr; }},
        {"free id 0", [](Block& b) { b.freeIds = {0}; }},
        {"free id past the array", [](Block& b) { b.freeIds = {4}; }},
        {"free id of a body", [](Block& b) { b.freeIds = {1}; }},
        {"free id twice", [](Block& b) { b.freeIds = {3, 3}; }},
        {"null step body", [](Block& b) { b.stepBodies = {nullptr}; }},
        {"joint without bodies", [&](Block& b) { b.joints = {unbound.Get()}; }},
        {"null joint", [](Block& b) { b.joints = {nullptr}; }},
        {"9 iterations", [](Block& b) { b.iterations = 9; }},
        {"10001 iterations", [](Block& b) { b.iterations = 10001; }},
        {"relaxation NaN", [=](Block& b) { b.relaxation = nan; }},
        {"plus infinity infinite", [=](Block& b) { b.values[0] = inf; }},
        {"negative step", [](Block& b) { b.values[1] = -0.02f; }},
        {"inverse step NaN", [=](Block& b) { b.values[2] = nan; }},
        {"maximum step 0", [](Block& b) { b.values[3] = 0.0f; }},
        {"scale 0", [](Block& b) { b.values[4] = 0.0f; }},
        {"epsilon NaN", [=](Block& b) { b.values[5] = nan; }},
    };
    // Loading the good block below writes its values into the program-wide values, so those are
    // put back before the damaged cases run.
    const ProgramValues before = g_programValues;
    {
        PhysicsEngine target;
        const std::vector<uint8_t> bytes = good.Write();
        Core::MemoryFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        target.Load(file);
        ASSERT_FALSE(file.HasFailed());
        // The undamaged block must load; otherwise the refusals below would prove nothing.
        ASSERT_EQ(target.GetRigidBodyCount(), 3u);
    }
    g_programValues = before;
    for (const auto& [name, damage] : damages) {
        Block block = good;
        damage(block);
        const std::vector<uint8_t> bytes = block.Write();
        PhysicsEngine target;
        // Each target already holds one body and its own static body, so a refused load can be
        // seen to leave both untouched.
        target.AddRigidBody(MakeBody());
        RigidBody* ownStatic = target.GetStaticBody();
        // Taken after the target is built, because an engine's constructor changes the
        // program-wide values.
        const ProgramValues ready = g_programValues;
        Core::MemoryFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
        target.Load(file);
        EXPECT_TRUE(file.HasFailed()) << name;
        EXPECT_EQ(target.GetRigidBodyCount(), 1u) << name;
        EXPECT_TRUE(target.GetJoints().empty()) << name;
        EXPECT_EQ(target.GetAccuracy(), 75u) << name;
        EXPECT_EQ(target.GetStaticBody(), ownStatic) << name;
        EXPECT_EQ(g_programValues.scale, ready.scale) << name;
        EXPECT_EQ(g_programValues.staticBody, ready.staticBody) << name;
    }

    // Every cut of a good block fails cleanly.
    const std::vector<uint8_t> bytes = good.Write();
    // Tries every length from 0 up to one byte short of the full block. Each cut stream must fail
    // and leave the engine with no bodies.
    for (size_t length = 0; length < bytes.size(); ++length) {
        PhysicsEngine target;
        Core::MemoryFile file(bytes.data(), static_cast<int32_t>(length));
        target.Load(file);
        EXPECT_TRUE(file.HasFailed()) << length;
        EXPECT_EQ(target.GetRigidBodyCount(), 0u) << length;
    }
}

// A joint record opens with the base record: type code, base row count,
// row count, active, error factor, the solver's global position-pass byte
// (read back into the global), flag, then the bodies. Row counts that are
// not the kind's are refused.
TEST_F(EngineRecords, JointRecordsCarryTheirKindsRowsAndThePositionPassByte) {
    // rows is the row count that a fresh joint of the kind has, and maximum is the upper bound the
    // test allows. The damaged records below give a base row count other than rows, or a row count
    // below rows or above maximum.
    const struct {
        const char* name;
        int32_t rows, maximum;
    } kinds[] = {{"Physics2D::JointNail", 2, 3},   {"Physics2D::JointHinge", 2, 3}, {"Physics2D::JointSpring", 2, 3},
                 {"Physics2D::JointSlider", 2, 2}, {"Physics2D::JointFixed", 3, 3}, {"Physics2D::JointAngularMotor", 1, 1},
                 {"Physics2D::Contact", 2, 2}};
    // Returns good with the four bytes at offset at replaced by value. After the 4-byte type code,
    // offset 4 holds the base row count and offset 8 holds the row count.
    auto patch = [](const std::vector<uint8_t>& good, size_t at, int32_t value) {
        Core::MemoryFile file;
        file.Write(good.data(), static_cast<int32_t>(at));
        Core::WriteInt32(file, value);
        file.Write(good.data() + at + 4, static_cast<int32_t>(good.size() - at - 4));
        return Bytes(file);
    };
    for (const auto& kind : kinds) {
        Core::SmartPointer<Joint> joint(dynamic_cast<Joint*>(Core::CreateObjectByName(kind.name)));
        ASSERT_TRUE(joint);
        joint->SetActive(false);
        joint->SetErrorFactor(0.25f);
        // Set to 1 around Save so that the byte written for the global can be told apart from its
        // resting value of 0.
        g_positionPass = 1;
        Core::MemoryFile out;
        joint->Save(out);
        g_positionPass = 0;
        const std::vector<uint8_t> good = Bytes(out);
        Core::MemoryFile fields(good.data(), static_cast<int32_t>(good.size()));
        int32_t typeCode = -1, baseRows = 0, rows = 0;
        uint8_t active = 9, positionPass = 0, flag = 9, body1 = 9, body2 = 9;
        float errorFactor = 0;
        Core::ReadInt32(fields, typeCode);
        Core::ReadInt32(fields, baseRows);
        Core::ReadInt32(fields, rows);
        Core::ReadByte(fields, active);
        Core::ReadFloat(fields, errorFactor);
        Core::ReadByte(fields, positionPass);
        Core::ReadByte(fields, flag);
        Core::ReadByte(fields, body1);
        Core::ReadByte(fields, body2);
        EXPECT_EQ(baseRows, kind.rows) << kind.name;
        EXPECT_EQ(rows, kind.rows) << kind.name;
        EXPECT_EQ(active, 0);
        EXPECT_EQ(errorFactor, 0.25f);
        EXPECT_EQ(positionPass, 1);
        EXPECT_EQ(body1, 0);  // never added: no bodies
        EXPECT_EQ(body2, 0);

        {
            Core::SmartPointer<Joint> loaded(dynamic_cast<Joint*>(Core::CreateObjectByName(kind.name)));
            Core::MemoryFile in(good.data(), static_cast<int32_t>(good.size()));
            loaded->Load(in);
            EXPECT_FALSE(in.HasFailed()) << kind.name;
            // Loading wrote the saved byte 1 back into the global.
            EXPECT_EQ(g_positionPass, 1);
            EXPECT_FALSE(loaded->IsActive());
            Core::MemoryFile again;
            loaded->Save(again);
            EXPECT_EQ(Bytes(again), good) << kind.name;
            g_positionPass = 0;
        }
        // Base row counts of rows + 1, 0 and -1, and row counts of rows - 1, maximum + 1 and 2^30.
        const std::vector<uint8_t> damaged[] = {
            patch(good, 4, kind.rows + 1), patch(good, 4, 0),          patch(good, 8, kind.rows - 1),
            patch(good, 8, kind.maximum + 1), patch(good, 8, 1 << 30), patch(good, 4, -1),
        };
        for (const auto& bytes : damaged) {
            Core::SmartPointer<Joint> loaded(dynamic_cast<Joint*>(Core::CreateObjectByName(kind.name)));
            Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
            loaded->Load(in);
            EXPECT_TRUE(in.HasFailed()) << kind.name;
            EXPECT_TRUE(loaded->IsActive()) << kind.name;  // as the registry made it
            // A refused record leaves the row count that the registry gave the joint.
            EXPECT_EQ(loaded->GetRowCount(), kind.rows) << kind.name;
        }
        // A cut record fails whole.
        for (size_t length = 0; length < good.size(); ++length) {
            Core::SmartPointer<Joint> loaded(dynamic_cast<Joint*>(Core::CreateObjectByName(kind.name)));
            Core::MemoryFile in(good.data(), static_cast<int32_t>(length));
            loaded->Load(in);
            EXPECT_TRUE(in.HasFailed());
            EXPECT_TRUE(loaded->IsActive());
        }
    }
    g_positionPass = 0;
}

// Loading recreates every physics class by its name; the bases are not
// registered.
TEST_F(EngineRecords, EveryPhysicsClassIsRegisteredUnderItsName) {
    // Every concrete class a saved world can hold: three forces, the engine, the body, six joint
    // kinds, the contact and three ODE solvers.
    const char* names[] = {"Physics2D::ConstantForce", "Physics2D::GravityForce",     "Physics2D::DragForce",
                           "Physics2D::PhysicsEngine", "Physics2D::RigidBody",        "Physics2D::JointNail",
                           "Physics2D::JointHinge",    "Physics2D::JointSpring",      "Physics2D::JointSlider",
                           "Physics2D::JointFixed",    "Physics2D::JointAngularMotor", "Physics2D::Contact",
                           "Physics2D::ODESolverEuler", "Physics2D::ODESolverHeun",   "Physics2D::ODESolverRungeKuttaN4"};
    for (const char* name : names) {
        Core::ObjectPointer object(Core::CreateObjectByName(name));
        ASSERT_TRUE(object) << name;
        EXPECT_STREQ(object->GetClassName(), name);
    }
    // These bases have no creator in the registry, so a stream that names one of them cannot be
    // loaded as that class.
    for (const char* name : {"Physics2D::Joint", "Physics2D::Force", "Physics2D::Forces", "Physics2D::MassProperties",
                             "Physics2D::ODESolver"})
        EXPECT_EQ(Core::ClassRegistry::GetInstance().FindCreator(name), nullptr) << name;
}

}  // namespace
