#include "physics/Physics_Joint.h"

namespace Physics2D {

Joint::Joint()
    : m_typeCode(0), m_baseRowCount(0), m_rowCount(0), m_active(1), m_errorFactor(0.0f), m_flag(0) {}

Joint::~Joint() = default;

int32_t Joint::PushToLua(lua_State* state) { return Core::PushObject(state, this, "Joint"); }

}  // namespace Physics2D
