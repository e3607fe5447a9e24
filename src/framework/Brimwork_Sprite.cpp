/*
 * Shows an engine sprite node under the object's transformation node. ReplaceNode swaps that node
 * in the scene graph, and the animation, flip and playback calls pass through to it and do nothing
 * without one. On each update with a collision id, the node's current animation, frame and flips
 * go to the collision object. When asked, the collision shapes and bounding rectangle are mirrored
 * as Line and Circle objects on the sprite's layer. Those display objects are dropped on detach,
 * on destruction or when their display is switched off. Load reads the whole saved block before it
 * applies any of it.
 */
#include "framework/Brimwork_Sprite.h"

#include <algorithm>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionRecords.h"
#include "collision/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_Level.h"
#include "framework/Brimwork_Line.h"
#include "framework/Brimwork_SpriteAnimation.h"
#include "framework/Brimwork_Viewport.h"
#include "math/Math_BoundingVolume.h"
#include "math/Math_Frustum.h"

namespace Brimwork {

namespace {

// The folder below the executable's directory from which a loaded sprite's
// pictures come.
const char* const ANIMATIONS_FOLDER = "\\Resources\\Animations";

// The order matches both m_rectangleLines and the ends table in UpdateRectangleDisplay: index 0 is
// the top edge, then the edges go clockwise.
enum RectangleEdge : int32_t { EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT, EDGE_COUNT };

// Null when there is no game, and callers then find nothing.
Level* CurrentLevel() {
    Game* game = Game::GetInstance();
    return game ? game->GetCurrentLevel() : nullptr;
}

// Gives a display object its colour and shows it.
void Show(GameObject& object, const Math::Color& color) {
    object.SetVisible(true);
    object.SetModulationColor(color);
}

// Destroys a display object that still lives and lets it go.
template <class T>
void DropDisplay(Core::SmartPointer<T>& object) {
    // Destroy runs only on an object still held, and Release then empties the pointer either way.
    if (object) object->Destroy();
    object.Release();
}

}  // namespace

CORE_IMPLEMENT_CLONED_OBJECT(Sprite, "Brimwork::Sprite")

Sprite::Sprite() = default;

Sprite::Sprite(const std::vector<SpriteAnimation*>& animations) {
    Engine::Sprite::AnimationList list;
    list.reserve(animations.size());
    // The node may hold no null animation: every operation reads its entries.
    for (SpriteAnimation* animation : animations)
        if (animation && animation->GetEngineAnimation()) list.emplace_back(animation->GetEngineAnimation());
    // A node is made even when no animation survives the filter, so m_node is set after this
    // constructor.
    ReplaceNode(CORE_NEW Engine::Sprite(list));
}

Sprite::Sprite(const Sprite& prototype)
    : GameObject(prototype),
      m_collisionActorIndex(prototype.m_collisionActorIndex),
      m_visibleCollisionData(prototype.m_visibleCollisionData),
      m_visibleBoundingRectangle(prototype.m_visibleBoundingRectangle),
      m_collisionDataColor(prototype.m_collisionDataColor),
      m_boundingRectangleColor(prototype.m_boundingRectangleColor) {
    // The node is cloned through its own CreateInstance. The display objects are not copied, so
    // the clone builds its own at its first update.
    if (prototype.m_node) ReplaceNode(static_cast<Engine::Sprite*>(prototype.m_node->CreateInstance()));
    // The hook receives the prototype, not the new object.
    if (m_scriptEnabled) CallScriptHook("OnClone", const_cast<Sprite*>(&prototype));
}

Sprite::~Sprite() {
    DropGeometryDisplay();
    DropRectangleDisplay();
}

void Sprite::Detach() {
    // The displays are dropped only while attached, but the base Detach always runs.
    if (!IsDetached()) {
        // The display objects show this sprite's shapes: they leave with it.
        DropGeometryDisplay();
        DropRectangleDisplay();
    }
    GameObject::Detach();
}

void Sprite::ReplaceNode(Engine::Sprite* node) {
    // The old node leaves the transformation node before the new one joins, so at most one sprite
    // node hangs there. A null node leaves none.
    if (m_node) m_transformationNode->RemoveChild(m_node.Get());
    m_node = node;
    if (m_node) m_transformationNode->AddChild(Core::SmartPointer<Engine::Node>(m_node.Get()));
}

// ------------------------------------------------------------------- update

void Sprite::UpdateInternal(float dt) {
    // Only a sprite with a collision id and a node feeds its collision object and display.
    if (m_collisionId != 0 && m_node) {
        Collision2D::DynamicObject* dynamic = GetDynamicObject();
        // The node steps its frame in the scene-graph update at the end of
        // the frame, so this is the frame drawn last: the one the collision
        // pass of this frame must test.
        if (dynamic)
            dynamic->SetCurrentCollisionFrame(m_node->GetCurrentAnimationIndex(), m_node->GetCurrentFrameIndex(),
                                              m_node->GetFlipHorizontal(), m_node->GetFlipVertical());
        UpdateCollisionDisplay();
    }
    // Runs after the collision frame is set.
    GameObject::UpdateInternal(dt);
}

void Sprite::SyncSceneNode(float dt) {
    GameObject::SyncSceneNode(dt);
    if (!m_node) return;
    // Opacity and colour are copied each sync, so a node set by ReplaceNode picks them up at the
    // next one.
    m_node->SetOpacity(GetOpacity());
    m_node->SetModulationColor(GetModulationColor());
}

// ---------------------------------------------------------------- animation

void Sprite::SetCurrentAnimationIndex(uint32_t index, bool restart) {
    // When the index is already current nothing is called, so a running animation is not
    // restarted.
    if (m_node && static_cast<int32_t>(index) != m_node->GetCurrentAnimationIndex())
        m_node->SetCurrentAnimationIndex(static_cast<int32_t>(index), restart);
}

uint32_t Sprite::GetCurrentAnimationIndex() const {
    return m_node ? static_cast<uint32_t>(m_node->GetCurrentAnimationIndex()) : 0u;
}

void Sprite::SetCurrentFrameIndex(uint32_t frame, bool force) {
    if (m_node && static_cast<int32_t>(frame) != m_node->GetCurrentFrameIndex())
        m_node->SetCurrentFrameIndex(static_cast<int32_t>(frame), force);
}

uint32_t Sprite::GetCurrentFrameIndex() const {
    return m_node ? static_cast<uint32_t>(m_node->GetCurrentFrameIndex()) : 0u;
}

bool Sprite::IsEndOfAnimation() const { return m_node && m_node->IsEndOfAnimation(); }

void Sprite::SetLoop(bool loop) {
    if (m_node) m_node->SetLoop(loop);
}

bool Sprite::GetLoop() const { return m_node && m_node->GetLoop(); }

void Sprite::SetAnimationSpeed(float speed) {
    // Negative speeds are clamped; for example, -2 becomes 0, which stops the animation from
    // advancing.
    if (m_node) m_node->SetAnimationSpeed(speed < 0.0f ? 0.0f : speed);
}

float Sprite::GetAnimationSpeed() const { return m_node ? m_node->GetAnimationSpeed() : 0.0f; }

void Sprite::Play(bool play) {
    if (m_node) m_node->Play(play);
}

void Sprite::SetFlipHorizontal(bool flip) {
    // The node is told only when the value actually changes.
    if (m_node && m_node->GetFlipHorizontal() != flip) m_node->SetFlipHorizontal(flip);
}

bool Sprite::GetFlipHorizontal() const { return m_node && m_node->GetFlipHorizontal(); }

void Sprite::SetFlipVertical(bool flip) {
    if (m_node && m_node->GetFlipVertical() != flip) m_node->SetFlipVertical(flip);
}

bool Sprite::GetFlipVertical() const { return m_node && m_node->GetFlipVertical(); }

float Sprite::GetFrameDelay(uint32_t animation, uint32_t frame) const {
    if (!m_node) return 0.0f;
    Core::SmartPointer<Engine::SpriteAnimation> a = m_node->GetAnimation(static_cast<int32_t>(animation));
    // An unknown animation, or a frame at or past the count, gives 0; for example, frame 3 of a
    // 3-frame animation.
    if (!a || frame >= static_cast<uint32_t>(a->GetFramesCount())) return 0.0f;
    return a->GetFrame(static_cast<int32_t>(frame)).delay;
}

bool Sprite::IsInViewport(int32_t viewportIndex) {
    Level* level = CurrentLevel();
    // With no level the viewport is null, and the overload below answers false.
    return IsInViewport(level ? level->GetViewport(static_cast<uint32_t>(viewportIndex)) : nullptr);
}

bool Sprite::IsInViewport(Viewport* viewport) {
    Camera* camera = viewport ? viewport->GetCamera() : nullptr;
    if (!camera || !m_node) return false;
    Math::BoundingVolume box;
    m_node->GetBoundingVolume(box);
    Math::Frustum frustum;
    camera->GetFrustum(frustum, viewport->GetWidth(), viewport->GetHeight());
    // Partly visible counts as in view, since only a box wholly outside the frustum answers false.
    return frustum.ClassifyBox(box) != Math::BOX_OUTSIDE;
}

// -------------------------------------------------------- collision display

void Sprite::SetVisibleCollisionData(bool visible) {
    m_visibleCollisionData = visible;
    // Switching on creates nothing here; the objects appear at the next update through
    // UpdateCollisionDisplay.
    if (!visible) DropGeometryDisplay();
}

void Sprite::SetVisibleBoundingRectangle(bool visible) {
    m_visibleBoundingRectangle = visible;
    if (!visible) DropRectangleDisplay();
}

void Sprite::DropGeometryDisplay() {
    for (auto& line : m_lineObjects) DropDisplay(line);
    for (auto& circle : m_circleObjects) DropDisplay(circle);
    m_lineObjects.clear();
    m_circleObjects.clear();
    // The counts go back to 0 together with the lists, so Save never writes counts for objects
    // that are gone.
    m_lineCount = 0;
    m_circleCount = 0;
}

void Sprite::DropRectangleDisplay() {
    // The four slots stay in the array empty, and UpdateRectangleDisplay fills them again when
    // needed.
    for (auto& line : m_rectangleLines) DropDisplay(line);
}

Line* Sprite::GetRectangleLine(int32_t edge) const {
    // An edge outside 0 to 3 gives null instead of indexing past the array.
    return edge >= 0 && edge < EDGE_COUNT ? m_rectangleLines[edge].Get() : nullptr;
}

void Sprite::UpdateCollisionDisplay() {
    // An actor index of -1 means no collision actor is attached, so there is nothing to show.
    if (m_collisionActorIndex == -1 || !GetDynamicObject()) return;
    if (m_visibleCollisionData) UpdateGeometryDisplay();
    if (m_visibleBoundingRectangle) UpdateRectangleDisplay();
}

void Sprite::UpdateGeometryDisplay() {
    Collision2D::DynamicObject* dynamic = GetDynamicObject();
    const Collision2D::CollisionFrame* frame = dynamic->GetCurrentFrame();
    // The world lists are sized for the actor's largest frame; only the
    // current frame's shapes are shown.
    const size_t segments =
        frame ? std::min(frame->segmentList.size(), dynamic->currentWorldLineSegments.size()) : size_t{0};
    const size_t circles = frame ? std::min(frame->circleList.size(), dynamic->currentWorldCircles.size()) : size_t{0};
    // The display is drawn at the sprite's z order plus a fixed offset.
    const float z = GetZOrder() + DISPLAY_Z_OFFSET;

    for (size_t i = 0; i < segments; ++i) {
        const Math::LineSegment2D& segment = dynamic->currentWorldLineSegments[i];
        // Line objects from earlier frames are reused by index, and new ones are made only for
        // segments beyond the list.
        if (i < m_lineObjects.size()) {
            Line& line = *m_lineObjects[i];
            line.SetStart(segment.A);
            line.SetEnd(segment.B);
            Show(line, m_collisionDataColor);
            continue;
        }
        Core::SmartPointer<Line> line(CORE_NEW Line(segment.A, segment.B));
        line->SetZOrder(z);
        m_lineObjects.push_back(line);
        Show(*line, m_collisionDataColor);
        // The new object is registered with the sprite's layer only when the sprite has one.
        if (m_layer) m_layer->AddGameObject(line.Get(), false, nullptr);
    }
    if (segments > 0) m_lineCount = static_cast<int32_t>(segments);

    for (size_t i = 0; i < circles; ++i) {
        const Math::Circle2D& shape = dynamic->currentWorldCircles[i];
        if (i < m_circleObjects.size()) {
            Circle& circle = *m_circleObjects[i];
            circle.SetRadius(shape.radius);
            circle.SetPosition(shape.center);
            Show(circle, m_collisionDataColor);
            continue;
        }
        Core::SmartPointer<Circle> circle(CORE_NEW Circle(shape.radius));
        circle->SetZOrder(z);
        circle->SetPosition(shape.center);
        m_circleObjects.push_back(circle);
        Show(*circle, m_collisionDataColor);
        if (m_layer) m_layer->AddGameObject(circle.Get(), false, nullptr);
    }
    if (circles > 0) m_circleCount = static_cast<int32_t>(circles);
}

void Sprite::UpdateRectangleDisplay() {
    Collision2D::DynamicObject* dynamic = GetDynamicObject();
    const Collision2D::KivRect r = dynamic->GetCurrentBoundingRectangle();
    const Math::Vector2D topLeft(r.left, r.top);
    const Math::Vector2D topRight(r.right, r.top);
    const Math::Vector2D bottomRight(r.right, r.bottom);
    const Math::Vector2D bottomLeft(r.left, r.bottom);
    // The ends of each edge run clockwise, so each edge's end is the next edge's start.
    const Math::Vector2D ends[EDGE_COUNT][2] = {
        {topLeft, topRight}, {topRight, bottomRight}, {bottomRight, bottomLeft}, {bottomLeft, topLeft}};
    for (int32_t edge = 0; edge < EDGE_COUNT; ++edge) {
        Core::SmartPointer<Line>& line = m_rectangleLines[edge];
        if (line) {
            line->SetStart(ends[edge][0]);
            line->SetEnd(ends[edge][1]);
            Show(*line, m_boundingRectangleColor);
            continue;
        }
        // Each edge's line is created the first time it is needed and then kept and moved.
        line = CORE_NEW Line(ends[edge][0], ends[edge][1]);
        line->SetZOrder(GetZOrder() + DISPLAY_Z_OFFSET);
        Show(*line, m_boundingRectangleColor);
        if (m_layer) m_layer->AddGameObject(line.Get(), false, nullptr);
    }
}

// ---------------------------------------------------------------- contacts

void Sprite::SaveCollisionContacts(Core::File& file) {
    const CollisionQuery query = GetCollisionQuery();
    // Rectangle contacts come first, then geometry contacts, and each is written as the other
    // sprite's id or NO_SPRITE_ID; LoadCollisionContacts reads them in the same order.
    for (bool geometry : {false, true}) {
        const int32_t count = query.GetNumberOfCollidedSprites(geometry);
        for (int32_t i = 0; i < count; ++i) {
            const GameObject* other = query.GetCollidedSprite(i, geometry);
            Core::WriteUInt32(file, other ? other->GetID() : NO_SPRITE_ID);
        }
    }
}

void Sprite::LoadCollisionContacts(Core::File& file) {
    Collision2D::CollisionBuffer* buffer = GetCollisionQuery().GetBuffer();
    if (!buffer) return;
    // As many ids are read as the buffer has contacts in use, so the buffer must hold the same
    // counts as when the contacts were saved. Reading stops at the first failure.
    for (int32_t i = 0; i < buffer->rectangleContacts.used && !file.HasFailed(); ++i) {
        uint32_t id = NO_SPRITE_ID;
        Core::ReadUInt32(file, id);
        // A rectangle contact's owner is searched for in every layer of the current level.
        buffer->rectangleContacts[i].owner = file.HasFailed() || id == NO_SPRITE_ID ? nullptr : FindSpriteById(id);
    }
    for (int32_t i = 0; i < buffer->geometryContacts.used && !file.HasFailed(); ++i) {
        uint32_t id = NO_SPRITE_ID;
        Core::ReadUInt32(file, id);
        GameObject* found =
            file.HasFailed() || id == NO_SPRITE_ID || !m_layer ? nullptr : m_layer->FindGameObjectById(id);
        buffer->geometryContacts[i].owner = dynamic_cast<Sprite*>(found);
    }
}

Sprite* Sprite::FindSpriteById(uint32_t id) {
    Level* level = CurrentLevel();
    if (!level) return nullptr;
    // The first layer holding a sprite with this id wins.
    for (int32_t i = 0; i < level->GetLayersCount(); ++i) {
        Layer* layer = level->GetLayer(static_cast<uint32_t>(i));
        if (auto* sprite = dynamic_cast<Sprite*>(layer ? layer->FindGameObjectById(id) : nullptr)) return sprite;
    }
    return nullptr;
}

// ------------------------------------------------------------- persistence

void Sprite::Save(Core::File& file) {
    GameObject::Save(file);
    Engine::Sprite* node = m_node.Get();
    // Without a node, 0 animations are written, then the defaults below.
    const int32_t animations = node ? node->GetAnimationsCount() : 0;
    Core::WriteInt32(file, animations);
    for (int32_t i = 0; i < animations; ++i) file.WriteObject(node->GetAnimation(i).Get());

    Core::WriteBool(file, GetFlipHorizontal());
    Core::WriteBool(file, GetFlipVertical());
    // The defaults for a missing node (loop on, speed 1) are the same ones Load starts from.
    Core::WriteBool(file, node ? node->GetLoop() : true);
    Core::WriteFloat(file, node ? node->GetAnimationSpeed() : 1.0f);
    Core::WriteBool(file, node && node->IsPaused());
    Core::WriteBool(file, node && node->IsPlaying());

    Core::WriteInt32(file, node ? node->GetCurrentAnimationIndex() : 0);
    Core::WriteInt32(file, node ? node->GetCurrentFrameIndex() : 0);
    Core::WriteBool(file, node && node->IsHUDObject());

    Core::WriteInt32(file, m_collisionActorIndex);
    Core::WriteBool(file, m_visibleCollisionData);
    Core::WriteBool(file, m_visibleBoundingRectangle);
    Core::WriteInt32(file, m_lineCount);
    Core::WriteInt32(file, m_circleCount);
    Math::WriteColor(file, m_collisionDataColor);

    // Circles are written before lines, each list as a count followed by object references; Load
    // reads them in this order.
    Core::WriteInt32(file, static_cast<int32_t>(m_circleObjects.size()));
    for (const auto& circle : m_circleObjects) file.WriteObject(circle.Get());
    Core::WriteInt32(file, static_cast<int32_t>(m_lineObjects.size()));
    for (const auto& line : m_lineObjects) file.WriteObject(line.Get());
}

namespace {

// count object references of class T. A reference to nothing, or to an
// object of another class, fails the stream.
template <class T>
void ReadObjectReferences(Core::File& file, int32_t count, std::vector<Core::SmartPointer<T>>& list) {
    // Stops at the first failure, so a damaged count does not keep reading.
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        Core::SmartPointer<T> object;
        Core::ReadObjectPointer(file, object);
        // A null reference sets the failure; Load returns before any of the list is used.
        if (!object) file.SetFailed();
        list.push_back(object);
    }
}

template <class T>
void ReadCountedReferences(Core::File& file, std::vector<Core::SmartPointer<T>>& list) {
    int32_t count = 0;
    if (Core::ReadCount(file, count)) ReadObjectReferences(file, count, list);
}

}  // namespace

void Sprite::Load(Core::File& file) {
    GameObject::Load(file);
    if (file.HasFailed()) return;

    // Everything is read first and applied only from a sound stream, so a
    // damaged one leaves the sprite as it was.
    int32_t animationCount = 0;
    if (!Core::ReadCount(file, animationCount)) return;
    // Stored pictures are found by file name in the game's animations folder.
    if (Game* game = Game::GetInstance()) game->SetTextureDirectory(game->GetDirectory() + ANIMATIONS_FOLDER);
    Engine::Sprite::AnimationList animations;
    ReadObjectReferences(file, animationCount, animations);

    bool flipHorizontal = false, flipVertical = false, loop = true, paused = false, playing = false, hud = false;
    float speed = 1.0f;
    int32_t animationIndex = 0, frameIndex = 0;
    Core::ReadBool(file, flipHorizontal);
    Core::ReadBool(file, flipVertical);
    Core::ReadBool(file, loop);
    Core::ReadFloat(file, speed);
    Core::ReadBool(file, paused);
    Core::ReadBool(file, playing);
    Core::ReadInt32(file, animationIndex);
    Core::ReadInt32(file, frameIndex);
    Core::ReadBool(file, hud);

    int32_t actorIndex = -1, lineCount = 0, circleCount = 0;
    bool visibleCollisionData = false, visibleBoundingRectangle = false;
    Math::Color collisionDataColor;
    Core::ReadInt32(file, actorIndex);
    Core::ReadBool(file, visibleCollisionData);
    Core::ReadBool(file, visibleBoundingRectangle);
    Core::ReadInt32(file, lineCount);
    Core::ReadInt32(file, circleCount);
    Math::ReadColor(file, collisionDataColor);
    std::vector<Core::SmartPointer<Circle>> circles;
    std::vector<Core::SmartPointer<Line>> lines;
    ReadCountedReferences(file, circles);
    ReadCountedReferences(file, lines);
    // Past this point the stream is known to be sound, and everything below applies state.
    if (file.HasFailed()) return;

    // The loaded animations replace the old node, and with it the old playing state.
    ReplaceNode(CORE_NEW Engine::Sprite(animations));
    SetVisible(GetVisible());
    SetFlipHorizontal(flipHorizontal);
    SetFlipVertical(flipVertical);
    SetLoop(loop);
    SetAnimationSpeed(speed);
    // Playing wins over paused; a sprite saved as neither ends up with Play(false).
    if (playing)
        m_node->Play(true);
    else if (paused)
        m_node->Pause();
    else
        m_node->Play(false);
    // The node refuses an index it does not have and stays where it is.
    if (animationIndex != m_node->GetCurrentAnimationIndex()) m_node->SetCurrentAnimationIndex(animationIndex, true);
    // The frame is set after the animation because a frame index belongs to the current animation.
    if (frameIndex != m_node->GetCurrentFrameIndex()) m_node->SetCurrentFrameIndex(frameIndex, true);
    m_node->SetHUDObject(hud);

    m_collisionActorIndex = actorIndex;
    if (Collision2D::DynamicObject* dynamic = GetDynamicObject()) {
        // The collision object is pointed back at this sprite.
        dynamic->SetOwner(this);
        // An index that names no actor of the game's list attaches nothing.
        // The restored object already holds world shapes for its actor: they
        // are replaced, not added to.
        const std::vector<Collision2D::CollisionActor*> actors = Game::GetInstance()->GetCollisionAssets();
        // For example, with three actors in the list, only indices 0 to 2 naming a non-null actor
        // attach one; -1 or 3 attach nothing.
        if (actorIndex >= 0 && static_cast<size_t>(actorIndex) < actors.size() && actors[static_cast<size_t>(actorIndex)])
            dynamic->SetCollisionActor(actors[static_cast<size_t>(actorIndex)], m_node->GetCurrentAnimationIndex(),
                                       m_node->GetCurrentFrameIndex());
    }

    // The old display objects are destroyed before the loaded ones take their place, so none stay
    // behind on the layer.
    DropGeometryDisplay();
    m_visibleCollisionData = visibleCollisionData;
    m_visibleBoundingRectangle = visibleBoundingRectangle;
    m_lineCount = lineCount;
    m_circleCount = circleCount;
    m_collisionDataColor = collisionDataColor;
    // The loaded references are moved in and replace the lists that DropGeometryDisplay just
    // emptied.
    m_circleObjects = std::move(circles);
    m_lineObjects = std::move(lines);
}

}  // namespace Brimwork
