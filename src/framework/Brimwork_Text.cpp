#include "framework/Brimwork_Text.h"

#include "core/Core_File.h"
#include "engine/Engine_Text.h"
#include "engine/Engine_TransformationGroup.h"

namespace Brimwork {

// filled in shortly
CORE_IMPLEMENT_CLONED_OBJECT(Text, "Brimwork::Text")

Text::Text() : Text(Core::String(), Core::String()) {}
Text::Text(const Core::String& text, const Core::String&) : m_node(CORE_NEW Engine::Text(text, false)) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}
Text::Text(const Text& prototype) : GameObject(prototype), m_node(CORE_NEW Engine::Text(prototype.GetString(), false)) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}
Text::~Text() = default;
int32_t Text::PushToLua(lua_State* state) { return GameObject::PushToLua(state); }
void Text::Save(Core::File& file) { GameObject::Save(file); }
void Text::Load(Core::File& file) { GameObject::Load(file); }
void Text::SyncSceneNode(float dt) { GameObject::SyncSceneNode(dt); }
void Text::SetText(const Core::String& text) { m_node->SetText(text); }
const Core::String& Text::GetString() const { return m_node->GetText(); }
void Text::SetHUDObject(bool hud) { m_node->SetHUDObject(hud); }
bool Text::IsHUDObject() const { return m_node->IsHUDObject(); }
int32_t Text::SetText(lua_State*) { return 0; }
int32_t Text::GetText(lua_State*) { return 0; }

}  // namespace Brimwork
