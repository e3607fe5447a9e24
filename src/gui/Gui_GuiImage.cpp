/*
 * Builds a stretchable skin picture from a description file and a texture, and hands it to the
 * GUI's drawing object as nine quads. A constructor or Load takes the skin. BuildSlices then gives
 * each piece its size and texture coordinates from the current state's record, and SetPositions
 * places the pieces on screen from the borders that BuildSlices stored, so it must run after it.
 * Each setter updates only what its value feeds and marks the image dirty. Draw refills the quads
 * through Graphics only while dirty; otherwise it resubmits the quads it already has.
 */
#include "gui/Gui_GuiImage.h"

#include <algorithm>
#include <cmath>

#include "gui/Gui_Devices.h"
#include "gui/Gui_Graphics.h"
#include "renderer/Renderer_ITexture.h"

namespace GUI {

CORE_IMPLEMENT_OBJECT(GuiImage, "GUI::GuiImage")

namespace {

// Picture pixels: no picture a device can hold comes near this.
constexpr float kLargestRecordValue = 1.0e6f;

// Limited to 0..limit (0 when the limit itself is below 0 or the value NaN).
float Clamp(float value, float limit) { return std::max(0.0f, std::min(value, limit)); }

// A picture that did not load reports a size of 0: its texture coordinates
// are then 0 rather than a division by 0.
float Scale(float value, float size) { return size > 0.0f ? value / size : 0.0f; }

}  // namespace

// ------------------------------------------------------------- StateRecord

bool StateRecord::IsSane() const {
    for (float value : {areaX, areaY, areaWidth, areaHeight, innerLeft, innerRight, innerBottom, innerTop}) {
        // std::isfinite turns away NaN and infinities; the bound keeps later sums and products of
        // these values finite.
        if (!std::isfinite(value) || std::fabs(value) > kLargestRecordValue) return false;
    }
    return true;
}

void StateRecord::Write(Core::File& file) const {
    for (float value : {areaX, areaY, areaWidth, areaHeight, innerLeft, innerRight, innerBottom, innerTop})
        Core::WriteFloat(file, value);
}

void StateRecord::Read(Core::File& file) {
    for (float* value : {&areaX, &areaY, &areaWidth, &areaHeight, &innerLeft, &innerRight, &innerBottom, &innerTop})
        Core::ReadFloat(file, *value);
}

// ---------------------------------------------------------------- GuiImage

GuiImage::GuiImage(const Core::String& name, const Math::Vector2D& size) : m_width(size.x), m_height(size.y) {
    // An empty name leaves the image with no records and no contexts, so Draw returns at once
    // until Load fills it.
    if (name.empty()) return;
    m_opacity = 1.0f;
    m_visible = true;
    // The skin comes first because BuildSlices reads both the record and the picture size.
    TakeSkin(name);
    m_color = Math::Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_state = 0;
    BuildSlices();
    m_dirty = true;
    MakeContexts();
    SetPositions();
}

GuiImage::GuiImage(const Core::String& name, const GuiImage& other)
    : m_visible(other.m_visible),
      m_color(other.m_color),
      m_opacity(other.m_opacity),
      m_width(other.m_width),
      m_height(other.m_height),
      m_depth(other.m_depth) {
    if (!name.empty()) TakeSkin(name);
    // A state index from the other skin is kept only if the new skin has that many records;
    // otherwise state 0 is used. For example, state 3 becomes 0 when the new description holds 2
    // records.
    m_state = other.m_state >= 0 && other.m_state < GetStateCount() ? other.m_state : 0;
    BuildSlices();
    m_dirty = true;
    MakeContexts();
    SetPositions();
}

GuiImage::~GuiImage() = default;

Core::SmartPointer<GuiImage> GuiImage::CloneWithName(const Core::String& name) const {
    return Core::SmartPointer<GuiImage>(CORE_NEW GuiImage(name, *this));
}

void GuiImage::TakeSkin(const Core::String& name) {
    m_name = name;
    // The result is ignored: a missing or damaged description leaves m_states empty, and Draw then
    // draws nothing.
    ReadDescription(name + ".gui", m_states);
    m_picture = LoadPicture(name + ".png", false);
    // A picture that fails to load gives sizes of 0, which Scale turns into texture coordinates of
    // 0.
    m_pictureWidth = m_picture ? static_cast<float>(m_picture->GetWidth()) : 0.0f;
    m_pictureHeight = m_picture ? static_cast<float>(m_picture->GetHeight()) : 0.0f;
}

void GuiImage::MakeContexts() {
    for (auto& context : m_contexts) context = CORE_NEW ImageRenderContext();
}

bool GuiImage::ReadDescription(const Core::String& path, std::vector<StateRecord>& records) {
    records.clear();
    Core::DiskFile file(path, Core::DiskFile::ReadMode);
    // A file that is not open returns false with the records already cleared.
    return file.IsOpen() && ReadDescription(file, records);
}

bool GuiImage::ReadDescription(Core::File& file, std::vector<StateRecord>& records) {
    records.clear();
    int32_t count = 0;
    // The count is a uint32 on disk; one of 2^31 or more reads negative and
    // is refused with every count the file's bytes cannot hold.
    if (!Core::ReadCount(file, count, StateRecord::BYTES, MAXIMUM_STATES)) return false;
    std::vector<StateRecord> read(static_cast<size_t>(count));
    for (StateRecord& record : read) {
        record.Read(file);
        // A short read or a record that fails IsSane marks the whole stream as failed. The records
        // were cleared at the start and are replaced only at the end, so the caller gets either
        // every record or none.
        if (file.HasFailed() || !record.IsSane()) {
            file.SetFailed();
            return false;
        }
    }
    records = std::move(read);
    return true;
}

const StateRecord* GuiImage::GetStateRecord(int32_t index) const {
    if (index < 0 || index >= GetStateCount()) return nullptr;
    return &m_states[static_cast<size_t>(index)];
}

// ----------------------------------------------------------------- setters

void GuiImage::SetPosition(const Math::Vector2D& position) {
    if (position == m_position) return;
    m_position = position;
    // Only the places move; sizes and texture coordinates do not depend on the position.
    SetPositions();
    m_dirty = true;
}

void GuiImage::SetWidth(float width) {
    if (width == m_width) return;
    m_width = width;
    // Sizes first, then places, because SetPositions uses the borders that BuildSlices stores.
    BuildSlices();
    SetPositions();
    m_dirty = true;
}

void GuiImage::SetHeight(float height) {
    if (height == m_height) return;
    m_height = height;
    BuildSlices();
    SetPositions();
    m_dirty = true;
}

void GuiImage::SetState(int32_t state) {
    if (state == m_state || state < 0 || state >= GetStateCount()) return;
    m_state = state;
    BuildSlices();
    SetPositions();
    m_dirty = true;
}

void GuiImage::SetModulationColor(const Math::Color& color) {
    if (color.r == m_color.r && color.g == m_color.g && color.b == m_color.b && color.a == m_color.a) return;
    m_color = color;
    m_dirty = true;
}

void GuiImage::SetOpacity(float opacity) {
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    m_dirty = true;
}

void GuiImage::SetDepth(float depth) {
    if (depth == m_depth) return;
    m_depth = depth;
    m_dirty = true;
}

// ---------------------------------------------------------------- geometry

void GuiImage::BuildSlices() {
    const StateRecord* record = GetStateRecord(m_state);
    // Without a record, the borders and slices keep their earlier values.
    if (!record) return;
    // Border example: an area of 64 x 32 with innerLeft 8, innerRight 56, innerBottom 6 and
    // innerTop 24 gives left 8, right 64 - 56 = 8, top 32 - 24 = 8 and bottom 6.
    m_leftBorder = record->innerLeft;
    m_rightBorder = record->areaWidth - record->innerRight;
    m_topBorder = record->areaHeight - record->innerTop;
    m_bottomBorder = record->innerBottom;

    // With those borders and an image of 100 x 40, the widths are {8, 84, 8} and the heights {8,
    // 26, 6}. Each size is clamped to the image alone, so at width 10 the widths are {8, 0, 8}.
    const float widths[3] = {Clamp(m_leftBorder, m_width), Clamp(m_width - m_leftBorder - m_rightBorder, m_width),
                             Clamp(m_rightBorder, m_width)};
    // Rows from the top, as the slices run.
    const float heights[3] = {Clamp(m_topBorder, m_height), Clamp(m_height - m_topBorder - m_bottomBorder, m_height),
                              Clamp(m_bottomBorder, m_height)};
    // Coordinates are fractions of the picture. With areaX 0 in a picture 128 wide, the column
    // edges are 0, 8/128, 56/128 and 64/128.
    const float uOrigin = Scale(record->areaX, m_pictureWidth);
    const float vOrigin = Scale(record->areaY, m_pictureHeight);
    const float us[4] = {0.0f, record->innerLeft, record->innerRight, record->areaWidth};
    const float vs[4] = {record->areaHeight, record->innerTop, record->innerBottom, 0.0f};  // top row first

    for (int32_t k = 0; k < SLICE_COUNT; ++k) {
        const int32_t row = k / 3;
        const int32_t column = k % 3;
        TRectangle& slice = m_slices[k];
        slice.width = widths[column];
        slice.height = heights[row];
        const float uLeft = uOrigin + Scale(us[column], m_pictureWidth);
        const float uRight = uOrigin + Scale(us[column + 1], m_pictureWidth);
        const float vHigh = vOrigin + Scale(vs[row], m_pictureHeight);
        const float vLow = vOrigin + Scale(vs[row + 1], m_pictureHeight);
        // The corners run bottom-left, bottom-right, top-right, top-left, with v growing upward.
        slice.pairs[0] = {uLeft, vLow};
        slice.pairs[1] = {uRight, vLow};
        slice.pairs[2] = {uRight, vHigh};
        slice.pairs[3] = {uLeft, vHigh};
    }
}

void GuiImage::SetPositions() {
    const float x = m_position.x;
    const float y = m_position.y;
    const float xs[3] = {x, x + m_leftBorder, x + m_width - m_rightBorder};
    // The y position is the bottom edge, and rows run from the top. With y 0, height 40, top 8 and
    // bottom 6, the rows start at 32, 6 and 0.
    const float ys[3] = {y + m_height - m_topBorder, y + m_bottomBorder, y};
    for (int32_t k = 0; k < SLICE_COUNT; ++k) {
        m_slices[k].x = xs[k % 3];
        m_slices[k].y = ys[k / 3];
    }
}

void GuiImage::Draw(const NRectangle& clip) {
    // Without a record there is no area to show.
    if (!m_visible || m_states.empty() || !m_contexts[0]) return;
    Graphics* graphics = GetGraphics();
    if (!graphics) return;
    // A new clip changes what survives the cut, so the quads must be rebuilt.
    if (clip != m_lastClip) {
        m_lastClip = clip;
        m_dirty = true;
    }
    if (m_dirty) {
        // Reset clears any settings left over from the previous draw before this image's settings
        // are applied.
        graphics->Reset();
        graphics->SetClipRectangle(clip);
        graphics->SetDepth(m_depth);
        graphics->SetOpacity(m_opacity);
        graphics->SetColor(m_color);
        // DrawImage takes the slice's screen rectangle together with its texture coordinates.
        for (int32_t k = 0; k < SLICE_COUNT; ++k) graphics->DrawImage(*m_contexts[k], m_slices[k], m_picture);
        m_dirty = false;
    }
    for (int32_t k = 0; k < SLICE_COUNT; ++k) {
        if (m_slices[k].IsValid())
            graphics->SubmitImage(Core::SmartPointer<Engine::TextRenderContext>(m_contexts[k].Get()));
    }
}

// ------------------------------------------------------------- persistence

void GuiImage::Save(Core::File& file) {
    // The write order must match Load field for field.
    Core::WriteString(file, m_name);
    for (const TRectangle& slice : m_slices) slice.Write(file);
    for (float border : {m_leftBorder, m_rightBorder, m_topBorder, m_bottomBorder}) Core::WriteFloat(file, border);
    Core::WriteFloat(file, m_pictureWidth);
    Core::WriteFloat(file, m_pictureHeight);
    Core::WriteBool(file, m_visible);
    Math::WriteColor(file, m_color);
    for (float value : {m_opacity, m_width, m_height, m_depth}) Core::WriteFloat(file, value);
    Math::WriteVector2D(file, m_position);
    Core::WriteInt32(file, m_state);
    // The count goes ahead of the records, in the form ReadDescription expects back.
    Core::WriteInt32(file, GetStateCount());
    for (const StateRecord& record : m_states) record.Write(file);
    m_lastClip.Write(file);
}

void GuiImage::Load(Core::File& file) {
    Core::ReadString(file, m_name);
    for (TRectangle& slice : m_slices) slice.Read(file);
    for (float* border : {&m_leftBorder, &m_rightBorder, &m_topBorder, &m_bottomBorder}) Core::ReadFloat(file, *border);
    Core::ReadFloat(file, m_pictureWidth);
    Core::ReadFloat(file, m_pictureHeight);
    Core::ReadBool(file, m_visible);
    Math::ReadColor(file, m_color);
    for (float* value : {&m_opacity, &m_width, &m_height, &m_depth}) Core::ReadFloat(file, *value);
    Math::ReadVector2D(file, m_position);
    Core::ReadInt32(file, m_state);
    // A bad count or record here marks the stream as failed, which the check below catches.
    ReadDescription(file, m_states);
    m_lastClip.Read(file);
    if (file.HasFailed()) {
        // Nothing of a damaged block is drawn.
        m_states.clear();
        return;
    }
    // The picture sizes stay as saved rather than being taken from the reloaded texture. The saved
    // slices are used as they are, without running BuildSlices.
    if (!m_name.empty()) m_picture = LoadPicture(m_name + ".png", false);
    // Fresh contexts and the dirty flag make the next Draw fill them from the loaded slices.
    MakeContexts();
    m_dirty = true;
}

}  // namespace GUI
