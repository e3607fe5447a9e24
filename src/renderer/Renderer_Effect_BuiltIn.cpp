// The effects the engine draws with. Each has one technique of one pass; its
// states differ from their kinds' defaults only where noted, and all draw
// with the depth test on and depth writes off.

#include <initializer_list>

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_CullingState.h"
#include "renderer/Renderer_CurrentColorState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_Effect.h"
#include "renderer/Renderer_LightingState.h"
#include "renderer/Renderer_TexturingState.h"

namespace Renderer {

namespace {

using Core::SmartPointer;

// Each helper allocates a fresh state, so no two effects or passes share one, and editing one
// effect's states leaves the others alone.
SmartPointer<State> Depth() {
    SmartPointer<DepthBufferState> s(CORE_NEW DepthBufferState());
    s->compareFunction = 1;
    s->test = true;
    s->write = false;
    return s;
}

// Returns the concrete type rather than State, so ParticleEffect::Create can keep a typed link to
// this object.
SmartPointer<AlphaBlendingState> Blending() {
    SmartPointer<AlphaBlendingState> s(CORE_NEW AlphaBlendingState());
    s->sourceFactor = BLEND_SOURCE_ALPHA;
    s->destinationFactor = BLEND_ONE_MINUS_SOURCE_ALPHA;
    // Turned on here, whereas a default AlphaBlendingState is off.
    s->enabled = true;
    return s;
}

// Discards fragments whose alpha is exactly 0.
SmartPointer<State> AlphaTest() {
    SmartPointer<AlphaTestingState> s(CORE_NEW AlphaTestingState());
    s->compareFunction = 6;
    s->reference = 0.0f;
    s->enabled = true;
    return s;
}

SmartPointer<State> LightingOff() {
    SmartPointer<LightingState> s(CORE_NEW LightingState());
    s->enabled = false;
    return s;
}

SmartPointer<State> CullingOff() {
    SmartPointer<CullingState> s(CORE_NEW CullingState());
    s->enabled = false;
    return s;
}

SmartPointer<State> White() {
    SmartPointer<CurrentColorState> s(CORE_NEW CurrentColorState());
    s->color = Math::Color{1.0f, 1.0f, 1.0f, 1.0f};
    return s;
}

// One wrap code serves both axes; all three codes pass through unchanged.
SmartPointer<State> TextureUnit0(int32_t environmentMode, int32_t filter, int32_t wrap) {
    SmartPointer<TextureUnit0State> s(CORE_NEW TextureUnit0State());
    s->enabled = true;
    s->environmentMode = environmentMode;
    s->filter = filter;
    s->wrapS = wrap;
    s->wrapT = wrap;
    return s;
}

// Fills the effect with one technique of one pass holding the states.
SmartPointer<Effect> Build(Effect* effect, std::initializer_list<SmartPointer<State>> states, bool transparent) {
    SmartPointer<Effect> result(effect);
    SmartPointer<Technique> technique(CORE_NEW Technique());
    SmartPointer<Pass> pass(CORE_NEW Pass());
    for (const SmartPointer<State>& state : states) pass->AddState(state);
    technique->AddPass(pass);
    // Runs only after the pass is in the technique, so the saved states come from the finished
    // pass list.
    technique->BuildSavedStates();
    result->AddTechnique(technique);
    result->transparent = transparent;
    return result;
}

}  // namespace

SmartPointer<Effect> Effect::CreateBlendedEffect() {
    // The only untextured effect queued as transparent: it blends, with culling off.
    return Build(CORE_NEW Effect(), {Depth(), Blending(), CullingOff()}, true);
}

SmartPointer<Effect> Effect::CreateTexturedBlendedEffect() {
    // Blends and alpha-tests, yet it is not marked transparent, so the queue does not depth-sort
    // it.
    return Build(CORE_NEW Effect(), {TextureUnit0(2, 1, 0), Depth(), Blending(), AlphaTest(), LightingOff(), CullingOff()},
                 false);
}

SmartPointer<Effect> Effect::CreateTexturedBlendedClampEffect() {
    // Unlike the unclamped effect, the pass sets no culling, and it uses filter 0 and wrap code 2.
    return Build(CORE_NEW Effect(), {TextureUnit0(2, 0, 2), Depth(), Blending(), AlphaTest(), LightingOff()}, false);
}

SmartPointer<Effect> Effect::CreateTexturedDepthTestEffect() {
    // Textured and depth-tested only: the pass sets no blending, alpha test, lighting or culling.
    return Build(CORE_NEW Effect(), {TextureUnit0(0, 1, 0), Depth()}, false);
}

SmartPointer<Effect> Effect::CreateColoredTexturedBlendedEffect() {
    // Sets the current colour to white and, unlike the two plain textured blended effects, is
    // marked transparent.
    return Build(CORE_NEW Effect(),
                 {White(), TextureUnit0(2, 1, 2), Depth(), Blending(), AlphaTest(), LightingOff(), CullingOff()}, true);
}

SmartPointer<Effect> Effect::CreateColoredBlendedEffect() {
    return Build(CORE_NEW Effect(), {White(), LightingOff(), Depth(), Blending(), AlphaTest()}, false);
}

SmartPointer<Effect> Effect::CreateSecondColoredBlendedEffect() {
    // Has the same states as the colored blended effect, and each call still builds separate
    // objects.
    return Build(CORE_NEW Effect(), {White(), LightingOff(), Depth(), Blending(), AlphaTest()}, false);
}

SmartPointer<ParticleEffect> ParticleEffect::Create() {
    ParticleEffect* effect = CORE_NEW ParticleEffect();
    SmartPointer<ParticleEffect> result(effect);
    // The single blending object goes both into the pass and into the link, so UpdateStates edits
    // the very state this pass applies.
    effect->blendingState = Blending();
    effect->sourceFactor = BLEND_SOURCE_ALPHA;
    effect->destinationFactor = BLEND_ONE_MINUS_SOURCE_ALPHA;
    // Build's return value is dropped because result already refers to the effect that Build
    // fills.
    Build(effect, {White(), TextureUnit0(2, 1, 0), Depth(), effect->blendingState, AlphaTest(), LightingOff(),
                   CullingOff()},
          true);
    return result;
}

}  // namespace Renderer
