// Render-state records without a device: reset quirks, cloning and the kind
// predicates; passes, techniques and the built-in effects as data.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "renderer/Renderer_AlphaBlendingState.h"
#include "renderer/Renderer_AlphaTestingState.h"
#include "renderer/Renderer_ColorMaskState.h"
#include "renderer/Renderer_CullingState.h"
#include "renderer/Renderer_CurrentColorState.h"
#include "renderer/Renderer_DepthBufferState.h"
#include "renderer/Renderer_DitheringState.h"
#include "renderer/Renderer_Effect.h"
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
#include "support/TestSupport_Texture.h"

using namespace Renderer;
using Core::SmartPointer;
using Math::Color;

namespace {

// One object of every kind, the base state last.
std::vector<SmartPointer<State>> EveryKind() {
    // The order is the renderer's kind order, current colour first and the bare State last.
    // KindPredicatesFormAStrictOrder compares list index with StateTypeLess, so reordering this
    // list breaks that test. Each call builds new objects, so two calls give distinct objects of
    // the same kinds.
    return {new CurrentColorState(), new Material(Color(), Color(), Color(), Color(), 0.0f),
            new NormalizeNormalsState(), new LightingState(), new TextureUnit7State(), new TextureUnit6State(),
            new TextureUnit5State(), new TextureUnit4State(), new TextureUnit3State(), new TextureUnit2State(),
            new TextureUnit1State(), new TextureUnit0State(), new LineState(), new PointState(),
            new DitheringState(), new TriangleOffsetState(), new StencilBufferState(), new DepthBufferState(),
            new ShadingState(), new FillingState(), new FogState(), new CullingState(), new AlphaTestingState(),
            new AlphaBlendingState(), new ScissorState(), new ColorMaskState(), new State()};
}

// Downcasts a held state to one concrete kind. dynamic_cast yields null when the object is of
// another kind, so callers use it both to test a kind and to reach that kind's fields.
template <class T>
T* As(const SmartPointer<State>& state) {
    return dynamic_cast<T*>(state.Get());
}

}  // namespace

// Reset returns most fields to fixed defaults but leaves a few alone. The checks below pin each
// case, including fields that keep whatever was set before.
TEST(RenderState, ResetKeepsWhatItShouldAndNothingElse) {
    Material material(Color(0.2f, 0.2f, 0.2f, 1), Color(0.8f, 0.8f, 0.8f, 1), Color(0, 0, 0, 1), Color(0, 0, 0, 1), 0);
    material.shininess = 5;
    // After Reset, diffuse is opaque black rather than the 0.8 passed to the constructor, ambient
    // reads 0.2 and shininess is back to 0 from 5.
    material.Reset();
    EXPECT_EQ(material.diffuse, Color(0, 0, 0, 1));  // not the renderer's 0.8
    EXPECT_EQ(material.ambient, Color(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(material.shininess, 0.0f);

    FogState fog;
    fog.color = Color(1, 0, 0, 1);
    fog.mode = 2;
    fog.start = 3;
    fog.end = 4;
    fog.density = 0.5f;
    fog.enabled = true;
    // Fog colour survives Reset. Mode goes from 2 to 0, start to 0, end from 4 to 100, density to
    // 0, and the state ends disabled.
    fog.Reset();
    EXPECT_EQ(fog.color, Color(1, 0, 0, 1));
    EXPECT_EQ(fog.mode, 0);
    EXPECT_EQ(fog.start, 0.0f);
    EXPECT_EQ(fog.end, 100.0f);
    EXPECT_EQ(fog.density, 0.0f);
    EXPECT_FALSE(fog.enabled);

    TextureUnit3State unit;
    unit.environmentMode = 2;
    unit.filter = 1;
    unit.wrapS = 2;
    unit.wrapT = 3;
    unit.enabled = true;
    unit.textureGeneration = true;
    unit.oneDimensional = true;
    // Environment mode resets to 1, not 0. Filter and both wraps go to 0 and the unit is disabled,
    // while the generation and one-dimensional flags stay true.
    unit.Reset();
    EXPECT_EQ(unit.environmentMode, 1);
    EXPECT_EQ(unit.filter, 0);
    EXPECT_EQ(unit.wrapS, 0);
    EXPECT_EQ(unit.wrapT, 0);
    EXPECT_FALSE(unit.enabled);
    EXPECT_TRUE(unit.textureGeneration);
    EXPECT_TRUE(unit.oneDimensional);

    StencilBufferState stencil;
    stencil.compareFunction = 3;
    stencil.writeMask = 1;
    stencil.enabled = true;
    // Compare function 3 becomes 7, and the write mask goes from 1 to all ones.
    stencil.Reset();
    EXPECT_EQ(stencil.compareFunction, 7);
    EXPECT_EQ(stencil.writeMask, 0xFFFFFFFFu);
    EXPECT_FALSE(stencil.enabled);

    CurrentColorState colour;
    colour.color = Color(0, 0, 0, 0);
    // Fully transparent black resets to opaque white.
    colour.Reset();
    EXPECT_EQ(colour.color, Color(1, 1, 1, 1));
}

TEST(RenderState, CloneCopiesEveryFieldIntoANewObjectOfTheSameKind) {
    ScissorState scissor;
    scissor.x = 1;
    scissor.y = 2;
    scissor.width = 3;
    scissor.height = 4;
    scissor.enabled = true;
    // The clone must be a separate object whose only reference is the one this SmartPointer takes.
    // The count of 1 checked below shows nobody else holds it.
    SmartPointer<State> copy(scissor.Clone());
    ASSERT_NE(copy.Get(), &scissor);
    EXPECT_EQ(copy->GetReferenceCount(), 1);
    ScissorState* s = As<ScissorState>(copy);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->x, 1);
    EXPECT_EQ(s->height, 4);
    EXPECT_TRUE(s->enabled);

    // Every kind's clone must compare equal to its source by kind. The typeid name labels which
    // kind failed.
    for (const SmartPointer<State>& state : EveryKind()) {
        SmartPointer<State> clone(state->Clone());
        const State& original = *state.Get();
        EXPECT_TRUE(StateTypeEqual(state, clone)) << typeid(original).name();
    }
}

// Two separate lists are used, so equality here is by kind and never by object identity.
TEST(RenderState, KindPredicatesFormAStrictOrder) {
    const std::vector<SmartPointer<State>> a = EveryKind();
    const std::vector<SmartPointer<State>> b = EveryKind();
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            // For each pair exactly one of less, greater and equal must hold. Equal holds only at
            // the same index, and less exactly when the first index is smaller.
            const int held = int(StateTypeLess(a[i], b[j])) + int(StateTypeLess(b[j], a[i])) +
                             int(StateTypeEqual(a[i], b[j]));
            EXPECT_EQ(held, 1) << i << " " << j;
            EXPECT_EQ(StateTypeEqual(a[i], b[j]), i == j);
            // The renderer's kind order, current colour first.
            EXPECT_EQ(StateTypeLess(a[i], b[j]), i < j) << i << " " << j;
        }
        // The predicates must not leave extra references on the states they compare.
        EXPECT_EQ(a[i]->GetReferenceCount(), 1);
    }
    // Kind equality ignores field values, so depth states with different compare functions still
    // match. Texture units 0 and 1 count as different kinds.
    SmartPointer<State> depth1(new DepthBufferState()), depth2(new DepthBufferState());
    As<DepthBufferState>(depth2)->compareFunction = 4;
    EXPECT_TRUE(StateTypeEqual(depth1, depth2));
    EXPECT_FALSE(StateTypeEqual(SmartPointer<State>(new TextureUnit0State()), SmartPointer<State>(new TextureUnit1State())));
}

// AddState returns the slot the state ends in. A new kind is appended: depth at 0, fog at 1, unit0
// at 2 and unit1 at 3. A second depth state replaces the first at slot 0 and keeps the count at 4.
TEST(Pass, AddStateReplacesTheSameKindInPlace) {
    SmartPointer<Pass> pass(new Pass());
    SmartPointer<State> depth(new DepthBufferState()), fog(new FogState()), unit0(new TextureUnit0State());
    EXPECT_EQ(pass->AddState(depth), 0);
    EXPECT_EQ(pass->AddState(fog), 1);
    EXPECT_EQ(pass->AddState(unit0), 2);
    EXPECT_EQ(pass->AddState(SmartPointer<State>(new TextureUnit1State())), 3);  // another kind
    SmartPointer<State> depth2(new DepthBufferState());
    EXPECT_EQ(pass->AddState(depth2), 0);
    EXPECT_EQ(pass->GetStateCount(), 4);
    EXPECT_EQ(pass->GetState(0).Get(), depth2.Get());
    // Replacing drops the pass's reference to the old depth state, leaving only the local one.
    EXPECT_EQ(depth->GetReferenceCount(), 1);  // released by the pass
}

// BuildSavedStates keeps one state per kind over all passes, ordered by kind rather than by
// insertion.
TEST(Technique, SavedStatesAreOneResetCloneOfEachKindInKindOrder) {
    SmartPointer<Pass> first(new Pass()), second(new Pass());
    SmartPointer<DepthBufferState> depth(new DepthBufferState());
    depth->compareFunction = 3;
    depth->write = false;
    SmartPointer<FogState> fog(new FogState());
    fog->enabled = true;
    fog->color = Color(0, 1, 0, 1);
    first->AddState(fog);
    first->AddState(depth);
    second->AddState(SmartPointer<State>(new DepthBufferState()));
    SmartPointer<Technique> technique(new Technique());
    technique->AddPass(first);
    technique->AddPass(second);
    // Fog was added before depth, yet depth is saved at 0. Both passes hold depth, yet only 2
    // states are saved.
    technique->BuildSavedStates();
    ASSERT_EQ(technique->GetSavedStateCount(), 2);
    DepthBufferState* savedDepth = As<DepthBufferState>(technique->GetSavedState(0));
    FogState* savedFog = As<FogState>(technique->GetSavedState(1));
    ASSERT_NE(savedDepth, nullptr);
    ASSERT_NE(savedFog, nullptr);
    // Saved states are Reset clones, not the pass's own: compare function 3 becomes 1, write false
    // becomes true, fog becomes disabled and its green colour stays, since Reset keeps fog colour.
    EXPECT_EQ(savedDepth->compareFunction, 1);
    EXPECT_TRUE(savedDepth->write);
    EXPECT_FALSE(savedFog->enabled);
    EXPECT_EQ(savedFog->color, Color(0, 1, 0, 1));  // reset keeps the colour
    EXPECT_NE(technique->GetSavedState(0).Get(), depth.Get());

    // The technique clone copies passes and their states into new objects and carries the
    // saved-state count over.
    SmartPointer<Technique> copy(technique->Clone());
    EXPECT_EQ(copy->GetSavedStateCount(), 2);
    EXPECT_NE(copy->GetPass(0).Get(), first.Get());
    EXPECT_NE(copy->GetPass(0)->GetState(0).Get(), fog.Get());
}

// Uses the textured-blended builder, whose pass holds unit0 at 0 and depth at 1.
TEST(Effect, CloneSharesTexturesAndCopiesStates) {
    SmartPointer<Effect> effect = Effect::CreateTexturedBlendedEffect();
    SmartPointer<ITexture> texture(new TestSupport::DevicelessTexture());
    effect->SetTexture(1, texture);
    effect->SetTexture(1, texture);  // the same texture again changes nothing
    // Setting the same texture twice takes one reference only: the local one plus the effect's
    // makes 2.
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    EXPECT_FALSE(effect->GetTexture(0));
    // Slots 32 and -1 are ignored without taking a reference. Out-of-range getters for technique,
    // pass and state return empty pointers.
    effect->SetTexture(32, texture);  // no such slot
    effect->SetTexture(-1, texture);
    EXPECT_FALSE(effect->GetTexture(32));
    EXPECT_EQ(texture->GetReferenceCount(), 2);
    EXPECT_FALSE(effect->GetTechnique(1));
    EXPECT_FALSE(effect->GetTechnique(0)->GetPass(-1));
    EXPECT_FALSE(effect->GetTechnique(0)->GetPass(0)->GetState(99));

    // The clone shares the texture object, raising its count to 3, but copies the states. Changing
    // the clone's depth compare to 7 leaves the original at 1, and releasing the clone drops the
    // count back to 2.
    SmartPointer<Effect> copy(effect->Clone());
    EXPECT_EQ(copy->GetTexture(1).Get(), texture.Get());
    EXPECT_EQ(texture->GetReferenceCount(), 3);
    EXPECT_EQ(copy->transparent, effect->transparent);
    As<DepthBufferState>(copy->GetTechnique(0)->GetPass(0)->GetState(1))->compareFunction = 7;
    EXPECT_EQ(As<DepthBufferState>(effect->GetTechnique(0)->GetPass(0)->GetState(1))->compareFunction, 1);
    copy.Release();
    EXPECT_EQ(texture->GetReferenceCount(), 2);
}

// Each builder must give one technique with one pass, states in the listed order, the listed
// transparency flag, and one saved state per pass state, as each kind appears once.
TEST(Effect, BuiltInEffectsHoldTheirStatesInOrder) {
    using Maker = std::function<SmartPointer<Effect>()>;
    struct Case {
        const char* name;
        Maker make;
        std::vector<std::string> kinds;
        bool transparent;
    };
    const std::vector<Case> cases = {
        {"Blended", Effect::CreateBlendedEffect, {"depth", "blend", "cull"}, true},
        {"TexturedBlended", Effect::CreateTexturedBlendedEffect,
         {"unit0", "depth", "blend", "alpha", "light", "cull"}, false},
        {"TexturedBlendedClamp", Effect::CreateTexturedBlendedClampEffect,
         {"unit0", "depth", "blend", "alpha", "light"}, false},
        {"TexturedDepthTest", Effect::CreateTexturedDepthTestEffect, {"unit0", "depth"}, false},
        {"ColoredTexturedBlended", Effect::CreateColoredTexturedBlendedEffect,
         {"white", "unit0", "depth", "blend", "alpha", "light", "cull"}, true},
        {"Particle", [] { return SmartPointer<Effect>(ParticleEffect::Create()); },
         {"white", "unit0", "depth", "blend", "alpha", "light", "cull"}, true},
        {"ColoredBlended", Effect::CreateColoredBlendedEffect, {"white", "light", "depth", "blend", "alpha"}, false},
        {"SecondColoredBlended", Effect::CreateSecondColoredBlendedEffect,
         {"white", "light", "depth", "blend", "alpha"}, false},
    };
    // Names a state by kind and checks its fields at the same time. A wrong field yields a "bad"
    // name, so the list comparison shows which state differs. For example, a blend state passes
    // only with source factor 6, destination factor 7 and enabled.
    auto kindOf = [](const SmartPointer<State>& s) -> std::string {
        if (auto* d = As<DepthBufferState>(s)) return d->compareFunction == 1 && d->test && !d->write ? "depth" : "bad depth";
        if (auto* b = As<AlphaBlendingState>(s))
            return b->sourceFactor == 6 && b->destinationFactor == 7 && b->enabled ? "blend" : "bad blend";
        if (auto* a = As<AlphaTestingState>(s))
            return a->compareFunction == 6 && a->reference == 0.0f && a->enabled ? "alpha" : "bad alpha";
        if (auto* l = As<LightingState>(s)) return !l->enabled && l->localViewer ? "light" : "bad light";
        if (auto* c = As<CullingState>(s)) return !c->enabled && c->face == 0 ? "cull" : "bad cull";
        if (auto* w = As<CurrentColorState>(s)) return w->color == Color(1, 1, 1, 1) ? "white" : "bad white";
        if (auto* t = As<TextureUnit0State>(s))
            return t->enabled && !t->textureGeneration && !t->oneDimensional ? "unit0" : "bad unit0";
        return "other";
    };
    for (const Case& c : cases) {
        SmartPointer<Effect> effect = c.make();
        SmartPointer<Effect> again = c.make();
        ASSERT_EQ(effect->GetTechniqueCount(), 1) << c.name;
        SmartPointer<Technique> technique = effect->GetTechnique(0);
        ASSERT_EQ(technique->GetPassCount(), 1) << c.name;
        SmartPointer<Pass> pass = technique->GetPass(0);
        std::vector<std::string> kinds;
        for (int32_t i = 0; i < pass->GetStateCount(); ++i) {
            kinds.push_back(kindOf(pass->GetState(i)));
            // States are compared with a second build of the same effect, so the builders must not
            // share state objects between effects.
            EXPECT_NE(pass->GetState(i).Get(), again->GetTechnique(0)->GetPass(0)->GetState(i).Get()) << c.name;
        }
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(effect->transparent, c.transparent) << c.name;
        EXPECT_EQ(technique->GetSavedStateCount(), pass->GetStateCount()) << c.name;
        EXPECT_NE(effect.Get(), again.Get());
    }

    // Texture-unit details per builder: environment mode, filter, wrap.
    struct Unit {
        Maker make;
        int32_t index, mode, filter, wrap;
    };
    // Index is where the unit0 state sits in the pass: 1 when a white colour state comes first.
    // Each row then gives the expected environment mode, filter and one wrap value for both S and
    // T.
    const Unit units[] = {
        {Effect::CreateTexturedBlendedEffect, 0, 2, 1, 0},
        {Effect::CreateTexturedBlendedClampEffect, 0, 2, 0, 2},
        {Effect::CreateTexturedDepthTestEffect, 0, 0, 1, 0},
        {Effect::CreateColoredTexturedBlendedEffect, 1, 2, 1, 2},
        {[] { return SmartPointer<Effect>(ParticleEffect::Create()); }, 1, 2, 1, 0},
    };
    for (const Unit& u : units) {
        SmartPointer<Effect> effect = u.make();
        auto* t = As<TextureUnit0State>(effect->GetTechnique(0)->GetPass(0)->GetState(u.index));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->environmentMode, u.mode);
        EXPECT_EQ(t->filter, u.filter);
        EXPECT_EQ(t->wrapS, u.wrap);
        EXPECT_EQ(t->wrapT, u.wrap);
    }
}

// The particle effect keeps a link to the blending state at pass index 3. UpdateStates copies
// sourceFactor and destinationFactor into that linked state.
TEST(Effect, ParticleEffectDrivesItsOwnBlendingState) {
    SmartPointer<ParticleEffect> effect = ParticleEffect::Create();
    auto* blending = As<AlphaBlendingState>(effect->GetTechnique(0)->GetPass(0)->GetState(3));
    ASSERT_EQ(blending, effect->blendingState.Get());
    effect->sourceFactor = 6;
    effect->destinationFactor = 1;
    effect->UpdateStates();
    EXPECT_EQ(blending->sourceFactor, 6);
    EXPECT_EQ(blending->destinationFactor, 1);

    // CreateInstance copies the factors but not the link. UpdateStates on the copy therefore
    // reaches no blending state, and the original's destination factor stays 1.
    SmartPointer<ParticleEffect> copy(effect->CreateInstance());
    EXPECT_EQ(copy->sourceFactor, 6);
    EXPECT_EQ(copy->destinationFactor, 1);
    EXPECT_FALSE(copy->blendingState);
    copy->destinationFactor = 9;
    copy->UpdateStates();  // no link: nothing changes anywhere
    EXPECT_EQ(blending->destinationFactor, 1);
}
