#pragma once
// One way of drawing: the render states in force while geometry is drawn, at
// most one per kind, applied in the order their kinds were first added.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class Pass : public Core::Object {
public:
    // Clone: a pass holding a clone of each state, in the same order.
    Pass* CreateInstance() override;
    Pass* Clone() { return CreateInstance(); }

    // Replaces the state of the same kind in place, or appends; returns the
    // position the state occupies.
    int32_t AddState(const Core::SmartPointer<State>& state);
    // Empty for a position outside the pass.
    Core::SmartPointer<State> GetState(int32_t i) const {
        return i >= 0 && size_t(i) < m_states.size() ? m_states[size_t(i)] : Core::SmartPointer<State>();
    }
    int32_t GetStateCount() const { return int32_t(m_states.size()); }

    // Applies every state, in order, to the current renderer.
    void Apply();

private:
    std::vector<Core::SmartPointer<State>> m_states;
};

}  // namespace Renderer
