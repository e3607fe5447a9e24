#pragma once
// How a game describes one animation of a sprite: a picture cut into a grid
// of equal cells, the frames in playing order with a delay each, a name and a
// loop range. Constructing it loads the picture (shared by path with every
// other user) and builds the scene graph's animation, which is what a sprite
// keeps; the description itself can be released once the sprite is built.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "engine/Engine_SpritePlayback.h"

namespace Engine {
class SpriteAnimation;
}

namespace Brimwork {

class SpriteAnimation : public Core::Object {
public:
    // Frame i takes cell (i mod columns, i div columns), counted from the
    // picture's top-left, and the i-th delay (seconds). The stored frames
    // carry the scene graph's row, which counts from the picture's bottom
    // (pictures are uploaded bottom row first): rows - 1 - i div columns.
    // Frame width and height are the picture's size divided by columns and
    // rows (remainders dropped); columns and rows below 1 count as 1.
    SpriteAnimation(const Core::String& imagePath, int32_t columns, int32_t rows, const std::vector<float>& delays);
    ~SpriteAnimation() override;
    SpriteAnimation(const SpriteAnimation&) = delete;
    SpriteAnimation& operator=(const SpriteAnimation&) = delete;

    int32_t PushToLua(lua_State* state) override;

    // The frame list of a grid: one frame per delay, as the constructor
    // places them.
    static std::vector<Engine::SpriteFrame> BuildFrames(int32_t columns, int32_t rows, const std::vector<float>& delays);

    // Also names the scene graph's animation; sprites select by this name.
    void SetAnimationName(const Core::String& name);
    const Core::String& GetAnimationName() const { return m_name; }
    Engine::SpriteAnimation* GetEngineAnimation() const { return m_engineAnimation.Get(); }
    const std::vector<Engine::SpriteFrame>& GetFrames() const { return m_frames; }
    const Core::String& GetImageFileName() const { return m_imageFileName; }
    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }
    // Stored here and given to the scene graph's animation, whose values
    // take effect.
    void SetLoopStartingFrame(int32_t frame);
    void SetLoopEndingFrame(int32_t frame);

    // ------------------------------------------------------- script methods
    int32_t SetName(lua_State* state);
    int32_t GetName(lua_State* state);
    int32_t GetFrameWidth(lua_State* state);
    int32_t GetFrameHeight(lua_State* state);
    int32_t GetFramesCount(lua_State* state);
    int32_t GetFrameDelay(lua_State* state);
    int32_t SetLoopStartingFrame(lua_State* state);
    int32_t GetLoopStartingFrame(lua_State* state);
    int32_t SetLoopEndingFrame(lua_State* state);
    int32_t GetLoopEndingFrame(lua_State* state);

private:
    Core::SmartPointer<Engine::SpriteAnimation> m_engineAnimation;
    std::vector<Engine::SpriteFrame> m_frames;
    Core::String m_imageFileName;
    Core::String m_name;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_loopStartingFrame = 0;
    int32_t m_loopEndingFrame = 0;
};

}  // namespace Brimwork
