#pragma once
// The player's weapon arm: it follows the player character, points at the
// mouse cursor and fires energy shots (left button) and, once the flamer
// has been picked up, flames (right button).

#include <cstdint>
#include <vector>

#include "framework/Brimwork_Sprite.h"
#include "math/Math_Vector2D.h"

class Arm : public Brimwork::Sprite {
    CORE_DECLARE_OBJECT(Arm)
public:
    // The mouse buttons that fire.
    static constexpr int32_t BLAST_BUTTON = 0;
    static constexpr int32_t FLAME_BUTTON = 2;
    // The world area the play camera shows around its position.
    static constexpr float VIEW_WIDTH = 1216.0f;
    static constexpr float VIEW_HEIGHT = 656.0f;
    // Shots fly at this multiple of the aim.
    static constexpr float SHOT_SPEED = 50.0f;
    static constexpr float FLAME_LIFETIME = 0.5f;
    static constexpr float FLAME_SOUND_LIFETIME = 1.0f;
    // Beside the agent's centre, towards its back, and a little above.
    static constexpr float SIDE_OFFSET = 10.0f;
    static constexpr float HEIGHT_OFFSET = 5.0f;

    Arm() = default;
    explicit Arm(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {}

    // The sprite's block, then the resolution it aims with.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // The unit vector from the arm towards the cursor in world units;
    // (0, 0) without the play camera.
    Math::Vector2D Aim() const;
    void FollowAgent();
    void Fire();
    void FireBlast();
    void FireFlame();
    void PlayFlameSound();

    int32_t resolutionHeight = 0;
    int32_t resolutionWidth = 0;

protected:
    Arm(const Arm& prototype) : Brimwork::Sprite(prototype) {}
};
