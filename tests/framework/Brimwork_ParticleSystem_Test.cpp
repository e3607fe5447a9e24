// Particle systems: emission counts, ageing, paths and rotation, the end of
// a system that does not recycle, streams (whole, damaged, hostile), clones,
// the script rows, and a warmed-up system drawn through a game's frame under
// Xvfb, its pixels read back.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "FrameworkTestSupport.h"
#include "ParticleTestSupport.h"
#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "engine/Engine_ParticleSystem.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Camera.h"
#include "framework/Brimwork_ParticleEmitter.h"
#include "framework/Brimwork_ParticleSystem.h"
#include "framework/Brimwork_Viewport.h"
#include "pal/PAL_FileSystem.h"
#include "renderer/Renderer_ITexture.h"
#include "support/TestSupport_FixtureFiles.h"
#include "support/TestSupport_GLDevice.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_TempFolder.h"

namespace {

using Brimwork::ParticleEmitter;
using Brimwork::ParticleSystem;
using Core::SmartPointer;
using Math::Vector2D;

// Textures are made with mipmaps, which needs a GL context: each suite
// keeps a small hidden device while it runs, and skips without a display.
class DeviceSuite : public ::testing::Test {
protected:
    // A single hidden device serves every test in the suite. It is made only when a display is
    // named.
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY")) s_device = new TestSupport::GLDevice(64, 64, false);
    }
    // The pointer is reset, so the next suite starts without a device.
    static void TearDownTestSuite() {
        delete s_device;
        s_device = nullptr;
    }
    // Also skips when the device exists but made no context.
    void SetUp() override {
        if (!s_device || !s_device->Get()) GTEST_SKIP() << "no display (run under xvfb-run)";
    }
    static TestSupport::GLDevice* s_device;
};
// Each suite derived from DeviceSuite shares this static while its own tests run.
TestSupport::GLDevice* DeviceSuite::s_device = nullptr;

// Two suites on one fixture, each building and freeing its own device.
class Brimwork_ParticleSystem : public DeviceSuite {};
class Brimwork_ParticleSystemStream : public DeviceSuite {};

// A point emitter that counts the updates it is given.
class CountingEmitter : public Brimwork::PointEmitter {
public:
    // A point at the origin with angle 0. It still emits; only Update is replaced.
    CountingEmitter() : PointEmitter(Vector2D(0.0f, 0.0f), 0.0f, 0.0f) {}
    // Counts the warm-up steps.
    void Update(float) override { ++updates; }
    int updates = 0;
};

// The texture path points to no file. These tests run the simulation and never draw.
SmartPointer<ParticleSystem> MakeSystem(uint32_t count, const Vector2D& gravity = Vector2D()) {
    return SmartPointer<ParticleSystem>(new ParticleSystem("\\nowhere\\dot.png", count, 256.0f, gravity));
}

// Sums each particle's alive flag.
int CountAlive(const ParticleSystem& system) {
    int alive = 0;
    for (const ParticleSystem::Particle& p : system.GetParticles()) alive += p.alive;
    return alive;
}

TEST_F(Brimwork_ParticleSystem, ANewSystemHasTheCreatorsDefaultsAndOnlyDeadParticles) {
    SmartPointer<ParticleSystem> system = MakeSystem(20, Vector2D(0.0f, -9.0f));
    EXPECT_EQ(system->GetParticles().size(), 20u);
    EXPECT_EQ(system->GetParticleCount(), 20u);
    // The default emission rate equals the pool of 20 and the default life time is 1 s. A steady
    // stream therefore fills the pool exactly: 20 per second × 1 s = 20.
    EXPECT_EQ(system->GetEmissionRateMin(), 20.0f);
    EXPECT_EQ(system->GetParticleLifeTimeMax(), 1.0f);
    EXPECT_TRUE(system->GetRecycleParticles());
    EXPECT_TRUE(system->GetDestroyIfNotRecycling());
    EXPECT_TRUE(system->GetUseLocalCoordinates());
    EXPECT_STREQ(system->GetEmitter()->GetClassName(), "Brimwork::PointEmitter");
    EXPECT_EQ(CountAlive(*system), 0);
    // The node hangs under the object's transformation node.
    EXPECT_EQ(system->GetTransformationNode()->GetChild(0), system->GetNode());
    // Dead slots keep a zero scale, so their quads cover nothing.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(system->GetRenderParticles()[i].scaleX, 0.0f);
    // The registry's object has nothing until it is loaded.
    SmartPointer<ParticleSystem> bare(new ParticleSystem());
    EXPECT_EQ(bare->GetNode(), nullptr);
    // A system without a node updates without effect.
    bare->UpdateInternal(0.1f);
    // The stream tests load a blend factor of 1 into a built system. Here the getter still gives
    // 6, because a bare system has no node to take the value.
    bare->SetSrcBlendFactor(1);
    EXPECT_EQ(bare->GetSrcBlendFactor(), 6);
}

TEST_F(Brimwork_ParticleSystem, Rate128At60HzEmitsTwoAndAThreeEverySeventhOrEighthUpdate) {
    // Pool and life time are large enough that nothing is capped and nothing dies.
    SmartPointer<ParticleSystem> system = MakeSystem(1000);
    // 128 / 60 = 2.1333 particles an update. Two are emitted and the 0.1333 left over is carried,
    // which reaches a whole particle every 7.5 updates. That gives a third particle every 7 or 8
    // updates, and 120 × 2.1333 = 256 in all.
    system->SetEmissionRate(128.0f, 128.0f);
    system->SetParticleLifeTime(100.0f, 100.0f);
    std::vector<int> threes;
    uint32_t total = 0;
    for (int update = 0; update < 120; ++update) {
        system->UpdateInternal(1.0f / 60.0f);
        // With recycling the counter holds this update's emissions only.
        const uint32_t n = system->GetEmittedParticles();
        // Each update adds two or three.
        ASSERT_TRUE(n == 2 || n == 3) << "update " << update << ": " << n;
        if (n == 3) threes.push_back(update);
        total += n;
    }
    EXPECT_EQ(CountAlive(*system), static_cast<int>(total));
    // The carried fraction is summed in float, so the total may land one away from 256.
    EXPECT_NEAR(static_cast<double>(total), 256.0, 1.0);
    // 256 - 2 × 120 = 16 updates with three are expected.
    ASSERT_GE(threes.size(), 15u);
    for (size_t i = 1; i < threes.size(); ++i) {
        const int gap = threes[i] - threes[i - 1];
        EXPECT_TRUE(gap == 7 || gap == 8) << "gap " << gap;
    }
}

TEST_F(Brimwork_ParticleSystem, AFullPoolEmitsOnlyIntoDeadSlotsAndDeadRenderParticlesHaveNoSize) {
    SmartPointer<ParticleSystem> system = MakeSystem(60);
    // 10000 / 60 ≈ 167 particles are wanted each update, far more than the 60 slots. Emission is
    // therefore bounded by the free slots.
    system->SetEmissionRate(10000.0f, 10000.0f);
    // Short life times free many slots in every update, so the pool keeps turning over.
    system->SetParticleLifeTime(0.01f, 0.1f);
    system->SetParticleStartingScale(Vector2D(2.0f, 3.0f), Vector2D(2.0f, 3.0f));
    system->SetParticleEndingScale(Vector2D(4.0f, 5.0f), Vector2D(4.0f, 5.0f));
    for (int update = 0; update < 100; ++update) {
        const int deadBefore = 60 - CountAlive(*system);
        system->UpdateInternal(1.0f / 60.0f);
        ASSERT_LE(CountAlive(*system), 60);
        // This update's emissions never exceed the slots that were dead before it, so no live
        // particle is overwritten.
        ASSERT_LE(static_cast<int>(system->GetEmittedParticles()), deadBefore);
        for (uint32_t i = 0; i < 60; ++i) {
            const ParticleSystem::Particle& p = system->GetParticles()[i];
            const Engine::Particle& r = system->GetRenderParticles()[i];
            if (!p.alive) {
                ASSERT_EQ(r.scaleX, 0.0f);
                ASSERT_EQ(r.scaleY, 0.0f);
            } else {
                // Between the start and end scales, by age over life time.
                const float t = p.age / p.lifeTime;
                ASSERT_FLOAT_EQ(r.scaleX, 2.0f + 2.0f * t);
                ASSERT_FLOAT_EQ(r.scaleY, 3.0f + 2.0f * t);
                // The render quad takes the simulated position.
                ASSERT_EQ(r.x, p.position.x);
            }
        }
    }
}

TEST_F(Brimwork_ParticleSystem, WarmUpRunsTheWholeHundredthsOfItsTime) {
    const struct {
        float seconds;
        int steps;
    } cases[] = {{0.255f, 25}, {0.0f, 0}, {-1.0f, 0}, {0.01f, 1}, {1.0f, 100}};
    for (const auto& c : cases) {
        SmartPointer<ParticleSystem> system = MakeSystem(4);
        SmartPointer<CountingEmitter> emitter(new CountingEmitter());
        // The test keeps its own reference, so the counter can still be read after the warm-up.
        system->SetEmitter(emitter.Get());
        system->WarmUp(c.seconds);
        // The emitter's Update runs once in each warm-up step.
        EXPECT_EQ(emitter->updates, c.steps) << c.seconds;
    }
}

TEST_F(Brimwork_ParticleSystem, ParticlesFlyBallisticPathsTurnAndDieAfterTheirLifeTime) {
    // Direction mode 0: velocity (10, 0) under gravity (0, 100) faces 45
    // degrees after 0.1 s, at (1, 0.5).
    SmartPointer<ParticleSystem> system = MakeSystem(1, Vector2D(0.0f, 100.0f));
    // An angle of 0 gives direction (1, 0), so the speed of 10 makes velocity (10, 0).
    system->SetEmitter(new Brimwork::PointEmitter(Vector2D(0.0f, 0.0f), 0.0f, 0.0f));
    system->SetParticleSpeed(10.0f, 10.0f);
    system->SetParticleLifeTime(10.0f, 10.0f);
    // A single update is enough to emit into the one slot. The new particle is moved through the
    // whole 0.1 s of the same update.
    system->SetEmissionRate(1000.0f, 1000.0f);
    system->UpdateInternal(0.1f);
    const ParticleSystem::Particle& p = system->GetParticles()[0];
    ASSERT_TRUE(p.alive);
    // The rotation faces the velocity: after 0.1 s it is (10, 0 + 100 × 0.1) = (10, 10), which is
    // 45 degrees. The position is v t + g t²/2 = (1, 100 × 0.01 / 2).
    EXPECT_FLOAT_EQ(p.rotation, 45.0f);
    EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    EXPECT_FLOAT_EQ(p.position.y, 0.5f);
    // The render particle takes the simulated rotation.
    EXPECT_EQ(system->GetRenderParticles()[0].rotation, p.rotation);

    // Direction mode 1: the spin is per update, 3 degrees at 60 updates a
    // second turns 180 degrees in a second.
    SmartPointer<ParticleSystem> spinner = MakeSystem(1);
    spinner->SetParticleDirection(ParticleSystem::DIRECTION_SPIN);
    spinner->SetParticleRotationSpeed(3.0f, 3.0f);
    spinner->SetParticleLifeTime(10.0f, 10.0f);
    spinner->SetEmissionRate(1000.0f, 1000.0f);
    // The particle is emitted in the first update and turns in it too, so all 60 updates add 3
    // degrees.
    for (int i = 0; i < 60; ++i) spinner->UpdateInternal(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(spinner->GetParticles()[0].rotation, 180.0f);

    // Life time 1 at dt 0.5: alive at ages 0.5 and 1.0, dead when it would reach 1.5.
    SmartPointer<ParticleSystem> brief = MakeSystem(1);
    // 2 per second × 0.5 s emits exactly one particle, in the first update.
    brief->SetEmissionRate(2.0f, 2.0f);
    brief->SetRecycleParticles(false);
    // Without recycling the dead particle stays dead. With destroying turned off as well, the
    // system carries on.
    brief->SetDestroyIfNotRecycling(false);
    const bool aliveAfter[] = {true, true, false, false};
    const float ageAfter[] = {0.5f, 1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        brief->UpdateInternal(0.5f);
        EXPECT_EQ(brief->GetParticles()[0].alive, aliveAfter[i]) << i;
        // A particle survives when its age reaches its life time exactly, and its age reads 0 once
        // it is dead.
        EXPECT_EQ(brief->GetParticles()[0].age, ageAfter[i]) << i;
    }
    // Without recycling, the emitted and dead counters add up over the whole run and are not reset
    // each update.
    EXPECT_EQ(brief->GetEmittedParticles(), 1u);
    EXPECT_EQ(brief->GetDeadParticles(), 1u);
    EXPECT_FALSE(brief->IsDestroyPending());
}

TEST_F(Brimwork_ParticleSystem, WithoutRecyclingAPoolOfTenDestroysItsObjectOnceAllTenHaveDied) {
    SmartPointer<ParticleSystem> system = MakeSystem(10);
    system->SetRecycleParticles(false);
    // 10000 × 0.02 s asks for 200 in update 1, so all ten slots fill at once.
    system->SetEmissionRate(10000.0f, 10000.0f);
    system->SetParticleLifeTime(0.05f, 0.05f);
    int destroyedIn = -1;
    for (int update = 1; update <= 6 && destroyedIn < 0; ++update) {
        // The state read before each update: destruction comes in the first update that begins
        // with all ten emitted and all ten dead.
        const bool countedAll = system->GetEmittedParticles() == 10 && system->GetDeadParticles() == 10;
        // A copy, so the ages from before the update can be compared with those after it.
        const std::vector<ParticleSystem::Particle> before = system->GetParticles();
        system->UpdateInternal(0.02f);
        EXPECT_LE(system->GetEmittedParticles(), 10u);
        if (system->IsDestroyPending()) {
            destroyedIn = update;
            EXPECT_TRUE(countedAll);
            // The update ends at once: no particle moves.
            for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(system->GetParticles()[i].age, before[i].age);
        } else {
            EXPECT_FALSE(countedAll) << update;
        }
    }
    // Emitted all in update 1; ages 0.02, 0.04, then past 0.05 in update 3.
    EXPECT_EQ(destroyedIn, 4);
}

TEST_F(Brimwork_ParticleSystem, ASystemWithoutEmitterEmitsNothing) {
    SmartPointer<ParticleSystem> system = MakeSystem(8);
    // Removes the emitter the constructor put in place.
    system->SetEmitter(static_cast<ParticleEmitter*>(nullptr));
    system->Reset();
    // Fifty warm-up steps without an emitter must emit nothing.
    system->WarmUp(0.5f);
    EXPECT_EQ(CountAlive(*system), 0);
    EXPECT_EQ(system->GetEmittedParticles(), 0u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(system->GetRenderParticles()[i].scaleX, 0.0f);
}

TEST_F(Brimwork_ParticleSystem, InWorldCoordinatesParticlesStartTurnedAndMovedAndInheritTheSystemsMotion) {
    SmartPointer<ParticleSystem> system = MakeSystem(4);
    // The emitter sits 10 units along x from the system and aims along +x.
    system->SetEmitter(new Brimwork::PointEmitter(Vector2D(10.0f, 0.0f), 0.0f, 0.0f));
    system->SetUseLocalCoordinates(false);
    EXPECT_FALSE(system->GetNode()->GetUseLocalCoordinates());
    system->SetParticleSpeed(5.0f, 5.0f);
    system->SetParticleLifeTime(10.0f, 10.0f);
    system->SetEmissionRate(10.0f, 10.0f);  // one particle an update of 0.1 s
    system->SetPositionXY(100.0f, 0.0f);
    // Turning by 90 degrees takes the offset (10, 0) to (0, 10), so the origin is (100, 10). It
    // takes the direction (1, 0) to (0, 1), so the velocity is 5 × (0, 1) = (0, 5).
    system->SetRotationAngle(90.0f);
    system->UpdateInternal(0.1f);
    const ParticleSystem::Particle& first = system->GetParticles()[0];
    EXPECT_NEAR(first.origin.x, 100.0f, 1e-4f);
    EXPECT_NEAR(first.origin.y, 10.0f, 1e-4f);
    EXPECT_NEAR(first.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(first.velocity.y, 5.0f, 1e-4f);
    // The system moves by (3, 0): the next particle carries that step.
    system->SetPositionXY(103.0f, 0.0f);
    system->UpdateInternal(0.1f);
    const ParticleSystem::Particle& second = system->GetParticles()[1];
    EXPECT_NEAR(second.origin.x, 103.0f, 1e-4f);
    // The step of (3, 0) is added to the velocity as it stands, not divided by the 0.1 s: (0, 5) +
    // (3, 0) = (3, 5).
    EXPECT_NEAR(second.velocity.x, 3.0f, 1e-4f);
    EXPECT_NEAR(second.velocity.y, 5.0f, 1e-4f);
    // The first keeps its world origin.
    EXPECT_NEAR(first.origin.x, 100.0f, 1e-4f);
    // After each update the position is kept as the base for measuring the next step.
    EXPECT_EQ(system->GetPreviousPosition(), Vector2D(103.0f, 0.0f));
}

TEST_F(Brimwork_ParticleSystem, ResetRestartsTheEffect) {
    SmartPointer<ParticleSystem> system = MakeSystem(30);
    // Without recycling the emitted counter keeps adding up through the warm-up.
    system->SetRecycleParticles(false);
    system->WarmUp(0.5f);
    ASSERT_GT(system->GetEmittedParticles(), 0u);
    system->SetPositionXY(7.0f, 8.0f);
    // Reset takes the current position, moved to (7, 8) just before, as the previous one. The next
    // update therefore inherits no step from that move.
    system->Reset();
    EXPECT_EQ(CountAlive(*system), 0);
    EXPECT_EQ(system->GetEmittedParticles(), 0u);
    EXPECT_EQ(system->GetDeadParticles(), 0u);
    // The carried part of a particle is cleared as well, so emission starts again from nothing.
    EXPECT_EQ(system->GetEmissionRemainder(), 0.0f);
    EXPECT_EQ(system->GetPreviousPosition(), Vector2D(7.0f, 8.0f));
    for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(system->GetRenderParticles()[i].scaleY, 0.0f);
    system->UpdateInternal(0.1f);
    EXPECT_GT(CountAlive(*system), 0);
}

// ---------------------------------------------------------------- streams

using ParticleTest::Bytes;
using ParticleTest::ReadWhole;
using ParticleTest::WrittenObject;

std::vector<uint8_t> SavedBlock(ParticleSystem& system) {
    // Save is called directly, so the block has no class-registry header, unlike WrittenObject.
    Core::MemoryFile out;
    system.Save(out);
    return Bytes(out);
}

// The bytes of the system's block up to its particle records, and where the
// base's particle count and the system's record count stand in it.
struct Layout {
    // Offset of the particle count, just past the game object block, the name length and the
    // texture name.
    size_t baseCount;
    // Offset of the record count, just past the whole base block.
    size_t recordCount;
};

// The base block begins with the game object block and goes on with a 4-byte length and the
// texture name. Saving each part alone gives the sizes these offsets come from.
Layout LayoutOf(ParticleSystem& system) {
    Core::MemoryFile object;
    system.GameObject::Save(object);
    Core::MemoryFile base;
    system.ParticleSystemBase::Save(base);
    const size_t objectSize = static_cast<size_t>(object.GetBuffer().GetSize());
    int32_t nameLength = 0;
    // The name length is read in native byte order, as the stream stores it here.
    std::memcpy(&nameLength, base.GetBuffer().GetData() + objectSize, 4);
    return {objectSize + 4 + static_cast<size_t>(nameLength), static_cast<size_t>(base.GetBuffer().GetSize())};
}

// Overwrites four bytes at an offset, in the byte order LayoutOf reads them.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

SmartPointer<ParticleSystem> WarmedSystem() {
    // Every setting differs from the defaults, so a field lost in a save or load would show in the
    // bytes.
    SmartPointer<ParticleSystem> system = MakeSystem(12, Vector2D(1.0f, -2.0f));
    system->SetEmitter(new Brimwork::LineEmitter(Vector2D(-5.0f, 0.0f), Vector2D(5.0f, 1.0f)));
    system->SetParticleDirection(ParticleSystem::DIRECTION_SPIN);
    system->SetParticleRotationSpeed(-2.0f, 4.0f);
    system->SetParticleSpeed(10.0f, 20.0f);
    system->SetParticleLifeTime(0.1f, 0.3f);
    system->SetParticleStartingColor(Math::Color(1.0f, 0.5f, 0.0f, 1.0f), Math::Color(1.0f, 1.0f, 0.0f, 1.0f));
    system->SetParticleEndingColor(Math::Color(0.2f, 0.2f, 0.2f, 0.0f), Math::Color(0.4f, 0.4f, 0.4f, 0.0f));
    system->SetSrcBlendFactor(6);
    system->SetDstBlendFactor(1);
    system->SetHUDObject(true);
    system->SetUseLocalCoordinates(false);
    system->SetPositionXY(40.0f, 50.0f);
    // Twenty warm-up steps with life times of 0.1 to 0.3 s leave particles of many ages in the
    // pool.
    system->WarmUp(0.2f);
    return system;
}

TEST_F(Brimwork_ParticleSystemStream, SaveLoadSaveIsByteIdenticalThroughTheClassRegistry) {
    SmartPointer<ParticleSystem> system = WarmedSystem();
    const std::vector<uint8_t> first = WrittenObject(system.Get());
    SmartPointer<ParticleSystem> loaded = ReadWhole<ParticleSystem>(first);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(WrittenObject(loaded.Get()), first);
    // The loaded node draws what the saved one did, with its settings.
    EXPECT_EQ(loaded->GetParticleCount(), 12u);
    EXPECT_EQ(loaded->GetDstBlendFactor(), 1);
    EXPECT_TRUE(loaded->IsHUDObject());
    EXPECT_FALSE(loaded->GetNode()->GetUseLocalCoordinates());
    EXPECT_EQ(
        std::memcmp(loaded->GetRenderParticles(), system->GetRenderParticles(), 12 * sizeof(Engine::Particle)), 0);
    EXPECT_STREQ(loaded->GetEmitter()->GetClassName(), "Brimwork::LineEmitter");
    EXPECT_EQ(loaded->GetTransformationNode()->GetChild(0), loaded->GetNode());
    // And it runs on as the original does, draw for draw, from the same place.
    loaded->SetPositionXY(system->GetPositionX(), system->GetPositionY());
    // The same seed before each update gives both systems the same draws. The blocks then match
    // only if the loaded system holds every value the update reads.
    Core::SeedRandom(5);
    system->UpdateInternal(0.05f);
    Core::SeedRandom(5);
    loaded->UpdateInternal(0.05f);
    EXPECT_EQ(SavedBlock(*loaded), SavedBlock(*system));
}

TEST_F(Brimwork_ParticleSystemStream, TheTextureComesBackFromTheParticleFolderByItsBareName) {
    // Saved under its bare name: the arithmetic below counts the nine characters of "spark.png".
    SmartPointer<ParticleSystem> system(new ParticleSystem("C:\\elsewhere\\art\\spark.png", 2, 10.0f, Vector2D()));
    std::vector<uint8_t> bytes = SavedBlock(*system);
    const std::string expectedFolder = std::string(std::string_view(PAL::GetExecutableDirectory())) +
                                       "\\Resources\\ParticleSystems\\";
    // A stored name is reduced to its last component, whichever separator a
    // damaged or hostile writer used.
    const struct {
        const char* stored;
        const char* file;
    } cases[] = {{"spark.png", "spark.png"}, {"..\\..\\secret.png", "secret.png"}, {"a/../../b.png", "b.png"}};
    // The start of the stored name's length field: the particle count's offset minus four bytes of
    // length and nine of name.
    const size_t at = LayoutOf(*system).baseCount - 4 - std::strlen("spark.png");
    for (const auto& c : cases) {
        // Splices the bytes: the prefix, a new length, the new name, then everything after the old
        // 4 + 9 bytes.
        std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        const int32_t length = static_cast<int32_t>(std::strlen(c.stored));
        patched.resize(at + 4);
        std::memcpy(patched.data() + at, &length, 4);
        patched.insert(patched.end(), c.stored, c.stored + length);
        patched.insert(patched.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 4 + 9), bytes.end());
        Core::MemoryFile in(patched.data(), static_cast<int32_t>(patched.size()));
        SmartPointer<ParticleSystem> loaded(new ParticleSystem());
        in.LoadObject(*loaded);
        ASSERT_FALSE(in.HasFailed()) << c.stored;
        ASSERT_TRUE(loaded->GetNode()->GetTexture());
        // Whatever was stored, the texture is looked for in the particle folder by the name's last
        // component.
        EXPECT_EQ(std::string_view(loaded->GetNode()->GetTexture()->GetFileName()), expectedFolder + c.file);
    }
}

TEST_F(Brimwork_ParticleSystemStream, ACountThatDisagreesOrExceedsTheStreamFailsCleanly) {
    SmartPointer<ParticleSystem> system = WarmedSystem();
    const std::vector<uint8_t> bytes = SavedBlock(*system);
    const Layout layout = LayoutOf(*system);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Both counts are 12 in the saved stream. Each case overwrites one of them with a count that
    // disagrees, a negative one, or one too large for the bytes left.
    const Case cases[] = {
        {"fewer records than render particles", layout.recordCount, 11},
        {"more records than render particles", layout.recordCount, 13},
        {"records beyond the stream", layout.recordCount, 0x7fffffff},
        {"negative record count", layout.recordCount, -1},
        {"render particles beyond the stream", layout.baseCount, 0x40000000},
        {"negative particle count", layout.baseCount, -12},
    };
    // Into the registry's object and into a built system of another size.
    for (const Case& c : cases) {
        // Once into a bare registry object and once into a built system whose pool of 3 differs
        // from the saved 12.
        for (bool built : {false, true}) {
            SCOPED_TRACE(built ? "built" : "registry");
            std::vector<uint8_t> damaged = bytes;
            PutInt32(damaged, c.at, c.value);
            Core::MemoryFile in(damaged.data(), static_cast<int32_t>(damaged.size()));
            // Counted before the target is made, so releasing it at the end must bring the count
            // back to this value.
            const int32_t live = Core::Object::GetLiveCount();
            SmartPointer<ParticleSystem> loaded =
                built ? MakeSystem(3) : SmartPointer<ParticleSystem>(new ParticleSystem());
            in.LoadObject(*loaded);
            EXPECT_TRUE(in.HasFailed()) << c.what;
            // Still a sound object: it saves and updates, and what it holds
            // goes with it.
            EXPECT_EQ(loaded->GetParticles().size(), loaded->GetParticleCount()) << c.what;
            EXPECT_EQ(CountAlive(*loaded), 0) << c.what;
            loaded->UpdateInternal(0.1f);
            // It must still save without trouble.
            SavedBlock(*loaded);
            loaded.Release();
            EXPECT_EQ(Core::Object::GetLiveCount(), live) << c.what;
        }
    }
    // Cut short anywhere, the load fails and frees what it made.
    const std::vector<uint8_t> whole = WrittenObject(system.Get());
    // Cuts inside the header, at a quarter, at half, 40 bytes from the end and a single byte
    // short.
    for (size_t cut : {size_t(3), whole.size() / 4, whole.size() / 2, whole.size() - 40, whole.size() - 1}) {
        Core::MemoryFile in(whole.data(), static_cast<int32_t>(cut));
        const int32_t live = Core::Object::GetLiveCount();
        EXPECT_EQ(in.ReadObject(), nullptr) << cut;
        EXPECT_TRUE(in.HasFailed()) << cut;
        EXPECT_EQ(Core::Object::GetLiveCount(), live) << cut;
    }
}

TEST_F(Brimwork_ParticleSystemStream, LoadingIntoABuiltSystemReplacesItsNode) {
    SmartPointer<ParticleSystem> saved = WarmedSystem();
    const std::vector<uint8_t> bytes = SavedBlock(*saved);
    SmartPointer<ParticleSystem> target = MakeSystem(3);
    Engine::ParticleSystem* oldNode = target->GetNode();
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    in.LoadObject(*target);
    ASSERT_FALSE(in.HasFailed());
    // The old node is swapped out and not kept as a second child.
    EXPECT_NE(target->GetNode(), oldNode);
    EXPECT_EQ(target->GetTransformationNode()->GetChildCount(), 1);
    EXPECT_EQ(target->GetTransformationNode()->GetChild(0), target->GetNode());
    EXPECT_EQ(target->GetParticles().size(), 12u);
    // The loaded pool of 12 replaces the target's 3 and writes back the same block.
    EXPECT_EQ(SavedBlock(*target), bytes);
}

TEST_F(Brimwork_ParticleSystem, AClonesCopiesThePoolAndSettingsWithAnEmitterAndNodeOfItsOwn) {
    SmartPointer<ParticleSystem> system = WarmedSystem();
    SmartPointer<ParticleSystem> clone(static_cast<ParticleSystem*>(system->CreateInstance()));
    EXPECT_NE(clone->GetEmitter(), system->GetEmitter());
    EXPECT_STREQ(clone->GetEmitter()->GetClassName(), "Brimwork::LineEmitter");
    EXPECT_NE(clone->GetNode(), system->GetNode());
    EXPECT_EQ(clone->GetTransformationNode()->GetChild(0), clone->GetNode());
    // The clone gets an ID of its own.
    EXPECT_NE(clone->GetID(), system->GetID());
    // Everything a save holds past the game object's block is the same.
    Core::MemoryFile a, b;
    system->ParticleSystem::Save(a);
    clone->ParticleSystem::Save(b);
    const Layout layout = LayoutOf(*system);
    const std::vector<uint8_t> x = Bytes(a), y = Bytes(b);
    // The comparison starts at the particle count, past the game object block and the texture
    // name.
    const size_t skip = layout.baseCount;
    // Equal sizes, so both ranges can be walked together.
    ASSERT_EQ(x.size(), y.size());
    EXPECT_TRUE(std::equal(x.begin() + static_cast<std::ptrdiff_t>(skip), x.end(),
                           y.begin() + static_cast<std::ptrdiff_t>(skip)));
}

// ---------------------------------------------------------------- scripts

TEST_F(Brimwork_ParticleSystem, ScriptRowsSetAndGetEverySetting) {
    TestSupport::LuaState lua;
    SmartPointer<ParticleSystem> system = MakeSystem(5);
    system->PushToLua(lua);
    lua_setglobal(lua, "ps");
    SmartPointer<ParticleEmitter> disk(new Brimwork::DiskEmitter());
    disk->PushToLua(lua);
    lua_setglobal(lua, "disk");
    const struct {
        const char* chunk;
        const char* expected;
    } rows[] = {
        {"ps:SetSrcBlendFactor(2) ps:SetDstBlendFactor(9) return ps:GetSrcBlendFactor() .. ps:GetDstBlendFactor()",
         "29"},
        {"ps:SetHUDObject(true) return tostring(ps:IsHUDObject())", "true"},
        {"ps:SetHUDObject() return tostring(ps:IsHUDObject())", "true"},
        {"ps:SetUseLocalCoordinates(false) return tostring(ps:GetUseLocalCoordinates())", "false"},
        {"return tostring(ps:IsInViewport(0))", "false"},
        {"return select('#', ps:IsInViewport('main'))", "0"},
        {"ps:SetEmitter(disk) return tostring(ps:GetEmitter() == disk)", "true"},
        {"ps:SetEmitter(42) return tostring(ps:GetEmitter() == disk)", "true"},
        {"local v = CreateVector() v.X = 1 v.Y = -9 ps:SetGravity(v) local g = ps:GetGravity() return g.X .. g.Y",
         "1-9"},
        {"ps:SetGravity(3) local g = ps:GetGravity() return g.X .. g.Y", "1-9"},
        {"ps:SetEmissionRate(3, 4) ps:SetEmissionRate(9) return table.concat({ps:GetEmissionRate()}, ' ')", "3 4"},
        {"ps:SetRecycleParticles(false) return tostring(ps:GetRecycleParticles())", "false"},
        {"ps:SetDestroyIfNotRecycling(false) return tostring(ps:GetDestroyIfNotRecycling())", "false"},
        {"local a, b = CreateColor(), CreateColor() a.R = 0.5 b.G = 0.25 ps:SetParticleStartingColor(a, b) "
         "local x, y = ps:GetParticleStartingColor() return x.R .. ' ' .. y.G",
         "0.5 0.25"},
        {"ps:SetParticleEndingColor(CreateColor(), 1) local x = ps:GetParticleEndingColor() return x.R", "1"},
        {"ps:SetParticleLifeTime(0.5, 2) return table.concat({ps:GetParticleLifeTime()}, ' ')", "0.5 2"},
        {"ps:SetParticleRotationSpeed(-1, 1) return table.concat({ps:GetParticleRotationSpeed()}, ' ')", "-1 1"},
        {"ps:SetParticleSpeed(7, 8) return table.concat({ps:GetParticleSpeed()}, ' ')", "7 8"},
        {"local a = CreateVector() a.X = 2 a.Y = 3 ps:SetParticleStartingScale(a, a) "
         "local x, y = ps:GetParticleStartingScale() return x.X .. y.Y",
         "23"},
        {"local a = CreateVector() a.X = 4 a.Y = 5 ps:SetParticleEndingScale(a, a) "
         "local x, y = ps:GetParticleEndingScale() return x.X .. y.Y",
         "45"},
        {"ps:SetParticleDirection(1.9) return ps:GetParticleDirection()", "1"},
        {"ps:SetParticleDirection() return ps:GetParticleDirection()", "1"},
        {"ps:WarmUp(0.1) ps:Reset() ps:WarmUp() return 'ran'", "ran"},
        {"local c = ps:Clone() return tostring(c ~= ps and c:GetParticleSpeed() == ps:GetParticleSpeed())", "true"},
    };
    // The rows run in order on one system, and each row's state carries into the next.
    for (const auto& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    EXPECT_EQ(system->GetEmitter(), disk.Get());
    // Set through the rows above: the life time row left its maximum at 2.
    EXPECT_EQ(system->GetParticleLifeTimeMax(), 2.0f);
    // The integer setters need their argument.
    EXPECT_NE(lua.Run("ps:SetSrcBlendFactor()"), "");
}

// ------------------------------------------------------- a drawn frame

constexpr int32_t WIDTH = 640;
// Half the height, 240, gives ONE_TO_ONE: 240 / tan(22.5°) = 240 / 0.41421 ≈ 579.4 units from the
// plane.
constexpr int32_t HEIGHT = 480;
// Under a 45 degree field of view a camera this far from z = 0 sees one
// unit a pixel.
const float ONE_TO_ONE = static_cast<float>(240.0 / std::tan(3.14159265358979 / 8.0));

class ParticleGame : public Brimwork::Game {
public:
    // A game at the window size the pixel checks below assume.
    explicit ParticleGame(Brimwork::LevelFactory* factory)
        : Game(factory, Engine::ApplicationSettings{WIDTH, HEIGHT, 60, 0, false, false}, 0) {}
};

TEST(Brimwork_ParticleSystemFrame, AWarmedUpSystemLightsOnlyItsBoundingCube) {
    // Skipped without a display, before any file is written.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // A white 8 x 8 texture in the particle folder beside the program.
    std::string base{std::string_view(PAL::GetExecutableDirectory())};
    // Slashes, so std::filesystem splits the path here.
    for (char& c : base)
        if (c == '\\') c = '/';
    const std::filesystem::path folder = std::filesystem::path(base) / "Resources" / "ParticleSystems";
    std::filesystem::create_directories(folder);
    // The process id keeps parallel runs from sharing one texture file.
    const std::string name = "white-" + std::to_string(getpid()) + ".png";
    TestSupport::WriteBytes((folder / name).string(), TestSupport::SolidPng(8, 8, 255, 255, 255, 255));
    // Deletes the texture on every way out, including skips and the early return.
    struct RemoveFile {
        std::filesystem::path path;
        ~RemoveFile() { std::filesystem::remove(path); }
    } removeFile{folder / name};

    FrameworkTest::TestClock clock;
    auto* factory = new FrameworkTest::SpyFactory(1, 1);
    ParticleSystem* system = nullptr;
    ParticleSystem* far = nullptr;
    // Builds the level's camera, viewport and two systems.
    factory->setUp = [&](Brimwork::Level& level) {
        level.SetClearBackBuffer(true);
        level.SetClearColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
        Brimwork::Layer* layer = level.GetLayer(0);
        auto* camera = new Brimwork::Camera();
        // At this distance one world unit covers one pixel, and the origin falls on pixel (320,
        // 240).
        camera->SetZOrder(ONE_TO_ONE);
        layer->AddGameObject(camera);
        auto* viewport = new Brimwork::Viewport(0, 0, WIDTH, HEIGHT);
        viewport->SetClearColor(Math::Color(0.0f, 0.0f, 0.0f, 1.0f));
        viewport->SetCamera(camera);
        level.AddViewport(viewport);
        // Joined with backslashes, as the engine writes its paths.
        const Core::String path = PAL::GetExecutableDirectory() + "\\Resources\\ParticleSystems\\" + name.c_str();
        // A box of 100 around (100, 50): the particles stay within 20 units
        // of its centre, their quads within 24.
        system = new ParticleSystem(path, 40, 100.0f, Vector2D());
        // A disk of radius 20 around the system.
        system->SetEmitter(new Brimwork::DiskEmitter(Vector2D(0.0f, 0.0f), 20.0f));
        system->SetSrcBlendFactor(6);
        system->SetDstBlendFactor(7);
        system->SetPositionXY(100.0f, 50.0f);
        system->SetParticleLifeTime(100.0f, 100.0f);
        // 400 per second over 0.5 s asks for 200, so the pool of 40 fills. A life time of 100 s
        // lets none die.
        system->SetEmissionRate(400.0f, 400.0f);
        system->WarmUp(0.5f);
        layer->AddGameObject(system);
        // 5000 units along x is far past the 320 units visible on either side of the centre.
        far = new ParticleSystem(path, 4, 10.0f, Vector2D());
        far->SetPositionXY(5000.0f, 0.0f);
        far->WarmUp(0.5f);
        layer->AddGameObject(far);
    };
    SmartPointer<ParticleGame> game(new ParticleGame(factory));
    // Shuts the game down on every way out once it exists, including the skip just below.
    struct ShutDown {
        Brimwork::Game* game;
        ~ShutDown() { game->Shutdown(); }
    } shutDown{game.Get()};
    if (!game->GetRenderer()) GTEST_SKIP() << "no renderer";
    // Two 16 ms frames run the level and draw it.
    FrameworkTest::TestClock::Step() = 16.0;
    game->UpdateFrame();
    game->UpdateFrame();
    // Most of the 40 slots must be alive when the frame is drawn.
    ASSERT_GT(CountAlive(*system), 30);

    // Reads back the pixels the renderer drew.
    TestSupport::FrameBuffer frame(game->GetRenderer());
    // The box spans x 50..150, y 0..100 in the world: pixels 370..470 and
    // rows 240..340 of the window (row 0 at the bottom).
    int lit = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const TestSupport::Pixel p = frame.At(x, y);
            if (p == TestSupport::Pixel{0, 0, 0}) continue;
            ++lit;
            // The world box (50..150, 0..100), shifted by the origin's pixel (320, 240).
            const bool inside = x >= 370 && x < 470 && y >= 240 && y < 340;
            if (!inside) {
                ADD_FAILURE() << "lit outside the box at " << x << ", " << y << ": " << TestSupport::ToString(p);
                // Stops at the first stray pixel, so a bad frame reports one failure and not
                // thousands.
                return;
            }
        }
    }
    EXPECT_GT(lit, 200);
    // The system's centre (100, 50) falls on pixel (320 + 100, 240 + 50) = (420, 290), and that
    // pixel is lit full white.
    EXPECT_EQ(frame.At(420, 290), (TestSupport::Pixel{255, 255, 255}));

    Brimwork::Viewport* viewport = game->GetCurrentLevel()->GetViewport(0);
    EXPECT_TRUE(system->IsInViewport(viewport));
    // The far system lies outside what the camera sees.
    EXPECT_FALSE(far->IsInViewport(viewport));
    EXPECT_FALSE(system->IsInViewport(static_cast<Brimwork::Viewport*>(nullptr)));
    SmartPointer<Brimwork::Viewport> blind(new Brimwork::Viewport(0, 0, WIDTH, HEIGHT));
    // A viewport given no camera sees nothing.
    EXPECT_FALSE(system->IsInViewport(blind.Get()));
}

}  // namespace
