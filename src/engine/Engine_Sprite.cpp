/*
 * Implements the sprite node, which holds shared animations and selects the current one by index
 * or by name. Each Update passes the current animation's frames and loop range to the frame timer
 * in m_playback. Draw builds one RenderEntry for the render queue singleton from three parts: the
 * parent's world matrix scaled by SpriteFrameScaling, the frame's cell from SpriteTextureWindow,
 * and the modulation colour. Every accessor and the drawing path look up the animation through
 * CurrentAnimation, so an index out of range reads as no animation. Save and Load use one field
 * order, and Load checks the restored indices against what it read.
 */
#include "engine/Engine_Sprite.h"

#include "engine/Engine_RenderQueue.h"
#include "renderer/Renderer_PrimitiveKind.h"

namespace Engine {

// Ties the class name to Create during static initialisation.
static Core::ClassRegistrar s_spriteRegistrar("Engine::Sprite", &Sprite::Create);

Sprite::Sprite(const AnimationList& animations)
    : m_animations(animations),
      m_modulationColor(1.0f, 1.0f, 1.0f, 1.0f),
      m_opacity(1.0f),
      m_currentAnimation(0),
      m_flipHorizontal(false),
      m_flipVertical(false) {
    // The box is a unit square centred on the origin, running from z 0 back to z -1. The frame
    // scaling stretches it, so a 32 x 48 frame spans x -16..16 and y -24..24 before the parent's
    // matrix is applied.
    SetUnitBox();
}

Sprite::Sprite(const Sprite& other)
    : Node(other),
      m_animations(other.m_animations),
      m_modulationColor(other.m_modulationColor),
      m_opacity(other.m_opacity),
      m_currentAnimation(other.m_currentAnimation),
      m_playback(other.m_playback),
      m_flipHorizontal(other.m_flipHorizontal),
      m_flipVertical(other.m_flipVertical) {}

Sprite::~Sprite() { m_animations.clear(); }

Core::Object* Sprite::Create() {
    Sprite* sprite = CORE_NEW Sprite(AnimationList());
    // The registry's sprite starts black instead of the constructor's white; Load overwrites the
    // colour when its reads succeed.
    sprite->m_modulationColor = Math::Color(0.0f, 0.0f, 0.0f, 1.0f);
    return sprite;
}

Core::Object* Sprite::CreateInstance() { return CORE_NEW Sprite(*this); }

const char* Sprite::GetClassName() const { return "Engine::Sprite"; }

void Sprite::SetUnitBox() {
    Math::BoundingVolume box;
    const float h = 0.5f;
    const Math::Vector3D corners[8] = {
        {-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}, {-h, h, 0.0f},
        {-h, -h, -1.0f}, {h, -h, -1.0f}, {h, h, -1.0f}, {-h, h, -1.0f},
    };
    for (int i = 0; i < 8; ++i) box.corners[i] = corners[i];
    m_bounds.Set(box);
}

SpriteAnimation* Sprite::CurrentAnimation() const {
    // The signed comparison makes a negative index give null as well, so every caller tests the
    // result before using it.
    if (m_currentAnimation < 0 || m_currentAnimation >= GetAnimationsCount()) return nullptr;
    return m_animations[static_cast<size_t>(m_currentAnimation)].Get();
}

Core::SmartPointer<SpriteAnimation> Sprite::GetAnimation(int32_t i) const {
    if (i < 0 || i >= GetAnimationsCount()) return Core::SmartPointer<SpriteAnimation>();
    return m_animations[static_cast<size_t>(i)];
}

Core::SmartPointer<SpriteAnimation> Sprite::GetCurrentAnimation() const {
    return Core::SmartPointer<SpriteAnimation>(CurrentAnimation());
}

void Sprite::Update(float dt) {
    CallUpdateHook(dt);
    // The hook runs before the timer step, so this same update steps any animation or frame the
    // hook selects.
    AdvanceFrame(dt);
}

void Sprite::AdvanceFrame(float dt) {
    const SpriteAnimation* a = CurrentAnimation();
    if (!a) return;
    m_playback.Advance(dt, a->GetFrames(), a->GetFramesCount(), a->GetLoopStartingFrame(), a->GetLoopEndingFrame());
}

void Sprite::SetCurrentAnimationIndex(int32_t i, bool force) {
    // The unsigned casts reject negative indices in the same test as indices past the end, because
    // -1 becomes the largest unsigned value.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(GetAnimationsCount())) return;
    if (!force && i == m_currentAnimation) return;
    m_currentAnimation = i;
    // When the newly selected animation has no frames, the playback state, including the frame
    // index, is left as it was.
    if (m_animations[static_cast<size_t>(i)]->GetFramesCount() > 0) m_playback.Restart();
}

int32_t Sprite::FindAnimationIndex(const Core::String& name) const {
    for (size_t i = 0; i < m_animations.size(); ++i) {
        if (m_animations[i]->GetName() == name) return static_cast<int32_t>(i);
    }
    // Because of this fallback, SetCurrentAnimationByName with an unknown name selects the first
    // animation, or does nothing when there are none.
    return 0;
}

void Sprite::SetCurrentAnimationByName(const Core::String& name, bool force) {
    SetCurrentAnimationIndex(FindAnimationIndex(name), force);
}

Core::String Sprite::GetCurrentAnimationName() const {
    const SpriteAnimation* a = CurrentAnimation();
    return a ? a->GetName() : Core::String();
}

void Sprite::SetCurrentFrameIndex(int32_t i, bool force) {
    const SpriteAnimation* a = CurrentAnimation();
    if (!a) return;
    m_playback.SetCurrentFrameIndex(i, force, a->GetFramesCount());
}

void Sprite::GoToFirstFrame(bool force) {
    const SpriteAnimation* a = CurrentAnimation();
    if (!a || a->GetFramesCount() == 0) return;
    SetCurrentFrameIndex(0, force);
}

void Sprite::GoToLastFrame(bool force) {
    const SpriteAnimation* a = CurrentAnimation();
    if (!a || a->GetFramesCount() == 0) return;
    SetCurrentFrameIndex(a->GetFramesCount() - 1, force);
}

SpriteFrame Sprite::GetCurrentFrame() const {
    const SpriteAnimation* a = CurrentAnimation();
    return a ? a->GetFrame(m_playback.currentFrame) : SpriteFrame{};
}

Math::Matrix4x4 Sprite::GetDrawMatrix() const {
    const SpriteAnimation* a = CurrentAnimation();
    const Math::Matrix4x4 scaling =
        a ? SpriteFrameScaling(a->GetFrameWidth(), a->GetFrameHeight(), m_flipHorizontal, m_flipVertical)
          : Math::Matrix4x4();
    // m[0], m[5] and m[10] are the diagonal of the scaling. For example, a 32 x 48 frame flipped
    // horizontally gives (-32, 48, 1). Without a parent, the scaling alone is returned.
    return parent ? parent->worldMatrix.TimesScaling(scaling.m[0], scaling.m[5], scaling.m[10]) : scaling;
}

Math::Matrix4x4 Sprite::GetFrameTextureMatrix() const {
    const SpriteAnimation* a = CurrentAnimation();
    // Draw returns early on this same test, so it never submits the identity fallback.
    if (!a || !m_playback.HasFrame(a->GetFramesCount())) return Math::Matrix4x4();
    const SpriteFrame frame = a->GetFrame(m_playback.currentFrame);
    const Renderer::ITexture* texture = a->GetTexture().Get();
    // A texture without size gives a zero window. A 32 px cell in column 2 of a 128 px wide
    // texture starts at u 0.5.
    return SpriteTextureWindow(frame.column, frame.row, a->GetFrameWidth(), a->GetFrameHeight(),
                               texture ? texture->GetWidth() : 0, texture ? texture->GetHeight() : 0);
}

void Sprite::GetBoundingVolume(Math::BoundingVolume& out) {
    const SpriteAnimation* a = CurrentAnimation();
    const Math::Matrix4x4 scaling =
        a ? SpriteFrameScaling(a->GetFrameWidth(), a->GetFrameHeight(), m_flipHorizontal, m_flipVertical)
          : Math::Matrix4x4();
    // This multiplies by the result of the parent's GetWorldMatrix, while GetDrawMatrix reads the
    // parent's worldMatrix field.
    const Math::Matrix4x4 m = parent ? parent->GetWorldMatrix() * scaling : scaling;
    m_bounds.Transform(m);
    out = m_bounds.GetBox();
}

void Sprite::Render(const Math::Frustum&) { Draw(); }

void Sprite::Draw() {
    if (!IsVisible()) return;
    const SpriteAnimation* a = CurrentAnimation();
    if (!a || !m_playback.HasFrame(a->GetFramesCount()) || !a->GetTexture()) return;
    const Math::Matrix4x4 m = GetDrawMatrix();
    // Only a world-space sprite moves its box to the draw matrix; a HUD sprite's box is tested as
    // it stands.
    if (!hudObject) m_bounds.Transform(m);
    if (IsOutsideView(m_bounds.GetBox())) return;
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    RenderEntry entry;
    entry.useQueueDefaults = true;
    entry.screenSpace = hudObject;
    entry.texture = a->GetTexture();
    // The modulation colour's own alpha is not used: opacity 0.5 gives alpha 0.5 whatever the
    // colour holds.
    entry.color = Math::Color(m_modulationColor.r, m_modulationColor.g, m_modulationColor.b, m_opacity);
    entry.partIndex = 0;
    entry.textureMatrix = GetFrameTextureMatrix();
    entry.worldMatrix = m;
    entry.primitiveType = Renderer::PRIMITIVE_TRIANGLES;
    queue->Submit(entry);
}

// Load reads these fields in exactly this order, so adding or moving a field here needs the same
// change there and breaks streams already written.
void Sprite::Save(Core::File& file) {
    SaveNode(file);
    Core::WriteUInt32(file, static_cast<uint32_t>(m_animations.size()));
    for (const auto& animation : m_animations) file.WriteObject(animation.Get());
    Math::WriteColor(file, m_modulationColor);
    Core::WriteFloat(file, m_opacity);
    Core::WriteFloat(file, m_playback.frameTimer);
    Core::WriteFloat(file, m_playback.animationSpeed);
    Core::WriteInt32(file, m_playback.currentFrame);
    Core::WriteInt32(file, m_currentAnimation);
    Core::WriteBool(file, m_playback.endOfAnimation);
    Core::WriteBool(file, m_playback.loop);
    Core::WriteBool(file, m_playback.playing);
    Core::WriteBool(file, m_playback.paused);
    Core::WriteBool(file, m_flipHorizontal);
    Core::WriteBool(file, m_flipVertical);
}

void Sprite::Load(Core::File& file) {
    LoadNode(file);
    int32_t count = 0;
    // When the count cannot be read, no other field is read and the sprite keeps its earlier
    // values.
    if (!Core::ReadCount(file, count)) return;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        Core::SmartPointer<SpriteAnimation> animation;
        Core::ReadObjectPointer(file, animation);
        // A sprite's list never holds null: every operation reads its entries.
        if (!animation) {
            file.SetFailed();
            break;
        }
        m_animations.push_back(animation);
    }
    Math::ReadColor(file, m_modulationColor);
    Core::ReadFloat(file, m_opacity);
    Core::ReadFloat(file, m_playback.frameTimer);
    Core::ReadFloat(file, m_playback.animationSpeed);
    Core::ReadInt32(file, m_playback.currentFrame);
    Core::ReadInt32(file, m_currentAnimation);
    Core::ReadBool(file, m_playback.endOfAnimation);
    Core::ReadBool(file, m_playback.loop);
    Core::ReadBool(file, m_playback.playing);
    Core::ReadBool(file, m_playback.paused);
    Core::ReadBool(file, m_flipHorizontal);
    Core::ReadBool(file, m_flipVertical);

    // The indices come from outside: they must name what was loaded. A sprite
    // without animations keeps 0 and 0, and an animation without frames shows
    // nothing, so its frame index is not looked at.
    bool valid = true;
    // For example, two loaded animations with a saved current index of 5 give no current animation
    // and fail. A current animation of 4 frames with frame 4 saved also fails.
    const SpriteAnimation* a = CurrentAnimation();
    if (!a) {
        valid = m_animations.empty() && m_currentAnimation == 0 && m_playback.currentFrame == 0;
    } else if (a->GetFramesCount() > 0) {
        valid = m_playback.HasFrame(a->GetFramesCount());
    }
    if (!valid) {
        file.SetFailed();
    }
    // The indices are also reset after a failure in any earlier read, so a sprite from a failed
    // stream always stands at animation 0, frame 0.
    if (!valid || file.HasFailed()) {
        m_currentAnimation = 0;
        m_playback.currentFrame = 0;
    }
}

}  // namespace Engine
