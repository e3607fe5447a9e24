// Physics engines read from a stream, then run: the first input byte picks
// how many frames run and what the contact builder adds; the rest is one
// object reference to an engine, as a saved game holds it. Whatever loads
// (or fails to load, leaving the engine as it was) must survive its passes
// and save again.

#include "fuzz/Fuzz_Harness.h"

#include <algorithm>
#include <string>

#include "core/Core_File.h"
#include "physics/Physics_Contact.h"
#include "physics/Physics_Force.h"
#include "physics/Physics_JointAngularMotor.h"
#include "physics/Physics_JointFixed.h"
#include "physics/Physics_JointNail.h"
#include "physics/Physics_JointSlider.h"
#include "physics/Physics_PhysicsEngine.h"
#include "support/TestSupport_Streams.h"

namespace {

using namespace Physics2D;

// Contacts between the first bodies and the static body, shaped by the
// selector byte, so the passes meet contacts on loaded bodies.
struct Builder {
    uint8_t selector = 0;
    static void Add(PhysicsEngine* engine, void* data) {
        const uint8_t selector = static_cast<Builder*>(data)->selector;
        const uint32_t count = std::min<uint32_t>(engine->GetRigidBodyCount(), 4);
        for (uint32_t id = 1; id <= count; ++id) {
            if (!(selector & (1u << (id + 3)))) continue;
            const Math::Vector2D normal(static_cast<float>(selector & 1), 1.0f);
            engine->AddContact(id, (id + selector) % (count + 1),
                               new Contact(Math::Vector2D(0.0f, 0.0f), normal, Math::Vector2D(), Math::Vector2D(),
                                           static_cast<float>(selector & 3), 0.3f, 0.5f, selector & 1));
        }
    }
};

Core::SmartPointer<RigidBody> Body(float x, float y, int32_t kind) {
    Core::SmartPointer<RigidBody> body(
        new RigidBody(MassProperties(1.0f, 2.0f, Math::Vector2D()), kind, nullptr, nullptr, nullptr));
    body->SetPosition(Math::Vector2D(x, y));
    body->AddForce(new GravityForce());
    return body;
}

}  // namespace

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return;
    // A loaded engine sets program-wide values; each input starts from the
    // same ones.
    const ProgramValues saved = g_programValues;
    const uint8_t positionPass = g_positionPass;
    {
        Core::MemoryFile file(data + 1, static_cast<int32_t>(size - 1));
        Core::SmartPointer<PhysicsEngine> engine;
        Core::ReadObjectPointer(file, engine);
        if (engine) {
            // The sweeps are bounded by the loader; fewer keep each input
            // quick without skipping any path.
            engine->SetAccuracy(std::min<uint32_t>(engine->GetAccuracy(), 20));
            Builder builder{data[0]};
            engine->SetContactListUpdate(&Builder::Add);
            engine->SetContactListUpdateData(&builder);
            const int frames = 1 + (data[0] & 3);
            for (int frame = 0; frame < frames; ++frame) {
                const float dt = (data[0] & 4) && frame == 0 ? 0.0f : 0.02f;
                engine->Update(dt);
                engine->PostCollisionUpdate(dt);
            }
            Core::MemoryFile out;
            out.WriteObject(engine.Get());
        }
    }
    g_programValues = saved;
    g_positionPass = positionPass;
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const ProgramValues saved = g_programValues;
    auto add = [&seeds](const std::string& name, uint8_t selector, PhysicsEngine& engine) {
        Core::MemoryFile file;
        Core::WriteByte(file, selector);
        file.WriteObject(&engine);
        seeds.Add(name, file);
    };
    {
        PhysicsEngine empty;
        add("empty", 0, empty);
    }
    {
        // Freed ids, every integrator kind and every joint kind, after a few
        // frames with contacts, so the step bodies are filled too.
        PhysicsEngine engine;
        engine.SetScale(15.0f);
        engine.SetAccuracy(150);
        uint32_t ids[6];
        for (int i = 0; i < 6; ++i) ids[i] = engine.AddRigidBody(Body(10.0f * static_cast<float>(i), 5.0f, i % 4));
        engine.RemoveRigidBody(ids[5]);
        engine.RemoveRigidBody(ids[4]);
        Core::SmartPointer<JointNail> nail(
            new JointNail(Math::Vector2D(5, 5), Math::Vector2D(5, 5), Math::Vector2D(1, 0), 10.0f, 0.2f));
        nail->SetSpring(10.0f, 1.0f);
        engine.AddJoint(ids[0], ids[1], nail);
        engine.AddJoint(ids[1], ids[2], new JointHinge(Math::Vector2D(15, 5), Math::Vector2D(15, 5),
                                                       Math::Vector2D(0, 1), 45.0f, 0.3f));
        engine.AddJoint(0, ids[2], new JointSpring(Math::Vector2D(), Math::Vector2D(20, 5), Math::Vector2D(1, 1),
                                                   90.0f, 0.1f));
        engine.AddJoint(ids[2], ids[3], new JointSlider(Math::Vector2D(1, 0), 0.4f));
        engine.AddJoint(ids[3], ids[0], new JointFixed(0.6f));
        engine.AddJoint(ids[0], 0, new JointAngularMotor(1.0f, 10.0f));
        engine.AddJoint(ids[1], ids[3], new Contact(Math::Vector2D(1, 2), Math::Vector2D(0, 1), Math::Vector2D(),
                                                    Math::Vector2D(), 0.5f, 0.3f, 0.5f, 1));
        Builder builder{0xF1};
        engine.SetContactListUpdate(&Builder::Add);
        engine.SetContactListUpdateData(&builder);
        for (int frame = 0; frame < 3; ++frame) {
            engine.Update(0.02f);
            engine.PostCollisionUpdate(0.02f);
        }
        add("world", 0xF3, engine);
        add("world-quiet", 0x04, engine);
    }
    g_programValues = saved;
    for (const char* name : {"Physics2D::PhysicsEngine", "Physics2D::RigidBody", "Physics2D::JointNail",
                             "Physics2D::JointHinge", "Physics2D::JointSpring", "Physics2D::JointSlider",
                             "Physics2D::JointFixed", "Physics2D::JointAngularMotor", "Physics2D::Contact",
                             "Physics2D::GravityForce", "Physics2D::ODESolverEuler"}) {
        Core::MemoryFile word;
        Core::WriteByte(word, 1);
        Core::WriteString(word, name);
        const std::vector<uint8_t> bytes = TestSupport::Bytes(word);
        seeds.AddWord(bytes.data(), bytes.size());
    }
}
