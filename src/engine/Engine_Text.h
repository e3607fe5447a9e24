#pragma once
// A string in a bitmap font inside the scene: each draw lays the string out
// into one textured quad per byte, collected in the node's own mesh, and
// submits the mesh under the parent's world matrix with the node's colour and
// opacity. Units are the font's pixels; lines run downward.

#include <cstdint>

#include "engine/Engine_BitmapFont.h"
#include "engine/Engine_Mesh.h"
#include "engine/Engine_Node.h"
#include "math/Math_BoundingVolume.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"
#include "renderer/Renderer_Effect.h"

namespace Engine {

class Text : public Node {
public:
    // With the external flag set the text does not draw itself and uses the
    // clamping effect.
    Text(const Core::String& text, bool external);
    // Clones the mesh; shares font and effect.
    Text(const Text& other);
    ~Text() override;

    // The registry's text: empty, not external.
    static Core::Object* Create();
    Core::Object* CreateInstance() override;
    // The node record, text, the font's path (empty without a font), colour,
    // opacity, the reserved vector, the external flag and four reserved values.
    void Save(Core::File& file) override;
    // Reads that record; the font is loaded from the stored path directly,
    // not through the font cache.
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Text)); }

    // The update hook only.
    void Update(float dt) override;
    void Render(const Math::Frustum& viewVolume) override;
    // Lays out and submits unless hidden, empty, external or without a font.
    void Draw() override;
    void DrawTree() override { Draw(); }

    // Lays the text out into the mesh: 6 vertices per byte in text order
    // (bytes that show nothing get an empty quad) and returns the box around
    // the glyph quads in the text's own space.
    void BuildMesh(float& minX, float& minY, float& maxX, float& maxY);
    // BuildMesh, the view-volume test and the submission.
    void BuildAndSubmit();

    void SetText(const Core::String& text) { m_text = text; }
    const Core::String& GetText() const { return m_text; }
    void SetFont(const Core::SmartPointer<BitmapFont>& font) { m_font = font; }
    Core::SmartPointer<BitmapFont> GetFont() const { return m_font; }
    Core::SmartPointer<Mesh> GetMesh() const { return m_mesh; }
    Core::SmartPointer<Renderer::Effect> GetEffect() const { return m_effect; }
    bool IsExternal() const { return m_external; }

    // Red, green and blue of the text; the colour's alpha is not drawn.
    Math::Color color;
    // The alpha of the drawn text.
    float opacity;

private:
    void ChooseEffect();

    Core::String m_text;
    Core::SmartPointer<Mesh> m_mesh;
    Core::SmartPointer<BitmapFont> m_font;
    // Carried in the record and copies; nothing reads them.
    Math::Vector2D m_reservedVector;
    bool m_external;
    float m_reserved1;
    float m_reserved2;
    Core::SmartPointer<Renderer::Effect> m_effect;
    float m_reserved3;
    float m_reserved4;
};

}  // namespace Engine
