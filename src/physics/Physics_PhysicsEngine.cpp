#include "physics/Physics_PhysicsEngine.h"

#include <algorithm>

namespace Physics2D {

namespace {

template <class List, class T>
bool Contains(const List& list, const T* item) {
    for (const auto& entry : list)
        if (entry == item) return true;
    return false;
}

// Most iterations a solve runs; a larger request (a negative script number
// read as unsigned, a damaged record) would stall the frame.
constexpr uint32_t MaximumAccuracy = 10000;

}  // namespace

PhysicsEngine::PhysicsEngine()
    : m_contactListUpdate(nullptr),
      m_contactListUpdateData(nullptr),
      m_carryOverTotalLimit(CarryOverTotalLimit),
      m_carryOverPerContactLimit(CarryOverPerContactLimit) {
    g_programValues.plusInfinity = 3.4028235e38f;
    m_staticBody = new RigidBody(MassProperties(0.0f, 0.0f, Math::Vector2D()), INTEGRATOR_EULER, nullptr, nullptr,
                                 nullptr);
    g_programValues.staticBody = m_staticBody.Get();
}

PhysicsEngine::~PhysicsEngine() {
    UnbindAccumulators();
    // The program-wide slot holds no reference: it must not name a body that
    // dies with this engine.
    if (g_programValues.staticBody == m_staticBody.Get()) g_programValues.staticBody = nullptr;
}

Core::Object* PhysicsEngine::Create() { return new PhysicsEngine(); }
Core::Object* PhysicsEngine::CreateInstance() { return new PhysicsEngine(); }
const char* PhysicsEngine::GetClassName() const { return "Physics2D::PhysicsEngine"; }
int32_t PhysicsEngine::PushToLua(lua_State* state) { return Core::PushObject(state, this, "PhysicsEngine"); }

// Settings.

void PhysicsEngine::SetScale(float scale) {
    if (scale != 0.0f) g_programValues.scale = scale;
}

void PhysicsEngine::SetAccuracy(uint32_t iterations) {
    m_solver.SetIterations(std::clamp(iterations, MinimumAccuracy, MaximumAccuracy));
}

void PhysicsEngine::SetMaximumSimulationStep(float step) {
    if (step > 0.0f) g_programValues.maximumSimulationStep = step;
}

// Bodies.

uint32_t PhysicsEngine::AddRigidBody(const Core::SmartPointer<RigidBody>& body) {
    if (!body) return 0;
    body->RefreshTransform(0);
    if (!m_freeIds.empty()) {
        const uint32_t id = m_freeIds.back();
        m_freeIds.pop_back();
        m_bodies[id - 1] = body;
        return id;
    }
    m_bodies.push_back(body);
    return static_cast<uint32_t>(m_bodies.size());
}

uint32_t PhysicsEngine::CloneRigidBody(uint32_t id, void* data) {
    Core::SmartPointer<RigidBody> source = GetRigidBody(id);
    if (!source) return 0;
    return AddRigidBody(Core::SmartPointer<RigidBody>(new RigidBody(*source, data)));
}

bool PhysicsEngine::RemoveRigidBody(uint32_t id) {
    Core::SmartPointer<RigidBody> body = GetRigidBody(id);
    if (!body) return false;
    m_bodies[id - 1].Release();
    for (const Core::SmartPointer<Joint>& joint : m_joints) {
        if (joint->GetBody1() == body.Get()) {
            joint->SetBody1(m_staticBody.Get());
            joint->Initialize();
        } else if (joint->GetBody2() == body.Get()) {
            joint->SetBody2(m_staticBody.Get());
            joint->Initialize();
        }
    }
    std::erase_if(m_contacts, [&body](const Core::SmartPointer<Contact>& contact) {
        return contact->GetBody1() == body.Get() || contact->GetBody2() == body.Get();
    });
    m_freeIds.push_back(id);
    return true;
}

Core::SmartPointer<RigidBody> PhysicsEngine::GetRigidBody(uint32_t id) const {
    return FindBody(id);
}

// Per-id accessors.

RigidBody* PhysicsEngine::FindBody(uint32_t id) const {
    return id == 0 || id > m_bodies.size() ? nullptr : m_bodies[id - 1].Get();
}

bool PhysicsEngine::SetMassProperties(uint32_t id, const MassProperties& massProperties) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->SetMassProperties(massProperties);
    return true;
}

bool PhysicsEngine::GetMassProperties(uint32_t id, MassProperties& massProperties) const {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    massProperties.CopyValuesFrom(body->GetMassProperties());
    return true;
}

bool PhysicsEngine::SetRigidBodyPosition(uint32_t id, const Math::Vector2D& position) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->SetPosition(position);
    return true;
}

bool PhysicsEngine::SetRigidBodyOrientation(uint32_t id, float degrees) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->SetOrientation(degrees);
    return true;
}

bool PhysicsEngine::SetRigidBodyVelocity(uint32_t id, const Math::Vector2D& velocity) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->SetVelocity(velocity * g_programValues.scale);
    return true;
}

bool PhysicsEngine::GetRigidBodyVelocity(uint32_t id, Math::Vector2D& velocity) const {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    velocity = body->GetVelocity() / g_programValues.scale;
    return true;
}

bool PhysicsEngine::SetRigidBodyAngularVelocity(uint32_t id, float degreesPerSecond) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->SetAngularVelocity(degreesPerSecond);
    return true;
}

bool PhysicsEngine::GetRigidBodyAngularVelocity(uint32_t id, float& degreesPerSecond) const {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    degreesPerSecond = body->GetAngularVelocity();
    return true;
}

bool PhysicsEngine::GetRigidBodyCenterOfMass(uint32_t id, Math::Vector2D& centre) const {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    centre = body->GetCenterOfMass();
    return true;
}

bool PhysicsEngine::AddRigidBodyForce(uint32_t id, const Core::SmartPointer<Force>& force, uint32_t& forceId) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    forceId = body->AddForce(force);
    return true;
}

bool PhysicsEngine::RemoveRigidBodyForce(uint32_t id, uint32_t forceId) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    return body->RemoveForce(forceId);
}

bool PhysicsEngine::RemoveAllRigidBodyForces(uint32_t id) {
    RigidBody* body = FindBody(id);
    if (!body) return false;
    body->RemoveAllForces();
    return true;
}

// Joints and contacts.

RigidBody* PhysicsEngine::BodyOrStatic(uint32_t id, bool& missing) const {
    RigidBody* body = FindBody(id);
    missing = body == nullptr;
    return missing ? m_staticBody.Get() : body;
}

Joint* PhysicsEngine::AddJoint(uint32_t id1, uint32_t id2, const Core::SmartPointer<Joint>& joint) {
    if (!joint) return nullptr;
    bool missing1 = false, missing2 = false;
    joint->SetBody1(BodyOrStatic(id1, missing1));
    joint->SetBody2(BodyOrStatic(id2, missing2));
    if (missing1 && missing2) return nullptr;
    joint->GetBody1()->RefreshTransform(0);
    joint->GetBody2()->RefreshTransform(0);
    joint->Initialize();
    m_joints.push_back(joint);
    return joint.Get();
}

void PhysicsEngine::RemoveJoint(Joint* joint) {
    auto it = std::find(m_joints.begin(), m_joints.end(), joint);
    if (it != m_joints.end()) m_joints.erase(it);
}

Contact* PhysicsEngine::AddContact(uint32_t id1, uint32_t id2, const Core::SmartPointer<Contact>& contact) {
    if (!contact) return nullptr;
    bool missing1 = false, missing2 = false;
    contact->SetBody1(BodyOrStatic(id1, missing1));
    contact->SetBody2(BodyOrStatic(id2, missing2));
    if (missing1) contact->SetMeasuredPosition1(Math::Vector2D());
    if (missing2) contact->SetMeasuredPosition2(Math::Vector2D());
    if (missing1 && missing2) return nullptr;
    contact->Initialize();
    m_contacts.push_back(contact);
    return contact.Get();
}

void PhysicsEngine::RemoveContact(Contact* contact) {
    std::erase_if(m_contacts, [contact](const Core::SmartPointer<Contact>& entry) { return entry == contact; });
}

void PhysicsEngine::Reset() {
    UnbindAccumulators();
    m_bodies.clear();
    m_freeIds.clear();
    m_stepBodies.clear();
    m_joints.clear();
    m_contacts.clear();
    m_contactBodies.clear();
    m_carriedContacts.clear();
    m_previousContacts.clear();
    m_constraints.clear();
}

// The passes.

void PhysicsEngine::ComputeStep(float dt) {
    ProgramValues& program = g_programValues;
    float step = dt;
    if (program.maximumSimulationStep < dt) step = program.maximumSimulationStep;
    program.simulationStep = step;
    program.simulationInverseStep = dt == 0.0f ? 0.0f : 1.0f / step;
}

void PhysicsEngine::GatherConstraints(bool afterCollision) {
    m_constraints.clear();
    if (!afterCollision) {
        for (const Core::SmartPointer<Joint>& joint : m_joints)
            if (joint->IsActive()) m_constraints.push_back(joint);
        for (const Core::SmartPointer<Contact>& contact : m_contacts)
            if (contact->IsActive()) m_constraints.push_back(contact);
        return;
    }

    m_contactBodies.clear();
    for (const Core::SmartPointer<Contact>& contact : m_contacts) {
        if (!contact->IsActive()) continue;
        const bool has1 = Contains(m_contactBodies, contact->GetBody1());
        const bool has2 = Contains(m_contactBodies, contact->GetBody2());
        if (!has1) m_contactBodies.push_back(contact->GetBody1());
        if (!has2) m_contactBodies.push_back(contact->GetBody2());
        m_constraints.push_back(contact);
    }

    // Joints join through the bodies already in the set; a joint that brings
    // a new body in may connect joints scanned before, so the scan restarts.
    size_t j = 0;
    while (j < m_joints.size()) {
        Joint* joint = m_joints[j].Get();
        bool restart = false;
        if (joint->IsActive()) {
            for (size_t k = 0; k < m_contactBodies.size() && !restart; ++k) {
                const RigidBody* entry = m_contactBodies[k];
                for (int side = 0; side < 2 && !restart; ++side) {
                    RigidBody* near = side == 0 ? joint->GetBody1() : joint->GetBody2();
                    RigidBody* far = side == 0 ? joint->GetBody2() : joint->GetBody1();
                    if (entry != near) continue;
                    if (!Contains(m_constraints, joint)) m_constraints.push_back(m_joints[j]);
                    if (!Contains(m_contactBodies, far)) {
                        m_contactBodies.push_back(far);
                        restart = true;
                    }
                }
            }
        }
        j = restart ? 0 : j + 1;
    }
}

uint32_t PhysicsEngine::GatherBodies() {
    m_stepBodies.clear();
    uint32_t added = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        RigidBody* body1 = constraint->GetBody1();
        RigidBody* body2 = constraint->GetBody2();
        const bool has1 = !body1 || Contains(m_stepBodies, body1);
        const bool has2 = !body2 || Contains(m_stepBodies, body2);
        if (!has1) {
            m_stepBodies.push_back(body1);
            ++added;
        }
        if (!has2) {
            m_stepBodies.push_back(body2);
            ++added;
        }
    }
    return added;
}

void PhysicsEngine::PrepareRows() {
    uint32_t rows = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        constraint->UpdateRowCount();
        rows += static_cast<uint32_t>(std::max(constraint->GetRowCount(), 0));
    }
    m_solver.Begin(rows, static_cast<uint32_t>(m_stepBodies.size()));
    uint32_t row = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        for (int32_t k = 0; k < constraint->GetRowCount(); ++k) {
            ConstraintRowInfo& info = m_solver.GetRowInfo(row++);
            info.body1 = constraint->GetBody1();
            info.body2 = constraint->GetBody2();
            info.dependencyIndex = -1;
        }
    }
}

void PhysicsEngine::FillRows() {
    uint32_t first = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        const int32_t count = constraint->GetRowCount();
        if (count <= 0) continue;
        constraint->BindRows(m_solver.GetRowViews(first));
        constraint->FillRows();
        for (int32_t k = 0; k < count; ++k) {
            ConstraintRowInfo& info = m_solver.GetRowInfo(first + static_cast<uint32_t>(k));
            const int32_t local = info.dependencyIndex;
            info.dependencyIndex = local < 0 || local >= count ? -1 : static_cast<int32_t>(first) + local;
        }
        first += static_cast<uint32_t>(count);
    }
    for (uint32_t k = 0; k < m_stepBodies.size(); ++k) m_stepBodies[k]->SetAccumulator(m_solver.GetAccumulator(k));
}

void PhysicsEngine::UnbindAccumulators() {
    for (const Core::SmartPointer<RigidBody>& body : m_stepBodies) body->SetAccumulator(nullptr);
}

void PhysicsEngine::Update(float dt) {
    ComputeStep(dt);
    const float step = g_programValues.simulationStep;
    GatherConstraints(false);
    GatherBodies();
    PrepareRows();
    for (size_t i = 0; i < m_bodies.size(); ++i)
        if (RigidBody* body = m_bodies[i].Get()) body->AccumulateForces(step);
    FillRows();
    m_solver.Solve();
    // The position callback may add or remove bodies: the array is read
    // afresh at every index and the body held while it integrates.
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        Core::SmartPointer<RigidBody> body = m_bodies[i];
        if (!body) continue;
        body->Update(step);
        body->SetAccumulator(nullptr);
    }
    // Bodies outside the array (the static body, removed ones) let go of
    // the solver's memory as well.
    UnbindAccumulators();
    m_stepBodies.clear();
}

void PhysicsEngine::CarryOverContacts() {
    const RigidBody* staticBody = m_staticBody.Get();
    int32_t total = 0;
    for (size_t c = 0; c < m_contacts.size() && total < m_carryOverTotalLimit; ++c) {
        const Contact* contact = m_contacts[c].Get();
        int32_t taken = 0;
        size_t p = 0;
        while (p < m_previousContacts.size() && taken < m_carryOverPerContactLimit) {
            Contact* previous = m_previousContacts[p].Get();
            const bool matches =
                (previous->GetBody1() == contact->GetBody1() && contact->GetBody1() != staticBody) ||
                (previous->GetBody2() == contact->GetBody2() && contact->GetBody2() != staticBody);
            if (!matches) {
                ++p;
                continue;
            }
            previous->Initialize();
            m_carriedContacts.push_back(m_previousContacts[p]);
            m_previousContacts.erase(m_previousContacts.begin() + static_cast<std::ptrdiff_t>(p));
            ++taken;
            ++total;
        }
    }
}

void PhysicsEngine::PostCollisionUpdate(float dt) {
    ComputeStep(dt);
    const float step = g_programValues.simulationStep;
    m_solver.SetPositionPass(true);
    m_previousContacts = m_contacts;
    m_contacts.clear();
    if (m_contactListUpdate) m_contactListUpdate(this, m_contactListUpdateData);
    m_carriedContacts.clear();
    CarryOverContacts();
    m_contacts.insert(m_contacts.end(), m_carriedContacts.begin(), m_carriedContacts.end());
    m_previousContacts.clear();

    GatherConstraints(true);
    GatherBodies();
    PrepareRows();
    for (const Core::SmartPointer<RigidBody>& body : m_bodies)
        if (body) body->ClearForceAccumulators();
    FillRows();
    m_solver.Solve();

    // The correction moves the bodies but not their integrators: the owner's
    // old-position callback writes it back if it is to last.
    const float s = step * step;
    for (size_t k = 0; k < m_stepBodies.size(); ++k) {
        Core::SmartPointer<RigidBody> body = m_stepBodies[k];
        const float* a = body->GetAccumulator();
        if (!a) continue;
        body->MoveBy(Math::Vector2D(s * a[0], s * a[1]), s * a[2]);
        body->RefreshTransform(1);
        body->SetAccumulator(nullptr);
    }
    for (const Core::SmartPointer<Contact>& contact : m_contacts) {
        contact->Initialize();
        contact->SetPenetration(contact->ComputePenetration());
    }
    m_solver.SetPositionPass(false);
}

}  // namespace Physics2D
