/*
 * Keeps the saved states of a technique. BuildSavedStates gathers one reset clone of each state
 * kind the passes hold, SaveStates fills them from the renderer and RestoreStates applies them
 * back. So the build must come first, and a copy made by CreateInstance carries the saved states
 * with it.
 */
#include "renderer/Renderer_Technique.h"

#include <algorithm>

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

Technique* Technique::CreateInstance() {
    Technique* copy = CORE_NEW Technique();
    for (const Core::SmartPointer<Pass>& pass : m_passes) copy->m_passes.push_back(pass->Clone());
    for (const Core::SmartPointer<State>& state : m_savedStates) copy->m_savedStates.push_back(state->Clone());
    return copy;
}

void Technique::BuildSavedStates() {
    for (const Core::SmartPointer<Pass>& pass : m_passes) {
        for (int32_t i = 0; i < pass->GetStateCount(); ++i) {
            Core::SmartPointer<State> saved(pass->GetState(i)->Clone());
            saved->Reset();
            m_savedStates.push_back(saved);
            // Sorting by kind and dropping neighbours of one kind keeps one per kind.
            std::stable_sort(m_savedStates.begin(), m_savedStates.end(), StateTypeLess);
            // std::unique keeps the first of each run, and the stable sort keeps earlier entries
            // first, so the clone added earliest for a kind is the one kept.
            auto last = std::unique(m_savedStates.begin(), m_savedStates.end(), StateTypeEqual);
            m_savedStates.erase(last, m_savedStates.end());
        }
    }
}

void Technique::SaveStates() {
    Core::SmartPointer<IRenderer> renderer = GetRenderer();
    for (const Core::SmartPointer<State>& state : m_savedStates) state->Capture(renderer.Get());
}

void Technique::RestoreStates() {
    Core::SmartPointer<IRenderer> renderer = GetRenderer();
    for (const Core::SmartPointer<State>& state : m_savedStates) state->Apply(renderer.Get());
}

}  // namespace Renderer
