/*
 * Keeps a body's forces in slots that are indexed by id and reuses freed ids from a stack, so ids
 * stay stable while other forces come and go. AddForce binds each force to the list's body.
 * Evaluate sums the forces each step and drops the expired ones after their last contribution.
 * Save and Load write and read the free stack and the slots. Load builds a separate list and swaps
 * it in only after every check passes. Whichever list is thrown away then unbinds its forces in
 * its destructor.
 */
#include "physics/Physics_Forces.h"

#include <algorithm>

#include "core/Core_File.h"

namespace Physics2D {

Forces::~Forces() {
    // Only forces still bound to this list's body are unbound, so a force that another body has
    // since claimed keeps that body.
    for (const Core::SmartPointer<Force>& force : m_slots)
        if (force && force->GetBody() == m_body) force->SetBody(nullptr);
}

uint32_t Forces::AddForce(const Core::SmartPointer<Force>& force) {
    if (!force) return NO_FORCE_ID;
    force->Initialize(m_body);
    // The free stack is last in, first out. For example, if slot 1 and then slot 3 are freed, the
    // next two adds get ids 3 and then 1.
    if (!m_freeSlots.empty()) {
        const uint32_t id = m_freeSlots.back();
        m_freeSlots.pop_back();
        m_slots[id] = force;
        return id;
    }
    m_slots.push_back(force);
    return static_cast<uint32_t>(m_slots.size() - 1);
}

bool Forces::RemoveForce(uint32_t id) {
    if (id >= m_slots.size() || !m_slots[id]) return false;
    // The slot stays in the vector as null, so later ids do not shift and GetForce(id) returns
    // null.
    m_slots[id].Release();
    m_freeSlots.push_back(id);
    return true;
}

bool Forces::RemoveAllForces() {
    for (uint32_t id = 0; id < m_slots.size(); ++id) RemoveForce(id);
    return true;
}

void Forces::Evaluate(float dt, Math::Vector2D& force, float& torque) {
    for (uint32_t id = 0; id < m_slots.size(); ++id) {
        Force* f = m_slots[id].Get();
        if (!f) continue;
        // The contribution is added even when Update reports the force dead. Removing it does not
        // shrink m_slots, so the loop index stays valid.
        const bool alive = f->Update(dt);
        force += f->GetEvaluatedForce();
        torque += f->GetEvaluatedTorque();
        if (!alive) RemoveForce(id);
    }
}

Force* Forces::GetForce(uint32_t id) const { return id < m_slots.size() ? m_slots[id].Get() : nullptr; }

void Forces::Save(Core::File& file) const {
    Core::WriteInt32(file, static_cast<int32_t>(m_freeSlots.size()));
    // Writes from the back of the deque, so the top of the stack comes first. For example, free
    // slots [2, 5] are written as 5, 2.
    for (auto it = m_freeSlots.rbegin(); it != m_freeSlots.rend(); ++it) Core::WriteUInt32(file, *it);
    Core::WriteInt32(file, static_cast<int32_t>(m_slots.size()));
    for (const Core::SmartPointer<Force>& force : m_slots) file.WriteObject(force.Get());
}

void Forces::Load(Core::File& file) {
    int32_t freeCount = 0;
    if (!Core::ReadCount(file, freeCount, 4)) return;
    std::vector<uint32_t> freeTopDown(static_cast<size_t>(freeCount));
    for (uint32_t& id : freeTopDown) Core::ReadUInt32(file, id);
    int32_t slotCount = 0;
    // An empty slot is one byte, so the stream bounds the length.
    if (file.HasFailed() || !Core::ReadCount(file, slotCount, 1)) return;

    // The temporary list has the same body. If any check fails and returns early, its destructor
    // unbinds the forces read so far, and the live list stays untouched.
    Forces loaded(m_body);
    loaded.m_slots.resize(static_cast<size_t>(slotCount));
    for (Core::SmartPointer<Force>& slot : loaded.m_slots) {
        Core::ReadObjectPointer(file, slot);
        if (file.HasFailed()) return;
        // A force belongs to one list: one already bound (to another body,
        // or earlier in this list) could be left pointing at a dead body.
        if (slot && slot->GetBody()) {
            file.SetFailed();
            // Releases the force before returning, so the destructor of loaded cannot unbind a
            // force that is still bound elsewhere, possibly in this very list.
            slot.Release();
            return;
        }
        if (slot) slot->SetBody(m_body);
    }
    std::vector<bool> seen(loaded.m_slots.size(), false);
    for (uint32_t id : freeTopDown) {
        if (id >= loaded.m_slots.size() || loaded.m_slots[id] || seen[id]) {
            file.SetFailed();
            return;
        }
        seen[id] = true;
    }
    // The last index read is pushed first, so the stack ends in saved order.
    for (auto it = freeTopDown.rbegin(); it != freeTopDown.rend(); ++it) loaded.m_freeSlots.push_back(*it);
    // After the swap, loaded holds the old slots, and its destructor unbinds any old force still
    // bound to the body.
    Swap(loaded);
}

void Forces::Swap(Forces& other) {
    m_slots.swap(other.m_slots);
    m_freeSlots.swap(other.m_freeSlots);
    std::swap(m_body, other.m_body);
}

}  // namespace Physics2D
