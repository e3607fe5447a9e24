#pragma once
// Anything the render queue draws directly in window pixels, without a node:
// it hands out its effect, texture, matrices, geometry, colour and depth.

#include <cstdint>

#include "core/Core_Object.h"
#include "math/Math_Color.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Vector3D.h"

namespace Renderer {
class Effect;
class ITexture;
}  // namespace Renderer

namespace Engine {

// What a screen object is, as GetKind answers.
enum ScreenObjectKind : int32_t {
    SCREEN_QUAD = 0,
    SCREEN_STRING = 1,
    SCREEN_OUTLINE = 2,  // may ask for line stipple (StippledScreenObject)
};

class ScreenObject : public Core::Object {
public:
    // A ScreenObjectKind.
    virtual int32_t GetKind() = 0;
    virtual Core::SmartPointer<Renderer::Effect> GetEffect() = 0;
    virtual Core::SmartPointer<Renderer::ITexture> GetTexture() = 0;
    virtual Math::Matrix4x4& GetWorldMatrix() = 0;
    virtual Math::Matrix4x4& GetTextureMatrix() = 0;
    virtual Math::Vector3D* GetPositions() = 0;
    // One (u, v) pair per vertex.
    virtual float* GetTextureCoordinates() = 0;
    virtual Math::Color GetColor() = 0;
    virtual uint16_t* GetIndices() = 0;
    virtual int32_t GetIndexCount() = 0;
    // Sort key of the screen-object passes, ascending.
    virtual float GetDepth() = 0;
    virtual void Reset() = 0;
    virtual bool IsVisible() = 0;
    // Whether the object has what it needs to be drawn.
    virtual bool CanDraw() = 0;
    // Runs just before the object's geometry is drawn.
    virtual void BeforeDraw() = 0;
    virtual int32_t GetPrimitiveType() = 0;
};

// The fields a SCREEN_OUTLINE object carries for the render queue's stipple.
class StippledScreenObject : public ScreenObject {
public:
    int32_t stippleFactor = 1;
    uint16_t stipplePattern = 0xAAAA;
    bool stipple = false;
};

}  // namespace Engine
