#pragma once
// One animation of a sprite: a texture holding every frame in a grid of equal
// cells, the cell size, the frames in playing order (cell and delay) and the
// loop range. Animations are shared by the sprites built from one
// description and are never copied.

#include <cstdint>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "core/Core_MemoryPool.h"
#include "engine/Engine_SpritePlayback.h"
#include "renderer/Renderer_ITexture.h"

namespace Engine {

class SpriteAnimation : public Core::Object {
public:
    // Empty: no frames, no texture, no name, loop and sizes 0.
    SpriteAnimation();
    // The frames are copied; the loop runs over every frame.
    SpriteAnimation(const Core::SmartPointer<Renderer::ITexture>& texture, int32_t frameWidth, int32_t frameHeight,
                    const std::vector<SpriteFrame>& frames);
    ~SpriteAnimation() override;

    static Core::Object* Create();
    // Frame count (uint32), the frames (12 bytes each), name, the texture's
    // file name without its directory, loop start, loop end, frame width and
    // frame height.
    void Save(Core::File& file) override;
    // Reads that record. The texture is the file name's picture in the
    // texture directory; only the name's last path component is used, so a
    // stream cannot point the load outside that directory. A frame count the
    // stream cannot hold fails the stream and reads no frames.
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(SpriteAnimation)); }

    const Core::String& GetName() const { return m_name; }
    void SetName(const Core::String& name) { m_name = name; }
    // Plain field access: the sprite keeps its frame inside the animation
    // whatever the loop range says.
    void SetLoopStartingFrame(int32_t frame) { m_loopStart = frame; }
    int32_t GetLoopStartingFrame() const { return m_loopStart; }
    void SetLoopEndingFrame(int32_t frame) { m_loopEnd = frame; }
    int32_t GetLoopEndingFrame() const { return m_loopEnd; }

    int32_t GetFramesCount() const { return static_cast<int32_t>(m_frames.size()); }
    // Frame i; a zero frame for an index outside the frames.
    SpriteFrame GetFrame(int32_t i) const;
    const SpriteFrame* GetFrames() const { return m_frames.data(); }
    Core::SmartPointer<Renderer::ITexture> GetTexture() const { return m_texture; }
    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }

    // Where loaded animations find their pictures: the rendering application
    // publishes its texture directory here (null: the empty directory).
    static void SetTextureDirectorySource(const Core::String* directory);
    static const Core::String* GetTextureDirectorySource();
    static Core::String GetTextureDirectory();

private:
    std::vector<SpriteFrame, Core::PoolAllocator<SpriteFrame>> m_frames;
    Core::String m_name;
    Core::SmartPointer<Renderer::ITexture> m_texture;
    int32_t m_loopStart;
    int32_t m_loopEnd;
    int32_t m_frameWidth;
    int32_t m_frameHeight;
};

// The last component of a stored file name, whichever separator it uses; "."
// and ".." name nothing.
Core::String StoredFileNameComponent(const Core::String& name);

}  // namespace Engine
