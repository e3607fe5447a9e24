#pragma once
// The play level with the player in it, driven as a player drives it: keys
// and mouse buttons through the input source, frames stepped through the
// game's own frame at 1/60 s. Scenes are staged right of the level's
// prototypes, in view of the play camera: a static floor line (user id 0)
// at y = 200, or "wall" tiles, and clones of the level's own prototypes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "framework/Brimwork_Sprite.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Objects.h"
#include "support/TestSupport_InputSource.h"

namespace GameTest {

inline constexpr float DT = 1.0f / 60.0f;
inline constexpr int KEY_A = 'A', KEY_D = 'D', KEY_W = 'W', KEY_G = 'G', KEY_H = 'H', KEY_SPACE = 0x20;
inline constexpr float FLOOR_Y = 200.0f;
// The agent's lower circle, (0, -14) radius 15, rests on a line 29 below
// its centre; a "wall" tile's top line is 30 above the tile's centre.
inline constexpr float STAND_HEIGHT = 29.0f;
inline constexpr float WALL_TOP = 30.0f;
inline constexpr float STAGE_X = 400.0f;
// The physics engine's scale: a body speed v moves the object v x 15 world
// units per second.
inline constexpr float SCALE = 15.0f;

class PlayerInGame : public RunningGame {
protected:
    void StartPlay() {
        Start(MyGame::PLAY_LEVEL_INDEX);
        Step();  // the objects join their layers and start
        agent = GetObjectByName<Agent>("agent");
        ASSERT_NE(agent, nullptr);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) game->UpdateWorld(DT);
    }
    static void Place(Brimwork::GameObject* object, float x, float y) {
        object->SetOldPosition(Math::Vector2D(x, y));
        object->SetPosition(Math::Vector2D(x, y));
        object->SetVelocity(Math::Vector2D(0.0f, 0.0f));
    }
    // A clone of the level's prototype of that name and class, in layer 1
    // at (x, y). The layer owns it: a test that looks at it after it has
    // gone holds a reference of its own.
    template <class T = Brimwork::Sprite>
    T* CloneOf(const char* prototype, float x, float y, const char* rename = nullptr) {
        T* original = GetObjectByName<T>(prototype);
        if (!original) return nullptr;
        auto* clone = dynamic_cast<T*>(original->CreateInstance());
        if (rename) clone->SetName(rename);
        clone->SetVisible(true);
        Layer(1)->AddGameObject(clone, false, nullptr);
        Place(clone, x, y);
        return clone;
    }
    void Floor() {
        Layer(1)->AddStaticLineSegment(Math::Vector2D(150.0f, FLOOR_Y), Math::Vector2D(700.0f, FLOOR_Y), 0, 0);
    }
    // The agent at rest on the floor, its energy full and the refill done.
    void StandOnFloor() {
        Floor();
        Place(agent, STAGE_X, FLOOR_Y + STAND_HEIGHT);
        Step(30);
        ASSERT_EQ(Movement(), Agent::kWalking);
        ASSERT_FLOAT_EQ(agent->energy, 800.0f);
    }
    // The agent in free flight well above everything, no refill running.
    void Fly() {
        Place(agent, STAGE_X, 300.0f);
        agent->movementSM->RequestState(Agent::kJetpack);
        Step();
        agent->refillEnabled = false;
        agent->refilling = false;
        ASSERT_EQ(Movement(), Agent::kJetpack);
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
    }
    Math::Vector2D Velocity() const {
        Math::Vector2D v;
        agent->GetVelocity(v);
        return v;
    }
    int32_t Movement() const { return agent->movementSM->GetCurrent(); }
    int32_t Hit() const { return agent->hitSM->GetCurrent(); }
    // One frame with the key down, then up (a key press the keyboard sees
    // as having gone down once).
    void Tap(int key) {
        input.SetKey(key, true);
        Step();
        input.SetKey(key, false);
    }
    int CountNamed(uint32_t layer, const char* name) const {
        std::vector<Brimwork::GameObject*> found;
        Layer(layer)->GetGameObjectsByName(name, found);
        return static_cast<int>(found.size());
    }

    // Walks the agent (at rest on the floor) right into a clone of the
    // pick-up and on until it is gone; counts the lives gained meanwhile.
    Core::SmartPointer<Objects> WalkInto(const char* name, float distance = 60.0f, int* gains = nullptr) {
        Core::SmartPointer<Objects> pickUp = CloneOf<Objects>(name, STAGE_X + distance, FLOOR_Y + 12.0f);
        if (!pickUp) return pickUp;
        input.SetKey(KEY_D, true);
        int lives = agent->lives;
        for (int frame = 0; frame < 120 && !pickUp->IsDestroyed(); ++frame) {
            Step();
            if (gains && agent->lives > lives) *gains += agent->lives - lives;
            lives = agent->lives;
        }
        input.SetKey(KEY_D, false);
        // Two more frames: every pass that could still see it.
        for (int frame = 0; frame < 2; ++frame) {
            Step();
            if (gains && agent->lives > lives) *gains += agent->lives - lives;
            lives = agent->lives;
        }
        return pickUp;
    }

    TestSupport::FakeInputSource input;
    Agent* agent = nullptr;
};

}  // namespace GameTest
