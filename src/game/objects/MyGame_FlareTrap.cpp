/*
 * Drives a fixed trap with a two-state machine that, while the level is active, alternates a
 * Normal wait of RELOAD_TIME with a Shoot step that fires one projectile. Each update first maps
 * the object name onto a row of KINDS, which sets the muzzle offset and the angle that Shoot uses.
 * The machine, kind and shot fields are saved after the sprite block. Loading checks them against
 * SavedRanges::FLARE_TRAP, and static asserts keep those ranges in step with the table.
 */
#include "game/objects/MyGame_FlareTrap.h"

#include <iterator>

#include "framework/Brimwork_SpriteAnimation.h"
#include "game/levels/MyGame_MyGame.h"
#include "game/objects/MyGame_ClassMakers.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Machine.h"
#include "game/objects/MyGame_SavedFields.h"
#include "game/objects/MyGame_SavedRanges.h"
#include "game/objects/MyGame_Projectile.h"
#include "game/objects/MyGame_Spawn.h"

CORE_IMPLEMENT_CLONED_OBJECT(FlareTrap, "FlareTrap")
MYGAME_SPRITE_MAKER(FlareTrap)

namespace {
constexpr float RELOAD_TIME = 2.0f;

// Per kind: the name that selects it (none for kind 0, the fallback), the
// muzzle offset (x only where the kind sets it) and the angle.
struct KindRow {
    const char* name;
    bool setsOffsetX;
    int32_t offsetX;
    int32_t offsetY;
    int32_t angle;
};
// Row 0 has no name and is never compared, because ReadKind's search starts at row 1.
constexpr KindRow KINDS[] = {
    {nullptr, true, 20, 4, 0},
    {"flare1", false, 0, 23, 90},
    {"flare2", false, 0, 15, 180},
    {"flare3", false, 0, -20, -90},
};
// Adding a row means raising KIND_COUNT too, or the build fails.
static_assert(std::size(KINDS) == FlareTrap::KIND_COUNT);

// What a saved game may hold is what these rows can give.
constexpr bool WithinSavedRanges() {
    for (const KindRow& row : KINDS) {
        // Tuple slots 1 to 3 match muzzleOffsetX, muzzleOffsetY and shotAngle in the saved order;
        // slot 0, kind, is not checked here.
        if (!std::get<1>(SavedRanges::FLARE_TRAP).Holds(row.offsetX) ||
            !std::get<2>(SavedRanges::FLARE_TRAP).Holds(row.offsetY) ||
            !std::get<3>(SavedRanges::FLARE_TRAP).Holds(row.angle))
            return false;
    }
    return true;
}
static_assert(WithinSavedRanges());
}  // namespace

FlareTrap::FlareTrap() { BuildMachines(); }

FlareTrap::FlareTrap(const std::vector<Brimwork::SpriteAnimation*>& animations) : Brimwork::Sprite(animations) {
    BuildMachines();
}

// The clone gets a copy of the prototype's machine bound to this object, not a shared one.
FlareTrap::FlareTrap(const FlareTrap& prototype)
    : Brimwork::Sprite(prototype), BehaviourSM(GameMachines::CloneFor(prototype.BehaviourSM, this)) {}

FlareTrap::~FlareTrap() { BehaviourSM.Release(); }

void FlareTrap::BuildMachines() {
    using Row = GameMachines::StateRow<FlareTrap>;
    using Link = GameMachines::TransitionRow<FlareTrap>;
    // The order must match BehaviourState (Shoot 0, Normal 1), because links and the start state
    // refer to rows by those numbers. The arrays are static, so all traps share one table.
    static const Row states[] = {
        {"Shoot", 0.0f, &FlareTrap::Shoot},
        {"Normal", RELOAD_TIME},
    };
    // Both links fire unconditionally; the pacing comes from the Normal row's RELOAD_TIME.
    static const Link links[] = {
        {SHOOT, &FlareTrap::Always, 0.0f, NORMAL},
        {NORMAL, &FlareTrap::Always, 0.0f, SHOOT},
    };
    // Starts in NORMAL, so a new trap passes through the reload state before its first Shoot.
    BehaviourSM = GameMachines::Build(states, links, NORMAL, this);
}

void FlareTrap::Save(Core::File& file) {
    Brimwork::Sprite::Save(file);
    GameMachines::SaveAll(file, BehaviourSM);
    // Load reads the same four fields in this order.
    SavedFields::Save(file, std::tie(kind, muzzleOffsetX, muzzleOffsetY, shotAngle));
}

void FlareTrap::Load(Core::File& file) {
    Brimwork::Sprite::Load(file);
    GameMachines::LoadAll(file, BehaviourSM);
    SavedFields::Load(file, std::tie(kind, muzzleOffsetX, muzzleOffsetY, shotAngle), SavedRanges::FLARE_TRAP);
}

void FlareTrap::OnStart() {
    // ReadKind sets these again on the first update in an active level.
    kind = 0;
    muzzleOffsetX = 0;
    muzzleOffsetY = 0;
    shotAngle = 0;
}

void FlareTrap::Update(float dt) {
    const MyGame* game = GetGame();
    // Until the level is active, neither ReadKind nor the machine runs.
    if (!game || !game->levelActive) return;
    ReadKind();
    if (BehaviourSM) BehaviourSM->Update(dt);
}

void FlareTrap::ReadKind() {
    // For example, the name "flare2" gives kind 2, so the y offset is 15 and the angle 180. A name
    // that matches no row keeps the previous kind.
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(KINDS)); ++i)
        if (GetName() == KINDS[i].name) {
            kind = i;
            break;
        }
    // A kind outside the table (the field is public) counts as the fallback.
    const KindRow& row = KINDS[kind >= 0 && kind < static_cast<int32_t>(std::size(KINDS)) ? kind : 0];
    // Kinds 1 to 3 leave muzzleOffsetX as it was, which is 0 after OnStart.
    if (row.setsOffsetX) muzzleOffsetX = row.offsetX;
    muzzleOffsetY = row.offsetY;
    shotAngle = row.angle;
}

void FlareTrap::Shoot(float) {
    const Projectile* prototype = GetObjectByName<Projectile>("projectile");
    // The muzzle is the trap's position plus the kind's integer offsets.
    const Math::Vector2D muzzle(GetPositionX() + static_cast<float>(muzzleOffsetX),
                                GetPositionY() + static_cast<float>(muzzleOffsetY));
    GameSpawn::FireShot(prototype, muzzle, Math::Vector2D::FromAngle(static_cast<float>(shotAngle)), SHOT_SPEED);
}

bool FlareTrap::Always(float) { return true; }
