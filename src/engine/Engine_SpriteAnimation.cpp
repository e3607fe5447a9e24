/*
 * Stores, restores and resolves sprite animations. Save writes the frames, the name and the loop
 * range, but only the file name of the texture. Load reads the same record back, then rebuilds the
 * texture path from the directory published through SetTextureDirectorySource plus the component
 * that StoredFileNameComponent keeps.
 */
#include "engine/Engine_SpriteAnimation.h"

#include "renderer/Renderer_IRenderer.h"

namespace Engine {

namespace {

// Only the pointer is kept, so GetTextureDirectory reads the publisher's string at call time and
// sees later changes to it; that string must outlive its use here.
const Core::String* s_textureDirectory = nullptr;

// Each frame is two int32 fields and a float. This size goes to ReadCount so the count can be
// checked against the bytes each frame needs.
constexpr int64_t FrameRecordBytes = 12;

}  // namespace

static Core::ClassRegistrar s_spriteAnimationRegistrar("Engine::SpriteAnimation", &SpriteAnimation::Create);

SpriteAnimation::SpriteAnimation() : m_loopStart(0), m_loopEnd(0), m_frameWidth(0), m_frameHeight(0) {}

SpriteAnimation::SpriteAnimation(const Core::SmartPointer<Renderer::ITexture>& texture, int32_t frameWidth,
                                 int32_t frameHeight, const std::vector<SpriteFrame>& frames)
    : m_frames(frames.begin(), frames.end()),
      m_texture(texture),
      m_loopStart(0),
      m_loopEnd(frames.empty() ? 0 : static_cast<int32_t>(frames.size()) - 1),
      m_frameWidth(frameWidth),
      m_frameHeight(frameHeight) {}

SpriteAnimation::~SpriteAnimation() = default;

Core::Object* SpriteAnimation::Create() { return CORE_NEW SpriteAnimation(); }

const char* SpriteAnimation::GetClassName() const { return "Engine::SpriteAnimation"; }

SpriteFrame SpriteAnimation::GetFrame(int32_t i) const {
    if (i < 0 || i >= GetFramesCount()) return SpriteFrame{};
    return m_frames[static_cast<size_t>(i)];
}

void SpriteAnimation::SetTextureDirectorySource(const Core::String* directory) { s_textureDirectory = directory; }

const Core::String* SpriteAnimation::GetTextureDirectorySource() { return s_textureDirectory; }

Core::String SpriteAnimation::GetTextureDirectory() {
    return s_textureDirectory ? *s_textureDirectory : Core::String();
}

void SpriteAnimation::Save(Core::File& file) {
    Core::WriteUInt32(file, static_cast<uint32_t>(m_frames.size()));
    for (const SpriteFrame& frame : m_frames) {
        Core::WriteInt32(file, frame.column);
        Core::WriteInt32(file, frame.row);
        Core::WriteFloat(file, frame.delay);
    }
    Core::WriteString(file, m_name);
    Core::WriteString(file, m_texture ? Core::GetFileName(m_texture->GetFileName()) : Core::String());
    Core::WriteInt32(file, m_loopStart);
    Core::WriteInt32(file, m_loopEnd);
    Core::WriteInt32(file, m_frameWidth);
    Core::WriteInt32(file, m_frameHeight);
}

void SpriteAnimation::Load(Core::File& file) {
    int32_t count = 0;
    if (!Core::ReadCount(file, count, FrameRecordBytes)) return;
    // The reservation adds to the frames already held, because loaded frames are appended.
    m_frames.reserve(m_frames.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SpriteFrame frame;
        Core::ReadInt32(file, frame.column);
        Core::ReadInt32(file, frame.row);
        Core::ReadFloat(file, frame.delay);
        m_frames.push_back(frame);
    }
    Core::ReadString(file, m_name);
    Core::String textureName;
    Core::ReadString(file, textureName);
    Core::ReadInt32(file, m_loopStart);
    Core::ReadInt32(file, m_loopEnd);
    Core::ReadInt32(file, m_frameWidth);
    Core::ReadInt32(file, m_frameHeight);
    // No texture is looked up from a record whose reads failed.
    if (file.HasFailed()) return;

    const Core::String component = StoredFileNameComponent(textureName);
    // An empty component, from a trailing separator, ".", ".." or an empty name, leaves the
    // animation without a texture.
    if (component.empty()) return;
    Core::String path = GetTextureDirectory();
    path += "\\";
    path += component;
    m_texture = Renderer::LoadTexture(path, true);
}

Core::String StoredFileNameComponent(const Core::String& name) {
    const size_t cut = name.find_last_of("\\/");
    Core::String component = cut == Core::String::npos ? name : Core::String(name.substr(cut + 1));
    // For example, "art/hero.png" and "art\hero.png" both give "hero.png", while "art/.." gives an
    // empty string.
    if (component == "." || component == "..") component.clear();
    return component;
}

}  // namespace Engine
