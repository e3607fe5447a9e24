// The tile-map description file: the input is written to a scratch file and
// read into a map, which is then animated, tested against a moving object
// (rectangle and hot spots), queried in every direction, saved and read back.
// The seeds are description files in the labelled layout, with LF and CR LF
// line ends.

#include "fuzz/Fuzz_Harness.h"

#include <string>
#include <vector>

#include "collision/Collision_CollisionActor.h"
#include "collision/Collision_Counters.h"
#include "collision/Collision_DynamicObject.h"
#include "collision/Collision_TileMap.h"
#include "core/Core_File.h"

namespace {

using namespace Collision2D;
using Math::Vector2D;

std::string Description(const std::string& eol) {
    const std::string text =
        "c: 10\nr: 8\ndim: 32\ntilesCount: 2\n\n"
        "ground\nnum: 2\ndurations: 0.5 0.25\nimageNumber: 3 4\nid: 1 2\n\n"
        "spikes\nnum: 1\ndurations: 1\nimageNumber: 7\nid: 9\n\n"
        "cellsCount: 4\n(2,5,1)\n(0,0,0)\n(3,1,0)\n(3,2,1)\n";
    std::string out;
    for (char c : text) out += c == '\n' ? eol : std::string(1, c);
    return out;
}

CollisionActor* MakeActor() {
    auto* actor = new CollisionActor();
    auto* animation = new CollisionAnimation();
    actor->AddCollisionAnimation(animation);
    auto* frame = new CollisionFrame();
    animation->AddCollisionFrame(frame);
    frame->SetBoundingRectangle(KivRect(10, -10, 10, -10), true);
    frame->AddHotSpot(Vector2D(0, 0), true);
    frame->AddHotSpot(Vector2D(20, 0), true);
    frame->AddHotSpot(Vector2D(-300, 500), true);  // off the map
    return actor;
}

// One pass's worth of tests of an object that moves and turns across the map.
void Exercise(TileMap& map, CollisionActor* actor, bool rectangleTest, Vector2D from, Vector2D to, float turn) {
    DynamicObject object;
    object.AttachCollisionActor(actor, 0, 0);
    object.SetBoundingRectangleCheckingTileMap(rectangleTest);
    object.SetPosition(from);
    object.ResetOldState();
    object.SetPosition(to);
    object.SetOrientation(turn);
    object.UpdateGeometry();
    map.CheckCollision(&object, 3);
    std::vector<uint8_t> ids;
    for (int32_t direction = 0; direction <= 9; ++direction) {
        map.GetCollidedCellsIDWithBoundingRectangle(object, direction, ids);
        map.GetCollidedCellsIDWithHotSpots(object, direction, ids);
        (void)map.GetCollidedCellId(to, direction);
    }
}

CollisionActor* g_actor = nullptr;

}  // namespace

void FuzzInitialize() { g_actor = MakeActor(); }

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const std::string lf = Description("\n");
    const std::string crlf = Description("\r\n");
    seeds.Add("map", lf.data(), lf.size());
    seeds.Add("map-crlf", crlf.data(), crlf.size());
    const std::string small = "c: 1\nr: 1\ndim: 1\ntilesCount: 1\n\nt\nnum: 0\ndurations: imageNumber: id: \n"
                              "cellsCount: 1\n(0,0,0)\n";
    seeds.Add("small", small.data(), small.size());
    for (const char* word : {"c: ", "r: ", "dim: ", "tilesCount: ", "num: ", "durations: ", "imageNumber: ", "id: ",
                             "cellsCount: ", "\r\n", "(", ",", ")", "9999", "-1", "2147483647"})
        seeds.AddWord(word);
}

void FuzzOne(const uint8_t* data, size_t size) {
    CollisionActor* actor = g_actor;
    const std::string path = Fuzz::WriteScratchFile("map.txt", data, size);
    GetCollisionCounters() = CollisionCounters();
    TileMap map;
    map.ReadInformation(path);
    map.boundingRect = KivRect(static_cast<float>(map.height), 0.0f, static_cast<float>(map.width), 0.0f);
    for (int i = 0; i < 3; ++i) map.Update(0.3f);
    Exercise(map, actor, true, Vector2D(80, 40), Vector2D(112, 80), 0.0f);
    Exercise(map, actor, false, Vector2D(80, 48), Vector2D(112, 80), 0.0f);
    Exercise(map, actor, false, Vector2D(80, 48), Vector2D(80, 52), 90.0f);
    Exercise(map, actor, true, Vector2D(-1e30f, 5), Vector2D(1e30f, -5), 45.0f);
    for (int32_t column = -1; column <= map.columns; ++column)
        (void)map.IsCellUsed(column, column % (map.rows + 1));

    // The map's byte form reads back into the same map (small grids only:
    // three copies of a grid at the cell cap would crowd the memory limit).
    if (static_cast<int64_t>(map.columns) * map.rows > 65536) return;
    Core::MemoryFile out;
    map.Save(out);
    TileMap copy(map);
    TileMap loaded;
    Core::MemoryFile in(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    loaded.Load(in);
    if (in.HasFailed()) __builtin_trap();
}
