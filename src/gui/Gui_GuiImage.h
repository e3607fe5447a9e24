#pragma once
// A skin: a picture stretched to any size without distorting its borders.
// NAME.png holds one area per visual state of a control; NAME.gui gives each
// area's place in the picture and the widths of its four borders. The image
// cuts the current state's area into a 3 x 3 grid (corners keep their size,
// edges stretch one way, the centre both) and draws each piece as one quad
// of the overlay pass. The quads are rebuilt only after a change.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "gui/Gui_Rectangle.h"
#include "math/Math_Color.h"
#include "math/Math_Vector2D.h"

namespace Renderer {
class ITexture;
}

namespace GUI {

class ImageRenderContext;

// One visual state's area in the picture, in picture pixels with v upward.
struct StateRecord {
    float areaX = 0.0f;
    float areaY = 0.0f;  // bottom edge
    float areaWidth = 0.0f;
    float areaHeight = 0.0f;
    float innerLeft = 0.0f;    // = left border width
    float innerRight = 0.0f;   // where the right column starts
    float innerBottom = 0.0f;  // = bottom border height
    float innerTop = 0.0f;     // where the top row starts

    static constexpr int32_t BYTES = 32;
    // Finite and within a picture's reach: a damaged description must not
    // turn into infinite or NaN geometry.
    bool IsSane() const;
    void Write(Core::File& file) const;
    void Read(Core::File& file);
};

class GuiImage : public Core::Object {
    CORE_DECLARE_OBJECT(GuiImage)

public:
    // The nine pieces, in drawing order.
    enum Slice : int32_t {
        SLICE_TOP_LEFT = 0,
        SLICE_TOP,
        SLICE_TOP_RIGHT,
        SLICE_LEFT,
        SLICE_CENTRE,
        SLICE_RIGHT,
        SLICE_BOTTOM_LEFT,
        SLICE_BOTTOM,
        SLICE_BOTTOM_RIGHT,
        SLICE_COUNT
    };

    // Most records a description may hold: far beyond any skin.
    static constexpr int32_t MAXIMUM_STATES = 4096;

    // The image of the class registry: no skin until Load.
    GuiImage() : GuiImage(Core::String(), Math::Vector2D(32.0f, 32.0f)) {}
    // Reads NAME.gui and takes NAME.png; an empty name makes an empty image.
    GuiImage(const Core::String& name, const Math::Vector2D& size);
    ~GuiImage() override;

    // A new image of another skin that keeps this one's visibility, opacity,
    // size, depth, colour and (when the new skin has it) state.
    Core::SmartPointer<GuiImage> CloneWithName(const Core::String& name) const;

    // Reads a description: a little-endian count, then that many records.
    // A damaged file (short, a count beyond its bytes, a record that is not
    // sane) gives false and no records.
    static bool ReadDescription(const Core::String& path, std::vector<StateRecord>& records);
    static bool ReadDescription(Core::File& file, std::vector<StateRecord>& records);

    // Each setter does nothing when the value is the current one.
    void SetPosition(const Math::Vector2D& position);
    void SetWidth(float width);
    void SetHeight(float height);
    // Also nothing for an index that names no record.
    void SetState(int32_t state);
    void SetModulationColor(const Math::Color& color);
    void SetOpacity(float opacity);
    void SetDepth(float depth);
    void SetVisible(bool visible) { m_visible = visible; }

    const Core::String& GetName() const { return m_name; }
    const Math::Vector2D& GetPosition() const { return m_position; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int32_t GetState() const { return m_state; }
    int32_t GetStateCount() const { return static_cast<int32_t>(m_states.size()); }
    const StateRecord* GetStateRecord(int32_t index) const;
    const Math::Color& GetModulationColor() const { return m_color; }
    float GetOpacity() const { return m_opacity; }
    float GetDepth() const { return m_depth; }
    bool GetVisible() const { return m_visible; }
    bool IsDirty() const { return m_dirty; }
    float GetPictureWidth() const { return m_pictureWidth; }
    float GetPictureHeight() const { return m_pictureHeight; }
    Renderer::ITexture* GetPicture() const { return m_picture.Get(); }
    // The piece's screen rectangle and texture coordinates.
    const TRectangle& GetSlice(int32_t slice) const { return m_slices[slice]; }
    ImageRenderContext* GetContext(int32_t slice) const { return m_contexts[slice].Get(); }

    // Sizes and texture coordinates of the pieces from the current record;
    // sizes are clamped to the image.
    void BuildSlices();
    // Places the pieces from the position and the unclamped borders.
    void SetPositions();
    // Refills the quads when something changed or the clip differs from the
    // last one, then submits every piece of at least 1 x 1.
    void Draw(const NRectangle& clip);

    void Save(Core::File& file) override;
    // Keeps the saved pieces; takes the picture again and makes new quads.
    void Load(Core::File& file) override;

private:
    GuiImage(const Core::String& name, const GuiImage& other);
    void TakeSkin(const Core::String& name);
    void MakeContexts();

    Core::String m_name;
    TRectangle m_slices[SLICE_COUNT];
    float m_leftBorder = 0.0f;
    float m_rightBorder = 0.0f;
    float m_topBorder = 0.0f;
    float m_bottomBorder = 0.0f;
    Core::SmartPointer<Renderer::ITexture> m_picture;
    float m_pictureWidth = 0.0f;
    float m_pictureHeight = 0.0f;
    bool m_visible = true;
    Math::Color m_color{0.0f, 0.0f, 0.0f, 1.0f};
    float m_opacity = 1.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_depth = 0.0f;
    Math::Vector2D m_position;
    int32_t m_state = 0;
    std::vector<StateRecord> m_states;
    Core::SmartPointer<ImageRenderContext> m_contexts[SLICE_COUNT];
    bool m_dirty = false;
    NRectangle m_lastClip;
};

}  // namespace GUI
