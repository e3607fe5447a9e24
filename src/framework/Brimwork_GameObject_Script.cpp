// Scripts of game objects: attaching a script, the hooks the object calls in
// it, and the rows of the "GameObject" script table.

#include <lua.hpp>

#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_ScriptSupport.h"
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

}  // namespace Brimwork
