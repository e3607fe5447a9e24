/*
 * Keeps a pass's states in a vector and hands each to the current renderer in order.
 */
#include "renderer/Renderer_Pass.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

Pass* Pass::CreateInstance() {
    Pass* copy = CORE_NEW Pass();
    // The copy holds clones in the same positions, so the apply order is kept.
    for (const Core::SmartPointer<State>& state : m_states) copy->m_states.push_back(state->Clone());
    return copy;
}

int32_t Pass::AddState(const Core::SmartPointer<State>& state) {
    for (size_t i = 0; i < m_states.size(); ++i) {
        // A match is replaced in place, so a kind keeps the position it was first added at in the
        // apply order.
        if (StateTypeEqual(m_states[i], state)) {
            m_states[i] = state;
            return int32_t(i);
        }
    }
    m_states.push_back(state);
    return int32_t(m_states.size() - 1);
}

void Pass::Apply() {
    Core::SmartPointer<IRenderer> renderer = GetRenderer();
    for (const Core::SmartPointer<State>& state : m_states) state->Apply(renderer.Get());
}

}  // namespace Renderer
