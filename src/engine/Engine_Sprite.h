#pragma once
// The drawable of most game objects: a textured quad the size of one frame,
// placed by the parent group, whose texture window steps through the frames
// of one of several named animations. Each pass it submits one entry to the
// render queue.

#include <cstdint>
#include <vector>

#include "engine/Engine_Node.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_SpritePlayback.h"
#include "math/Math_BoundingVolume.h"
#include "math/Math_Color.h"

namespace Engine {

class Sprite : public Node {
public:
    using AnimationList = std::vector<Core::SmartPointer<SpriteAnimation>>;

    explicit Sprite(const AnimationList& animations);
    // Shares the animations and copies every field.
    Sprite(const Sprite& other);
    ~Sprite() override;

    // The registry's sprite: no animations, modulation colour (0, 0, 0, 1).
    static Core::Object* Create();
    Core::Object* CreateInstance() override;
    // The node record, the animations as object references (a shared
    // animation is written once), colour, opacity, timer, speed, current
    // frame and animation, and the six state bytes.
    void Save(Core::File& file) override;
    // Reads that record; loaded animations are appended to those held. A
    // current animation or frame that names none of what was loaded is
    // refused: the stream fails and the sprite is left at animation 0,
    // frame 0.
    void Load(Core::File& file) override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Sprite)); }

    // The update hook, then one step of the frame timer. A sprite neither
    // takes its parent's matrix nor grows its box.
    void Update(float dt) override;
    void Render(const Math::Frustum& viewVolume) override;
    // Submits the current frame unless hidden or outside the view volume. A
    // sprite whose current animation has no frame to show, or no texture,
    // submits nothing.
    void Draw() override;
    void DrawTree() override { Draw(); }

    void AdvanceFrame(float dt);

    void Play(bool play) { m_playback.Play(play); }
    void Pause() { m_playback.Pause(); }
    bool IsPlaying() const { return m_playback.playing; }
    bool IsPaused() const { return m_playback.paused; }
    bool IsEndOfAnimation() const { return m_playback.endOfAnimation; }
    void SetLoop(bool loop) { m_playback.loop = loop; }
    bool GetLoop() const { return m_playback.loop; }
    void SetAnimationSpeed(float speed) { m_playback.animationSpeed = speed; }
    float GetAnimationSpeed() const { return m_playback.animationSpeed; }
    float GetFrameTimer() const { return m_playback.frameTimer; }

    int32_t GetAnimationsCount() const { return static_cast<int32_t>(m_animations.size()); }
    // Null for an index outside the animations.
    Core::SmartPointer<SpriteAnimation> GetAnimation(int32_t i) const;
    Core::SmartPointer<SpriteAnimation> GetCurrentAnimation() const;
    int32_t GetCurrentAnimationIndex() const { return m_currentAnimation; }
    void SetCurrentAnimationIndex(int32_t i, bool force);
    // The first animation of that name; 0 when none has it.
    int32_t FindAnimationIndex(const Core::String& name) const;
    void SetCurrentAnimationByName(const Core::String& name, bool force);
    // Empty when there is no current animation.
    Core::String GetCurrentAnimationName() const;

    int32_t GetCurrentFrameIndex() const { return m_playback.currentFrame; }
    void SetCurrentFrameIndex(int32_t i, bool force);
    void GoToFirstFrame(bool force);
    void GoToLastFrame(bool force);
    // A zero frame when the current animation has no such frame.
    SpriteFrame GetCurrentFrame() const;

    void SetFlipHorizontal(bool flip) { m_flipHorizontal = flip; }
    bool GetFlipHorizontal() const { return m_flipHorizontal; }
    void SetFlipVertical(bool flip) { m_flipVertical = flip; }
    bool GetFlipVertical() const { return m_flipVertical; }
    void SetOpacity(float opacity) { m_opacity = opacity; }
    float GetOpacity() const { return m_opacity; }
    void SetModulationColor(const Math::Color& color) { m_modulationColor = color; }
    const Math::Color& GetModulationColor() const { return m_modulationColor; }

    // The quad's placement: the parent's stored world matrix times the frame
    // size with the flips (the parent's matrix alone without a parent).
    Math::Matrix4x4 GetDrawMatrix() const;
    // The current frame's cell as texture matrix (identity without a frame).
    Math::Matrix4x4 GetFrameTextureMatrix() const;
    // The world box of the frame-sized quad under the parent's current
    // world matrix (its GetWorldMatrix, computed fresh).
    void GetBoundingVolume(Math::BoundingVolume& out);

private:
    SpriteAnimation* CurrentAnimation() const;
    void SetUnitBox();

    AnimationList m_animations;
    Math::Color m_modulationColor;
    float m_opacity;
    int32_t m_currentAnimation;
    SpritePlayback m_playback;
    bool m_flipHorizontal;
    bool m_flipVertical;
};

}  // namespace Engine
