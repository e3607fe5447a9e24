/*
 * Flattens a light record into LightParameters by testing its run-time class with dynamic_cast. It
 * copies the colours and switch shared by all kinds, then the fields of the matching kind.
 */
#include "renderer/Renderer_Light.h"

namespace Renderer {

bool LightParameters::FromLight(const Light* light, LightParameters& parameters) {
    // Resetting first means fields a kind does not use, such as a directional light's attenuation,
    // keep their defaults.
    parameters = LightParameters();
    if (!light) return true;
    // Shared by all three kinds so the common colours are copied in one place.
    auto colours = [&](int32_t kind) {
        parameters.kind = kind;
        parameters.ambient = light->ambient;
        parameters.diffuse = light->diffuse;
        parameters.specular = light->specular;
        parameters.enabled = light->enabled;
    };
    if (auto* directional = dynamic_cast<const DirectionalLight*>(light)) {
        colours(kDirectional);
        parameters.direction = directional->direction;
        return true;
    }
    if (auto* point = dynamic_cast<const PointLight*>(light)) {
        colours(kPoint);
        parameters.position = point->position;
        parameters.constantAttenuation = point->constantAttenuation;
        parameters.linearAttenuation = point->linearAttenuation;
        parameters.quadraticAttenuation = point->quadraticAttenuation;
        return true;
    }
    if (auto* spot = dynamic_cast<const SpotLight*>(light)) {
        colours(kSpot);
        parameters.position = spot->position;
        parameters.direction = spot->direction;
        parameters.spotExponent = spot->exponent;
        parameters.spotCutoff = spot->cutoff;
        parameters.constantAttenuation = spot->constantAttenuation;
        parameters.linearAttenuation = spot->linearAttenuation;
        parameters.quadraticAttenuation = spot->quadraticAttenuation;
        return true;
    }
    // A bare Light or any other subclass lands here with parameters left at the defaults.
    return false;
}

}  // namespace Renderer
