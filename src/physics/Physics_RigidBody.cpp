/*
 * Implements a simulated body whose Update integrates velocity and then position, each with its
 * own ODE solver. The solvers' derivative callbacks read the force and torque from
 * AccumulateForces, the inverse mass and inertia, and an optional constraint accumulator. After
 * each step the matrices are rebuilt, skipped when their inputs are unchanged, and the owner is
 * told through a callback. Each setter writes both the member and the matching solver state
 * component, so the next solve starts from the new value. Load stages a whole record, checks it,
 * and only then replaces the body's state and its solvers.
 */
#include "physics/Physics_RigidBody.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>

#include "core/Core_File.h"
#include "physics/Physics_ProgramValues.h"

namespace Physics2D {

namespace {

// Start state for both solvers: velocity x, y and angular velocity, or position x, y and
// orientation.
const std::vector<float> ZeroState{0.0f, 0.0f, 0.0f};

// Update reads components 0 to 2 of a solver's state, so a loaded solver is accepted only when its
// state has exactly LoadedStateSize entries.
bool IsLoadableIntegrator(const ODESolver* integrator) {
    return integrator && integrator->GetState().size() == static_cast<size_t>(ODESolver::LoadedStateSize);
}

}  // namespace

// Reports the Euler kind but makes no solvers, so Update does nothing until Load installs a pair.
RigidBody::RigidBody()
    : m_integratorKind(INTEGRATOR_EULER),
      m_forces(this),
      m_torque(0.0f),
      m_accumulator(nullptr),
      m_angularVelocity(0.0f),
      m_orientation(0.0f),
      m_positionCallback(nullptr),
      m_oldPositionCallback(nullptr),
      m_data(nullptr),
      m_gatherMark(0) {}

RigidBody::RigidBody(const MassProperties& massProperties, int32_t integratorKind, BodyCallback positionCallback,
                     BodyCallback oldPositionCallback, void* data)
    : RigidBody() {
    m_massProperties = massProperties;
    m_integratorKind = integratorKind;
    m_positionCallback = positionCallback;
    m_oldPositionCallback = oldPositionCallback;
    m_data = data;
    // Both solvers start from zero states; later SetPosition, SetVelocity and similar calls
    // overwrite single components.
    MakeIntegrators(integratorKind, ZeroState, ZeroState);
}

RigidBody::RigidBody(const RigidBody& source, void* data) : RigidBody() {
    m_massProperties = source.m_massProperties;
    m_velocity = source.m_velocity;
    m_angularVelocity = source.m_angularVelocity;
    m_position = source.m_position;
    m_orientation = source.m_orientation;
    m_integratorKind = source.m_integratorKind;
    m_positionCallback = source.m_positionCallback;
    m_oldPositionCallback = source.m_oldPositionCallback;
    m_data = data;
    // The copy always integrates: a source without integrators gets Euler
    // ones, while the kind it reports stays the source's.
    const int32_t kind = m_integratorKind == INTEGRATOR_NONE ? INTEGRATOR_EULER : m_integratorKind;
    // Both solvers are seeded from the copied motion (angles in radians), so the copy's first
    // Update continues the source's movement.
    MakeIntegrators(kind, {m_velocity.x, m_velocity.y, m_angularVelocity}, {m_position.x, m_position.y, m_orientation});
    // Empty slots in the source list are skipped; each force gets a fresh instance through
    // CreateInstance, and a negative time to live is clamped as AddForce does.
    for (const Core::SmartPointer<Force>& force : source.m_forces.GetSlots()) {
        if (!force) continue;
        Core::SmartPointer<Force> duplicate(static_cast<Force*>(force->CreateInstance()));
        if (duplicate->GetTimeToLive() < 0.0f) duplicate->SetTimeToLive(0.0f);
        m_forces.AddForce(duplicate);
    }
}

RigidBody::~RigidBody() {
    // An integrator held elsewhere (a stream, a script) must not call back
    // into this body once it is gone.
    for (ODESolver* integrator : {m_velocityIntegrator.Get(), m_positionIntegrator.Get()}) {
        // Only solvers that still name this body as owner are detached; a solver already handed to
        // another body keeps its owner.
        if (integrator && integrator->GetOwner() == this) {
            integrator->SetOwner(nullptr);
            integrator->SetDerivative(nullptr);
        }
    }
}

// Pushes under the name "RigidBody", the same name the script table in the binding file is
// registered with.
int32_t RigidBody::PushToLua(lua_State* state) { return Core::PushObject(state, this, "RigidBody"); }

// An unknown kind falls to the default Euler case. Every solver made here gets this body as owner
// and the static derivative functions as callbacks.
void RigidBody::MakeIntegrators(int32_t kind, const std::vector<float>& velocityState,
                                const std::vector<float>& positionState) {
    switch (kind) {
        case INTEGRATOR_HEUN:
            m_velocityIntegrator = new ODESolverHeun(&VelocityDerivative, velocityState, this);
            m_positionIntegrator = new ODESolverHeun(&PositionDerivative, positionState, this);
            break;
        case INTEGRATOR_RUNGE_KUTTA:
            m_velocityIntegrator = new ODESolverRungeKuttaN4(&VelocityDerivative, velocityState, this);
            m_positionIntegrator = new ODESolverRungeKuttaN4(&PositionDerivative, positionState, this);
            break;
        case INTEGRATOR_NONE:
            m_velocityIntegrator = nullptr;
            m_positionIntegrator = nullptr;
            break;
        default:
            m_velocityIntegrator = new ODESolverEuler(&VelocityDerivative, velocityState, this);
            m_positionIntegrator = new ODESolverEuler(&PositionDerivative, positionState, this);
            break;
    }
}

void RigidBody::RecomputeMatrices() {
    // The same position, orientation and centre (bit for bit) give the same
    // matrices: the owner's callbacks write back what the body just had.
    const Math::Vector2D& centre = m_massProperties.GetCenterOfMass();
    const uint32_t inputs[5] = {std::bit_cast<uint32_t>(m_position.x), std::bit_cast<uint32_t>(m_position.y),
                                std::bit_cast<uint32_t>(m_orientation), std::bit_cast<uint32_t>(centre.x),
                                std::bit_cast<uint32_t>(centre.y)};
    // The bits are compared, not the float values. For example, -0.0 and 0.0 count as a change,
    // and a NaN input compares equal to itself.
    if (m_matricesValid && std::equal(std::begin(inputs), std::end(inputs), m_matrixInputs)) return;
    std::copy(std::begin(inputs), std::end(inputs), m_matrixInputs);
    m_matricesValid = true;
    // Rotation takes degrees, so the stored radians are converted first.
    m_rotationMatrix = Math::Matrix3::Rotation(m_orientation * RadiansToDegrees);
    const Math::Vector2D& c = m_massProperties.GetCenterOfMass();
    // T(p - c)·T(c) reduces to T(p), so a local point x maps to p + R(x - c). For example, with c
    // = (1, 0), p = (5, 5) and orientation 0, the local point (1, 0) lands on (5, 5).
    m_matrix = Math::Matrix3::Translation(m_position - c) * Math::Matrix3::Translation(c) * m_rotationMatrix *
               Math::Matrix3::Translation(-c);
    Math::Matrix3::Inverse(m_matrix, m_inverseMatrix);
    // Because of the form of the matrix, this equals m_position up to rounding. The stored
    // position is the world centre of mass.
    m_worldCentreOfMass = m_matrix.TransformPoint(c);
}

void RigidBody::RefreshTransform(uint8_t flag) {
    // The matrices are rebuilt before either callback, so the owner reads current transforms.
    RecomputeMatrices();
    if (flag == 0 && m_positionCallback)
        m_positionCallback(this, m_data);
    else if (m_oldPositionCallback)
        m_oldPositionCallback(this, m_data);
}

void RigidBody::AccumulateForces(float step) {
    // Zeroing first keeps the previous step's totals out of this one.
    m_force.SetZero();
    m_torque = 0.0f;
    m_forces.Evaluate(step, m_force, m_torque);
    // The scale applies to the sum. For example, forces totalling (2, 0) with scale 0.5 give (1,
    // 0).
    const float scale = g_programValues.scale;
    m_force.x *= scale;
    m_force.y *= scale;
    m_torque *= scale;
}

void RigidBody::ClearForceAccumulators() {
    m_force.SetZero();
    m_torque = 0.0f;
}

// Time and state are ignored, so every stage of a Heun or Runge-Kutta solve sees the same
// acceleration. For example, an inverse mass of 0.5 and a force of (4, 0) give (2, 0). A bound
// accumulator must hold at least three floats.
void RigidBody::VelocityDerivative(float, const float*, float* output, RigidBody* body) {
    const MassProperties& mass = body->m_massProperties;
    output[0] = mass.GetInverseMass() * body->m_force.x;
    output[1] = mass.GetInverseMass() * body->m_force.y;
    output[2] = mass.GetInverseInertia() * body->m_torque;
    if (const float* a = body->m_accumulator) {
        output[0] += a[0];
        output[1] += a[1];
        output[2] += a[2];
    }
}

// Reads the body's velocity, not the solver state. Update solves velocity first, so this is the
// new, already clamped velocity.
void RigidBody::PositionDerivative(float, const float*, float* output, RigidBody* body) {
    output[0] = body->m_velocity.x;
    output[1] = body->m_velocity.y;
    output[2] = body->m_angularVelocity;
}

void RigidBody::Update(float dt) {
    // Both solvers are needed: a body from the default constructor, or one loaded without solvers,
    // never moves.
    if (!m_velocityIntegrator || !m_positionIntegrator) return;
    const ProgramValues& program = g_programValues;

    m_velocityIntegrator->Solve(dt);
    const std::vector<float>& v = m_velocityIntegrator->GetState();
    m_velocity = Math::Vector2D(v[0], v[1]);
    m_angularVelocity = v[2];
    // The body reads the tiny values as rest; the integrator keeps them.
    if (std::fabs(m_velocity.x) <= program.epsilon) m_velocity.x = 0.0f;
    if (std::fabs(m_velocity.y) <= program.epsilon) m_velocity.y = 0.0f;
    if (std::fabs(m_angularVelocity) <= program.epsilon) m_angularVelocity = 0.0f;

    // The bound goes through degrees and back, as the interface does.
    const float limit = program.scale * program.angularSpeedLimit;
    // The float conversion to degrees and back can shift the bound slightly from limit. With scale
    // 1, 6.2831855 rad/s becomes 360 degrees and then about 6.2831855 again.
    const float bound = static_cast<float>(limit * RadiansToDegrees) * DegreesToRadians;
    // The clamp is written back into the solver so the next Solve starts from it. For example, 10
    // rad/s with scale 1 becomes about 6.2832.
    if (m_angularVelocity < -limit) {
        m_angularVelocity = -bound;
        m_velocityIntegrator->SetStateComponent(2, m_angularVelocity);
    } else if (m_angularVelocity > limit) {
        m_angularVelocity = bound;
        m_velocityIntegrator->SetStateComponent(2, m_angularVelocity);
    }

    // Solving position after the clamp makes PositionDerivative use the clamped angular velocity.
    m_positionIntegrator->Solve(dt);
    const std::vector<float>& p = m_positionIntegrator->GetState();
    m_position = Math::Vector2D(p[0], p[1]);
    m_orientation = p[2];
    RefreshTransform(0);
}

void RigidBody::SetPosition(const Math::Vector2D& position) {
    m_position = position;
    // Without writing the solver state, the next Update would move the body back to where the
    // solver last left it.
    if (m_positionIntegrator) {
        m_positionIntegrator->SetStateComponent(0, position.x);
        m_positionIntegrator->SetStateComponent(1, position.y);
    }
    // No callback is made here; the owner hears of the change only at the next RefreshTransform.
    RecomputeMatrices();
}

void RigidBody::SetOrientation(float degrees) {
    // For example, 90 degrees is stored as about 1.5707964 radians.
    m_orientation = degrees * DegreesToRadians;
    if (m_positionIntegrator) m_positionIntegrator->SetStateComponent(2, m_orientation);
    RecomputeMatrices();
}

void RigidBody::SetVelocity(const Math::Vector2D& velocity) {
    // Velocity does not enter the matrices, so nothing is recomputed.
    m_velocity = velocity;
    if (m_velocityIntegrator) {
        m_velocityIntegrator->SetStateComponent(0, velocity.x);
        m_velocityIntegrator->SetStateComponent(1, velocity.y);
    }
}

void RigidBody::SetAngularVelocity(float degreesPerSecond) {
    // No clamp is applied here; the angular speed limit applies at the next Update.
    m_angularVelocity = degreesPerSecond * DegreesToRadians;
    if (m_velocityIntegrator) m_velocityIntegrator->SetStateComponent(2, m_angularVelocity);
}

void RigidBody::SetMassProperties(const MassProperties& massProperties) {
    // A changed centre of mass alters the cached bits, so the next RecomputeMatrices rebuilds the
    // matrices.
    m_massProperties.CopyValuesFrom(massProperties);
}

void RigidBody::MoveBy(const Math::Vector2D& offset, float radians) {
    // The matrices are left as they were until a setter or RefreshTransform recomputes them.
    m_position.x += offset.x;
    m_position.y += offset.y;
    m_orientation += radians;
}

uint32_t RigidBody::AddForce(const Core::SmartPointer<Force>& force) {
    // The clamp changes the caller's shared force object itself.
    if (force && force->GetTimeToLive() < 0.0f) force->SetTimeToLive(0.0f);
    return m_forces.AddForce(force);
}

void RigidBody::Save(Core::File& file) {
    // Load reads these fields in exactly this order, so any change here must be made there too.
    Core::WriteFloat(file, m_massProperties.GetMass());
    Core::WriteFloat(file, m_massProperties.GetInverseMass());
    Core::WriteFloat(file, m_massProperties.GetInertia());
    Core::WriteFloat(file, m_massProperties.GetInverseInertia());
    Math::WriteVector2D(file, m_massProperties.GetCenterOfMass());
    m_forces.Save(file);
    Math::WriteVector2D(file, m_force);
    Core::WriteFloat(file, m_torque);
    Math::WriteVector2D(file, m_velocity);
    Core::WriteFloat(file, m_angularVelocity);
    Math::WriteVector2D(file, m_position);
    Core::WriteFloat(file, m_orientation);
    m_rotationMatrix.Save(file);
    m_matrix.Save(file);
    m_inverseMatrix.Save(file);
    Math::WriteVector2D(file, m_worldCentreOfMass);
    // The program-wide limit is written with every body, and loading any body replaces it.
    Core::WriteFloat(file, g_programValues.angularSpeedLimit);
    Core::WriteInt32(file, m_integratorKind);
    // A solver is written as an object, or as none when the body has no solvers.
    file.WriteObject(m_velocityIntegrator.Get());
    file.WriteObject(m_positionIntegrator.Get());
}

void RigidBody::Load(Core::File& file) {
    float mass = 0.0f, inverseMass = 0.0f, inertia = 0.0f, inverseInertia = 0.0f;
    Math::Vector2D centre;
    Core::ReadFloat(file, mass);
    Core::ReadFloat(file, inverseMass);
    Core::ReadFloat(file, inertia);
    Core::ReadFloat(file, inverseInertia);
    Math::ReadVector2D(file, centre);
    // An early return leaves every field of the body unchanged.
    if (file.HasFailed()) return;
    // The loaded list belongs to this body, but takes the body's place only
    // when the whole record is good.
    Forces forces(this);
    forces.Load(file);
    Math::Vector2D force, velocity, position, worldCentre;
    float torque = 0.0f, angularVelocity = 0.0f, orientation = 0.0f, angularLimit = 0.0f;
    int32_t kind = 0;
    Math::Matrix3 rotation, matrix, inverse;
    Math::ReadVector2D(file, force);
    Core::ReadFloat(file, torque);
    Math::ReadVector2D(file, velocity);
    Core::ReadFloat(file, angularVelocity);
    Math::ReadVector2D(file, position);
    Core::ReadFloat(file, orientation);
    rotation.Load(file);
    matrix.Load(file);
    inverse.Load(file);
    Math::ReadVector2D(file, worldCentre);
    Core::ReadFloat(file, angularLimit);
    Core::ReadInt32(file, kind);
    Core::SmartPointer<ODESolver> velocityIntegrator, positionIntegrator;
    Core::ReadObjectPointer(file, velocityIntegrator);
    Core::ReadObjectPointer(file, positionIntegrator);
    if (file.HasFailed()) return;

    // The angular limit is program-wide: only a finite positive value may
    // replace it. Integrators come in pairs of three components, each owned
    // by this body alone (an integrator calls back into its owner).
    const bool integratorsValid =
        (!velocityIntegrator && !positionIntegrator) ||
        (IsLoadableIntegrator(velocityIntegrator.Get()) && IsLoadableIntegrator(positionIntegrator.Get()) &&
         velocityIntegrator.Get() != positionIntegrator.Get() && !velocityIntegrator->GetOwner() &&
         !positionIntegrator->GetOwner());
    // For example, a limit of 0 or NaN, or a single solver without its partner, fails the whole
    // file and nothing is committed.
    if (!std::isfinite(angularLimit) || angularLimit <= 0.0f || !integratorsValid) {
        file.SetFailed();
        return;
    }

    // The mass values are taken as recorded; none is derived again from another.
    m_massProperties.SetMass(mass);
    m_massProperties.SetInertia(inertia);
    m_massProperties.SetInverseMass(inverseMass);
    m_massProperties.SetInverseInertia(inverseInertia);
    m_massProperties.SetCenterOfMass(centre);
    // The swap leaves the old list in the staging object, which destroys it when Load returns.
    m_forces.Swap(forces);
    m_force = force;
    m_torque = torque;
    m_velocity = velocity;
    m_angularVelocity = angularVelocity;
    m_position = position;
    m_orientation = orientation;
    m_rotationMatrix = rotation;
    m_matrix = matrix;
    m_inverseMatrix = inverse;
    m_worldCentreOfMass = worldCentre;
    m_matricesValid = false;  // the record's matrices stand until the next change
    // This changes the limit for every body in the program, not only this one.
    g_programValues.angularSpeedLimit = angularLimit;
    // The kind is stored as read; it plays no part in choosing the solvers installed below.
    m_integratorKind = kind;
    // The old solvers are detached first so that one still held elsewhere stops calling back into
    // this body.
    for (ODESolver* integrator : {m_velocityIntegrator.Get(), m_positionIntegrator.Get()}) {
        if (integrator) {
            integrator->SetOwner(nullptr);
            integrator->SetDerivative(nullptr);
        }
    }
    m_velocityIntegrator = velocityIntegrator;
    m_positionIntegrator = positionIntegrator;
    // Checking one pointer is enough, because validation allows only both solvers or neither.
    if (m_velocityIntegrator) {
        m_velocityIntegrator->SetDerivative(&VelocityDerivative);
        m_velocityIntegrator->SetOwner(this);
        m_positionIntegrator->SetDerivative(&PositionDerivative);
        m_positionIntegrator->SetOwner(this);
    }
}

CORE_IMPLEMENT_OBJECT(RigidBody, "Physics2D::RigidBody")

}  // namespace Physics2D
