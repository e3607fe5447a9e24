/*
 * Owns the rigid bodies, joints and contacts of one world and steps them through a shared
 * constraint solver. Bodies are addressed by ids that start at 1, and a stack of free ids reuses
 * the slots of removed bodies. Update is the velocity pass: gather the active constraints, collect
 * their bodies, size and bind the solver rows, accumulate forces, fill the rows, solve, then
 * integrate every body. PostCollisionUpdate is the position pass. It runs after a callback has
 * rebuilt the contacts and moves only the bodies linked through contacts by the step squared times
 * the solver's result. Both passes read and write the program-wide values and the per-object
 * gather marks.
 */
#include "physics/Physics_PhysicsEngine.h"

#include <algorithm>
#include <cmath>

#include "core/Core_File.h"

namespace Physics2D {

PhysicsEngine::PhysicsEngine()
    : m_contactListUpdate(nullptr),
      m_contactListUpdateData(nullptr),
      m_carryOverTotalLimit(CarryOverTotalLimit),
      m_carryOverPerContactLimit(CarryOverPerContactLimit) {
    // Every engine sets the program-wide infinity to the largest finite float, which joint rows
    // use as their unbounded limits.
    g_programValues.plusInfinity = 3.4028235e38f;
    // Zero mass and inertia give zero inverses, so forces never move or turn this body; absent ids
    // and removed bodies are replaced by it in joints.
    m_staticBody = new RigidBody(MassProperties(0.0f, 0.0f, Math::Vector2D()), INTEGRATOR_EULER, nullptr, nullptr,
                                 nullptr);
    // The slot names the static body of the most recently constructed engine.
    g_programValues.staticBody = m_staticBody.Get();
}

PhysicsEngine::~PhysicsEngine() {
    UnbindAccumulators();
    // The program-wide slot holds no reference: it must not name a body that
    // dies with this engine.
    if (g_programValues.staticBody == m_staticBody.Get()) g_programValues.staticBody = nullptr;
}

int32_t PhysicsEngine::PushToLua(lua_State* state) { return Core::PushObject(state, this, "PhysicsEngine"); }

// Settings.

void PhysicsEngine::SetScale(float scale) {
    // A scale of 0 is refused, since velocities are divided by it in GetRigidBodyVelocity.
    if (scale != 0.0f) g_programValues.scale = scale;
}

void PhysicsEngine::SetAccuracy(uint32_t iterations) {
    // Out-of-range iteration counts are clamped rather than refused.
    m_solver.SetIterations(std::clamp(iterations, MinimumAccuracy, MaximumAccuracy));
}

void PhysicsEngine::SetMaximumSimulationStep(float step) {
    if (step > 0.0f) g_programValues.maximumSimulationStep = step;
}

// Bodies.

uint32_t PhysicsEngine::AddRigidBody(const Core::SmartPointer<RigidBody>& body) {
    // Id 0 means failure. Refreshing the transform first gives the body a current matrix before
    // any joint reads it.
    if (!body) return 0;
    body->RefreshTransform(0);
    // The most recently freed id is reused first. The slot is empty because RemoveRigidBody
    // released it, and Load accepts only free ids that name empty slots.
    if (!m_freeIds.empty()) {
        const uint32_t id = m_freeIds.back();
        m_freeIds.pop_back();
        m_bodies[id - 1] = body;
        return id;
    }
    m_bodies.push_back(body);
    // A new body takes the next id, which equals its index plus one.
    return static_cast<uint32_t>(m_bodies.size());
}

uint32_t PhysicsEngine::CloneRigidBody(uint32_t id, void* data) {
    Core::SmartPointer<RigidBody> source = GetRigidBody(id);
    if (!source) return 0;
    // The copy goes through AddRigidBody, so it gets a fresh or recycled id; an unknown id returns
    // 0.
    return AddRigidBody(Core::SmartPointer<RigidBody>(new RigidBody(*source, data)));
}

bool PhysicsEngine::RemoveRigidBody(uint32_t id) {
    Core::SmartPointer<RigidBody> body = GetRigidBody(id);
    // Fails for id 0, ids past the array and ids already removed.
    if (!body) return false;
    // The local pointer keeps the body alive while joints and contacts are compared against it.
    m_bodies[id - 1].Release();
    // Each joint that used the body is re-anchored to the static body and re-initialized, so its
    // rest state is measured against the static body from now on. Only one side of a joint is
    // re-anchored.
    for (const Core::SmartPointer<Joint>& joint : m_joints) {
        if (joint->GetBody1() == body.Get()) {
            joint->SetBody1(m_staticBody.Get());
            joint->Initialize();
        } else if (joint->GetBody2() == body.Get()) {
            joint->SetBody2(m_staticBody.Get());
            joint->Initialize();
        }
    }
    // Contacts are dropped rather than re-anchored.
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
    // Ids are 1-based; 0, ids beyond the array and released slots all give null.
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
    // CopyValuesFrom keeps the body's inverses exactly, even ones that do not follow from mass and
    // inertia.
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
    // Velocities are stored scaled: with scale 2, setting (1, 0) stores (2, 0), and
    // GetRigidBodyVelocity divides by 2 again.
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
    // Angular velocity passes through unscaled.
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
    // The body assigns the force id; the engine only forwards it.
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
    // An unknown id yields the static body, and the flag tells the caller it was missing.
    return missing ? m_staticBody.Get() : body;
}

Joint* PhysicsEngine::AddJoint(uint32_t id1, uint32_t id2, const Core::SmartPointer<Joint>& joint) {
    if (!joint) return nullptr;
    bool missing1 = false, missing2 = false;
    // The bodies stay set on the joint even when it is refused below.
    joint->SetBody1(BodyOrStatic(id1, missing1));
    joint->SetBody2(BodyOrStatic(id2, missing2));
    // A joint or contact is refused only when both ids are missing; one missing id pins that side
    // to the static body.
    if (missing1 && missing2) return nullptr;
    joint->GetBody1()->RefreshTransform(0);
    joint->GetBody2()->RefreshTransform(0);
    // Initialize reads current transforms, so the refresh above must come first.
    joint->Initialize();
    m_joints.push_back(joint);
    return joint.Get();
}

void PhysicsEngine::RemoveJoint(Joint* joint) {
    // Removes only the first match; RemoveContact below removes every entry equal to the pointer.
    auto it = std::find(m_joints.begin(), m_joints.end(), joint);
    if (it != m_joints.end()) m_joints.erase(it);
}

Contact* PhysicsEngine::AddContact(uint32_t id1, uint32_t id2, const Core::SmartPointer<Contact>& contact) {
    if (!contact) return nullptr;
    bool missing1 = false, missing2 = false;
    contact->SetBody1(BodyOrStatic(id1, missing1));
    contact->SetBody2(BodyOrStatic(id2, missing2));
    // A side that fell back to the static body has its measured position zeroed.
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

// Clears every list and the free ids, so numbering starts again at 1. The static body, the solver
// settings and the program-wide values stay.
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
    // With dt 0.05 and a maximum of 0.02, the step is 0.02 and its inverse 50. With dt 0 both the
    // step and the inverse are 0.
    if (program.maximumSimulationStep < dt) step = program.maximumSimulationStep;
    program.simulationStep = step;
    program.simulationInverseStep = dt == 0.0f ? 0.0f : 1.0f / step;
}

uint32_t PhysicsEngine::NextGatherMark() {
    // Marks are shared by every engine, so a body or joint in two engines is
    // never taken as marked by the other; 0 is what nothing marked holds.
    static uint32_t s_lastMark = 0;
    // On wraparound the counter skips 0, so a fresh mark never equals the value of an unmarked
    // object.
    if (++s_lastMark == 0) ++s_lastMark;
    return s_lastMark;
}

void PhysicsEngine::GatherConstraints(bool afterCollision) {
    // The velocity pass takes every active joint and then every active contact, in list order.
    m_constraints.clear();
    if (!afterCollision) {
        for (const Core::SmartPointer<Joint>& joint : m_joints)
            if (joint->IsActive()) m_constraints.push_back(joint);
        for (const Core::SmartPointer<Contact>& contact : m_contacts)
            if (contact->IsActive()) m_constraints.push_back(contact);
        return;
    }

    // Membership of the contact-body set and of the constraint list is kept
    // in marks, so the gathering stays linear in the contacts.
    const uint32_t inSet = NextGatherMark();
    const uint32_t listed = NextGatherMark();
    // A null body counts as not in the set but is still appended to m_contactBodies.
    auto inBodySet = [inSet](const RigidBody* body) { return body && body->GetGatherMark() == inSet; };
    auto addToSet = [this, inSet](RigidBody* body) {
        m_contactBodies.push_back(body);
        if (body) body->SetGatherMark(inSet);
    };

    m_contactBodies.clear();
    for (const Core::SmartPointer<Contact>& contact : m_contacts) {
        if (!contact->IsActive()) continue;
        const bool has1 = inBodySet(contact->GetBody1());
        const bool has2 = inBodySet(contact->GetBody2());
        if (!has1) addToSet(contact->GetBody1());
        if (!has2) addToSet(contact->GetBody2());
        m_constraints.push_back(contact);
        // Contacts are listed unconditionally; the mark stops a joint from being listed twice
        // across restarts.
        contact->SetGatherMark(listed);
    }

    // A joint joins when one of its bodies is in the set and brings its
    // other body in; a body brought in may connect joints scanned before, so
    // the scan restarts from the first joint.
    size_t j = 0;
    while (j < m_joints.size()) {
        Joint* joint = m_joints[j].Get();
        bool restart = false;
        const bool has1 = inBodySet(joint->GetBody1());
        const bool has2 = inBodySet(joint->GetBody2());
        if (joint->IsActive() && (has1 || has2)) {
            if (joint->GetGatherMark() != listed) {
                m_constraints.push_back(m_joints[j]);
                joint->SetGatherMark(listed);
            }
            // If only body 2 is in the set, the other body is body 1.
            RigidBody* other = has1 ? joint->GetBody2() : joint->GetBody1();
            // Each restart adds a body that was not in the set, so the loop ends after at most one
            // restart per reachable body; a joint with both bodies inside triggers none.
            if (other && !(has1 && has2)) {
                addToSet(other);
                restart = true;
            }
        }
        // After the scan, the constraint list holds every active contact and every active joint
        // connected to them through chains of bodies.
        j = restart ? 0 : j + 1;
    }
}

uint32_t PhysicsEngine::GatherBodies() {
    m_stepBodies.clear();
    const uint32_t listed = NextGatherMark();
    uint32_t added = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        RigidBody* body1 = constraint->GetBody1();
        RigidBody* body2 = constraint->GetBody2();
        // A null body counts as already listed, so it is never added.
        const bool has1 = !body1 || body1->GetGatherMark() == listed;
        const bool has2 = !body2 || body2->GetGatherMark() == listed;
        if (!has1) {
            m_stepBodies.push_back(body1);
            body1->SetGatherMark(listed);
            ++added;
        }
        if (!has2) {
            m_stepBodies.push_back(body2);
            body2->SetGatherMark(listed);
            ++added;
        }
    }
    // Equals the size of m_stepBodies, whose order gives each body its accumulator index in
    // FillRows.
    return added;
}

void PhysicsEngine::PrepareRows() {
    uint32_t rows = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        constraint->UpdateRowCount();
        // Negative row counts add nothing, and the loop below skips them because it runs while k
        // is below the count.
        rows += static_cast<uint32_t>(std::max(constraint->GetRowCount(), 0));
    }
    // The solver is sized for the total row count and one accumulator per step body before any row
    // is bound.
    m_solver.Begin(rows, static_cast<uint32_t>(m_stepBodies.size()));
    uint32_t row = 0;
    for (const Core::SmartPointer<Joint>& constraint : m_constraints) {
        for (int32_t k = 0; k < constraint->GetRowCount(); ++k) {
            ConstraintRowInfo& info = m_solver.GetRowInfo(row++);
            info.body1 = constraint->GetBody1();
            info.body2 = constraint->GetBody2();
            // -1 means no dependency; a constraint may overwrite this during its own FillRows.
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
            // A constraint writes dependencies as indices among its own rows; here they become
            // solver indices. With first 5 and local 1 the result is 6, and anything outside 0 to
            // count-1 becomes -1.
            info.dependencyIndex = local < 0 || local >= count ? -1 : static_cast<int32_t>(first) + local;
        }
        first += static_cast<uint32_t>(count);
    }
    // Step body k gets accumulator k, matching the body count given to Begin.
    for (uint32_t k = 0; k < m_stepBodies.size(); ++k) m_stepBodies[k]->SetAccumulator(m_solver.GetAccumulator(k));
}

void PhysicsEngine::UnbindAccumulators() {
    // Bodies in the step list may already be gone from the body array; the step list's own
    // references keep them valid here.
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
        // Integration uses the clamped step, not dt.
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
    // The walk reads the previous contacts' bodies from one flat array, and
    // a carried contact is only marked: the list keeps its order and nothing
    // moves while the walks go on (the list is emptied afterwards).
    const size_t previousCount = m_previousContacts.size();
    // Snapshotting the bodies first means the walk never calls back into a contact.
    m_previousSides.resize(previousCount);
    for (size_t p = 0; p < previousCount; ++p)
        m_previousSides[p] = {m_previousContacts[p]->GetBody1(), m_previousContacts[p]->GetBody2(), false};
    size_t firstLeft = 0;
    int32_t total = 0;
    // The total limit caps carried contacts across all new contacts; the per-contact limit caps
    // how many one new contact may pull in.
    for (size_t c = 0; c < m_contacts.size() && total < m_carryOverTotalLimit; ++c) {
        const RigidBody* body1 = m_contacts[c]->GetBody1();
        const RigidBody* body2 = m_contacts[c]->GetBody2();
        const bool real1 = body1 != staticBody;
        const bool real2 = body2 != staticBody;
        int32_t taken = 0;
        while (firstLeft < previousCount && m_previousSides[firstLeft].carried) ++firstLeft;
        for (size_t p = firstLeft; p < previousCount && taken < m_carryOverPerContactLimit; ++p) {
            PreviousSides& sides = m_previousSides[p];
            // A previous contact matches when it shares body 1 or body 2 on the same side and that
            // body is not the static body; two contacts that share only the static body never
            // match.
            const bool matches = (sides.body1 == body1 && real1) || (sides.body2 == body2 && real2);
            if (!matches || sides.carried) continue;
            sides.carried = true;
            // Re-initialized so its geometry reflects the current positions before it rejoins the
            // contact list.
            m_previousContacts[p]->Initialize();
            m_carriedContacts.push_back(m_previousContacts[p]);
            ++taken;
            ++total;
        }
    }
}

void PhysicsEngine::PostCollisionUpdate(float dt) {
    ComputeStep(dt);
    const float step = g_programValues.simulationStep;
    m_solver.SetPositionPass(true);
    // The old contacts are kept aside; the callback refills m_contacts, and any left uncarried are
    // released when the list is cleared below.
    m_previousContacts = m_contacts;
    m_contacts.clear();
    // Without a callback the new contact list is empty and only carried-over contacts remain.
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
        // A body whose accumulator is already unbound is skipped.
        if (!a) continue;
        body->MoveBy(Math::Vector2D(s * a[0], s * a[1]), s * a[2]);
        body->RefreshTransform(1);
        body->SetAccumulator(nullptr);
    }
    for (const Core::SmartPointer<Contact>& contact : m_contacts) {
        // Contacts are re-measured after the bodies moved, so the stored penetration describes the
        // corrected positions.
        contact->Initialize();
        contact->SetPenetration(contact->ComputePenetration());
    }
    // The solver stays in position mode only for this pass, so the next Update runs as a velocity
    // pass.
    m_solver.SetPositionPass(false);
}

// Records.

void PhysicsEngine::Save(Core::File& file) {
    // The tag is checked first on load, so a record of another kind fails before anything else is
    // read.
    Core::WriteInt32(file, RecordTag);
    Core::WriteObjectPointer(file, m_staticBody);
    // From the top of the stack down, from a copy: the stack stays as it is.
    Core::WriteInt32(file, static_cast<int32_t>(m_freeIds.size()));
    for (auto id = m_freeIds.rbegin(); id != m_freeIds.rend(); ++id) Core::WriteUInt32(file, *id);
    Core::WriteObjectVector(file, m_bodies);
    // Step bodies are saved as well; Load requires each of them to be present.
    Core::WriteObjectVector(file, m_stepBodies);
    Core::WriteObjectVector(file, m_joints);
    // The whole solver is written, but Load takes back only its iteration count, warm-start flag
    // and relaxation.
    m_solver.Save(file);
    Core::WriteInt32(file, m_carryOverTotalLimit);
    Core::WriteInt32(file, m_carryOverPerContactLimit);
    const ProgramValues& program = g_programValues;
    for (float value : {program.plusInfinity, program.simulationStep, program.simulationInverseStep,
                        program.maximumSimulationStep, program.scale, program.epsilon})
        Core::WriteFloat(file, value);
}

namespace {

// The program-wide values a record may set: each finite and in the range its
// setter (or the pass that computes it) keeps.
bool ProgramValuesValid(const ProgramValues& values) {
    for (float value : {values.plusInfinity, values.simulationStep, values.simulationInverseStep,
                        values.maximumSimulationStep, values.scale, values.epsilon})
        if (!std::isfinite(value)) return false;
    return values.plusInfinity > 0.0f && values.simulationStep >= 0.0f && values.simulationInverseStep >= 0.0f &&
           values.maximumSimulationStep > 0.0f && values.scale != 0.0f && values.epsilon >= 0.0f;
}

// Free ids must name distinct empty elements of the body array: AddRigidBody
// stores the next body at id - 1 without looking.
bool FreeIdsValid(const std::vector<uint32_t>& freeIds, const std::vector<Core::SmartPointer<RigidBody>>& bodies) {
    std::vector<bool> seen(bodies.size() + 1, false);
    for (uint32_t id : freeIds) {
        // Id 0, an id past the array, a repeated id or an id whose slot is occupied each reject
        // the record. For example, free ids {2, 2} fail on the second 2.
        if (id == 0 || id > bodies.size() || seen[id] || bodies[id - 1]) return false;
        seen[id] = true;
    }
    return true;
}

}  // namespace

void PhysicsEngine::Load(Core::File& file) {
    int32_t tag = 0;
    Core::ReadInt32(file, tag);
    if (file.HasFailed()) return;
    if (tag != RecordTag) {
        file.SetFailed();
        return;
    }
    Core::SmartPointer<RigidBody> staticBody;
    Core::ReadObjectPointer(file, staticBody);
    int32_t freeCount = 0;
    // A failed stream or a count rejected by ReadCount stops here before any free id is read.
    if (file.HasFailed() || !Core::ReadCount(file, freeCount, 4)) return;
    std::vector<uint32_t> freeIds(static_cast<size_t>(freeCount));
    for (uint32_t& id : freeIds) Core::ReadUInt32(file, id);
    std::vector<Core::SmartPointer<RigidBody>> bodies, stepBodies;
    std::vector<Core::SmartPointer<Joint>> joints;
    Core::ReadObjectVector(file, bodies);
    Core::ReadObjectVector(file, stepBodies);
    Core::ReadObjectVector(file, joints);
    ConstraintSolver solver;
    solver.Load(file);
    int32_t totalLimit = 0, perContactLimit = 0;
    Core::ReadInt32(file, totalLimit);
    Core::ReadInt32(file, perContactLimit);
    ProgramValues program = g_programValues;
    for (float* value : {&program.plusInfinity, &program.simulationStep, &program.simulationInverseStep,
                         &program.maximumSimulationStep, &program.scale, &program.epsilon})
        Core::ReadFloat(file, *value);
    // Everything so far sits in locals; a failure leaves the engine untouched.
    if (file.HasFailed()) return;

    // Every pass reaches the static body, the step bodies and both bodies of
    // every joint.
    const bool bodiesValid =
        staticBody && std::all_of(stepBodies.begin(), stepBodies.end(), [](const auto& body) { return bool(body); }) &&
        std::all_of(joints.begin(), joints.end(), [](const auto& joint) { return joint && joint->HasBodies(); });
    // Validation comes before Reset, so a record that reads well but is inconsistent also leaves
    // the engine as it was.
    if (!bodiesValid || !FreeIdsValid(freeIds, bodies) || !ProgramValuesValid(program)) {
        file.SetFailed();
        return;
    }

    Reset();
    m_staticBody = staticBody;
    // The last id read is pushed first, so the stack's top is the first read.
    for (auto id = freeIds.rbegin(); id != freeIds.rend(); ++id) m_freeIds.push_back(*id);
    m_bodies = std::move(bodies);
    m_stepBodies = std::move(stepBodies);
    m_joints = std::move(joints);
    // Only the settings are copied; the row storage is rebuilt by the next pass.
    m_solver.SetIterations(solver.GetIterations());
    m_solver.SetWarmStart(solver.IsWarmStart());
    m_solver.SetRelaxation(solver.GetRelaxation());
    m_carryOverTotalLimit = totalLimit;
    m_carryOverPerContactLimit = perContactLimit;
    // The program-wide values take the loaded engine's static body. The angular speed limit is not
    // in the record, so the current value is kept.
    program.staticBody = m_staticBody.Get();
    program.angularSpeedLimit = g_programValues.angularSpeedLimit;
    g_programValues = program;
}

CORE_IMPLEMENT_OBJECT(PhysicsEngine, "Physics2D::PhysicsEngine")

}  // namespace Physics2D
