// The collision engine's readers: the first input byte picks the saved engine
// block, a collision actor or a collision buffer; the rest is the stream. A
// block that loads is saved again and, for the engine, run through a pass.
// The seeds are the engine's own blocks of a populated engine (tile maps with
// tiles and placed cells included).

#include "fuzz/Fuzz_Harness.h"

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_CollisionEngine.h"
#include "collision/Collision_Counters.h"
#include "core/Core_File.h"
#include "support/TestSupport_Streams.h"

namespace {

using namespace Collision2D;
using Math::Vector2D;

// FuzzOne takes the first byte modulo READER_COUNT, so every byte value reaches a reader: byte 5,
// for example, gives 5 % 3 = 2 and reads a buffer. Seed puts these same values in front of each
// seed.
enum Reader : uint8_t { READ_ENGINE = 0, READ_ACTOR = 1, READ_BUFFER = 2, READER_COUNT = 3 };

// Two animations of two frames, each frame 32 units wide and high around its origin, with one
// segment along its bottom edge (user id 1), a circle of radius 6 (user id 2) and a hot spot.
CollisionActor* MakeActor() {
    auto* actor = new CollisionActor();
    for (int a = 0; a < 2; ++a) {
        auto* animation = new CollisionAnimation();
        actor->AddCollisionAnimation(animation);
        for (int f = 0; f < 2; ++f) {
            auto* frame = new CollisionFrame();
            animation->AddCollisionFrame(frame);
            frame->SetBoundingRectangle(KivRect(16, -16, 16, -16), true);
            frame->AddLineSegment(Vector2D(-16, -16), Vector2D(16, -16), 1, true);
            frame->AddCircle(Vector2D(0, 4), 6, 2, true);
            frame->AddHotSpot(Vector2D(3, 3), true);
        }
    }
    return actor;
}

// A 4 x 3 map with an animated tile and a still one, three cells placed.
TileMap* MakeTileMap() {
    auto* map = new TileMap();
    map->dimension = 32;
    map->columns = 4;
    map->rows = 3;
    // The pixel size is columns and rows times the dimension: 4 x 32 = 128 wide and 3 x 32 = 96
    // high.
    map->width = 128;
    map->height = 96;
    map->boundingRect = KivRect(96, 0, 128, 0);
    const int32_t images[] = {3, 4};
    const float durations[] = {0.5f, 0.25f};
    const uint8_t ids[] = {1, 2};
    map->tiles.resize(2);
    // Tile 0 gets two frames (images 3 and 4, lasting 0.5 and 0.25); tile 1 reads one frame from
    // the second entry of each array.
    map->tiles[0].SetFrames(2, images, durations, ids);
    map->tiles[1].SetFrames(1, images + 1, durations + 1, ids + 1);
    map->tileCount = 2;
    // Cells are indexed [column][row]. The triples are column, row and tile index, so {1, 2, 1}
    // places tile 1 in the last row of column 1. Each cell.tile points into map->tiles, so that
    // vector must not grow after this point.
    map->cells.assign(4, std::vector<Cell>(3));
    const int32_t placed[][3] = {{0, 0, 0}, {1, 2, 1}, {3, 1, 0}};
    for (const auto& p : placed) {
        Cell& cell = map->cells[static_cast<size_t>(p[0])][static_cast<size_t>(p[1])];
        cell.tile = &map->tiles[static_cast<size_t>(p[2])];
        cell.tileIndex = p[2];
        cell.used = true;
    }
    return map;
}

void Populate(CollisionEngine& engine, CollisionActor* actor) {
    engine.AddLayer();
    engine.AddLayer();
    engine.SetLayerPartition(1, Vector2D(-64, -64), 600, 400, 100);
    for (int i = 0; i < 4; ++i) {
        auto* object = new DynamicObject();
        object->AttachCollisionActor(actor, 0, 0);
        object->SetCanCollid(0u, true);
        // Objects alternate between layers 0 and 1, and only the even ones update on idle.
        object->SetUpdateOnIdle(i % 2 == 0);
        engine.AddObject(object, i % 2, Vector2D(40.0f * static_cast<float>(i), 10));
        // ResetOldState and the later SetPosition leave each object moved by (3, 2) since its old
        // state, so the pass sees motion.
        object->ResetOldState();
        object->SetPosition(Vector2D(40.0f * static_cast<float>(i) + 3, 12));
    }
    engine.RemoveObject(MakeCollisionId(DYNAMIC_OBJECT_BASE + 1, 0, 0));
    auto* circle = new StaticCollisionCircle();
    circle->SetCircle(new Math::Circle2D(Vector2D(50, 50), 30));
    engine.AddObject(circle, 1, Vector2D());
    auto* segment = new StaticCollisionLineSegment();
    segment->SetLineSegment(new Math::LineSegment2D(Vector2D(0, 0), Vector2D(300, 0)));
    engine.AddObject(segment, 1, Vector2D());
    // An empty tile map sits beside the populated one, so the saved block holds both kinds.
    engine.AddObject(new TileMap(), 0, Vector2D(5, 5));
    engine.AddObject(MakeTileMap(), 0, Vector2D(-20, 0));
    engine.Update(0.016f);
    // The buffer of one object is read six times after the pass, so the saved blocks follow those
    // reads.
    for (int i = 0; i < 6; ++i) engine.GetCollisionBuffer(MakeCollisionId(DYNAMIC_OBJECT_BASE + 2, 1, 0))->NextRectangleContact();
}

// Puts the reader byte in front of the saved stream, matching the dispatch in FuzzOne.
std::vector<uint8_t> Seed(Reader reader, const Core::MemoryFile& file) {
    std::vector<uint8_t> bytes = TestSupport::Bytes(file);
    bytes.insert(bytes.begin(), static_cast<uint8_t>(reader));
    return bytes;
}

}  // namespace

// The engine, whose objects hold the actor, leaves its scope before the actor is deleted.
void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    CollisionActor* actor = MakeActor();
    {
        CollisionEngine engine;
        Populate(engine, actor);
        Core::MemoryFile block;
        engine.Save(block);
        seeds.Add("engine", Seed(READ_ENGINE, block));
        Core::MemoryFile buffer;
        engine.GetCollisionBuffer(MakeCollisionId(DYNAMIC_OBJECT_BASE + 2, 1, 0))->Save(buffer);
        seeds.Add("buffer", Seed(READ_BUFFER, buffer));
        // The block of an engine with no layers or objects is a seed of its own.
        CollisionEngine empty;
        Core::MemoryFile emptyBlock;
        empty.Save(emptyBlock);
        seeds.Add("empty-engine", Seed(READ_ENGINE, emptyBlock));
    }
    Core::MemoryFile actorBlock;
    actor->Save(actorBlock);
    seeds.Add("actor", Seed(READ_ACTOR, actorBlock));
    DeleteCollisionActor(actor);
}

void FuzzOne(const uint8_t* data, size_t size) {
    // Empty input is dropped. A single byte reaches its reader with an empty stream.
    if (size < 1) return;
    const auto reader = static_cast<Reader>(data[0] % READER_COUNT);
    Core::MemoryFile in(data + 1, static_cast<int32_t>(size - 1));
    switch (reader) {
        case READ_ENGINE: {
            CollisionEngine engine;
            engine.Load(in);
            // Only a block that loads without failure is saved again and run through a pass. Clear
            // runs in both cases.
            if (!in.HasFailed()) {
                Core::MemoryFile out;
                engine.Save(out);
                engine.Update(0.016f);
            }
            engine.Clear();
            break;
        }
        case READ_ACTOR: {
            auto* actor = new CollisionActor();
            actor->Load(in);
            if (!in.HasFailed()) {
                Core::MemoryFile out;
                actor->Save(out);
                // An object attached to the loaded actor runs a pass.
                CollisionEngine engine;
                engine.AddLayer();
                auto* object = new DynamicObject();
                object->AttachCollisionActor(actor, 0, 0);
                engine.AddObject(object, 0, Vector2D(10, 10));
                engine.Update(0.016f);
                // The engine is cleared before the actor is deleted, so its object is gone before
                // the actor it is attached to.
                engine.Clear();
            }
            DeleteCollisionActor(actor);
            break;
        }
        // Every byte that is not READ_ENGINE or READ_ACTOR lands here, because the modulo leaves
        // only READ_BUFFER.
        default: {
            CollisionBuffer buffer;
            buffer.Load(in);
            if (!in.HasFailed()) {
                Core::MemoryFile out;
                buffer.Save(out);
                buffer.Reset();
                buffer.NextGeometryContact();
                buffer.NextTileMapContact();
            }
            break;
        }
    }
    // The counters are reset, so counts from one input do not carry into the next.
    GetCollisionCounters() = CollisionCounters();
}
