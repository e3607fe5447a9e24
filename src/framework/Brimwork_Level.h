#pragma once
// One level of the game: an ordered list of layers holding the game objects,
// an ordered list of viewports through which it is drawn, a clear colour, an
// optional jukebox and an optional script. The game keeps one current level
// and calls its per-frame passes in the frame's fixed order; the game's own
// level classes derive from it and override its three hooks.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "framework/Brimwork_ManagedObjects.h"
#include "math/Math_Color.h"

class LuaScript;

namespace Brimwork {

class GameObject;
class JukeBox;
class Layer;
class Viewport;

class Level : public Core::Object {
    CORE_DECLARE_OBJECT(Level)
public:
    Level();
    ~Level() override;
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    LuaScript* GetScriptEngine() override { return m_script; }
    int32_t PushToLua(lua_State* state) override;
    void Save(Core::File& file) override;
    // Reads what Save wrote. A damaged stream fails; the level keeps what
    // was read so far and stays usable.
    void Load(Core::File& file) override;

    // The hooks run the script's global function of the same name when the
    // level has a running script; errors in it are ignored.
    virtual void OnStart();
    virtual void OnEnd();
    virtual void Update(float dt);
    // Runs once a saved game holding the level was read whole, before its
    // next frame: what the level's Load read for the rest of the game goes
    // there only then, so a saved game that fails later changes nothing
    // outside the world it was building.
    virtual void OnLoaded() {}

    void SetName(const Core::String& name) { m_name = name; }
    const Core::String& GetName() const { return m_name; }

    // The layer's index becomes the current count; its node joins the
    // scene-graph root. No check for null or duplicates is made.
    void AddLayer(Layer* layer);
    int32_t GetLayersCount() const { return static_cast<int32_t>(m_layers.size()); }
    // Null when the index is not below the count. Not const, so that an
    // unsigned argument (0u) picks it over the script binding of the name.
    Layer* GetLayer(uint32_t index);
    // Nothing for null or for a viewport already listed.
    void AddViewport(Viewport* viewport);
    // Removes the first entry equal to it.
    void RemoveViewport(Viewport* viewport);
    int32_t GetViewportsCount() const { return static_cast<int32_t>(m_viewports.size()); }
    Viewport* GetViewport(uint32_t index);
    // Releases the old jukebox.
    void SetJukeBox(JukeBox* jukeBox);
    JukeBox* GetJukeBox() const { return m_jukeBox.Get(); }

    void SetClearBackBuffer(bool clear) { m_clearBackBuffer = clear; }
    bool GetClearBackBuffer() const { return m_clearBackBuffer; }
    void SetClearColor(const Math::Color& color) { m_clearColor = color; }
    const Math::Color& GetClearColor() const { return m_clearColor; }

    // Every live object, layer by layer, in ascending id within a layer.
    void GetGameObjects(std::vector<GameObject*>& list) const;
    void GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& list) const;

    void SetScriptName(const Core::String& name) { m_scriptName = name; }
    const Core::String& GetScriptName() const { return m_scriptName; }
    // Creates the script instance when there is none, sets its "self",
    // compiles and starts the script file and calls its "Constructor".
    void AttachScript();
    void AddManagedObject(Core::Object* object, const Core::String& name) { m_managedObjects.Add(object, name); }
    const ManagedObjects& GetManagedObjects() const { return m_managedObjects; }

    // ------------------------------------------------- the per-frame passes
    // The level's Update, every layer's update (layers added meanwhile
    // included), the sound listener, the jukebox.
    void UpdateLayers(float dt);
    void PostUpdateLayers(float dt);
    void LateUpdateLayers(float dt);
    void UpdateTransforms();
    // One render pass per viewport in list order.
    void Render(float dt);
    void EndObjects();
    // Unloads the layers, empties the lists, stops the jukebox, empties the
    // scene-graph root, destroys the script and the managed objects; once.
    void Unload();
    bool IsUnloaded() const { return m_unloaded; }

    // ------------------------------------------------------- script methods
    // LuaGetLayer and LuaGetViewport are named apart from the index calls, so
    // that GetLayer(0) in C++ is the engine call, not a binding fed a null state.
    int32_t ObjectFunction(lua_State* state);
    int32_t AddManagedObject(lua_State* state);
    int32_t SetName(lua_State* state);
    int32_t GetName(lua_State* state);
    int32_t AddLayer(lua_State* state);
    int32_t GetLayersCount(lua_State* state);
    int32_t LuaGetLayer(lua_State* state);
    int32_t AddViewport(lua_State* state);
    int32_t RemoveViewport(lua_State* state);
    int32_t GetViewportsCount(lua_State* state);
    int32_t LuaGetViewport(lua_State* state);
    int32_t CreateJukeBox(lua_State* state);
    int32_t GetJukeBox(lua_State* state);
    int32_t SetClearBackBuffer(lua_State* state);
    int32_t GetClearBackBuffer(lua_State* state);
    int32_t SetClearColor(lua_State* state);
    int32_t GetClearColor(lua_State* state);
    int32_t GetGameObjects(lua_State* state);
    int32_t GetGameObjectsByName(lua_State* state);
    int32_t SetScript(lua_State* state);
    int32_t RunScript(lua_State* state);

private:
    // Sound listener at the active listener camera.
    void PlaceSoundListener();

    LuaScript* m_script = nullptr;
    ManagedObjects m_managedObjects;
    Core::String m_scriptName;
    std::vector<Core::SmartPointer<Layer>> m_layers;
    std::vector<Core::SmartPointer<Viewport>> m_viewports;
    Math::Color m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    Core::String m_name;
    Core::SmartPointer<JukeBox> m_jukeBox;
    bool m_unloaded = false;
    bool m_clearBackBuffer = false;
};

}  // namespace Brimwork
