#pragma once
// What the physics tests share: the program-wide values restored after
// every test, bodies made the way the game makes them, and a recorder of
// owner callbacks.

#include <gtest/gtest.h>

#include <vector>

#include "core/Core_File.h"
#include "physics/Physics_ProgramValues.h"
#include "physics/Physics_RigidBody.h"
#include "support/TestSupport_Streams.h"

namespace PhysicsTest {

// Every test that touches the program-wide values (an engine's constructor,
// SetScale, a pass, a loaded body) derives from this, so no value leaks into
// the next test.
class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { m_saved = Physics2D::g_programValues; }
    void TearDown() override { Physics2D::g_programValues = m_saved; }

private:
    Physics2D::ProgramValues m_saved;
};

// Counts the owner callbacks of the bodies it is the data of.
struct CallbackLog {
    int positionCalls = 0;
    int oldPositionCalls = 0;

    static void OnPosition(Physics2D::RigidBody*, void* data) { ++static_cast<CallbackLog*>(data)->positionCalls; }
    static void OnOldPosition(Physics2D::RigidBody*, void* data) {
        ++static_cast<CallbackLog*>(data)->oldPositionCalls;
    }
};

inline Core::SmartPointer<Physics2D::RigidBody> MakeBody(float mass = 1.0f, float inertia = 0.0f,
                                                          int32_t kind = Physics2D::INTEGRATOR_EULER,
                                                          CallbackLog* log = nullptr,
                                                          const Math::Vector2D& centre = Math::Vector2D()) {
    return Core::SmartPointer<Physics2D::RigidBody>(new Physics2D::RigidBody(
        Physics2D::MassProperties(mass, inertia, centre), kind, log ? &CallbackLog::OnPosition : nullptr,
        log ? &CallbackLog::OnOldPosition : nullptr, log));
}

using TestSupport::Bytes;

// The object written as an object reference, as a saved game holds it.
inline std::vector<uint8_t> SaveReference(Core::Object* object) {
    Core::MemoryFile file;
    file.WriteObject(object);
    return Bytes(file);
}

// An object reference read back as a T; failed tells whether the stream did.
template <class T>
Core::SmartPointer<T> LoadReference(const std::vector<uint8_t>& bytes, bool& failed) {
    Core::MemoryFile file(bytes.data(), static_cast<int32_t>(bytes.size()));
    Core::SmartPointer<T> object;
    Core::ReadObjectPointer(file, object);
    failed = file.HasFailed();
    return object;
}

}  // namespace PhysicsTest
