// The game's classes: every registered name, the look-up by name and class,
// the contact filters, and the creator that builds each placed object.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "core/Core_Object.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_Text.h"
#include "game/content/MyGame_LevelContent.h"
#include "game/content/MyGame_ObjectCreator.h"
#include "game/levels/MyGame_ContactFilterTable.h"
#include "game/objects/MyGame_Agent.h"
#include "game/objects/MyGame_Blast.h"
#include "game/objects/MyGame_Energy.h"
#include "game/objects/MyGame_GetObjectByName.h"
#include "game/objects/MyGame_Objects.h"
#include "game/objects/MyGame_SpecialAgent.h"

namespace {

using Brimwork::GameObject;
using Core::SmartPointer;

const char* const CLASS_NAMES[90] = {
    "Agent", "agentInfo", "agentInfo0", "Agentspawn", "Applicances", "Arm", "Backtmc", "BackToMenu", "Barrel",
    "Blast", "Btnselect", "CameraClass", "CameraClass0", "CameraInfo", "CameraInfo0", "Checkpoint", "coordinates",
    "coordinates0", "Createtmc", "CreditBTN", "CursorClass", "Customfile", "Deletefilebtn", "EditLevel", "EditMap",
    "Energy", "EnergyBar", "ExitClass", "Explosion", "Fileread", "Flame", "Flare", "FlareTrap", "FullScreenClass",
    "getenergy", "getenergy0", "GlobalCoord", "GlobalCoord0", "Guibg", "Guitiles", "Heightlabel", "Info",
    "Instructions", "jetpackstatus", "jetpackstatus0", "Laser", "Leftarr", "LevelCamera", "LevelEditSelection",
    "Levelscene", "LevelSelection", "Levelselector", "LoadLevelButton", "Maxmin", "Menu", "MenuBlock", "MenuStart",
    "menu_chooser", "MiniBossAI", "miniBossHP", "MouseCam", "Mouseinfo", "Mouseinfo0", "muteBtn", "Objects",
    "OptionClass", "Projectile", "Rightarr", "Rightwin", "RobotAI", "RobotBirdAI", "scale", "scale0", "SetSize",
    "Skybg", "SpecialAgent", "Spikes", "Textfromfile", "Textheight", "Textwidth", "Tilemapcreator", "Topwin",
    "Tutoriallevel", "UIParticle", "viewport", "viewport0", "Wall", "Widthlabel", "Window", "WinLevel",
};

using GameClassesInGame = GameTest::RunningGame;

// Each name makes an object of that very class, of its kind; the objects'
// clones are of the same class; the game, its factory and the credit level
// are not registered.
TEST_F(GameClassesInGame, EveryRegisteredNameMakesAnObjectOfThatClass) {
    Create(1);
    int sprites = 0, texts = 0, cameras = 0, particles = 0, levels = 0;
    for (const char* name : CLASS_NAMES) {
        SCOPED_TRACE(name);
        SmartPointer<Core::Object> object(Core::CreateObjectByName(name));
        ASSERT_NE(object.Get(), nullptr);
        EXPECT_STREQ(object->GetClassName(), name);
        sprites += dynamic_cast<Brimwork::Sprite*>(object.Get()) != nullptr;
        texts += dynamic_cast<Brimwork::Text*>(object.Get()) != nullptr;
        cameras += dynamic_cast<Brimwork::Camera*>(object.Get()) != nullptr;
        particles += dynamic_cast<Brimwork::ParticleSystem*>(object.Get()) != nullptr;
        levels += dynamic_cast<Brimwork::Level*>(object.Get()) != nullptr;
        if (dynamic_cast<GameObject*>(object.Get())) {
            SmartPointer<Core::Object> clone(object->CreateInstance());
            ASSERT_NE(clone.Get(), nullptr);
            EXPECT_NE(clone.Get(), object.Get());
            EXPECT_STREQ(clone->GetClassName(), name);
        }
    }
    EXPECT_EQ(sprites, 56);
    EXPECT_EQ(texts, 22);
    EXPECT_EQ(cameras, 4);
    EXPECT_EQ(particles, 1);
    EXPECT_EQ(levels, 7);
    for (const char* unregistered : {"MyGame", "MyLevelFactory", "Credit"})
        EXPECT_EQ(Core::CreateObjectByName(unregistered), nullptr) << unregistered;
}

// ------------------------------------------------------------------ look-up

TEST(GetObjectByName, WithoutAGameOrALevelNothingIsFound) {
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("cursor"), nullptr);
}

using GetObjectByNameInGame = GameTest::RunningGame;

TEST_F(GetObjectByNameInGame, BeforeTheFirstLevelNothingIsFound) {
    Create(3);
    EXPECT_EQ(GetObjectByName<GameObject>("agent"), nullptr);
    game->UpdateFrame();
    EXPECT_NE(GetObjectByName<GameObject>("agent"), nullptr);
}

// The play level names two objects "agent" (a special agent on the heads-up
// layer, the player in layer 1) and two "energy" (a gauge and a pick-up).
TEST_F(GetObjectByNameInGame, TheLowestLayerWithAnObjectOfTheClassDecides) {
    Start(3);
    GameObject* hudAgent = MyLevelFactory::GetPrototype(3, 0, "agent");
    GameObject* player = MyLevelFactory::GetPrototype(3, 1, "agent");
    ASSERT_NE(hudAgent, player);
    EXPECT_EQ(GetObjectByName<SpecialAgent>("agent"), hudAgent);
    EXPECT_EQ(GetObjectByName<Agent>("agent"), player);
    EXPECT_EQ(GetObjectByName<Brimwork::Sprite>("agent"), hudAgent);
    EXPECT_EQ(GetObjectByName<Brimwork::ParticleSystem>("agent"), nullptr);
    EXPECT_EQ(GetObjectByName<Energy>("energy"), MyLevelFactory::GetPrototype(3, 0, "energy"));
    EXPECT_EQ(GetObjectByName<Objects>("energy"), MyLevelFactory::GetPrototype(3, 1, "energy"));
    EXPECT_EQ(GetObjectByName<Agent>("Agent"), nullptr) << "names compare with their case";
    EXPECT_EQ(GetObjectByName<Agent>("nobody"), nullptr);
}

// A clone that keeps its prototype's name is found only after it; once the
// prototype's removal is queued, the clone is.
TEST_F(GetObjectByNameInGame, APrototypeComesBeforeItsSameNamedCloneUntilItsRemovalIsQueued) {
    Start(3);
    Blast* prototype = GetObjectByName<Blast>("blast");
    ASSERT_NE(prototype, nullptr);
    SmartPointer<Core::Object> made(prototype->CreateInstance());
    auto* clone = dynamic_cast<Blast*>(made.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "blast");
    Layer(1)->AddGameObject(clone);
    EXPECT_EQ(GetObjectByName<Blast>("blast"), prototype);
    game->UpdateWorld(1.0f / 60.0f);
    EXPECT_EQ(GetObjectByName<Blast>("blast"), prototype);
    Layer(1)->RemoveGameObject(prototype);
    EXPECT_EQ(GetObjectByName<Blast>("blast"), clone);
    Layer(1)->RemoveGameObject(clone);
    EXPECT_EQ(GetObjectByName<Blast>("blast"), nullptr);
}

// ------------------------------------------------------------ contact filter

struct ContactCase {
    uint32_t level;
    const char* first;
    const char* other;  // null: the static geometry
    bool answer;
    float restitution;
    float friction;
    uint8_t oneSided;
};

// What the hook answers for named objects, with the coefficients and the
// one-sided mark as the contact builder presets them.
TEST(MyGameContacts, TheLevelAndTheTwoNamesDecide) {
    const ContactCase cases[] = {
        {3, "blast", nullptr, true, 0.0f, 0.0f, 0},
        {8, "blast", nullptr, true, 0.0f, 0.0f, 0},
        {1, "blast", nullptr, true, 0.3f, 0.5f, 0},
        {3, "CExplo", nullptr, false, 0.3f, 0.5f, 0},
        {1, "CExplo", nullptr, false, 0.3f, 0.5f, 0},
        {3, "projectile", "checkpoint", false, 0.3f, 0.5f, 0},
        {3, "checkpoint", "projectile", true, 0.3f, 0.5f, 1},
        {8, "refill", "projectile", true, 0.3f, 0.5f, 1},
        {3, "projectile", "blast", true, 0.3f, 0.5f, 1},
        {3, "blast", "projectile", false, 0.3f, 0.5f, 0},
        {1, "checkpoint", "projectile", true, 0.3f, 0.5f, 0},
        {3, "blast", "skybg", true, 0.0f, 0.0f, 0},
        {2, "blast", "skybg", true, 0.3f, 0.5f, 0},
        {3, "Appliances", "robot", true, 0.0f, 0.5f, 0},
        {5, "Appliances", "robot", true, 0.3f, 0.5f, 0},
        {0, "agent", "cpySW", true, 0.0f, 0.0f, 1},
        {3, "agent", "Claser", true, 0.0f, 0.0f, 1},
        {7, "agent", "wall", true, 0.0f, 0.0f, 0},
        {7, "wall", "agent", true, 0.0f, 0.0f, 0},
        {3, "agent", "flame", false, 0.3f, 0.5f, 0},
        {3, "flame", "agent", false, 0.3f, 0.5f, 0},
        {4, "CProj", "box", true, 0.0f, 0.0f, 0},
        {4, "CProj", "Box", true, 0.3f, 0.5f, 0},
        {4, "CProj", "robot", false, 0.3f, 0.5f, 0},
        {6, "life", "blast", false, 0.3f, 0.5f, 0},
        {6, "blast", "life", false, 0.3f, 0.5f, 0},
        {6, "cursor", "start", true, 0.3f, 0.5f, 0},
        // No contact of this frame: the agent keeps the preset coefficients.
        {3, "agent", "refill", true, 0.3f, 0.5f, 0},
        {9, "CProj", "box", true, 0.3f, 0.5f, 0},
        {12, "robot", "robot", true, 0.3f, 0.5f, 0},
        {12, "blast", nullptr, true, 0.3f, 0.5f, 0},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.first + " / " + (c.other ? c.other : "static"));
        SmartPointer<GameObject> first(new GameObject());
        first->SetName(c.first);
        SmartPointer<GameObject> other;
        if (c.other) {
            other = new GameObject();
            other->SetName(c.other);
        }
        float restitution = 0.3f;
        float friction = 0.5f;
        Brimwork::Game::oneSidedContact = 0;
        EXPECT_EQ(MyGame::FilterContact(c.level, first.Get(), other.Get(), restitution, friction), c.answer);
        EXPECT_EQ(restitution, c.restitution);
        EXPECT_EQ(friction, c.friction);
        EXPECT_EQ(Brimwork::Game::oneSidedContact, c.oneSided);
    }
    Brimwork::Game::oneSidedContact = 0;
}

// Two objects of one name never push each other, whatever the name, in
// every level; only out of the nine levels does the hook not filter.
TEST(MyGameContacts, TwoObjectsOfOneNamePassInEveryLevel) {
    for (const char* name : {"robot", "agent", "blast", "wall", "anything"})
        for (uint32_t level = 0; level < 9; ++level) {
            SmartPointer<GameObject> a(new GameObject());
            SmartPointer<GameObject> b(new GameObject());
            a->SetName(name);
            b->SetName(name);
            float r = 0.3f, f = 0.5f;
            EXPECT_FALSE(MyGame::FilterContact(level, a.Get(), b.Get(), r, f)) << name << " in " << level;
        }
}

using MyGameContactsInGame = GameTest::RunningGame;

// The agent on a refill: its marked top bounces it back at 0.7, its plain
// sides let it through. The collision pass of a real frame finds the
// touches.
TEST_F(MyGameContactsInGame, TheAgentBouncesOffARefillsTopAndPassesItsSides) {
    Start(3);
    GameObject* agent = MyLevelFactory::GetPrototype(3, 1, "agent");
    // The refill is a pick-up: touched by the agent it leaves the level at
    // the next frame, so the test keeps it alive to ask for its answers.
    const Core::SmartPointer<GameObject> refill(MyLevelFactory::GetPrototype(3, 1, "refill"));
    ASSERT_NE(agent, nullptr);
    ASSERT_TRUE(refill);
    struct Case {
        const char* where;
        float dx, dy;  // the agent's place against the refill's
        bool answer;
        float restitution;
    };
    // The agent's lower circle, (0, -14) radius 15, touches the refill's top
    // (y 13, user id 1) from above, or its right side (x 24, user id 0).
    const Case cases[] = {
        {"on the top", 0.0f, 39.0f, true, 0.7f},
        {"at the side", 36.0f, 14.0f, false, 0.3f},
        {"far away", 0.0f, 200.0f, true, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Placed without a path from their old places, so the pass tests
        // them where they stand.
        refill->SetOldPosition(Math::Vector2D(400.0f, 250.0f));
        agent->SetOldPosition(Math::Vector2D(400.0f + c.dx, 250.0f + c.dy));
        agent->SetVelocity(Math::Vector2D(0.0f, 0.0f));
        game->UpdateWorld(1.0f / 60.0f);
        float restitution = 0.3f, friction = 0.5f;
        EXPECT_EQ(MyGame::FilterContact(3, agent, refill.Get(), restitution, friction), c.answer);
        EXPECT_EQ(restitution, c.restitution);
        EXPECT_EQ(friction, 0.5f);
    }
}

// --------------------------------------------------------------- creators

std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

void Record(const char* call) { Calls().push_back(call); }

const LevelContent::ObjectRecord& RecordOf(int32_t level, int32_t layer, const char* name) {
    for (const LevelContent::ObjectRecord& r : LevelContent::GetLayerRecords(level, layer))
        if (std::strcmp(LevelContent::NameOf(r), name) == 0) return r;
    throw std::string("no record ") + name;
}

// A client of a network game: the server owns collision and physics.
class ClientRole : public LevelContent::NetworkRole {
public:
    bool IsNetworkGame() const override { return true; }
    bool IsServer() const override { return false; }
};

using CreatorsInGame = GameTest::RunningGame;

// The calls a creator makes, in their fixed order: a robot (three
// animations, a collision object, a body with a gravity force) and the
// heads-up flame particles.
TEST_F(CreatorsInGame, ASpriteAndAParticleSystemAreBuiltInTheFixedOrder) {
    Start(3);
    LevelContent::CreatorContext context;
    context.layer = Layer(1);
    std::vector<Collision2D::CollisionActor*> actors = game->GetCollisionAssets();
    context.actors = actors.data();
    GameObject* prototype = nullptr;
    context.prototype = &prototype;

    Calls().clear();
    LevelContent::SetCreatorObserver(&Record);
    GameObject* robot = LevelContent::CreateObject(RecordOf(3, 1, "robot"), context);
    LevelContent::SetCreatorObserver(nullptr);
    const std::vector<std::string> spriteCalls{
        "SpriteAnimation", "SetAnimationName", "SpriteAnimation", "SetAnimationName", "SpriteAnimation",
        "SetAnimationName", "Construct", "DynamicObject", "AttachCollisionActor", "SetCollisionType",
        "SetCollisionThickness", "SetBoundingRectangleCheckingTileMap", "SetZCollision", "SetCanCollid",
        "SetUpdateOnIdle", "AddCollision", "SetName", "SetCollisionActorIndex", "SetOpacity", "Play", "SetPosition",
        "SetCurrentAnimationIndex", "SetCurrentFrameIndex", "SetLoop", "SetAnimationSpeed", "SetFlipHorizontal",
        "SetFlipVertical", "SetLifeTime", "SetVisible", "SetRotationAngle", "SetScale", "SetCenter", "SetZOrder",
        "SetCenter", "MassProperties", "AddPhysicalProperties", "AddForce", "SetVelocity", "SetAngularVelocity",
        "AddGameObject"};
    EXPECT_EQ(Calls(), spriteCalls);
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(prototype, robot);
    EXPECT_STREQ(robot->GetClassName(), "RobotAI");
    EXPECT_EQ(robot->GetName(), "robot");
    EXPECT_NE(robot->GetCollisionId(), 0u);
    EXPECT_NE(robot->GetPhysicsId(), 0u);
    EXPECT_EQ(dynamic_cast<Brimwork::Sprite*>(robot)->GetCollisionActorIndex(), 62);

    Calls().clear();
    context.layer = Layer(0);
    LevelContent::SetCreatorObserver(&Record);
    GameObject* flame = LevelContent::CreateObject(RecordOf(3, 0, "FlamingParticle"), context);
    LevelContent::SetCreatorObserver(nullptr);
    const std::vector<std::string> particleCalls{
        "PointEmitter", "Construct", "SetEmitter", "SetName", "SetLifeTime", "SetZOrder", "SetPositionXY",
        "SetRotationAngle", "SetScale", "SetCenter", "SetVisible", "SetRecycleParticles", "SetEmissionRate",
        "SetSrcBlendFactor", "SetDstBlendFactor", "SetParticleStartingColor", "SetParticleEndingColor",
        "SetParticleLifeTime", "SetParticleSpeed", "SetParticleDirection", "SetParticleStartingScale",
        "SetParticleEndingScale", "SetHUDObject", "SetUseLocalCoordinates", "WarmUp", "AddGameObject"};
    EXPECT_EQ(Calls(), particleCalls);
    auto* particles = dynamic_cast<Brimwork::ParticleSystem*>(flame);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(prototype, flame);
    EXPECT_EQ(particles->GetEmissionRateMin(), 128.0f);
    EXPECT_EQ(particles->GetParticleSpeedMax(), 150.0f);
    EXPECT_TRUE(particles->IsHUDObject());
    EXPECT_EQ(particles->GetPositionX(), 678.0f);
}

TEST(ObjectCreator, OnlyATextureNamedWithoutAnExtensionTakesPng) {
    EXPECT_STREQ(LevelContent::ParticleTextureSuffix("Particle_Texture"), ".png");
    EXPECT_STREQ(LevelContent::ParticleTextureSuffix("Particle_Texture.png"), "");
    EXPECT_STREQ(LevelContent::ParticleTextureSuffix("cloud0.png"), "");
}

// The flame's record places its centre at (-61, 0); its body step puts the
// centre back at (0, 0).
TEST_F(CreatorsInGame, ABodyResetsTheCentreItsSettingsGave) {
    const auto& record = std::get<LevelContent::SpriteRecord>(RecordOf(3, 1, "flame"));
    ASSERT_EQ(record.centre.x, -61.0f);
    ASSERT_TRUE(record.hasPhysics);
    Start(3);
    GameObject* flame = MyLevelFactory::GetPrototype(3, 1, "flame");
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->GetCenterX(), 0.0f);
    EXPECT_EQ(flame->GetCenterY(), 0.0f);
    EXPECT_NE(flame->GetPhysicsId(), 0u);
}

// On a network client, no sprite of the play level gets a collision object
// or a body; each still carries its actor index, and the particle systems
// are built as ever.
TEST_F(CreatorsInGame, OnANetworkClientNoSpriteGetsACollisionObjectOrABody) {
    static const ClientRole client;
    auto* clientFactory = new MyLevelFactory();
    clientFactory->SetNetworkRole(&client);
    Start(3, clientFactory);
    int sprites = 0, particles = 0;
    for (int32_t layer = 0; layer < 3; ++layer) {
        const auto records = LevelContent::GetLayerRecords(3, layer);
        for (size_t i = 0; i < records.size(); ++i) {
            GameObject* object = MyLevelFactory::GetPrototype(3, layer, static_cast<int32_t>(i));
            ASSERT_NE(object, nullptr);
            SCOPED_TRACE(object->GetName().c_str());
            if (const auto* s = std::get_if<LevelContent::SpriteRecord>(&records[i])) {
                ++sprites;
                EXPECT_EQ(object->GetCollisionId(), 0u);
                EXPECT_EQ(object->GetPhysicsId(), 0u);
                EXPECT_EQ(dynamic_cast<Brimwork::Sprite*>(object)->GetCollisionActorIndex(), s->collisionActorIndex);
            } else if (std::holds_alternative<LevelContent::ParticleRecord>(records[i])) {
                ++particles;
                EXPECT_NE(dynamic_cast<Brimwork::ParticleSystem*>(object), nullptr);
            }
        }
    }
    EXPECT_GT(sprites, 30);
    EXPECT_GT(particles, 3);
}

}  // namespace
