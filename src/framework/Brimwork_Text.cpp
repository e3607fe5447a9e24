#include "framework/Brimwork_Text.h"

#include "core/Core_File.h"
#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_FontCache.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_Text.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Game.h"
#include "pal/PAL_FileSystem.h"

namespace Brimwork {

namespace {

const char* const FONT_FOLDER = "\\Resources\\Fonts\\";

// The cached font of that path; null while no application publishes a cache.
Core::SmartPointer<Engine::BitmapFont> CachedFont(const Core::String& path) {
    Engine::FontCache* cache = Engine::GetFontCache();
    if (!cache) return Core::SmartPointer<Engine::BitmapFont>();
    return Engine::BitmapFont::GetFont(*cache, path);
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(Text, "Brimwork::Text")

Text::Text() : Text(Core::String(), Core::String()) {}

Text::Text(const Core::String& text, const Core::String& fontName) : m_node(CORE_NEW Engine::Text(text, false)) {
    m_node->SetFont(CachedFont(fontName));
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

Text::Text(const Text& prototype)
    : GameObject(prototype), m_node(static_cast<Engine::Text*>(prototype.m_node->CreateInstance())) {
    m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
    // The clone's own script has no code yet, except in a script's own set-up.
    if (m_scriptEnabled) CallScriptHook("OnClone", const_cast<Text*>(&prototype));
}

Text::~Text() = default;

void Text::SetText(const Core::String& text) { m_node->SetText(text); }

const Core::String& Text::GetString() const { return m_node->GetText(); }

void Text::SetHUDObject(bool hud) { m_node->SetHUDObject(hud); }

bool Text::IsHUDObject() const { return m_node->IsHUDObject(); }

void Text::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    CopyAppearance(m_node->color, m_node->opacity);
}

void Text::Save(Core::File& file) {
    GameObject::Save(file);
    Core::WriteString(file, m_node->GetText());
    const Core::SmartPointer<Engine::BitmapFont> font = m_node->GetFont();
    Core::WriteString(file, font ? Engine::StoredFileNameComponent(font->GetPath()) : Core::String());
    Core::WriteBool(file, m_node->IsHUDObject());
}

void Text::Load(Core::File& file) {
    GameObject::Load(file);
    Core::String text;
    Core::String fontName;
    bool hud = false;
    Core::ReadString(file, text);
    Core::ReadString(file, fontName);
    Core::ReadBool(file, hud);
    if (file.HasFailed()) return;

    m_node->SetText(text);
    // Only the name's last component is used: a saved file must not steer
    // the font's path out of the fonts folder. A name that names nothing
    // keeps the font the object has.
    const Core::String bare = Engine::StoredFileNameComponent(fontName);
    if (!bare.empty()) {
        Game* game = Game::GetInstance();
        Core::String path = game ? game->GetDirectory() : PAL::GetExecutableDirectory();
        path += FONT_FOLDER;
        path += bare;
        path += "\\";
        path += bare;
        m_node->SetFont(CachedFont(path));
    }
    SetVisible(GetVisible());
    m_node->SetHUDObject(hud);
}

}  // namespace Brimwork
