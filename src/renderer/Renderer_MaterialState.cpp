/*
 * Material state: the constructor takes every colour and the shininess, CreateInstance copies it
 * from the memory pool, and Apply and Capture go through the renderer's material setter and
 * getter.
 */
#include "renderer/Renderer_MaterialState.h"

#include "core/Core_MemoryPool.h"
#include "renderer/Renderer_IRenderer.h"

namespace Renderer {

Material::Material(const Math::Color& ambient, const Math::Color& diffuse, const Math::Color& specular,
                   const Math::Color& emission, float shininess)
    : ambient(ambient), diffuse(diffuse), specular(specular), emission(emission), shininess(shininess) {}

Material* Material::CreateInstance() { return CORE_NEW Material(*this); }

void Material::Apply(IRenderer* renderer) { renderer->SetMaterialState(*this); }

void Material::Capture(IRenderer* renderer) { renderer->GetMaterialState(*this); }

// Assigns fixed values field by field, because Material has no default constructor to copy from as
// the other states do.
void Material::Reset() {
    ambient = Math::Color{0.2f, 0.2f, 0.2f, 1.0f};
    diffuse = Math::Color{0.0f, 0.0f, 0.0f, 1.0f};
    specular = Math::Color{0.0f, 0.0f, 0.0f, 1.0f};
    emission = Math::Color{0.0f, 0.0f, 0.0f, 1.0f};
    shininess = 0.0f;
}

}  // namespace Renderer
