#pragma once
// A rigid body's list of forces. A force id is the index of its slot; freed
// slots are reused, the most recently freed first, so the list does not grow
// while forces come and go.

#include <cstdint>
#include <deque>
#include <vector>

#include "core/Core_Object.h"
#include "physics/Physics_Force.h"

namespace Physics2D {

class RigidBody;

// The id handed back when no force was added (a null force).
constexpr uint32_t NO_FORCE_ID = 0xFFFFFFFFu;

class Forces {
public:
    explicit Forces(RigidBody* body = nullptr) : m_body(body) {}
    // Unbinds the forces still bound to this list's body, so a force that
    // outlives the list (held by a script) does not point at a dead body.
    ~Forces();
    Forces(const Forces&) = delete;
    Forces& operator=(const Forces&) = delete;

    // Binds the force to the list's body and stores it in the most recently
    // freed slot, or in a new one. A null force is refused with NO_FORCE_ID.
    uint32_t AddForce(const Core::SmartPointer<Force>& force);
    // False when the id is out of range or its slot is already empty.
    bool RemoveForce(uint32_t id);
    // Empties every filled slot in increasing order; the slots stay.
    bool RemoveAllForces();
    // Updates every force in slot order, adds what each evaluated to force
    // and torque, and drops the forces whose time ran out (after their last
    // contribution).
    void Evaluate(float dt, Math::Vector2D& force, float& torque);

    void SetBody(RigidBody* body) { m_body = body; }
    RigidBody* GetBody() const { return m_body; }
    // The slots, empty ones as null; the index is the force id.
    const std::vector<Core::SmartPointer<Force>>& GetSlots() const { return m_slots; }
    // The force of an id, or null.
    Force* GetForce(uint32_t id) const;

    // The free slots from the top of the stack down, then the slots as
    // object references.
    void Save(Core::File& file) const;
    // Reads that form; the loaded forces are bound to the list's body. Free
    // slots must name distinct empty slots, and no force may already belong
    // to a body. A bad record fails the stream and leaves the list as it was.
    void Load(Core::File& file);

    void Swap(Forces& other);

    // A script sees the list under the name "Forces"; it stays the body's.
    int32_t PushToLua(lua_State* state);
    // Script bindings: arguments from stack index 1, the result count back.
    int32_t LuaSetBody(lua_State* state);
    int32_t LuaGetBody(lua_State* state);
    int32_t LuaAddForce(lua_State* state);
    int32_t LuaRemoveForce(lua_State* state);
    int32_t LuaRemoveAllForces(lua_State* state);

private:
    std::vector<Core::SmartPointer<Force>> m_slots;
    std::deque<uint32_t> m_freeSlots;  // a stack: pushed and taken at the back
    RigidBody* m_body;
};

}  // namespace Physics2D
