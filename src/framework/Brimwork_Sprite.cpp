#include "framework/Brimwork_Sprite.h"

#include "core/Core_File.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Line.h"
#include "framework/Brimwork_SpriteAnimation.h"

namespace Brimwork {

CORE_IMPLEMENT_CLONED_OBJECT(Sprite, "Brimwork::Sprite")

Sprite::Sprite() = default;

Sprite::Sprite(const std::vector<SpriteAnimation*>& animations) {
    Engine::Sprite::AnimationList list;
    for (SpriteAnimation* animation : animations)
        if (animation && animation->GetEngineAnimation()) list.emplace_back(animation->GetEngineAnimation());
    ReplaceNode(CORE_NEW Engine::Sprite(list));
}

Sprite::Sprite(const Sprite& prototype)
    : GameObject(prototype),
      m_collisionActorIndex(prototype.m_collisionActorIndex),
      m_visibleCollisionData(prototype.m_visibleCollisionData),
      m_visibleBoundingRectangle(prototype.m_visibleBoundingRectangle),
      m_collisionDataColor(prototype.m_collisionDataColor),
      m_boundingRectangleColor(prototype.m_boundingRectangleColor) {
    if (prototype.m_node) ReplaceNode(static_cast<Engine::Sprite*>(prototype.m_node->CreateInstance()));
}

Sprite::~Sprite() = default;  // filled in shortly

void Sprite::ReplaceNode(Engine::Sprite* node) {
    if (m_node) m_transformationNode->RemoveChild(m_node.Get());
    m_node = node;
    if (m_node) m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

void Sprite::Save(Core::File& file) { GameObject::Save(file); }  // filled in shortly
void Sprite::Load(Core::File& file) { GameObject::Load(file); }  // filled in shortly
void Sprite::UpdateInternal(float dt) { GameObject::UpdateInternal(dt); }  // filled in shortly
void Sprite::SyncSceneNode(float dt) { GameObject::SyncSceneNode(dt); }  // filled in shortly
void Sprite::SetCurrentAnimationIndex(uint32_t, bool) {}  // filled in shortly
uint32_t Sprite::GetCurrentAnimationIndex() const { return 0; }  // filled in shortly
void Sprite::SetCurrentFrameIndex(uint32_t, bool) {}  // filled in shortly
uint32_t Sprite::GetCurrentFrameIndex() const { return 0; }  // filled in shortly
bool Sprite::IsEndOfAnimation() const { return false; }  // filled in shortly
void Sprite::SetLoop(bool) {}  // filled in shortly
bool Sprite::GetLoop() const { return false; }  // filled in shortly
void Sprite::SetAnimationSpeed(float) {}  // filled in shortly
float Sprite::GetAnimationSpeed() const { return 0.0f; }  // filled in shortly
void Sprite::Play(bool) {}  // filled in shortly
void Sprite::SetFlipHorizontal(bool) {}  // filled in shortly
bool Sprite::GetFlipHorizontal() const { return false; }  // filled in shortly
void Sprite::SetFlipVertical(bool) {}  // filled in shortly
bool Sprite::GetFlipVertical() const { return false; }  // filled in shortly
float Sprite::GetFrameDelay(uint32_t, uint32_t) const { return 0.0f; }  // filled in shortly
bool Sprite::IsInViewport(int32_t) { return false; }  // filled in shortly
bool Sprite::IsInViewport(Viewport*) { return false; }  // filled in shortly
void Sprite::SetVisibleCollisionData(bool visible) { m_visibleCollisionData = visible; }  // filled in shortly
void Sprite::SetVisibleBoundingRectangle(bool visible) { m_visibleBoundingRectangle = visible; }  // filled in shortly
void Sprite::UpdateCollisionDisplay() {}  // filled in shortly
Line* Sprite::GetRectangleLine(int32_t) const { return nullptr; }  // filled in shortly
void Sprite::SaveCollisionContacts(Core::File&) {}  // filled in shortly
void Sprite::LoadCollisionContacts(Core::File&) {}  // filled in shortly
Sprite* Sprite::FindSpriteById(uint32_t) { return nullptr; }  // filled in shortly
void Sprite::UpdateGeometryDisplay() {}  // filled in shortly
void Sprite::UpdateRectangleDisplay() {}  // filled in shortly
void Sprite::DropGeometryDisplay() {}  // filled in shortly
void Sprite::DropRectangleDisplay() {}  // filled in shortly

}  // namespace Brimwork
