#pragma once
// A game object that shows a line of text in a bitmap font: it owns one text
// node under its transformation node, which holds the string, the font (from
// the process's font cache), the colour and the HUD flag. The heads-up
// display's labels and counters derive from it.

#include "core/Core_String.h"
#include "framework/Brimwork_GameObject.h"

namespace Engine {
class Text;
}

namespace Brimwork {

class Text : public GameObject {
    CORE_DECLARE_OBJECT(Text)
public:
    // fontName is the font's full path (without suffix), the key of the
    // font cache.
    Text(const Core::String& text, const Core::String& fontName);
    ~Text() override;

    int32_t PushToLua(lua_State* state) override;
    // After the game object's block: the text, the font's bare name and the
    // HUD flag.
    void Save(Core::File& file) override;
    // Reads them back; the font N comes from the game's folder
    // "Resources/Fonts/N/N".
    void Load(Core::File& file) override;
    // Copies the modulation colour and the opacity to the node.
    void SyncSceneNode(float dt) override;
    // After the game object's blocks: the text; the sync block adds the HUD
    // flag.
    void NetworkSave(Core::File& file) override;
    void NetworkLoad(Core::File& file) override;
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;

    void SetText(const Core::String& text);
    const Core::String& GetString() const;
    void SetHUDObject(bool hud);
    bool IsHUDObject() const;
    Engine::Text* GetNode() const { return m_node.Get(); }

    // ------------------------------------------------------- script methods
    int32_t SetText(lua_State* state);
    int32_t GetText(lua_State* state);
    int32_t SetHUDObject(lua_State* state);
    int32_t IsHUDObject(lua_State* state);
    int32_t Clone(lua_State* state);

protected:
    // The registry's object: an empty text in the default font.
    Text();
    // A clone: the node cloned (text, font, colour, flags) under the new
    // transformation node.
    Text(const Text& prototype);

private:
    Core::SmartPointer<Engine::Text> m_node;
};

}  // namespace Brimwork
