/*
 * Holds a body's mass, inertia and centre of mass, with each inverse derived from its value. A
 * zero value gives a zero inverse. Every constructor, assignment and setter derives the inverses
 * again. Only CopyValuesFrom and the raw inverse setters take inverses as they are.
 */
#include "physics/Physics_MassProperties.h"

namespace Physics2D {

namespace {
// Exact comparison with zero: 4 gives 0.25 and -2 gives -0.5, while only an exact 0 gives 0, so a
// tiny mass still yields a huge inverse.
float InverseOrZero(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }
}  // namespace

MassProperties::MassProperties(float mass, float inertia, const Math::Vector2D& centreOfMass)
    : m_mass(mass),
      m_inverseMass(InverseOrZero(mass)),
      m_inertia(inertia),
      m_inverseInertia(InverseOrZero(inertia)),
      m_centreOfMass(centreOfMass) {}

MassProperties::MassProperties(const MassProperties& other)
    : MassProperties(other.m_mass, other.m_inertia, other.m_centreOfMass) {}

MassProperties& MassProperties::operator=(const MassProperties& other) {
    // Assignment goes through a freshly constructed value, so it too derives the inverses from
    // mass and inertia instead of copying them.
    CopyValuesFrom(MassProperties(other.m_mass, other.m_inertia, other.m_centreOfMass));
    return *this;
}

// Copies the inverses verbatim. This is the one path that keeps hand-set inverses, which
// PhysicsEngine::GetMassProperties relies on.
void MassProperties::CopyValuesFrom(const MassProperties& other) {
    m_mass = other.m_mass;
    m_inverseMass = other.m_inverseMass;
    m_inertia = other.m_inertia;
    m_inverseInertia = other.m_inverseInertia;
    m_centreOfMass = other.m_centreOfMass;
}

void MassProperties::SetMass(float mass) {
    m_mass = mass;
    m_inverseMass = InverseOrZero(mass);
}

void MassProperties::SetInertia(float inertia) {
    m_inertia = inertia;
    m_inverseInertia = InverseOrZero(inertia);
}

}  // namespace Physics2D
