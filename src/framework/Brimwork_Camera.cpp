#include "framework/Brimwork_Camera.h"

#include <lua.hpp>

#include "core/Core_File.h"
#include "engine/Engine_Camera.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Viewport.h"
#include "input/Input_KeyTable.h"
#include "input/Input_Keyboard.h"
#include "math/Math_Matrix4x4.h"
#include "math/Math_Quaternion.h"
#include "math/Math_Vector3D.h"
#include "script/Lua_ScriptEngine.h"

namespace Brimwork {

namespace {

// Not counted: the camera clears it when it detaches or dies.
Camera* s_activeListener = nullptr;

// ------------------------------------------------------------- free flight

// One position and orientation for every camera flown from the keyboard.
struct FreeFlight {
    Math::Vector3D position{0.0f, 0.0f, 0.0f};
    Math::Quaternion orientation;
    bool created = false;
};

FreeFlight& SharedFlight() {
    static FreeFlight flight;
    return flight;
}

Math::Quaternion StartOrientation() {
    Math::Vector3D axis(0.0f, 0.0f, -1.0f);
    Math::Quaternion q;
    q.FromAxisAngle(axis, 0.0f);
    q.Normalize();
    return q;
}

enum FlightAxis : int32_t { AXIS_FORWARD, AXIS_RIGHT, AXIS_UP };
enum FlightAction : int32_t { FLIGHT_MOVE, FLIGHT_TURN, FLIGHT_RESET };

struct FlightKey {
    int32_t key;
    FlightAction action;
    FlightAxis axis;
    float sign;
};

// Tested in this order, each on its own.
constexpr FlightKey FLIGHT_KEYS[] = {
    {Input::KEY_UP, FLIGHT_MOVE, AXIS_FORWARD, +1.0f},
    {Input::KEY_DOWN, FLIGHT_MOVE, AXIS_FORWARD, -1.0f},
    {Input::KEY_Q, FLIGHT_MOVE, AXIS_UP, +1.0f},
    {Input::KEY_A, FLIGHT_MOVE, AXIS_UP, -1.0f},
    {Input::KEY_Z, FLIGHT_MOVE, AXIS_RIGHT, -1.0f},
    {Input::KEY_X, FLIGHT_MOVE, AXIS_RIGHT, +1.0f},
    {Input::KEY_W, FLIGHT_TURN, AXIS_RIGHT, -1.0f},
    {Input::KEY_S, FLIGHT_TURN, AXIS_RIGHT, +1.0f},
    {Input::KEY_RIGHT, FLIGHT_TURN, AXIS_UP, +1.0f},
    {Input::KEY_LEFT, FLIGHT_TURN, AXIS_UP, -1.0f},
    {Input::KEY_V, FLIGHT_TURN, AXIS_FORWARD, +1.0f},
    {Input::KEY_C, FLIGHT_TURN, AXIS_FORWARD, -1.0f},
    {Input::KEY_R, FLIGHT_RESET, AXIS_FORWARD, 0.0f},
};
static_assert(std::size(FLIGHT_KEYS) == 13, "thirteen free-flight keys");
static_assert(FLIGHT_KEYS[0].key == 33 && FLIGHT_KEYS[6].key == 75 && FLIGHT_KEYS[12].key == 70,
              "Up, W and R keep their engine codes");

// The unit vector from the turned origin to the turned point.
Math::Vector3D TurnedAxis(const Math::Matrix4x4& rotation, const Math::Vector3D& origin, float x, float y, float z) {
    Math::Vector3D axis = rotation.TransformPoint(Math::Vector3D(x, y, z)) - origin;
    axis.Normalize();
    return axis;
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(Camera, "Brimwork::Camera")

Camera::Camera(float fieldOfView)
    : m_engineCamera(CORE_NEW Engine::Camera(fieldOfView, NEAR_PLANE, FAR_PLANE)), m_fieldOfView(fieldOfView) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_engineCamera.Get()));
    if (!s_activeListener) s_activeListener = this;
}

Camera::Camera(const Camera& prototype)
    : GameObject(prototype),
      m_engineCamera(static_cast<Engine::Camera*>(prototype.m_engineCamera->CreateInstance())),
      m_fieldOfView(prototype.m_fieldOfView),
      m_cameraDetached(prototype.m_cameraDetached) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_engineCamera.Get()));
    // Hooks run only on a running script; a clone's own script gets its code
    // after construction, so this finds one only in a script's own set-up.
    if (m_scriptEnabled && m_script)
        ScriptSupport::CallScriptFunction(m_script, "OnClone", const_cast<Camera*>(&prototype));
}

Camera::~Camera() {
    // Even a camera detached earlier: it may have been made the listener or
    // given to a viewport since, and neither may keep a pointer to it.
    LetGo();
    m_cameraDetached = true;
}

void Camera::LetGo() {
    if (s_activeListener == this) s_activeListener = nullptr;
    Viewport::ForgetCamera(this);
}

void Camera::Detach() {
    if (m_cameraDetached) return;
    LetGo();
    m_cameraDetached = true;
    GameObject::Detach();
}

// ------------------------------------------------------------------ view

void Camera::SetFOV(float degrees) {
    m_fieldOfView = degrees;
    m_engineCamera->SetFOV(degrees);
}

void Camera::GetFrustum(Math::Frustum& frustum, int32_t width, int32_t height) {
    m_engineCamera->GetFrustum(frustum, width, height);
}

// -------------------------------------------------------------- listener

Camera* Camera::GetActiveListener() { return s_activeListener; }

void Camera::MakeActiveListener() { s_activeListener = this; }

void Camera::SaveActiveListener(Core::File& file) { file.WriteObject(s_activeListener); }

void Camera::LoadActiveListener(Core::File& file) {
    // Held while it is installed: a camera that only this read made dies
    // when the hold ends, and its destructor takes the listener back.
    Core::SmartPointer<Camera> camera(Core::ReadObjectOf<Camera>(file));
    s_activeListener = camera.Get();
}

// ------------------------------------------------------------ free flight

void Camera::ResetFreeFlight() {
    FreeFlight& flight = SharedFlight();
    flight.position = Math::Vector3D(0.0f, 0.0f, 0.0f);
    flight.orientation = StartOrientation();
    flight.created = true;
}

void Camera::UpdateFromKeyboard() {
    FreeFlight& flight = SharedFlight();
    if (!flight.created) ResetFreeFlight();
    flight.orientation.Normalize();

    Math::Matrix4x4 rotation;
    flight.orientation.ToMatrix(rotation);
    const Math::Vector3D origin = rotation.TransformPoint(Math::Vector3D(0.0f, 0.0f, 0.0f));
    Math::Vector3D axes[3];
    axes[AXIS_FORWARD] = TurnedAxis(rotation, origin, 0.0f, 0.0f, -1.0f);
    axes[AXIS_RIGHT] = TurnedAxis(rotation, origin, 1.0f, 0.0f, 0.0f);
    axes[AXIS_UP] = TurnedAxis(rotation, origin, 0.0f, 1.0f, 0.0f);

    Input::Keyboard* keyboard = Input::Keyboard::GetInstance();
    if (keyboard) {
        for (const FlightKey& entry : FLIGHT_KEYS) {
            if (!keyboard->IsPressed(entry.key)) continue;
            switch (entry.action) {
                case FLIGHT_MOVE: flight.position += axes[entry.axis] * (entry.sign * FREE_FLIGHT_STEP); break;
                case FLIGHT_TURN: {
                    Math::Vector3D axis = axes[entry.axis];
                    Math::Quaternion turn;
                    turn.FromAxisAngle(axis, entry.sign * FREE_FLIGHT_STEP);
                    flight.orientation *= turn;
                    flight.orientation.Normalize();
                    break;
                }
                case FLIGHT_RESET: ResetFreeFlight(); break;
            }
        }
    }
    // The matrix of the orientation before this call's turns: a turn shows
    // from the next call on.
    m_transformationNode->SetLocalMatrix(
        Math::Matrix4x4::Translation(flight.position.x, flight.position.y, flight.position.z) * rotation);
}

// --------------------------------------------------------------- streams

void Camera::Save(Core::File& file) {
    GameObject::Save(file);
    Core::WriteBool(file, m_cameraDetached);
    Core::WriteFloat(file, m_fieldOfView);
}

void Camera::Load(Core::File& file) {
    GameObject::Load(file);
    bool detached = false;
    float fieldOfView = DEFAULT_FIELD_OF_VIEW;
    Core::ReadBool(file, detached);
    Core::ReadFloat(file, fieldOfView);
    if (file.HasFailed()) return;
    m_cameraDetached = detached;
    SetFOV(fieldOfView);
}

}  // namespace Brimwork
