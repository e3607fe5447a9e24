#pragma once
// The play levels' camera: it follows the player ("agent") and stays inside
// the tile map whose size the game holds (mapColumns x mapRows tiles).

#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_StateMachine.h"

class LevelCamera : public Brimwork::Camera {
    CORE_DECLARE_OBJECT(LevelCamera)
public:
    // The smallest camera position: the view's half size from the map's
    // lower-left corner.
    static constexpr float MIN_X = 608.0f;
    static constexpr float MIN_Y = 328.0f;

    explicit LevelCamera(float fieldOfView = DEFAULT_FIELD_OF_VIEW);
    ~LevelCamera() override;

    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    void OnStart() override;
    void Update(float dt) override;

    // The camera's position for a player at (x, y) on a map of that many
    // columns and rows; the lower bounds win on a map too small for both.
    static Math::Vector2D Clamp(float x, float y, int32_t columns, int32_t rows);

    bool resetFlag = false;
    // Built, cloned and saved with the camera; nothing steps it yet.
    Core::SmartPointer<Brimwork::StateMachine<LevelCamera>> cameraResetSM;

protected:
    LevelCamera(const LevelCamera& prototype);

private:
    void BuildMachines();
    void EnterS0(float dt);
    bool IsResetRequested(float dt);
    bool Always(float dt);
};
