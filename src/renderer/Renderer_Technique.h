#pragma once
// A list of passes and the saved states that put the renderer back after
// them: one reset clone per kind any pass touches, captured before a pass is
// applied and applied again after the draw.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "renderer/Renderer_Pass.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class Technique : public Core::Object {
public:
    // Clone: a clone of each pass and of each saved state.
    Technique* CreateInstance() override;
    Technique* Clone() { return CreateInstance(); }

    void AddPass(const Core::SmartPointer<Pass>& pass) { m_passes.push_back(pass); }
    // Empty for a position outside the technique.
    Core::SmartPointer<Pass> GetPass(int32_t i) const {
        return i >= 0 && size_t(i) < m_passes.size() ? m_passes[size_t(i)] : Core::SmartPointer<Pass>();
    }
    int32_t GetPassCount() const { return int32_t(m_passes.size()); }

    // Adds a reset clone of every pass state, keeping one per kind in kind order.
    void BuildSavedStates();
    // Every saved state captures the current renderer's values of its kind.
    void SaveStates();
    // Every saved state is applied to the current renderer, in kind order.
    void RestoreStates();

    int32_t GetSavedStateCount() const { return int32_t(m_savedStates.size()); }
    Core::SmartPointer<State> GetSavedState(int32_t i) const {
        return i >= 0 && size_t(i) < m_savedStates.size() ? m_savedStates[size_t(i)] : Core::SmartPointer<State>();
    }

private:
    std::vector<Core::SmartPointer<Pass>> m_passes;
    std::vector<Core::SmartPointer<State>> m_savedStates;
};

}  // namespace Renderer
