#pragma once
// The fixed-function material of front and back faces. It has no default
// constructor: the renderer passes its initial colours itself.

#include "math/Math_Color.h"
#include "renderer/Renderer_State.h"

namespace Renderer {

class Material : public State {
public:
    Material(const Math::Color& ambient, const Math::Color& diffuse, const Math::Color& specular,
             const Math::Color& emission, float shininess);

    Material* CreateInstance() override;
    void Apply(IRenderer* renderer) override;
    void Capture(IRenderer* renderer) override;
    // Diffuse becomes black (0, 0, 0, 1), unlike the renderer's initial record.
    void Reset() override;

    Math::Color ambient;
    Math::Color diffuse;
    Math::Color specular;
    Math::Color emission;
    float shininess;
};

}  // namespace Renderer
