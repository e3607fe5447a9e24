#pragma once
// The game object through which a viewport looks at its level: it carries a
// scene-graph camera under its transformation node, so moving and turning
// the object moves the view. One camera at a time is the program's sound
// listener, which the level places at it every frame.

#include <cstdint>

#include "framework/Brimwork_GameObject.h"

namespace Engine {
class Camera;
}
namespace Math {
class Frustum;
}

namespace Brimwork {

class Camera : public GameObject {
    CORE_DECLARE_OBJECT(Camera)
public:
    static constexpr float NEAR_PLANE = 0.1f;
    static constexpr float FAR_PLANE = 10000.0f;
    // The field of view of a camera made by the class registry.
    static constexpr float DEFAULT_FIELD_OF_VIEW = 45.0f;
    // What one call of UpdateFromKeyboard moves (units) and turns (degrees).
    static constexpr float FREE_FLIGHT_STEP = 4.0f;

    // Becomes the active listener when there is none.
    explicit Camera(float fieldOfView = DEFAULT_FIELD_OF_VIEW);
    ~Camera() override;

    int32_t PushToLua(lua_State* state) override;
    // After the game object's block: the detached flag (1 byte) and the
    // field of view (float).
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Gives up the active listener and every viewport that renders through
    // the camera, then detaches as any object; once.
    void Detach() override;

    void SetFOV(float degrees);
    float GetFOV() const { return m_fieldOfView; }
    void GetFrustum(Math::Frustum& frustum, int32_t width, int32_t height);
    Engine::Camera* GetEngineCamera() const { return m_engineCamera.Get(); }

    // The program's one sound-listener camera, or null; not counted.
    static Camera* GetActiveListener();
    void MakeActiveListener();
    bool IsActiveListener() const { return GetActiveListener() == this; }
    // The active listener as an object reference (null allowed), for saved
    // games.
    static void SaveActiveListener(Core::File& file);
    // Reads it back. A camera that nothing else holds once the read is over
    // (a damaged stream's) is freed and leaves no listener.
    static void LoadActiveListener(Core::File& file);

    // Free flight from the keyboard: the arrow keys and Q, A, Z, X move, W,
    // S, V, C and the left and right arrows turn, R resets, each press one
    // step per call. One position and orientation serve every camera that
    // flies so; the node's matrix is set from them, the object's own
    // position and angle stay (the frame's transform pass replaces the
    // matrix while transforms are enabled).
    void UpdateFromKeyboard();
    // Back to the origin, looking along -z: the state of the first call.
    static void ResetFreeFlight();

    // ------------------------------------------------------- script methods
    int32_t SetFOV(lua_State* state);
    int32_t GetFOV(lua_State* state);
    int32_t UpdateFromKeyboard(lua_State* state);
    int32_t MakeActiveListener(lua_State* state);
    int32_t IsActiveListener(lua_State* state);
    int32_t Clone(lua_State* state);

protected:
    // A clone: the engine camera cloned under the new node, the field of
    // view and detached flag copied; it does not become the listener.
    Camera(const Camera& prototype);

private:
    // Drops the camera from the listener and from every viewport.
    void LetGo();

    Core::SmartPointer<Engine::Camera> m_engineCamera;
    float m_fieldOfView;
    bool m_cameraDetached = false;
};

}  // namespace Brimwork
