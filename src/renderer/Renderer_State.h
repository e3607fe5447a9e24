#pragma once
// A render state: one group of fixed-function settings held as plain values,
// which can be applied to a renderer, capture the renderer's current values of
// its kind, be reset to its kind's defaults and be cloned. The kind of a state
// is its most derived class.

#include "core/Core_Object.h"

namespace Renderer {

class IRenderer;

class State : public Core::Object {
public:
    // Clone: a new state of the same kind with every field copied.
    State* CreateInstance() override;
    State* Clone() { return CreateInstance(); }

    // Hands this state to the renderer's set operation of its kind, as in
    // renderer->SetDepthBufferState(const DepthBufferState&).
    virtual void Apply(IRenderer* renderer);
    // Fills this state from the renderer's record of its kind, as in
    // renderer->GetDepthBufferState(DepthBufferState&).
    virtual void Capture(IRenderer* renderer);
    // Stores the kind's reset values.
    virtual void Reset();
};

// A fixed order among kinds, the same for the whole run; it groups states of
// one kind together. Both take counted references and leave the counts alone.
bool StateTypeLess(const Core::SmartPointer<State>& a, const Core::SmartPointer<State>& b);
// True when both states are of the same kind (identical classes).
bool StateTypeEqual(const Core::SmartPointer<State>& a, const Core::SmartPointer<State>& b);

}  // namespace Renderer
