#pragma once
// The light records handed to the renderer's light slots, and the device's
// own flattened form of one light. Nothing in the game creates lights; the
// device only reads them.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Vector3D.h"

namespace Renderer {

class Light : public Core::Object {
public:
    Math::Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color specular{1.0f, 1.0f, 1.0f, 1.0f};
    bool enabled = false;
};

class DirectionalLight : public Light {
public:
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
};

class PointLight : public Light {
public:
    Math::Vector3D position;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

class SpotLight : public Light {
public:
    Math::Vector3D position;
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
    float exponent = 0.0f;
    float cutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
};

// What the device sends to OpenGL for one light; the defaults are an unlit
// directional light pointing down the negative z axis.
struct LightParameters {
    enum Kind : int32_t { kPoint = 0, kSpot = 1, kDirectional = 2 };

    int32_t kind = kDirectional;
    Math::Color ambient{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Color specular{1.0f, 1.0f, 1.0f, 1.0f};
    Math::Vector3D position;
    Math::Vector3D direction{0.0f, 0.0f, -1.0f};
    float spotExponent = 0.0f;
    float spotCutoff = 180.0f;
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    bool enabled = false;

    // The parameters of a light record by its run-time kind, tested
    // directional, point, spot in that order; false for any other light.
    // A null light gives the defaults.
    static bool FromLight(const Light* light, LightParameters& parameters);
};

}  // namespace Renderer
