// The engine and its layers: ids, slots, static shapes, the pass and the
// saved block.

#include <cstring>

#include "CollisionTestSupport.h"

using namespace CollisionTest;

using CollisionEngineTest = CollisionFixture;

TEST_F(CollisionEngineTest, IdsNameLayerZAndSlot) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    ASSERT_EQ(engine.AddLayer(), 0);
    ASSERT_EQ(engine.AddLayer(), 1);
    DynamicObject* object = NewDynamic(actor.get());
    object->SetZCollision(255);
    const uint32_t id = engine.AddObject(object, 1, Vector2D(0, 0));
    EXPECT_EQ(id, 0x01FE2540u);
    EXPECT_EQ(engine.GetObject(id), object);
    EXPECT_EQ(object->slotIndex, 1);

    // Ids that name nothing change nothing and give neutral answers.
    for (uint32_t none : {0u, 9535u | (1u << 24), 9536u | (2u << 24), 9537u | (1u << 24), 7000u | (1u << 24)}) {
        engine.RemoveObject(none);
        EXPECT_EQ(engine.GetObject(none), nullptr);
        EXPECT_EQ(engine.GetCollisionBuffer(none), nullptr);
        EXPECT_FALSE(engine.ObjectInCollision(none));
        EXPECT_EQ(engine.GetCurrentObjectBoundingRectangle(none), KivRect());
    }
    EXPECT_EQ(engine.GetObject(id), object);

    // The id keeps the Z it was made with.
    engine.SetObjectZCollision(id, 3);
    EXPECT_EQ(object->zCollision, 3);
    EXPECT_EQ((id >> 16) & 0xFF, 254u);

    // A missing layer takes nothing.
    auto* stray = NewDynamic(actor.get());
    EXPECT_EQ(engine.AddObject(stray, 2, Vector2D(0, 0)), 0u);
    delete stray;
    EXPECT_EQ(engine.ObjectInCollision(id), false);
}

TEST_F(CollisionEngineTest, DynamicSlotsAreReusedFirstInFirstOut) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    engine.AddLayer();
    std::vector<uint32_t> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(engine.AddObject(NewDynamic(actor.get()), 0, Vector2D(0, 0)));
    EXPECT_EQ(ids.back() & 0xFFFF, 9540u);
    engine.RemoveObject(ids[4]);
    engine.RemoveObject(ids[2]);
    engine.RemoveObject(ids[2]);
    const CollisionLayer& layer = *engine.GetLayer(0);
    EXPECT_EQ(layer.dynamicObjects.freeSlots, (std::vector<uint32_t>{5, 3}));
    EXPECT_EQ(engine.AddObject(NewDynamic(actor.get()), 0, Vector2D(0, 0)) & 0xFFFF, 9540u);
    EXPECT_EQ(engine.AddObject(NewDynamic(actor.get()), 0, Vector2D(0, 0)) & 0xFFFF, 9538u);
    EXPECT_EQ(engine.AddObject(NewDynamic(actor.get()), 0, Vector2D(0, 0)) & 0xFFFF, 9541u);
}

TEST_F(CollisionEngineTest, PositionsAreStoredLessTheCentre) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    engine.AddLayer();
    DynamicObject* object = NewDynamic(actor.get());
    object->SetCenter(Vector2D(16, 16));
    const uint32_t id = engine.AddObject(object, 0, Vector2D(100, 50));
    EXPECT_EQ(object->position, Vector2D(84, 34));
    engine.SetObjectCenter(id, Vector2D(0, 0));
    EXPECT_EQ(object->position, Vector2D(100, 50));
    engine.SetObjectOldPosition(id, Vector2D(1, 2));
    engine.SetObjectOrientation(id, 30);
    engine.SetObjectOldOrientation(id, 10);
    EXPECT_EQ(object->oldPosition, Vector2D(1, 2));
    EXPECT_EQ(object->orientation, 30.0f);
    EXPECT_EQ(object->oldOrientation, 10.0f);

    // A clone in the same layer, placed and owned anew.
    Core::Object owner;
    const uint32_t cloneId = engine.CloneObject(id, Vector2D(7, 7), &owner);
    DynamicObject* clone = engine.GetDynamicObject(cloneId);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->slotIndex, 2);
    EXPECT_EQ(clone->owner, &owner);
    EXPECT_EQ(clone->position, Vector2D(7, 7));
    EXPECT_EQ(engine.CloneObject(9535u, Vector2D(0, 0), nullptr), 0u);
}

TEST_F(CollisionEngineTest, RangesAndLayersAreBounded) {
    engine.AddLayer();
    CollisionLayer& layer = *engine.GetLayer(0);
    // The 2999th static circle is the last one ids can name.
    for (int32_t i = 1; i <= MAX_STATIC_CIRCLE_SLOT; ++i) {
        auto* circle = NewCircle(Vector2D(5, 5), 1);
        ASSERT_NE(engine.AddObject(circle, 0, Vector2D()), 0u) << i;
    }
    StaticCollisionCircle* extra = NewCircle(Vector2D(5, 5), 1);
    EXPECT_EQ(engine.AddObject(extra, 0, Vector2D()), 0u);
    delete extra;
    EXPECT_EQ(layer.staticCircles.count, 3000);
    // A static shape without its shape, or a kind that does not match its class.
    auto* empty = new StaticCollisionLineSegment();
    EXPECT_EQ(engine.AddObject(empty, 0, Vector2D()), 0u);
    empty->kind = KIND_DYNAMIC_OBJECT;
    EXPECT_EQ(engine.AddObject(empty, 0, Vector2D()), 0u);
    delete empty;

    for (int32_t i = 1; i < MAX_LAYER_COUNT; ++i) ASSERT_EQ(engine.AddLayer(), i);
    EXPECT_EQ(engine.AddLayer(), -1);
    EXPECT_EQ(engine.GetLayerCount(), MAX_LAYER_COUNT);
}

TEST_F(CollisionEngineTest, StaticShapesAndTheirRemoval) {
    engine.AddLayer();
    CollisionLayer& layer = *engine.GetLayer(0);
    const uint32_t a = engine.AddObject(NewCircle(Vector2D(250, 250), 100), 0, Vector2D());
    const uint32_t b = engine.AddObject(NewSegment(Vector2D(10, 10), Vector2D(290, 10)), 0, Vector2D());
    EXPECT_EQ(a & 0xFFFF, 536u);
    EXPECT_EQ(b & 0xFFFF, 3536u);
    EXPECT_EQ(layer.GetStaticCircle(1)->serialId, 1u);
    EXPECT_EQ(engine.GetCollisionBuffer(a), nullptr);
    EXPECT_EQ(engine.GetObjectBoundingRectangle(a), KivRect());
    // Static shapes keep Z below 255 too.
    engine.SetObjectZCollision(b, 255);
    EXPECT_EQ(layer.GetStaticLineSegment(1)->zCollision, 254);

    // A clone takes the next serial and its own circle.
    const uint32_t c = engine.CloneObject(a, Vector2D(), nullptr);
    EXPECT_EQ(layer.GetStaticCircle(2)->serialId, 2u);
    EXPECT_NE(layer.GetStaticCircle(2)->circle.get(), layer.GetStaticCircle(1)->circle.get());
    engine.RemoveObject(c);
    EXPECT_EQ(layer.GetStaticCircle(1)->circle->radius, 100.0f);
    EXPECT_EQ(layer.staticCircles.freeSlots, (std::vector<uint32_t>{2}));
    // The removed slot is not taken again: its number stays in the cells.
    engine.AddObject(NewCircle(Vector2D(0, 0), 1), 0, Vector2D());
    EXPECT_EQ(layer.staticCircles.count, 4);

    engine.ClearStaticObjects(0);
    EXPECT_EQ(layer.staticCircles.count, 1);
    EXPECT_EQ(layer.staticLineSegments.count, 1);
    EXPECT_TRUE(layer.staticCircles.freeSlots.empty());
    EXPECT_EQ(layer.GetGrid().GetCell(1, 1)->staticCircles.GetCount(), 0);
    EXPECT_EQ(layer.GetGrid().GetCell(0, 0)->staticLineSegments.GetCount(), 0);
    // The layer takes new static shapes afterwards.
    EXPECT_EQ(engine.AddObject(NewCircle(Vector2D(5, 5), 1), 0, Vector2D()) & 0xFFFF, 536u);

    // After Clear the serials and layer numbers start again.
    engine.Clear();
    EXPECT_EQ(engine.AddLayer(), 0);
    EXPECT_EQ(engine.GetLayer(0)->GetLayerNumber(), 0);
    engine.AddObject(NewSegment(Vector2D(0, 0), Vector2D(1, 1)), 0, Vector2D());
    EXPECT_EQ(engine.GetLayer(0)->GetStaticLineSegment(1)->serialId, 1u);
}

TEST_F(CollisionEngineTest, PassEntersMovingObjectsAndPicksTheCarrierOfEachPair) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    engine.AddLayer();
    CollisionLayer& layer = *engine.GetLayer(0);
    DynamicObject* objects[5];
    for (int i = 0; i < 5; ++i) {
        objects[i] = NewDynamic(actor.get());
        objects[i]->SetCanCollid(0u, true);
        engine.AddObject(objects[i], 0, Vector2D(150, 150));
        objects[i]->ResetOldState();
    }
    // Slot 2 moves; slots 1 and 3 stay; 4 stays but updates on idle; slot 5
    // does not let anything test it from its side.
    objects[1]->SetPosition(Vector2D(160, 150));
    objects[3]->SetUpdateOnIdle(true);
    objects[4]->SetCanCollid(0u, false);
    objects[4]->SetZCollision(1);
    engine.Update(0.016f);

    // Each object's swept rectangle (140..170 by 140..160) lies in cell (1, 1).
    EXPECT_EQ(objects[1]->cellMinColumn, 1);
    EXPECT_EQ(objects[1]->cellMaxColumn, 1);
    const SlotList& cell = layer.GetGrid().GetCell(1, 1)->dynamicObjects;
    EXPECT_EQ(std::vector<int32_t>(cell.begin(), cell.end()), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Slot 2 moved: it carries its pairs with 1 (which lets it) and 3, 4 (by
    // its own table); 5's Z 1 is not allowed by slot 2's table.
    EXPECT_EQ(objects[1]->GetCandidateCount(), 3);
    EXPECT_EQ(objects[1]->GetCandidate(0), 1);
    EXPECT_EQ(objects[0]->GetCandidateCount(), 0);
    EXPECT_EQ(objects[2]->GetCandidateCount(), 0);
    // 4 updates on idle: it carries its pairs with the still 1 and 3 (found
    // first in the cell); its pair with 5 is refused by 4's own table.
    EXPECT_EQ(objects[3]->GetCandidateCount(), 2);
    // The pass ends with the new pose as the old one; the overlapping
    // rectangles of the carried pairs touched.
    EXPECT_EQ(objects[1]->oldPosition, Vector2D(160, 150));
    EXPECT_TRUE(engine.ObjectInCollision(MakeCollisionId(9537, 0, 0)));
    EXPECT_EQ(objects[1]->GetCollisionBuffer().rectangleContacts.used, 3);

    // Still objects that do not update on idle carry no pair.
    engine.Update(0.016f);
    EXPECT_EQ(objects[1]->GetCandidateCount(), 0);
    EXPECT_EQ(objects[0]->GetCandidateCount(), 0);
    // Now that 2 stands still too, 4 carries its pairs with 1, 2 and 3.
    EXPECT_EQ(objects[3]->GetCandidateCount(), 3);
}

TEST_F(CollisionEngineTest, PassEmptiesTheCellsObjectsLeft) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    engine.AddLayer();
    CollisionLayer& layer = *engine.GetLayer(0);
    DynamicObject* object = NewDynamic(actor.get());
    engine.AddObject(object, 0, Vector2D(150, 150));
    object->ResetOldState();
    const auto slots = [&](int32_t column, int32_t row) {
        const SlotList& list = layer.GetGrid().GetCell(column, row)->dynamicObjects;
        return std::vector<int32_t>(list.begin(), list.end());
    };
    engine.Update(0.016f);
    EXPECT_EQ(slots(1, 1), std::vector<int32_t>{1});
    // Two passes later the object stands in cell (4, 3) alone.
    object->SetPosition(Vector2D(450, 350));
    engine.Update(0.016f);
    engine.Update(0.016f);
    EXPECT_TRUE(slots(1, 1).empty());
    EXPECT_EQ(slots(4, 3), std::vector<int32_t>{1});
    // A new partition starts from empty cells and is filled again.
    engine.SetLayerPartition(0, Vector2D(0, 0), 1000, 1000, 200);
    engine.Update(0.016f);
    EXPECT_EQ(slots(2, 1), std::vector<int32_t>{1});
    EXPECT_TRUE(slots(0, 0).empty());
}

TEST_F(CollisionEngineTest, PassMarksEachAllowedStaticShapeOnce) {
    ActorPointer actor = MakeActor({{{1, 0, 0}}});
    engine.AddLayer();
    CollisionLayer& layer = *engine.GetLayer(0);
    // A segment through four cells, a circle of another Z, and a segment
    // far off in cell (5, 3).
    engine.AddObject(NewSegment(Vector2D(50, 150), Vector2D(350, 150)), 0, Vector2D());
    StaticCollisionCircle* circle = NewCircle(Vector2D(150, 150), 30);
    circle->SetZCollision(7);
    engine.AddObject(circle, 0, Vector2D());
    engine.AddObject(NewSegment(Vector2D(520, 350), Vector2D(580, 350)), 0, Vector2D());
    DynamicObject* object = NewDynamic(actor.get());
    object->SetCanCollid(0u, true);
    engine.AddObject(object, 0, Vector2D(100, 150));
    object->ResetOldState();
    object->SetPosition(Vector2D(300, 150));
    engine.Update(0.016f);
    const auto marks = [&] {
        return std::vector<int>{layer.GetStaticLineSegment(1)->testedMark, layer.GetStaticLineSegment(2)->testedMark};
    };
    EXPECT_EQ(marks(), (std::vector<int>{1, 0}));
    EXPECT_EQ(layer.GetStaticCircle(1)->testedMark, 0);  // Z 7 not allowed

    // Nothing moves and nothing updates on idle: no walk, so the marks stay
    // as the last walk left them, and so do the shapes' saved blocks.
    const auto shapeBytes = [&] {
        return Bytes([&](Core::File& f) {
            layer.GetStaticLineSegment(1)->Save(f);
            layer.GetStaticLineSegment(2)->Save(f);
        });
    };
    const std::vector<uint8_t> before = shapeBytes();
    engine.Update(0.016f);
    EXPECT_EQ(marks(), (std::vector<int>{1, 0}));
    EXPECT_EQ(shapeBytes(), before);

    // A still object that updates on idle walks: the old marks go, the
    // shapes of its own cells are marked.
    object->SetPosition(Vector2D(550, 350));
    engine.Update(0.016f);
    object->SetUpdateOnIdle(true);
    engine.Update(0.016f);
    EXPECT_EQ(marks(), (std::vector<int>{0, 1}));
}

TEST_F(CollisionEngineTest, SaveClearLoadSaveGivesTheSameBytes) {
    ActorPointer actor = MakeActor({{{2, 1, 1}}});
    engine.AddLayer();
    engine.AddLayer();
    engine.SetLayerPartition(1, Vector2D(-100, -50), 700, 300, 100);
    for (int i = 0; i < 4; ++i) {
        DynamicObject* object = NewDynamic(actor.get());
        object->SetCanCollid(0u, true);
        engine.AddObject(object, i % 2, Vector2D(50.0f * i, 20));
        object->ResetOldState();
        object->SetPosition(Vector2D(50.0f * i + 5, 20));
    }
    engine.RemoveObject(MakeCollisionId(9536, 0, 0));
    engine.AddObject(NewCircle(Vector2D(10, 10), 40), 1, Vector2D());
    engine.AddObject(NewSegment(Vector2D(0, 0), Vector2D(300, 10)), 1, Vector2D());
    const uint32_t removed = engine.AddObject(NewSegment(Vector2D(0, 5), Vector2D(30, 5)), 1, Vector2D());
    engine.RemoveObject(removed);
    engine.AddObject(new TileMap(), 1, Vector2D(3, 4));
    SetMaximumInterpolationValue(42);
    engine.Update(0.016f);
    const CollisionCounters counters = GetCollisionCounters();
    const auto bytes = Bytes([&](Core::File& f) { engine.Save(f); });

    engine.Clear();
    SetMaximumInterpolationValue(7);
    auto file = Reader(bytes);
    engine.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(Bytes([&](Core::File& f) { engine.Save(f); }), bytes);
    const CollisionCounters& restored = GetCollisionCounters();
    EXPECT_EQ(restored.layerNumber, counters.layerNumber);
    EXPECT_EQ(restored.staticCircleSerial, counters.staticCircleSerial);
    EXPECT_EQ(restored.staticLineSegmentSerial, counters.staticLineSegmentSerial);
    EXPECT_EQ(restored.tileMapSerial, counters.tileMapSerial);
    EXPECT_EQ(restored.maximumInterpolationValue, 42);
    // Emptied slots stay empty; the rest come back in their slots.
    EXPECT_EQ(engine.GetObject(MakeCollisionId(9536, 0, 0)), nullptr);
    EXPECT_NE(engine.GetDynamicObject(MakeCollisionId(9537, 0, 0)), nullptr);
    EXPECT_EQ(engine.GetDynamicObject(MakeCollisionId(9537, 0, 0))->slotIndex, 2);
    EXPECT_EQ(engine.GetLayer(1)->GetStaticLineSegment(2), nullptr);
    EXPECT_NE(engine.GetLayer(1)->GetTileMap(1), nullptr);
    // A loaded engine runs a pass (its objects wait for their actors).
    engine.Update(0.016f);
}

TEST_F(CollisionEngineTest, DamagedBlocksFailAndLeaveTheEngine) {
    ActorPointer actor = MakeActor({{{1, 1, 0}}});
    engine.AddLayer();
    DynamicObject* object = NewDynamic(actor.get());
    engine.AddObject(object, 0, Vector2D(10, 10));
    engine.AddObject(NewCircle(Vector2D(10, 10), 5), 0, Vector2D());
    engine.RemoveObject(engine.AddObject(NewDynamic(actor.get()), 0, Vector2D()));
    engine.Update(0.016f);
    const auto bytes = Bytes([&](Core::File& f) { engine.Save(f); });

    CollisionEngine target;
    target.AddLayer();
    const CollisionCounters targetBefore = GetCollisionCounters();
    // Every truncation fails and adds no layer.
    for (size_t size = 0; size + 1 < bytes.size(); size += 7) {
        auto in = Reader(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
        target.Load(in);
        ASSERT_TRUE(in.HasFailed()) << size;
        ASSERT_EQ(target.GetLayerCount(), 1) << size;
        ASSERT_EQ(GetCollisionCounters().staticCircleSerial, targetBefore.staticCircleSerial);
    }
    // Single bytes changed anywhere: no crash, and a failed load changes nothing.
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto damaged = bytes;
        damaged[i] ^= 0xA5;
        auto in = Reader(damaged);
        CollisionEngine scratch;
        scratch.Load(in);
        if (in.HasFailed()) {
            EXPECT_EQ(scratch.GetLayerCount(), 0) << i;
        } else {
            scratch.Update(0.016f);
            scratch.Save(*std::make_unique<Core::MemoryFile>());
        }
    }
}
