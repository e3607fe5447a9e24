/*
 * Applies external forces to rigid bodies. The Force base keeps an application point, a vector, a
 * clock and a lifetime. Each kind's Evaluate writes the force and torque. Initialize binds a body
 * and stores the point in the body's local frame. Each Update then advances the clock, moves the
 * point with the body, recomputes the arm from the centre of mass, evaluates and reports whether
 * the force is alive. CreateInstance copies through CopyCommonFrom, and the copy is unbound until
 * initialised. The registrars at the end tie each kind's class name to its Create.
 */
#include "physics/Physics_Force.h"

#include "core/Core_File.h"
#include "math/Math_Matrix3.h"
#include "physics/Physics_RigidBody.h"

namespace Physics2D {

// Zero point, zero vector and lifetime 0, which Update treats as never expiring.
Force::Force() : Force(Math::Vector2D(), Math::Vector2D(), 0.0f) {}

Force::Force(const Math::Vector2D& position, const Math::Vector2D& vector, float timeToLive)
    : m_position(position),
      m_vector(vector),
      m_body(nullptr),
      m_time(0.0f),
      m_timeToLive(timeToLive),
      m_evaluatedTorque(0.0f) {}

int32_t Force::PushToLua(lua_State* state) { return Core::PushObject(state, this, "Force"); }

void Force::CopyCommonFrom(const Force& source) {
    m_position = source.m_position;
    m_vector = source.m_vector;
    m_time = source.m_time;
    m_timeToLive = source.m_timeToLive;
}

void Force::Initialize(RigidBody* body) {
    m_body = body;
    // Unbound, the local point is just the given position.
    m_localPoint = body ? body->GetInverseMatrix().TransformPoint(m_position) : m_position;
}

bool Force::Update(float dt) {
    // The clock advances before the lifetime test. With a lifetime of 1 and dt 0.5, the first
    // update sees 0.5 and stays alive; the second sees 1.0 and reports dead.
    m_time += dt;
    // An unbound force keeps its position and arm.
    if (m_body) {
        m_position = m_body->GetMatrix().TransformPoint(m_localPoint);
        m_arm = m_position - m_body->GetCenterOfMass();
    }
    Evaluate(dt);
    return m_timeToLive <= 0.0f || m_timeToLive > m_time;
}

void Force::Save(Core::File& file) {
    Math::WriteVector2D(file, m_position);
    Math::WriteVector2D(file, m_vector);
    Math::WriteVector2D(file, m_localPoint);
    Math::WriteVector2D(file, m_arm);
    Core::WriteFloat(file, m_time);
    Core::WriteFloat(file, m_timeToLive);
    Math::WriteVector2D(file, m_evaluatedForce);
    Core::WriteFloat(file, m_evaluatedTorque);
}

// Reads straight into the fields in Save's order. The body is not in the record, so SetBody
// rebinds it and keeps the loaded local point.
void Force::Load(Core::File& file) {
    Math::ReadVector2D(file, m_position);
    Math::ReadVector2D(file, m_vector);
    Math::ReadVector2D(file, m_localPoint);
    Math::ReadVector2D(file, m_arm);
    Core::ReadFloat(file, m_time);
    Core::ReadFloat(file, m_timeToLive);
    Math::ReadVector2D(file, m_evaluatedForce);
    Core::ReadFloat(file, m_evaluatedTorque);
}

// Constant force.

Core::Object* ConstantForce::Create() { return new ConstantForce(); }

Core::Object* ConstantForce::CreateInstance() {
    // The local point, arm and evaluated values are not copied, so the copy needs Initialize.
    ConstantForce* copy = new ConstantForce();
    copy->CopyCommonFrom(*this);
    return copy;
}

const char* ConstantForce::GetClassName() const { return "Physics2D::ConstantForce"; }
int32_t ConstantForce::PushToLua(lua_State* state) { return Core::PushObject(state, this, "ConstantForce"); }

// The arm is unused, so the torque is 0 wherever the point lies.
void ConstantForce::Evaluate(float) {
    m_evaluatedForce = m_vector;
    m_evaluatedTorque = 0.0f;
}

// Gravity.

GravityForce::GravityForce() : GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f) {}

GravityForce::GravityForce(const Math::Vector2D& direction, float magnitude)
    : m_direction(direction), m_magnitude(magnitude) {
    m_direction.Normalize();
}

Core::Object* GravityForce::Create() { return new GravityForce(); }

Core::Object* GravityForce::CreateInstance() {
    // Starts from the default gravity, then takes this force's direction and magnitude.
    GravityForce* copy = new GravityForce();
    copy->CopyCommonFrom(*this);
    copy->m_direction = m_direction;
    copy->m_magnitude = m_magnitude;
    return copy;
}

const char* GravityForce::GetClassName() const { return "Physics2D::GravityForce"; }
int32_t GravityForce::PushToLua(lua_State* state) { return Core::PushObject(state, this, "GravityForce"); }

void GravityForce::Save(Core::File& file) {
    Force::Save(file);
    Math::WriteVector2D(file, m_direction);
    Core::WriteFloat(file, m_magnitude);
}

void GravityForce::Load(Core::File& file) {
    Force::Load(file);
    Math::ReadVector2D(file, m_direction);
    Core::ReadFloat(file, m_magnitude);
}

void GravityForce::Evaluate(float) {
    if (!m_body) return;
    // Force = direction × mass × magnitude. For example, mass 2, magnitude 9.8 and direction (0,
    // -1) give (0, -19.6). Unbound, the previous evaluated values stay.
    m_evaluatedForce = m_direction * m_body->GetMassProperties().GetMass() * m_magnitude;
    m_evaluatedTorque = 0.0f;
}

// Drag.

Core::Object* DragForce::Create() { return new DragForce(); }

Core::Object* DragForce::CreateInstance() {
    DragForce* copy = new DragForce(m_linearCoefficient, m_angularCoefficient);
    copy->CopyCommonFrom(*this);
    return copy;
}

const char* DragForce::GetClassName() const { return "Physics2D::DragForce"; }
int32_t DragForce::PushToLua(lua_State* state) { return Core::PushObject(state, this, "DragForce"); }

void DragForce::Save(Core::File& file) {
    Force::Save(file);
    Core::WriteFloat(file, m_linearCoefficient);
    Core::WriteFloat(file, m_angularCoefficient);
}

void DragForce::Load(Core::File& file) {
    Force::Load(file);
    Core::ReadFloat(file, m_linearCoefficient);
    Core::ReadFloat(file, m_angularCoefficient);
}

void DragForce::Evaluate(float) {
    if (!m_body) return;
    // Velocity (3, 0) with coefficient 0.5 gives (-1.5, 0). The turning is used as the body
    // reports it, with no conversion to radians.
    m_evaluatedForce = -m_body->GetVelocity() * m_linearCoefficient;
    m_evaluatedTorque = -m_body->GetAngularVelocity() * m_angularCoefficient;
}

namespace {
// Each kind is registered under the same string its GetClassName returns.
const Core::ClassRegistrar s_constantForce("Physics2D::ConstantForce", &ConstantForce::Create);
const Core::ClassRegistrar s_gravityForce("Physics2D::GravityForce", &GravityForce::Create);
const Core::ClassRegistrar s_dragForce("Physics2D::DragForce", &DragForce::Create);
}  // namespace

}  // namespace Physics2D
