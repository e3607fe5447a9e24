/*
 * Runs one level: an ordered list of layers whose transformation groups hang under the game's
 * scene graph root, a list of viewports, an optional jukebox and an optional Lua script. Each
 * per-frame pass walks the layers in index order and forwards to them, and Render draws each
 * viewport as its own render pass. Unload tears all of this down once. Save and Load use one fixed
 * field order, then sprite collision contacts (which need every layer present), then, only while a
 * script is running, the managed objects and the script's own Save or Load.
 */
#include "framework/Brimwork_Level.h"

#include <algorithm>

#include <lua.hpp>

#include "core/Core_File.h"
#include "engine/Engine_SceneGraph.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_GameObject.h"
#include "framework/Brimwork_Jukebox.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_ScriptSupport.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "script/Lua_ScriptCall.h"
#include "script/Lua_ScriptEngine.h"
#include "sound/Sound_Engine.h"

namespace Brimwork {

namespace {

// This returns null when there is no game instance, and callers then skip the scene-graph step.
Engine::SceneGraph* SceneGraphOfGame() {
    Game* game = Game::GetInstance();
    return game ? game->GetSceneGraph() : nullptr;
}

}  // namespace

CORE_IMPLEMENT_OBJECT(Level, "Brimwork::Level")

Level::Level() = default;

// Unload returns at once for a level already unloaded, so in that case only the cleanup below does
// any work.
Level::~Level() {
    Unload();
    // A level read from a stream that says it was unloaded skips the unload
    // above, yet may have attached its script since: what it still holds
    // goes with it.
    if (m_script) {
        LuaScript::Destroy(m_script);
        m_script = nullptr;
    }
    m_managedObjects.DeleteAll();
}

// ------------------------------------------------------------------- hooks

void Level::OnStart() { ScriptSupport::CallScriptFunction(m_script, "OnStart"); }

void Level::OnEnd() { ScriptSupport::CallScriptFunction(m_script, "OnEnd"); }

// This is the level's own script hook. UpdateLayers calls it before any layer updates.
void Level::Update(float dt) { ScriptSupport::CallScriptFunction(m_script, "Update", dt); }

// ----------------------------------------------------------- layers and views

void Level::AddLayer(Layer* layer) {
    // The index is taken before the push, so it equals the layer's slot: the third layer added
    // gets 2, and GetLayer(2) returns it. A null entry still takes a slot, so later indices stay
    // positions.
    if (layer) layer->SetIndex(static_cast<uint32_t>(m_layers.size()));
    m_layers.emplace_back(layer);
    if (layer) {
        // The group goes under the scene graph root only while a game exists. Unload later removes
        // every child of that root.
        if (Engine::SceneGraph* root = SceneGraphOfGame())
            root->AddChild(Core::SmartPointer<Engine::Node>(layer->GetGroup()));
    }
}

Layer* Level::GetLayer(uint32_t index) {
    // An index past the end gives null, and so does a slot that holds null.
    return index < m_layers.size() ? m_layers[index].Get() : nullptr;
}

void Level::AddViewport(Viewport* viewport) {
    if (!viewport) return;
    // Viewports are compared by pointer, so adding one twice keeps a single entry and it renders
    // once.
    for (const auto& entry : m_viewports) {
        if (entry.Get() == viewport) return;
    }
    m_viewports.emplace_back(viewport);
}

void Level::RemoveViewport(Viewport* viewport) {
    auto it = std::find_if(m_viewports.begin(), m_viewports.end(),
                           [viewport](const auto& entry) { return entry.Get() == viewport; });
    // Only the first match is erased. AddViewport refuses duplicates, so there is at most one.
    if (it != m_viewports.end()) m_viewports.erase(it);
}

Viewport* Level::GetViewport(uint32_t index) {
    return index < m_viewports.size() ? m_viewports[index].Get() : nullptr;
}

void Level::SetJukeBox(JukeBox* jukeBox) { m_jukeBox = jukeBox; }

void Level::GetGameObjects(std::vector<GameObject*>& list) const {
    // The list is cleared first, then each layer's objects are appended in layer order.
    list.clear();
    std::vector<GameObject*> objects;
    for (const auto& layer : m_layers) {
        if (!layer) continue;
        layer->GetGameObjects(objects);
        list.insert(list.end(), objects.begin(), objects.end());
    }
}

void Level::GetGameObjectsByName(const Core::String& name, std::vector<GameObject*>& list) const {
    list.clear();
    std::vector<GameObject*> objects;
    for (const auto& layer : m_layers) {
        if (!layer) continue;
        // The result follows Layer::GetGameObjectsByName, so it includes objects waiting to join
        // but not objects waiting to leave.
        layer->GetGameObjectsByName(name, objects);
        list.insert(list.end(), objects.begin(), objects.end());
    }
}

void Level::AttachScript() {
    // A name read from a saved game must not reach a file outside the
    // scripts folder.
    if (!PAL::IsBareFileName(m_scriptName)) return;
    // The script is created once, and later calls reuse it.
    if (!m_script) m_script = LuaScript::Create();
    lua_State* state = m_script->GetState();
    // Two stack slots are reserved for pushing self and setting it as a global. The global is set
    // before SetScript, so the script's top-level code and Constructor can both use self.
    if (!state || !lua_checkstack(state, 2)) return;
    PushToLua(state);
    Script::SetGlobal(state, "self");
    Core::String path = Game::GetInstance() ? Game::GetInstance()->GetDirectory() : PAL::GetExecutableDirectory();
    path += "\\Resources\\Scripts\\";
    path += m_scriptName;
    m_script->SetScript(path.c_str());
    ScriptSupport::CallScriptFunction(m_script, "Constructor");
}

// ------------------------------------------------------------------ passes

void Level::UpdateLayers(float dt) {
    Update(dt);
    // A layer added meanwhile is updated in the same pass.
    for (size_t i = 0; i < m_layers.size(); ++i) {
        // The copy keeps the layer alive through its Update even if m_layers changes during the
        // call, and the loop re-reads the size on every step.
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->Update(dt);
    }
    // This runs after the layers update, so the listener follows the camera's position for this
    // frame.
    PlaceSoundListener();
    if (m_jukeBox) m_jukeBox->Update(dt);
}

void Level::PlaceSoundListener() {
    // Without a listener camera the listener stays where it is.
    Camera* camera = Camera::GetActiveListener();
    Game* game = Game::GetInstance();
    SoundEngine* sound = game ? game->GetSoundEngine() : nullptr;
    if (!camera || !sound) return;
    // A camera in no layer has no layer depth: it hears from z = 0.
    const Layer* layer = camera->GetLayer();
    // For example, a camera at (100, 50) in a layer of z order 3 puts the listener at (100, 50,
    // 3).
    sound->SetListenerPosition(camera->GetPositionX(), camera->GetPositionY(), layer ? layer->GetZOrder() : 0.0f);
}

void Level::PostUpdateLayers(float dt) {
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->PostUpdate(dt);
    }
}

void Level::LateUpdateLayers(float dt) {
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->LateUpdate(dt);
    }
}

void Level::UpdateTransforms() {
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->UpdateTransforms();
    }
}

void Level::EndObjects() {
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->EndObjects();
    }
}

void Level::Render(float dt) {
    Engine::SceneGraph* root = SceneGraphOfGame();
    // The pass count equals the viewport count. Each viewport renders with its own index as the
    // pass index, and a null viewport still uses up its index.
    if (root) root->SetRenderPassCount(static_cast<int32_t>(m_viewports.size()));
    for (size_t i = 0; i < m_viewports.size(); ++i) {
        Core::SmartPointer<Viewport> viewport = m_viewports[i];
        if (root) root->SetRenderPassIndex(static_cast<int32_t>(i));
        if (viewport) viewport->Render(dt);
    }
}

void Level::Unload() {
    if (m_unloaded) return;
    // Layers unload while they are still held, before the lists are cleared. The jukebox stops
    // before it is released, and m_unloaded is set last.
    for (size_t i = 0; i < m_layers.size(); ++i) {
        Core::SmartPointer<Layer> layer = m_layers[i];
        if (layer) layer->Unload();
    }
    m_layers.clear();
    m_viewports.clear();
    if (m_jukeBox) {
        m_jukeBox->StopMusic();
        m_jukeBox.Release();
    }
    // This removes every child of the root, not only this level's layer groups.
    if (Engine::SceneGraph* root = SceneGraphOfGame()) root->RemoveAllChildren();
    if (m_script) {
        LuaScript::Destroy(m_script);
        m_script = nullptr;
    }
    m_managedObjects.DeleteAll();
    m_unloaded = true;
}

// ----------------------------------------------------------------- streams

namespace {

// Every sprite of the level, in the order of GetGameObjects.
template <class Visit>
void ForEachSprite(const Level& level, Visit visit) {
    // Save and Load both walk sprites in this order, so contacts are read back in the order they
    // were written only when the same objects come back in the same order.
    std::vector<GameObject*> objects;
    level.GetGameObjects(objects);
    for (GameObject* object : objects) {
        if (auto* sprite = dynamic_cast<Sprite*>(object)) visit(*sprite);
    }
}

}  // namespace

void Level::Save(Core::File& file) {
    Core::WriteObjectVector(file, m_layers);
    Core::WriteObjectVector(file, m_viewports);
    Math::WriteColor(file, m_clearColor);
    Core::WriteString(file, m_name);
    file.WriteObject(m_jukeBox.Get());
    Core::WriteBool(file, m_unloaded);
    Core::WriteBool(file, m_clearBackBuffer);
    // The script name is written only while a script is attached. Otherwise it is empty, and Load
    // then attaches no script and reads no managed objects.
    Core::WriteString(file, m_script ? std::string_view(m_scriptName) : std::string_view());
    // A sprite's contacts name other objects, which exist only once every
    // layer is read: they follow the layers.
    ForEachSprite(*this, [&file](Sprite& sprite) { sprite.SaveCollisionContacts(file); });
    // Managed objects are written only while the script is attached and not idle, followed by the
    // script's own Save. Load mirrors this condition when reading.
    if (m_script && !m_script->IsIdle()) {
        for (Core::Object* object : m_managedObjects.GetObjects()) {
            if (object) object->Save(file);
        }
        ScriptSupport::CallScriptFunction(m_script, "Save");
    }
}

void Level::Load(Core::File& file) {
    int32_t count = 0;
    // If the count fails to read, nothing at all is read.
    if (!Core::ReadCount(file, count)) return;
    for (int32_t i = 0; i < count; ++i) {
        Core::SmartPointer<Layer> layer;
        Core::ReadObjectPointer(file, layer);
        if (file.HasFailed()) return;
        // Each layer goes through AddLayer, so indices and scene-graph groups are set as if the
        // layer were added live. A failed read stops the load, and the layers read so far stay.
        AddLayer(layer.Get());
    }
    Core::ReadObjectVector(file, m_viewports);
    if (file.HasFailed()) return;
    Math::ReadColor(file, m_clearColor);
    Core::ReadString(file, m_name);
    Core::ReadObjectPointer(file, m_jukeBox);
    Core::ReadBool(file, m_unloaded);
    Core::ReadBool(file, m_clearBackBuffer);
    Core::ReadString(file, m_scriptName);
    if (file.HasFailed()) return;
    // Contacts are read only after every layer is added, because they name objects in other
    // layers.
    ForEachSprite(*this, [&file](Sprite& sprite) { sprite.LoadCollisionContacts(file); });
    if (file.HasFailed()) return;
    if (!m_scriptName.empty()) {
        AttachScript();
        // AttachScript returns early for a name that is not bare, leaving no script. In that case
        // no managed-object data is read and the script's Load is not called.
        if (m_script && !m_script->IsIdle()) {
            for (Core::Object* object : m_managedObjects.GetObjects()) {
                if (object) object->Load(file);
            }
            ScriptSupport::CallScriptFunction(m_script, "Load");
        }
    }
}

}  // namespace Brimwork
