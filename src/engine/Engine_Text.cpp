/*
 * Builds and submits the geometry of a text node in the scene. The constructor gives the mesh one
 * part spanning the whole string and picks an effect from the external flag. Draw skips texts with
 * nothing to show. BuildAndSubmit binds the font's texture, has BuildMesh rebuild the mesh from
 * scratch, culls non-HUD text against the view and hands one entry to the render queue. Save and
 * Load handle the same fields in the same order.
 */
#include "engine/Engine_Text.h"

#include <cmath>
#include <limits>

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Engine {

// Registers Create under the same string that GetClassName returns, so the name an object reports
// matches the name its factory is registered under.
static Core::ClassRegistrar s_textRegistrar("Engine::Text", &Text::Create);

namespace {

// One mesh part covering every vertex of the string at 6 per byte: a 3-byte string spans indices 0
// to 17, and an empty one gives lastIndex -1.
Mesh::Part WholeTextPart(size_t bytes) {
    Mesh::Part part;
    part.firstIndex = 0;
    part.lastIndex = static_cast<int32_t>(bytes * 6) - 1;
    part.reserved = -1;
    part.transparent = true;
    return part;
}

}  // namespace

Text::Text(const Core::String& text, bool external)
    : color(1.0f, 1.0f, 1.0f, 1.0f),
      opacity(1.0f),
      m_text(text),
      m_mesh(CORE_NEW Mesh()),
      m_external(external),
      m_reserved1(0.0f),
      m_reserved2(0.0f),
      m_reserved3(1.0f),
      m_reserved4(0.0f) {
    // This part is sized from the initial text; BuildMesh replaces it on each build with one sized
    // to the current text.
    m_mesh->AddPart(WholeTextPart(m_text.size()));
    ChooseEffect();
}

Text::Text(const Text& other)
    : Node(other),
      color(other.color),
      opacity(other.opacity),
      m_text(other.m_text),
      m_mesh(static_cast<Mesh*>(other.m_mesh->CreateInstance())),
      m_font(other.m_font),
      m_reservedVector(other.m_reservedVector),
      m_external(other.m_external),
      m_reserved1(other.m_reserved1),
      m_reserved2(other.m_reserved2),
      m_effect(other.m_effect),
      m_reserved3(other.m_reserved3),
      m_reserved4(other.m_reserved4) {}

Text::~Text() = default;

Core::Object* Text::Create() { return CORE_NEW Text(Core::String(), false); }
Core::Object* Text::CreateInstance() { return CORE_NEW Text(*this); }
const char* Text::GetClassName() const { return "Engine::Text"; }

void Text::ChooseEffect() {
    m_effect = m_external ? Renderer::Effect::CreateTexturedBlendedClampEffect()
                          : Renderer::Effect::CreateTexturedBlendedEffect();
}

void Text::Update(float dt) { CallUpdateHook(dt); }

void Text::Render(const Math::Frustum&) { Draw(); }

void Text::Draw() {
    if (!IsVisible() || m_text.empty() || m_external || !m_font) return;
    BuildAndSubmit();
}

void Text::BuildMesh(float& minX, float& minY, float& maxX, float& maxY) {
    const BitmapFont& font = *m_font;
    const size_t n = m_text.size();
    // Clearing drops the old part too, so a new part matching the current length is added, and
    // both vertex arrays are reserved for 6 entries per byte.
    m_mesh->Clear();
    m_mesh->AddPart(WholeTextPart(n));
    m_mesh->ReservePositions(static_cast<int32_t>(n * 6));
    m_mesh->ReserveTextureCoordinates(static_cast<int32_t>(n * 6));

    // Every glyph quad is the font's full cell, c by c, with corners counter-clockwise from the
    // bottom-left; the texture window supplies the four matching (u, v) pairs.
    const float c = static_cast<float>(font.GetMetric(BitmapFont::CELL_SIZE));
    const Math::Vector3D quad[4] = {{0.0f, 0.0f, 0.0f}, {c, 0.0f, 0.0f}, {c, c, 0.0f}, {0.0f, c, 0.0f}};
    // Two unindexed triangles, 0-1-2 and 2-3-0, per quad, which is where the 6 vertices per byte
    // come from.
    static const int order[6] = {0, 1, 2, 2, 3, 0};

    Glyph space;
    font.GetGlyph(' ', space);
    const float spaceAdvance = static_cast<float>(space.advance);

    float penX = 0.0f;
    float penY = 0.0f;
    // Running extremes of the glyph quads only; spaces, tabs and line breaks never widen them.
    minX = minY = std::numeric_limits<float>::max();
    maxX = maxY = std::numeric_limits<float>::min();

    // Six zero vertices keep each byte's 6-vertex slot, so vertex positions stay aligned with byte
    // positions in the text.
    auto emptyQuad = [this]() {
        for (int k = 0; k < 6; ++k) {
            m_mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
            m_mesh->AddTextureCoordinate(0.0f, 0.0f);
        }
    };

    for (size_t i = 0; i < n; ++i) {
        // Goes through signed char, so bytes above 127 reach the font as negative codes.
        const int32_t ch = static_cast<signed char>(m_text[i]);
        if (ch == '\n') {
            // Lines run downward: a newline lowers the pen by the line height and returns it to x
            // 0.
            penY -= font.GetLineHeight();
            penX = 0.0f;
            emptyQuad();
        } else if (ch == ' ') {
            penX += spaceAdvance;
            emptyQuad();
        } else if (ch == '\t') {
            // A tab is four space advances wide; a carriage return moves nothing and only fills
            // its slot.
            penX += 4.0f * spaceAdvance;
            emptyQuad();
        } else if (ch == '\r') {
            emptyQuad();
        } else {
            Glyph g;
            font.GetGlyph(ch, g);
            float window[8];
            font.GetGlyphTextureCoordinates(ch, window);
            float o = g.offset;
            // With spacing 1 and advance 8, the first glyph on a line sits at 0 and leaves the pen
            // at 7. The next glyph adds the spacing back, sits at 8 and leaves the pen at 15. The
            // offset is rounded up only away from the line start.
            if (penX != 0.0f) {
                o = std::ceil(o);
                penX += static_cast<float>(g.spacing);
            }
            const float gx = penX;
            penX = gx + static_cast<float>(g.advance);
            if (penX != 0.0f) penX -= static_cast<float>(g.spacing);
            const Math::Vector3D shift(gx - o, penY, 0.0f);
            Math::Vector3D corners[4];
            for (int k = 0; k < 4; ++k) corners[k] = quad[k] + shift;
            // Corner 3 is the top-left and corner 1 the bottom-right, so these two corners give
            // all four extremes.
            minX = std::min(minX, corners[3].x);
            maxY = std::max(maxY, corners[3].y);
            maxX = std::max(maxX, corners[1].x);
            minY = std::min(minY, corners[1].y);
            for (int k : order) {
                m_mesh->AddPosition(corners[k]);
                m_mesh->AddTextureCoordinate(window[2 * k], window[2 * k + 1]);
            }
        }
    }
}

void Text::BuildAndSubmit() {
    if (!m_font) return;
    // The font's texture is bound to slot 1 on every build, so a font set through SetFont shows on
    // the next draw.
    m_effect->SetTexture(1, m_font->GetTexture());
    float minX, minY, maxX, maxY;
    BuildMesh(minX, minY, maxX, maxY);

    // Uses the parent's world matrix as last stored, or identity without a parent.
    const Math::Matrix4x4 world = parent ? parent->worldMatrix : Math::Matrix4x4();
    if (!hudObject) {
        // The culling box spans the text's extent and one unit behind its plane (z 0 to -1), moved
        // into world space; HUD text skips the test.
        const Math::Vector3D points[8] = {
            {minX, minY, 0.0f},  {maxX, minY, 0.0f},  {maxX, maxY, 0.0f},  {minX, maxY, 0.0f},
            {minX, minY, -1.0f}, {maxX, minY, -1.0f}, {maxX, maxY, -1.0f}, {minX, maxY, -1.0f},
        };
        Math::BoundingVolume box;
        for (int k = 0; k < 8; ++k) box.corners[k] = world.TransformPoint(points[k]);
        if (IsOutsideView(box)) return;
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    RenderEntry entry;
    entry.effect = m_effect;
    entry.mesh = m_mesh;
    entry.screenSpace = hudObject;
    entry.color = Math::Color(color.r, color.g, color.b, opacity);
    // Part 0 is the whole-text part that BuildMesh has just added.
    entry.partIndex = 0;
    entry.worldMatrix = world;
    entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    queue->Submit(entry);
}

// The field order here must match Load exactly, or every later field is read into the wrong
// member.
void Text::Save(Core::File& file) {
    SaveNode(file);
    Core::WriteString(file, m_text);
    Core::WriteString(file, m_font ? m_font->GetPath() : Core::String());
    Math::WriteColor(file, color);
    Core::WriteFloat(file, opacity);
    Math::WriteVector2D(file, m_reservedVector);
    Core::WriteBool(file, m_external);
    Core::WriteFloat(file, m_reserved1);
    Core::WriteFloat(file, m_reserved2);
    Core::WriteFloat(file, m_reserved3);
    Core::WriteFloat(file, m_reserved4);
}

void Text::Load(Core::File& file) {
    LoadNode(file);
    Core::ReadString(file, m_text);
    Core::String fontPath;
    Core::ReadString(file, fontPath);
    Math::ReadColor(file, color);
    Core::ReadFloat(file, opacity);
    Math::ReadVector2D(file, m_reservedVector);
    Core::ReadBool(file, m_external);
    Core::ReadFloat(file, m_reserved1);
    Core::ReadFloat(file, m_reserved2);
    Core::ReadFloat(file, m_reserved3);
    Core::ReadFloat(file, m_reserved4);
    // On a failed read the font and effect stay as they were, although the fields read before the
    // failure are already overwritten.
    if (file.HasFailed()) return;
    m_font = CORE_NEW BitmapFont(fontPath);
    // The effect is chosen again because the loaded external flag may differ from the old one.
    ChooseEffect();
}

}  // namespace Engine
