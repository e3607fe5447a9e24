// One frame's collision work for 1,000 sprites with collision objects, in a
// layer of a running game (the game needs a display: run under xvfb-run):
// every sprite's UpdateInternal (collision frame selection, display check,
// the object's update), the collision pass, and one IsCollidedWithSprite
// per sprite. Goal: under 2 ms for the framework's share, that is the
// updates and the queries; "Pass" adds the collision engine's own pass,
// shown for scale. Neighbours stand close enough for their circles to
// touch, so every query finds contacts to walk.

#include <benchmark/benchmark.h>

#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_DynamicObject.h"
#include "framework/Brimwork_Game.h"
#include "framework/Brimwork_Layer.h"
#include "framework/Brimwork_LevelFactory.h"
#include "framework/Brimwork_Sprite.h"
#include "framework/Brimwork_SpriteAnimation.h"

namespace {

class NoLevels : public Brimwork::LevelFactory {
public:
    uint32_t GetLevelCount() override { return 0; }
    Brimwork::Level* CreateLevel(uint32_t) override { return nullptr; }
};

class BenchGame : public Brimwork::Game {
public:
    BenchGame() : Game(new NoLevels(), Engine::ApplicationSettings{320, 240, 60, 0, false, false}, 0) {}
};

constexpr int32_t COLUMNS = 40;
constexpr int32_t ROWS = 25;
constexpr float SPACING = 12.0f;

// Two frames, each a circle of radius 7 in a 16 x 16 rectangle.
Collision2D::CollisionActor* MakeActor() {
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    for (int k = 0; k < 2; ++k) {
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::KivRect(8.0f, -8.0f, 8.0f, -8.0f), true);
        frame->AddCircle(Math::Vector2D(0.0f, 0.0f), 7.0f, 1, true);
        animation->AddCollisionFrame(frame);
    }
    return actor;
}

// 1,000 sprites on a grid in one layer of a running game, joined and with
// their geometry placed by a first pass.
struct SpriteField {
    SpriteField() : game(new BenchGame()) {
        if (!game->GetRenderer()) return;
        game->AddCollisionAssets(MakeActor());
        layer = new Brimwork::Layer(0.0f);
        layer->SetCollisionPartition(Math::Vector2D(-20.0f, -20.0f), 520, 340, 100);
        // A picture that is not there gives the renderer's stand-in texture.
        Core::SmartPointer<Brimwork::SpriteAnimation> animation(
            new Brimwork::SpriteAnimation("\\no such folder\\walk.png", 2, 1, {0.1f, 0.1f}));
        for (int32_t i = 0; i < COLUMNS * ROWS; ++i) {
            auto* sprite = new Brimwork::Sprite({animation.Get()});
            sprite->SetName("sprite");
            sprite->SetPositionXY(SPACING * static_cast<float>(i % COLUMNS),
                                  SPACING * static_cast<float>(i / COLUMNS));
            auto* dynamic = new Collision2D::DynamicObject();
            dynamic->AttachCollisionActor(game->GetCollisionAssets()[0], 0, 0);
            dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_GEOMETRY);
            dynamic->SetUpdateOnIdle(true);
            dynamic->SetCanCollid(0u, true);
            sprite->SetCollisionActorIndex(0);
            sprite->AddCollision(dynamic, layer->GetCollisionId());
            sprite->Play(true);
            layer->AddGameObject(sprite);
            sprites.push_back(sprite);
        }
        layer->Update(0.016f);
        Pass();
    }
    ~SpriteField() {
        if (layer) layer->Unload();
        layer.Release();
        game->Shutdown();
    }
    bool Ready() const { return layer.Get() != nullptr; }
    void Pass() { game->GetCollisionEngine()->Update(0.016f); }
    int64_t Ask() {
        int64_t touched = 0;
        for (Brimwork::Sprite* sprite : sprites)
            touched += sprite->GetCollisionQuery().IsCollidedWithSprite("sprite", true);
        return touched;
    }

    Core::SmartPointer<BenchGame> game;
    Core::SmartPointer<Brimwork::Layer> layer;
    std::vector<Brimwork::Sprite*> sprites;  // held by the layer
};

// The framework's share: the updates and the queries; the pass that fills
// the results runs between them untimed.
void SpriteUpdatesAndQueries(benchmark::State& state) {
    SpriteField field;
    if (!field.Ready()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    int64_t touched = 0;
    for (auto _ : state) {
        field.layer->Update(0.016f);
        state.PauseTiming();
        field.Pass();
        state.ResumeTiming();
        touched += field.Ask();
    }
    state.counters["sprites"] = static_cast<double>(field.sprites.size());
    state.counters["touching"] = static_cast<double>(touched) / static_cast<double>(state.iterations());
}
BENCHMARK(SpriteUpdatesAndQueries)->Unit(benchmark::kMicrosecond);

// The whole frame, the collision engine's pass included.
void SpriteUpdatesPassAndQueries(benchmark::State& state) {
    SpriteField field;
    if (!field.Ready()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        field.layer->Update(0.016f);
        field.Pass();
        benchmark::DoNotOptimize(field.Ask());
    }
}
BENCHMARK(SpriteUpdatesPassAndQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
