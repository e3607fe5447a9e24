// Scripts of game objects: attaching a script, the hooks the object calls in
// it, and the rows of the "GameObject" script table.

#include <lua.hpp>

#include "app/Engine_RenderingApplication.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "math/Math_ScriptValues.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptEngine.h"
#include "script/Lua_ScriptTable.h"

namespace Brimwork {

namespace {

using namespace ScriptSupport;

// A script name names a file directly in the scripts folder: no separator,
// no "." or "..", so a name read from a saved game or a network message
// cannot reach a file anywhere else.
bool IsBareFileName(const Core::String& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

Core::String ScriptsFolder() {
    Game* game = Game::GetInstance();
    Core::String path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
    path += "\\Resources\\Scripts\\";
    return path;
}

int32_t PushNumberArgument(lua_State* state, const void* context) {
    lua_pushnumber(state, *static_cast<const float*>(context));
    return 1;
}

int32_t PushObjectArgument(lua_State* state, const void* context) {
    auto* object = static_cast<Core::Object*>(const_cast<void*>(context));
    return object ? object->PushToLua(state) : 0;
}

// The number at index with the script library's check (a script error for
// anything else); callers have made sure the argument is there.
float CheckFloat(lua_State* state, int index) { return static_cast<float>(luaL_checknumber(state, index)); }

// The point of a setter that takes one table {X, Y} or two numbers x, y; false
// for one argument that is not a table (or none).
bool ReadPointOrNumbers(lua_State* state, Math::Vector2D& point) {
    const int count = lua_gettop(state);
    if (count >= 2) {
        point = Math::Vector2D(CheckFloat(state, 1), CheckFloat(state, 2));
        return true;
    }
    if (count == 1 && lua_istable(state, 1)) {
        point = LuaToPoint(state, 1);
        return true;
    }
    return false;
}

// The point of a setter that takes a table: argument 1 must be one, the
// fields are read from the last argument.
bool ReadTableArgument(lua_State* state, Math::Vector2D& point) {
    if (!HasArguments(state, 1) || !lua_istable(state, 1)) return false;
    point = LuaToPoint(state, lua_gettop(state));
    return true;
}

int32_t PushNil(lua_State* state) {
    luaL_checkstack(state, 1, "no room for the result");
    lua_pushnil(state);
    return 1;
}

int32_t PushPointResult(lua_State* state, const Math::Vector2D& point) {
    luaL_checkstack(state, 4, "no room for a point");
    PushPoint(state, point);
    return 1;
}

int32_t PushVectorResult(lua_State* state, const Math::Vector2D& vector) {
    luaL_checkstack(state, 4, "no room for a vector");
    PushVector(state, vector);
    return 1;
}

// An object through its own PushToLua, or nil.
int32_t PushObjectOrNil(lua_State* state, Core::Object* object) {
    luaL_checkstack(state, 4, "no room for the result");
    return object ? object->PushToLua(state) : PushNil(state);
}

}  // namespace

// ---------------------------------------------------------------- attaching

void GameObject::AttachScript(bool loading) {
    if (!IsBareFileName(m_scriptName)) return;
    if (!m_script) m_script = LuaScript::Create();
    const Core::String path = ScriptsFolder() + m_scriptName;
    m_sharedScript = LuaScript::Find(path);
    lua_State* state = m_script->GetState();
    if (!state || !lua_checkstack(state, 2)) return;
    // "self" is there before the first line of the script runs.
    PushToLua(state);
    lua_setglobal(state, "self");
    if (m_sharedScript && !m_sharedScript->GetBytecode().empty())
        m_script->LoadCompiled(m_sharedScript);
    else
        m_script->SetScript(path.c_str());
    m_scriptAttached = true;
    if (!loading) CallScriptHook("Constructor");
}

bool GameObject::IsScriptRunning() const { return m_script && !m_script->IsIdle(); }

void GameObject::CallScriptHook(const char* name) { CallScriptFunction(m_script, name); }

void GameObject::CallScriptHook(const char* name, float argument) {
    CallScriptFunction(m_script, name, &PushNumberArgument, &argument);
}

void GameObject::CallScriptHook(const char* name, Core::Object* argument) {
    CallScriptFunction(m_script, name, &PushObjectArgument, argument);
}

// ------------------------------------------------------------------- hooks

void GameObject::OnStart() {
    if (m_scriptEnabled) CallScriptHook("OnStart");
}

void GameObject::OnEnd() {
    if (m_scriptEnabled) CallScriptHook("OnEnd");
}

void GameObject::Update(float dt) {
    if (m_scriptEnabled) CallScriptHook("Update", dt);
}

// ------------------------------------------------------------ script rows

int32_t GameObject::LuaObjectFunction(lua_State* state) { return CallObjectFunction(state, m_script); }

int32_t GameObject::LuaAddManagedObject(lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    Core::Object* object = Script::ToObject<Core::Object>(state, 1);
    Core::String name;
    if (!object || !ReadString(state, 2, name)) return 0;
    AddManagedObject(object, name);
    return 0;
}

int32_t GameObject::LuaMount(lua_State* state) {
    if (GameObject* object = Script::ToObject<GameObject>(state, 1)) Mount(object);
    return 0;
}

int32_t GameObject::LuaGetMount(lua_State* state) {
    int32_t index = 0;
    if (!Script::ReadInt32Argument(state, 1, index)) return 0;
    // The plain game object's methods, whatever the mounted object's kind;
    // nil for an index outside the list.
    return Script::PushObject<GameObject>(state, GetMount(index), "GameObject");
}

int32_t GameObject::LuaUnMount(lua_State* state) {
    if (GameObject* object = Script::ToObject<GameObject>(state, 1)) UnMount(object);
    return 0;
}

int32_t GameObject::LuaGetMountsCount(lua_State* state) { return PushNumber(state, GetMountsCount()); }

int32_t GameObject::LuaIsMounted(lua_State* state) { return PushBoolean(state, IsMounted()); }

int32_t GameObject::LuaGetMountSupport(lua_State* state) { return PushObjectOrNil(state, m_mountSupport); }

int32_t GameObject::LuaGetLayer(lua_State* state) {
    return Script::PushObject<Layer>(state, m_layer, "Layer");  // nil in no layer
}

int32_t GameObject::LuaSetName(lua_State* state) {
    Core::String name;
    if (HasArguments(state, 1)) {
        size_t length = 0;
        const char* text = luaL_checklstring(state, 1, &length);
        name.assign(text, length);
        SetName(name);
    }
    return 0;
}

int32_t GameObject::LuaGetName(lua_State* state) { return PushString(state, m_name); }

int32_t GameObject::LuaGetID(lua_State* state) { return PushNumber(state, m_id); }

int32_t GameObject::LuaSetLifeTime(lua_State* state) {
    if (HasArguments(state, 1)) m_lifeTime = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetLifeTime(lua_State* state) { return PushNumber(state, m_lifeTime); }

int32_t GameObject::LuaGetAge(lua_State* state) { return PushNumber(state, m_age); }

int32_t GameObject::LuaResetAge(lua_State*) {
    ResetAge();
    return 0;
}

int32_t GameObject::LuaSetVisible(lua_State* state) {
    if (HasArguments(state, 1)) SetVisible(lua_toboolean(state, 1) != 0);
    return 0;
}

int32_t GameObject::LuaGetVisible(lua_State* state) { return PushBoolean(state, GetVisible()); }

int32_t GameObject::LuaDestroy(lua_State*) {
    Destroy();  // a kind's own Destroy runs
    return 0;
}

int32_t GameObject::LuaIsDestroyed(lua_State* state) { return PushBoolean(state, m_destroyed); }

int32_t GameObject::LuaSetPosition(lua_State* state) {
    Math::Vector2D point;
    if (ReadPointOrNumbers(state, point)) SetPosition(point);
    return 0;
}

int32_t GameObject::LuaSetPositionX(lua_State* state) {
    if (HasArguments(state, 1)) SetPositionX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetPositionY(lua_State* state) {
    if (HasArguments(state, 1)) SetPositionY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetPosition(lua_State* state) { return PushPointResult(state, m_position); }

int32_t GameObject::LuaGetPositionX(lua_State* state) { return PushNumber(state, m_position.x); }

int32_t GameObject::LuaGetPositionY(lua_State* state) { return PushNumber(state, m_position.y); }

int32_t GameObject::LuaSetOldPosition(lua_State* state) {
    Math::Vector2D point;
    if (ReadPointOrNumbers(state, point)) SetOldPosition(point);
    return 0;
}

int32_t GameObject::LuaSetZOrder(lua_State* state) {
    if (HasArguments(state, 1)) m_zOrder = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetZOrder(lua_State* state) { return PushNumber(state, m_zOrder); }

int32_t GameObject::LuaSetRotationAngle(lua_State* state) {
    if (HasArguments(state, 1)) SetRotationAngle(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetOldRotationAngle(lua_State* state) {
    if (HasArguments(state, 1)) SetOldRotationAngle(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetRotationAngle(lua_State* state) { return PushNumber(state, m_rotationAngle); }

int32_t GameObject::LuaSetDirection(lua_State* state) {
    Math::Vector2D direction;
    if (ReadTableArgument(state, direction)) SetDirection(direction.x, direction.y);
    return 0;
}

int32_t GameObject::LuaSetDirectionX(lua_State* state) {
    if (HasArguments(state, 1)) SetDirectionX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetDirectionY(lua_State* state) {
    if (HasArguments(state, 1)) SetDirectionY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetDirection(lua_State* state) { return PushVectorResult(state, GetDirection()); }

int32_t GameObject::LuaGetDirectionX(lua_State* state) { return PushNumber(state, GetDirectionX()); }

int32_t GameObject::LuaGetDirectionY(lua_State* state) { return PushNumber(state, GetDirectionY()); }

int32_t GameObject::LuaSetScale(lua_State* state) {
    if (HasArguments(state, 2)) SetScale(CheckFloat(state, 1), CheckFloat(state, 2));
    return 0;
}

int32_t GameObject::LuaSetScaleX(lua_State* state) {
    if (HasArguments(state, 1)) SetScaleX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetScaleY(lua_State* state) {
    if (HasArguments(state, 1)) SetScaleY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetScale(lua_State* state) {
    return PushVectorResult(state, Math::Vector2D(m_scaleX, m_scaleY));
}

int32_t GameObject::LuaGetScaleX(lua_State* state) { return PushNumber(state, m_scaleX); }

int32_t GameObject::LuaGetScaleY(lua_State* state) { return PushNumber(state, m_scaleY); }

int32_t GameObject::LuaSetCenter(lua_State* state) {
    Math::Vector2D center;
    if (ReadTableArgument(state, center)) SetCenter(center);
    return 0;
}

int32_t GameObject::LuaSetCenterX(lua_State* state) {
    if (HasArguments(state, 1)) SetCenterX(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaSetCenterY(lua_State* state) {
    if (HasArguments(state, 1)) SetCenterY(CheckFloat(state, 1));
    return 0;
}

int32_t GameObject::LuaGetCenter(lua_State* state) { return PushPointResult(state, m_center); }

int32_t GameObject::LuaGetCenterX(lua_State* state) { return PushNumber(state, m_center.x); }

int32_t GameObject::LuaGetCenterY(lua_State* state) { return PushNumber(state, m_center.y); }

int32_t GameObject::LuaSetModulationColor(lua_State* state) {
    ReadColorArgument(state, m_modulationColor);
    return 0;
}

int32_t GameObject::LuaSetModulationR(lua_State* state) {
    if (HasArguments(state, 1)) m_modulationColor.r = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaSetModulationG(lua_State* state) {
    if (HasArguments(state, 1)) m_modulationColor.g = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaSetModulationB(lua_State* state) {
    if (HasArguments(state, 1)) m_modulationColor.b = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetModulationColor(lua_State* state) { return PushColorResult(state, m_modulationColor); }

int32_t GameObject::LuaGetModulationR(lua_State* state) { return PushNumber(state, m_modulationColor.r); }

int32_t GameObject::LuaGetModulationG(lua_State* state) { return PushNumber(state, m_modulationColor.g); }

int32_t GameObject::LuaGetModulationB(lua_State* state) { return PushNumber(state, m_modulationColor.b); }

int32_t GameObject::LuaSetOpacity(lua_State* state) {
    if (HasArguments(state, 1)) m_opacity = CheckFloat(state, 1);
    return 0;
}

int32_t GameObject::LuaGetOpacity(lua_State* state) { return PushNumber(state, m_opacity); }

// The network rows: only an object with a network identity has an owner
// player; every other object reads the application's own keyboard and mouse.
int32_t GameObject::LuaGetNetworkKeyboard(lua_State* state) {
    Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
    return PushObjectOrNil(state, application ? application->GetKeyboard() : nullptr);
}

int32_t GameObject::LuaGetNetworkMouse(lua_State* state) {
    Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
    return PushObjectOrNil(state, application ? application->GetMouse() : nullptr);
}

int32_t GameObject::LuaGetNetworkOwner(lua_State*) { return 0; }

int32_t GameObject::LuaChangeNetworkOwner(lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, false);
}

int32_t GameObject::LuaSetScript(lua_State* state) {
    Core::String name;
    if (HasArguments(state, 1)) {
        size_t length = 0;
        const char* text = luaL_checklstring(state, 1, &length);
        name.assign(text, length);
        m_scriptName = name;
    }
    return 0;
}

int32_t GameObject::LuaRunScript(lua_State*) {
    AttachScript(false);
    return 0;
}

}  // namespace Brimwork
