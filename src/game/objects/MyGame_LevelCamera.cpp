/*
 * Places the camera on the player "agent" on each update, or keeps its own position when there is
 * none, clamped to the map size that MyGame holds. A two-state reset machine and resetFlag are
 * built, cloned and saved with the camera, and Save and Load keep the same order.
 */
#include "game/objects/MyGame_LevelCamera.h"

#include <algorithm>

#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"

CORE_IMPLEMENT_CLONED_OBJECT(LevelCamera, "LevelCamera")

namespace {
// One tile in world units, so the map is columns × 64 wide.
constexpr float TILE_SIZE = 64.0f;
// What the upper bounds keep back from the map's far edges.
constexpr float RIGHT_MARGIN = 672.0f;
constexpr float TOP_MARGIN = 408.0f;
enum ResetState : int32_t { S0 = 0, S1 = 1 };
}  // namespace

LevelCamera::LevelCamera(float fieldOfView) : Brimwork::Camera(fieldOfView) { BuildMachines(); }

LevelCamera::LevelCamera(const LevelCamera& prototype)
    : Brimwork::Camera(prototype), cameraResetSM(GameMachines::CloneFor(prototype.cameraResetSM, this)) {}

LevelCamera::~LevelCamera() { cameraResetSM.Release(); }

void LevelCamera::BuildMachines() {
    using Row = GameMachines::StateRow<LevelCamera>;
    using Link = GameMachines::TransitionRow<LevelCamera>;
    // Row order must match ResetState, because links and the start state use those numbers.
    static const Row states[] = {
        {"S0", 0.0f, &LevelCamera::EnterS0},
        {"S1", 1.0f},
    };
    static const Link transitions[] = {
        {S0, &LevelCamera::IsResetRequested, 0.0f, S1},
        {S1, &LevelCamera::Always, 0.0f, S0},
    };
    // Starts in S0, where EnterS0 clears resetFlag.
    cameraResetSM = GameMachines::Build(states, transitions, S0, this);
}

void LevelCamera::Save(Core::File& file) {
    Brimwork::Camera::Save(file);
    GameMachines::SaveAll(file, cameraResetSM);
    SavedFields::Save(file, std::tie(resetFlag));
}

void LevelCamera::Load(Core::File& file) {
    Brimwork::Camera::Load(file);
    GameMachines::LoadAll(file, cameraResetSM);
    SavedFields::Load(file, std::tie(resetFlag));
}

void LevelCamera::OnStart() { resetFlag = false; }

Math::Vector2D LevelCamera::Clamp(float x, float y, int32_t columns, int32_t rows) {
    // For 30 columns and 20 rows, maxX is 1920 − 672 = 1248 and maxY is 1280 − 408 = 872, so a
    // player at (1500, 100) gives (1248, 328). With 10 columns, maxX is −32, and the lower bound
    // brings x up to 608.
    const float maxX = static_cast<float>(columns) * TILE_SIZE - RIGHT_MARGIN;
    const float maxY = static_cast<float>(rows) * TILE_SIZE - TOP_MARGIN;
    if (maxX < x) x = maxX;
    if (maxY < y) y = maxY;
    // Last, so that they win on a map too small for the view.
    return {std::max(x, MIN_X), std::max(y, MIN_Y)};
}

void LevelCamera::Update(float) {
    Math::Vector2D position = GetPosition();
    if (const Agent* agent = GetObjectByName<Agent>("agent")) position = agent->GetPosition();
    const MyGame* game = GetGame();
    // Without a game, the map is 0 × 0, so the camera sits at (608, 328).
    const int32_t columns = game ? game->mapColumns : 0;
    const int32_t rows = game ? game->mapRows : 0;
    SetPosition(Clamp(position.x, position.y, columns, rows));
}

// Entering S0 clears the flag, so each request is taken once per pass through S1.
void LevelCamera::EnterS0(float) { resetFlag = false; }
bool LevelCamera::IsResetRequested(float) { return resetFlag; }
bool LevelCamera::Always(float) { return true; }
