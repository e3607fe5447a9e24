/*
 * Gives the base render state empty default behaviour and orders state kinds for sorting and
 * grouping. Each state's kind is read with typeid on the object and looked up in a fixed table,
 * and kinds compare by table position. Kinds missing from the table share the position after it
 * and are then ordered by type_info::before. StateTypeLess and StateTypeEqual agree on what one
 * kind is, so sorting with the first and comparing neighbours with the second groups states by
 * kind.
 */
#include "renderer/Renderer_State.h"

#include <typeinfo>

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_ColorMaskState.h"
#include "renderer/Renderer_CullingState.h"
#include "renderer/Renderer_CurrentColorState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_DitheringState.h"
#include "renderer/Renderer_FillingState.h"
#include "renderer/Renderer_FogState.h"
#include "renderer/Renderer_LightingState.h"
#include "renderer/Renderer_LineState.h"
#include "renderer/Renderer_MaterialState.h"
#include "renderer/Renderer_NormalizeNormalsState.h"
#include "renderer/Renderer_PointState.h"
#include "renderer/Renderer_ScissorState.h"
#include "renderer/Renderer_ShadingState.h"
#include "renderer/Renderer_StencilBufferState.h"
#include "renderer/Renderer_TexturingState.h"
#include "renderer/Renderer_TriangleOffsetState.h"

namespace Renderer {

namespace {

// The renderer's kind order, the current colour first. Restoring saved states
// in this order leaves texture unit 0 selected last.
const std::type_info* const kKindOrder[] = {
    &typeid(CurrentColorState),  &typeid(Material),           &typeid(NormalizeNormalsState),
    &typeid(LightingState),      &typeid(TextureUnit7State),  &typeid(TextureUnit6State),
    &typeid(TextureUnit5State),  &typeid(TextureUnit4State),  &typeid(TextureUnit3State),
    &typeid(TextureUnit2State),  &typeid(TextureUnit1State),  &typeid(TextureUnit0State),
    &typeid(LineState),          &typeid(PointState),         &typeid(DitheringState),
    &typeid(TriangleOffsetState), &typeid(StencilBufferState), &typeid(DepthBufferState),
    &typeid(ShadingState),       &typeid(FillingState),       &typeid(FogState),
    &typeid(CullingState),       &typeid(AlphaTestingState),  &typeid(AlphaBlendingState),
    &typeid(ScissorState),       &typeid(ColorMaskState),
};
// Derived from the table, so adding a kind to it needs no other change.
constexpr int kKindCount = int(sizeof(kKindOrder) / sizeof(kKindOrder[0]));

// The position of a state's kind; classes outside the table come after it.
int KindIndex(const std::type_info& kind) {
    for (int i = 0; i < kKindCount; ++i)
        if (*kKindOrder[i] == kind) return i;
    return kKindCount;
}

}  // namespace

State* State::CreateInstance() { return CORE_NEW State(*this); }

// The base state holds no settings, so Apply, Capture and Reset do nothing.
void State::Apply(IRenderer*) {}

void State::Capture(IRenderer*) {}

void State::Reset() {}

// Both pointers must be non-null, since Get is dereferenced without a check.
bool StateTypeLess(const Core::SmartPointer<State>& a, const Core::SmartPointer<State>& b) {
    const State& stateA = *a.Get();
    const State& stateB = *b.Get();
    const std::type_info& kindA = typeid(stateA);
    const std::type_info& kindB = typeid(stateB);
    const int indexA = KindIndex(kindA);
    const int indexB = KindIndex(kindB);
    if (indexA != indexB) return indexA < indexB;
    // Listed kinds at the same position are the same kind, so neither is less. Two unlisted kinds
    // compare by type_info::before, which is false for identical types.
    return indexA == kKindCount && kindA.before(kindB);
}

bool StateTypeEqual(const Core::SmartPointer<State>& a, const Core::SmartPointer<State>& b) {
    const State& stateA = *a.Get();
    const State& stateB = *b.Get();
    // Compares dynamic types, so a class derived from a state kind counts as a different kind.
    return typeid(stateA) == typeid(stateB);
}

}  // namespace Renderer
