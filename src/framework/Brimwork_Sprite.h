#pragma once
// The animated game object: a scene-graph sprite under the object's
// transformation node, holding the sprite's animations, tied to the object's
// collision object. Every update it tells the collision engine which frame
// (animation, frame, mirror flags) is on show, so the collision pass tests
// what was drawn. It can show its collision geometry and bounding rectangle
// as line and circle objects of its layer. Most game classes derive from it.

#include <cstdint>
#include <vector>

#include "framework/Brimwork_GameObject.h"
#include "math/Math_Color.h"

namespace Core {
class File;
}
namespace Engine {
class Sprite;
}

namespace Brimwork {

class Circle;
class Line;
class SpriteAnimation;
class Viewport;

class Sprite : public GameObject {
    CORE_DECLARE_OBJECT(Sprite)
public:
    // The id written for a contact whose sprite no longer exists; read
    // back, it names no sprite.
    static constexpr uint32_t NO_SPRITE_ID = 0xFFFFFFFFu;
    // How far in front of the sprite its display objects stand.
    static constexpr float DISPLAY_Z_OFFSET = 0.1f;

    // A node built from the animations' scene-graph animations, in list
    // order: animation 0, frame 0, not playing, loop on, speed 1. The caller
    // keeps its references to the descriptions.
    explicit Sprite(const std::vector<SpriteAnimation*>& animations);
    // The registry's sprite: no node until Load.
    Sprite();
    // Releases the display objects, destroying those still in a layer, so
    // none outlives its sprite.
    ~Sprite() override;

    int32_t PushToLua(lua_State* state) override;
    // After the game object's block: the node's animations and playing
    // state, the collision actor index, the geometry display's flags,
    // counts, colour and objects. The rectangle display is not saved.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    // Selects the collision frame on show (before the object's own update),
    // then updates the display and runs the object's update.
    void UpdateInternal(float dt) override;
    // The display objects leave the layer with the sprite.
    void Detach() override;
    // Copies opacity and modulation colour to the node.
    void SyncSceneNode(float dt) override;
    // After the game object's sync block: the animation by name and index,
    // the frame, the two flips and the HUD flag. A receiving sprite's
    // animation is driven by these messages alone.
    void NetworkSyncSend(Core::File& file) override;
    void NetworkSyncReceive(Core::File& file) override;

    Engine::Sprite* GetNode() const { return m_node.Get(); }

    // -------------------------------------------------------- the animation
    void SetCollisionActorIndex(int32_t index) { m_collisionActorIndex = index; }
    int32_t GetCollisionActorIndex() const { return m_collisionActorIndex; }
    // An equal index changes nothing, restart or not.
    void SetCurrentAnimationIndex(uint32_t index, bool restart);
    uint32_t GetCurrentAnimationIndex() const;
    // An equal frame changes nothing, force or not.
    void SetCurrentFrameIndex(uint32_t frame, bool force);
    uint32_t GetCurrentFrameIndex() const;
    bool IsEndOfAnimation() const;
    void SetLoop(bool loop);
    bool GetLoop() const;
    // A negative speed is stored as 0, which stops the frames.
    void SetAnimationSpeed(float speed);
    float GetAnimationSpeed() const;
    void Play(bool play);
    void SetFlipHorizontal(bool flip);
    bool GetFlipHorizontal() const;
    void SetFlipVertical(bool flip);
    bool GetFlipVertical() const;
    // 0 for an animation or frame the node does not have.
    float GetFrameDelay(uint32_t animation, uint32_t frame) const;

    // Whether any of the current frame's box lies in the viewport's view
    // through its camera; false without a viewport or camera.
    bool IsInViewport(int32_t viewportIndex);
    bool IsInViewport(Viewport* viewport);

    // ------------------------------------------------ collision display
    // Off destroys the geometry display objects at once; on builds them at
    // the next update.
    void SetVisibleCollisionData(bool visible);
    bool GetVisibleCollisionData() const { return m_visibleCollisionData; }
    // Off destroys the four rectangle lines at once.
    void SetVisibleBoundingRectangle(bool visible);
    bool GetVisibleBoundingRectangle() const { return m_visibleBoundingRectangle; }
    void SetCollisionDataColor(const Math::Color& color) { m_collisionDataColor = color; }
    const Math::Color& GetCollisionDataColor() const { return m_collisionDataColor; }
    void SetBoundingRectangleColor(const Math::Color& color) { m_boundingRectangleColor = color; }
    const Math::Color& GetBoundingRectangleColor() const { return m_boundingRectangleColor; }
    // Places the display objects on the current collision frame's shapes,
    // making the missing ones in the sprite's layer. Nothing without an
    // actor index or a dynamic collision object.
    void UpdateCollisionDisplay();
    const std::vector<Core::SmartPointer<Line>>& GetLineObjects() const { return m_lineObjects; }
    const std::vector<Core::SmartPointer<Circle>>& GetCircleObjects() const { return m_circleObjects; }
    int32_t GetLineCount() const { return m_lineCount; }
    int32_t GetCircleCount() const { return m_circleCount; }
    // Top, right, bottom, left; null where none is shown.
    Line* GetRectangleLine(int32_t edge) const;

    // ------------------------------------------------------ saved contacts
    // The object id of each sprite in this frame's bounding-rectangle
    // contacts, then in its geometry contacts (int32 each, no counts); a
    // contact whose sprite is gone writes NO_SPRITE_ID.
    void SaveCollisionContacts(Core::File& file);
    // Reads one id per contact of the restored results and sets that
    // contact's sprite: rectangle contacts look in every layer of the
    // current level, geometry contacts in the sprite's own layer.
    void LoadCollisionContacts(Core::File& file);
    // The first layer of the current level that holds the id and whose
    // object there is a sprite decides; null otherwise.
    static Sprite* FindSpriteById(uint32_t id);

    // ------------------------------------------------------- script methods
    int32_t SetFlipHorizontal(lua_State* state);
    int32_t GetFlipHorizontal(lua_State* state);
    int32_t SetFlipVertical(lua_State* state);
    int32_t GetFlipVertical(lua_State* state);
    int32_t GetCurrentFrameDelay(lua_State* state);
    int32_t GetFrameDelay(lua_State* state);
    int32_t GetFramesCount(lua_State* state);
    int32_t GetFrameWidth(lua_State* state);
    int32_t GetFrameHeight(lua_State* state);
    int32_t SetCurrentFrameIndex(lua_State* state);
    int32_t GetCurrentFrameIndex(lua_State* state);
    int32_t IsEndOfAnimation(lua_State* state);
    int32_t SetLoop(lua_State* state);
    int32_t GetLoop(lua_State* state);
    int32_t GoToFirstFrame(lua_State* state);
    int32_t GoToLastFrame(lua_State* state);
    int32_t SetAnimationSpeed(lua_State* state);
    int32_t GetAnimationSpeed(lua_State* state);
    int32_t Play(lua_State* state);
    int32_t Stop(lua_State* state);
    int32_t IsPlaying(lua_State* state);
    int32_t Pause(lua_State* state);
    int32_t IsPaused(lua_State* state);
    int32_t GetAnimationsCount(lua_State* state);
    int32_t SetCurrentAnimationIndex(lua_State* state);
    int32_t GetCurrentAnimationIndex(lua_State* state);
    int32_t SetCurrentAnimationName(lua_State* state);
    int32_t GetCurrentAnimationName(lua_State* state);
    int32_t IsInViewport(lua_State* state);
    int32_t SetHUDObject(lua_State* state);
    int32_t IsHUDObject(lua_State* state);
    int32_t SetCollisionActorIndex(lua_State* state);
    int32_t SetVisibleCollisionData(lua_State* state);
    int32_t GetVisibleCollisionData(lua_State* state);
    int32_t SetCollisionDataColor(lua_State* state);
    int32_t GetCollisionDataColor(lua_State* state);
    int32_t SetVisibleBoundingRectangle(lua_State* state);
    int32_t GetVisibleBoundingRectangle(lua_State* state);
    int32_t SetBoundingRectangleColor(lua_State* state);
    int32_t GetBoundingRectangleColor(lua_State* state);
    int32_t Clone(lua_State* state);

protected:
    // A clone: the node cloned under the new transformation node; actor
    // index, display flags and colours copied; no display objects yet.
    Sprite(const Sprite& prototype);

private:
    // Puts node under the transformation node in place of the old one.
    void ReplaceNode(Engine::Sprite* node);
    void UpdateGeometryDisplay();
    void UpdateRectangleDisplay();
    // Destroys and forgets the display objects of that kind.
    void DropGeometryDisplay();
    void DropRectangleDisplay();

    Core::SmartPointer<Engine::Sprite> m_node;
    int32_t m_collisionActorIndex = -1;
    // Held by reference so that none can outlive its entry here.
    std::vector<Core::SmartPointer<Line>> m_lineObjects;
    std::vector<Core::SmartPointer<Circle>> m_circleObjects;
    int32_t m_lineCount = 0;
    int32_t m_circleCount = 0;
    bool m_visibleCollisionData = false;
    Core::SmartPointer<Line> m_rectangleLines[4];
    bool m_visibleBoundingRectangle = false;
    Math::Color m_collisionDataColor{0.0f, 0.0f, 0.0f, 1.0f};
    Math::Color m_boundingRectangleColor{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Brimwork
