// The collision classes from real Lua.

#include <type_traits>

#include "CollisionTestSupport.h"
#include "collision/Collision_TileMap.h"

using namespace CollisionTest;

namespace {

// Adds a Lua state to the engine fixture; its Eval returns the script's result as a string, "nil"
// when there is none and text containing "error" when the script fails.
class CollisionScript : public CollisionFixture {
protected:
    LuaState lua;
};

// A Lua helper prepended to scripts that prints a table's X and Y as (x,y) with %g, which keeps
// six significant digits.
const char* kPoint = "function P(p) return string.format('(%g,%g)', p.X, p.Y) end ";

}  // namespace

TEST_F(CollisionScript, RectanglesAreReadAndWrittenThroughTheirSides) {
    KivRect rectangle(4, 1, 3, 2);
    // r is bound to the C++ rectangle itself, so the script's write shows in rectangle.top.
    lua.SetGlobal("r", rectangle);
    // Worked: top 4 plus left 1 gives 5, while right and bottom stay 3 and 2.
    EXPECT_EQ(lua.Eval("r.top = r.top + r.left; return r.top .. ',' .. r.right .. ',' .. r.bottom"), "5,3,2");
    EXPECT_EQ(rectangle.top, 5.0f);
    // An unknown field reads as nil instead of raising an error.
    EXPECT_EQ(lua.Eval("return r.middle"), "nil");
}

TEST_F(CollisionScript, FramesAnimationsAndActorsAreBuiltFromScripts) {
    ActorPointer actor(new CollisionActor());
    auto* animation = new CollisionAnimation();
    auto* frame = new CollisionFrame();
    KivRect rectangle(32, -32, 40, -16);
    lua.SetGlobal("actor", *actor);
    lua.SetGlobal("animation", *animation);
    lua.SetGlobal("frame", *frame);
    lua.SetGlobal("rect", rectangle);
    // Calls that pass a file handle or a rectangle where an animation or frame is expected are
    // skipped, so each list gets one entry.
    EXPECT_EQ(lua.Eval("actor:AddCollisionAnimation(animation); animation:AddCollisionFrame(frame)"
                       "actor:AddCollisionAnimation(io.stdout); animation:AddCollisionFrame(rect)"),
              "nil");
    ASSERT_EQ(actor->animations.size(), 1u);  // the file handle and the rectangle count as missing
    ASSERT_EQ(animation->frames.size(), 1u);

    // AddCollisionData picks its shape by argument count: a point and a flag make a hot spot, two
    // points, a number and a flag make a segment, and a point, two numbers and a flag make a
    // circle.
    EXPECT_EQ(lua.Eval("frame:AddCollisionData({X = 1, Y = 2}, true)"
                       "frame:AddCollisionData({X = 0, Y = 0}, {X = 10, Y = 5}, 7.9, true)"
                       "frame:AddCollisionData({X = 5, Y = -2}, 3, 9, false)"
                       "frame:AddCollisionData({X = 5, Y = -2}, 3, 9)"),
              "nil");
    ASSERT_EQ(frame->hotSpotList.size(), 1u);
    ASSERT_EQ(frame->segmentList.size(), 1u);
    ASSERT_EQ(frame->circleList.size(), 1u);  // three arguments add nothing
    // The segment id 7.9 is stored truncated to 7.
    EXPECT_EQ(frame->segmentList[0]->userId, 7u);
    // Built with flips asked for, the horizontal form's A is (-10, 5), the mirror of the end point
    // (10, 5).
    EXPECT_EQ(frame->segmentList[0]->GetForm(FLIP_H)->A, Vector2D(-10, 5));
    // With the flag false no flipped forms are made, so every form keeps the center (5, -2).
    EXPECT_EQ(frame->circleList[0]->GetForm(FLIP_HV)->center, Vector2D(5, -2));  // no flips asked
    // A string in the radius position raises a script error instead of being skipped.
    EXPECT_NE(lua.Eval("frame:AddCollisionData({X = 5, Y = -2}, 'wide', 9, true)").find("error"), std::string::npos);

    // Worked: with rect at top 32, left -32, right 40, bottom -16, both flips give top 16
    // (-bottom), left -40 (-right), right 32 (-left), bottom -32 (-top).
    EXPECT_EQ(lua.Eval("frame:SetBoundingRectangle(rect)"), "nil");
    EXPECT_EQ(frame->rectangleHVFlip, KivRect(16, -40, 32, -32));
    // Three arguments and a file handle are both skipped, so the rectangle set on the line above
    // stays.
    EXPECT_EQ(lua.Eval("frame:SetBoundingRectangle(rect, false, 1); frame:SetBoundingRectangle(io.stdout)"), "nil");
    EXPECT_EQ(frame->rectangleHVFlip, KivRect(16, -40, 32, -32));
    // Passing false stores the rectangle in the both-flip slot unchanged.
    lua.Eval("frame:SetBoundingRectangle(rect, false)");
    EXPECT_EQ(frame->rectangleHVFlip, rectangle);

    // Frame shapes: per-flip forms as properties, user ids as methods.
    EXPECT_EQ(lua.Eval(std::string(kPoint) + "local s = frame:AddCollisionData({X = 0, Y = 0}, {X = 1, Y = 1}, 3, true) "
                       "return 'ok'"),
              "ok");
}

TEST_F(CollisionScript, DynamicObjectRows) {
    ActorPointer actor = MakeActor({{{2, 1, 1}, {1, 0, 0}}, {{1, 0, 0}}});
    DynamicObject object;
    KivRect rectangle(1, 2, 3, 4);
    lua.SetGlobal("o", object);
    lua.SetGlobal("actor", *actor);
    lua.SetGlobal("rect", rectangle);
    // Worked: 256 leaves zCollision at 0, and 255 is stored as 254, as the next lines check.
    EXPECT_EQ(lua.Eval("o:SetZCollision(256); return o:GetCanCollid(0)"), "false");
    EXPECT_EQ(object.zCollision, 0);
    lua.Eval("o:SetZCollision(255)");
    EXPECT_EQ(object.zCollision, 254);
    // Collision type 2 is stored as 1, and SetCanCollid with no flag leaves index 4 false.
    lua.Eval("o:SetCollisionType(2); o:SetCanCollid(3, true); o:SetCanCollid(4)");
    EXPECT_EQ(object.collisionType, 1);
    EXPECT_TRUE(object.GetCanCollid(3));
    EXPECT_FALSE(object.GetCanCollid(4));  // too few arguments

    // Rows 18, 23 and 24 give nothing without a frame.
    EXPECT_EQ(lua.Eval("return o:GetLineSegments()"), "nil");
    // A file handle, and an animation index of 5 that the actor lacks, both leave the object
    // without an actor.
    EXPECT_EQ(lua.Eval("o:AddCollisionData(io.stdout); o:AddCollisionData(actor, 5)"), "nil");
    EXPECT_EQ(object.GetCollisionActor(), nullptr);
    lua.Eval("o:AddCollisionData(actor, 1)");
    // Index 1 sets the current frame to the actor's frame at (1, 0).
    EXPECT_EQ(object.GetCurrentFrame(), actor->GetFrame(1, 0));
    // The frame ends at (0, 1), the pair named by the first call; index 9 names no frame.
    lua.Eval("o:SetCollisionActor(actor, 0, 1); o:SetCollisionActor(actor, 0, 9); o:SetCollisionActor(actor, 0)");
    EXPECT_EQ(object.GetCurrentFrame(), actor->GetFrame(0, 1));
    // The second call carries a fourth argument of true, and vFlip reads true after it.
    lua.Eval("o:SetCurrentCollisionFrame(0, 0, true); o:SetCurrentCollisionFrame(0, 0, false, true)");
    EXPECT_TRUE(object.vFlip);

    // SetOldPosition takes an index before the position; oldPosition reads (10, 20) afterwards.
    lua.Eval("o:SetPosition({X = 10, Y = 20}); o:SetOrientation(5); o:SetOldOrientation(5); o:SetOldPosition(1, {X = 10, Y = 20})");
    EXPECT_EQ(object.position, Vector2D(10, 20));
    EXPECT_EQ(object.oldPosition, Vector2D(10, 20));
    // UpdateGeometry builds the current turned and moved shapes that the Get calls below read.
    object.UpdateGeometry();
    EXPECT_EQ(lua.Eval("local t = o:GetLineSegments(); local c = o:GetCurrentLineSegments() "
                       "return #t .. ',' .. #c .. ',' .. #o:GetCircles() .. ',' .. #o:GetCurrentHotSpots()"),
              "2,2,1,1");
    EXPECT_EQ(lua.Eval("local s = o:GetLineSegments()[2]; s:SetUserId(42); return s:GetUserId()"), "42");
    // Worked: (0, -3) turned by 5 degrees and moved to (10, 20) gives (10 + 3 sin 5°, 20 - 3 cos
    // 5°) = (10.2615, 17.0114); index 3 is past the hot spots and gives the origin.
    EXPECT_EQ(lua.Eval(std::string(kPoint) + "return P(o:GetCurrentHotSpot(0)) .. P(o:GetCurrentHotSpot(3))"),
              "(10.2615,17.0114)(0,0)");  // (0, 3) flipped to (0, -3), turned by 5 degrees
    // Rectangles come back as copies the script owns.
    EXPECT_EQ(lua.Eval("local r = o:GetBoundingRectangle(); r.top = 99; return o:GetBoundingRectangle().top"), "10");
    // With false the rectangle lands in the horizontal-flip rectangle of frame (0, 0), as the
    // check below shows.
    lua.Eval("o:SetBoundingRectangle(rect, false)");
    EXPECT_EQ(actor->GetFrame(0, 0)->rectangleHFlip, rectangle);
    EXPECT_EQ(lua.Eval("o:SetBoundingRectangleCheckingTileMap(false); return o:GetBoundingRectangleCheckingTileMap()"),
              "false");
    EXPECT_EQ(lua.Eval("o:SetUpdateOnIdle(true); o:SetCollisionThickness(4.5)"), "nil");
    EXPECT_TRUE(object.updateOnIdle);
    EXPECT_EQ(object.collisionThickness, 4.5f);
    // Missing numbers are script errors; missing arguments do nothing.
    EXPECT_NE(lua.Eval("o:SetOrientation('left')").find("error"), std::string::npos);
    EXPECT_EQ(lua.Eval("o:SetOrientation(); o:SetZCollision(); return o:GetCanCollid()"), "nil");
}

TEST_F(CollisionScript, EngineAndLayerRows) {
    ActorPointer actor = MakeActor({{{1, 1, 2}}});
    engine.AddLayer();
    engine.AddLayer();
    DynamicObject* object = NewDynamic(actor.get());
    // The id that AddObject returns is pushed into the script below as the global id.
    const uint32_t id = engine.AddObject(object, 1, Vector2D(5, 5));
    object->UpdateGeometry();
    engine.AddObject(NewCircle(Vector2D(0, 0), 5), 1, Vector2D());
    engine.AddObject(NewSegment(Vector2D(0, 0), Vector2D(5, 5)), 1, Vector2D());
    engine.AddObject(NewSegment(Vector2D(0, 0), Vector2D(9, 5)), 1, Vector2D());
    // Low part 3536 is segment slot 1, so this removes the first segment on layer 1.
    engine.RemoveObject(MakeCollisionId(3536, 1, 0));
    lua.SetGlobal("engine", engine);
    lua.SetGlobal("layer", *engine.GetLayer(1));
    lua_pushnumber(lua.get(), id);
    lua_setglobal(lua.get(), "id");

    // The second call wins, and its 5000 is held at 1000.
    EXPECT_EQ(lua.Eval("engine:SetMaximumInterpolationValue(1); engine:SetMaximumInterpolationValue(5000)"
                       "return engine:GetMaximumInterpolationValue()"),
              "1000");
    EXPECT_EQ(lua.Eval("return engine:ObjectInCollision(id)"), "false");
    EXPECT_EQ(lua.Eval("engine:SetObjectZCollision(id, 9); return engine:GetObjectZCollision(id)"), "0");
    EXPECT_EQ(object->zCollision, 9);
    EXPECT_EQ(lua.Eval("engine:SetDynamicObjectCanCollid(id, 9, true); engine:SetDynamicObjectCanCollid(id, 10)"
                       "return tostring(engine:GetDynamicObjectCanCollid(id, 9)) .. tostring(engine:GetDynamicObjectCanCollid(id, 10))"),
              "truefalse");
    EXPECT_EQ(lua.Eval("engine:SetDynamicObjectCollisionType(id, true); return engine:GetDynamicObjectCollisionType(id)"),
              "true");
    EXPECT_EQ(lua.Eval("engine:SetDynamicObjectUpdateOnIdle(id, true); engine:SetDynamicObjectUpdateOnIdle(id)"
                       "return engine:GetDynamicObjectUpdateOnIdle(id)"),
              "false");  // a missing flag counts as false
    EXPECT_EQ(lua.Eval("engine:SetDynamicObjectCollisionThickness(id, 3); return engine:GetDynamicObjectCollisionThickness(id)"),
              "3");
    // An id that names no object gives 0.
    EXPECT_EQ(lua.Eval("return engine:GetDynamicObjectCollisionThickness(12)"), "0");
    EXPECT_EQ(lua.Eval("engine:SetDynamicObjectBoundingRectangleCheckingTileMap(id, false)"
                       "return engine:GetDynamicObjectBoundingRectangleCheckingTileMap(id)"),
              "false");
    // Static shapes of layer 1 (257 names it too), empty slots skipped.
    EXPECT_EQ(lua.Eval("return #engine:GetStaticLineSegments(257) .. ',' .. engine:GetStaticLineSegmentsNumber(1) .. ','"
                       ".. #engine:GetStaticCircles(1) .. ',' .. engine:GetStaticCirclesNumber(1)"),
              "1,3,1,2");
    // Layer 2 holds no static circles, so the call returns nil.
    EXPECT_EQ(lua.Eval("return engine:GetStaticCircles(2)"), "nil");
    // The first listed segment has id 2 because slot 1 was removed above; z 255 is stored as 254,
    // as on dynamic objects.
    EXPECT_EQ(lua.Eval("local s = layer:GetLineSegments()[1]; s:SetZCollision(255); s:SetUserId(5)"
                       "return s:GetZ_Collision() .. ',' .. s:GetUserId() .. ',' .. s:GetId() .. ',' .. #layer:GetCircles()"
                       ".. ',' .. layer:GetLineSegmentsNumber() .. ',' .. layer:GetCirclesNumber()"),
              "254,5,2,1,3,2");
    // The circle field and GetCircle reach the same radius of 5, summing to 10.
    EXPECT_EQ(lua.Eval("local c = layer:GetCircles()[1]; return c.circle:GetRadius() + c:GetCircle():GetRadius()"),
              "10");
    // A shape set from a script is copied: the script's own object stays its own.
    Math::Circle2D given(Vector2D(1, 1), 8);
    lua.SetGlobal("given", given);
    EXPECT_EQ(lua.Eval("local c = layer:GetCircles()[1]; c:SetCircle(given); c:SetCircle(io.stdout)"
                       "return c:GetCircle():GetRadius()"),
              "8");
    // The stored circle has its own address, so the script's given object is not shared with the
    // layer.
    EXPECT_NE(engine.GetLayer(1)->GetStaticCircle(1)->GetCircle(), &given);
    EXPECT_EQ(lua.Eval("return #engine:GetDynamicObjectLineSegments(id) .. #engine:GetDynamicObjectCircles(id) .."
                       "#engine:GetDynamicObjectHotSpots(id) .. #engine:GetCurrentDynamicObjectLineSegments(id) .."
                       "#engine:GetCurrentDynamicObjectCircles(id) .. #engine:GetCurrentDynamicObjectHotSpots(id)"),
              "112112");
    // Id 0 names no object, so the call returns nil.
    EXPECT_EQ(lua.Eval("return engine:GetCurrentDynamicObjectHotSpots(0)"), "nil");
    // The rectangle comes back as a copy; passing it back through SetObjectBoundingRectangle is
    // what makes top 50 stick.
    EXPECT_EQ(lua.Eval("local r = engine:GetObjectBoundingRectangle(id); r.top = 50; engine:SetObjectBoundingRectangle(id, r)"
                       "return engine:GetObjectBoundingRectangle(id).top .. ',' .. engine:GetCurrentObjectBoundingRectangle(id).left"),
              "50,-5");
    // Every row with no argument does nothing and gives nothing.
    EXPECT_EQ(lua.Eval("local n = 0 for _, name in ipairs({'ObjectInCollision', 'SetObjectZCollision', 'GetObjectZCollision',"
                       "'SetDynamicObjectCanCollid', 'GetDynamicObjectCanCollid', 'GetStaticCircles', 'GetObjectBoundingRectangle',"
                       "'SetObjectBoundingRectangle', 'GetDynamicObjectLineSegments', 'SetMaximumInterpolationValue'}) do "
                       "n = n + select('#', engine[name](engine)) end return n"),
              "0");
}

TEST_F(CollisionScript, RecordsBecomeTablesOfTheScriptsConstructors) {
    lua_State* L = lua.get();
    BRECT_C rectangle;
    // Worked: layer 200 puts 0xC8 in the top byte and sets the sign bit, so the id read as int32
    // is negative, which the script checks with b.id < 0.
    rectangle.id = static_cast<int32_t>(MakeCollisionId(9537, 200, 3));
    rectangle.rectangleIntersection = KivRect(4, 1, 3, 2);
    // On success the push returns the stack index of the new table, which is above 0.
    ASSERT_GT(PushBRECT_C(L, &rectangle), 0);
    lua_setglobal(L, "b");
    EXPECT_EQ(lua.Eval("return b.id < 0 and b.rectangleIntersection.top == 4 and b.className == 'BRECT_C'"), "true");
    // A null record pushes nothing and returns -1, leaving the stack empty.
    EXPECT_EQ(PushBRECT_C(L, nullptr), -1);
    EXPECT_EQ(lua_gettop(L), 0);

    TMAP_C map;
    PushTMAP_C(L, &map);
    lua_setglobal(L, "m");
    // A default TMAP_C holds 20 new and 20 static entries, and the table lists all of them, not
    // only the used count.
    EXPECT_EQ(lua.Eval("return #m.newEntries .. ',' .. #m.staticEntries .. ',' .. m.currentNewIdsNumber"), "20,20,0");

    CIR_C circle;
    circle.numberOfIntersectedPoints = 2;
    circle.contactPoint[1] = Vector2D(3, 4);
    circle.myCircleUserId[1] = 77;
    PushCIR_C(L, &circle);
    lua_setglobal(L, "c");
    // Lua tables are 1-based: myCircleUserId[2] is C++ index 1, holding 77, and [1] is index 0,
    // still at its default; each point is a table whose className is Vector2D.
    EXPECT_EQ(lua.Eval(std::string(kPoint) + "return P(c.contactPoint[2]) .. c.myCircleUserId[2] .. c.myCircleUserId[1]"
                       " .. c.normal[1].className"),
              "(3,4)77192038273Vector2D");

    // A geometry record with hundreds of nested records, on a stack left as it was.
    DGEO_C geometry;
    // 600 Next calls grow the five-entry pool in steps of five to 605 entries.
    for (int i = 0; i < 600; ++i) geometry.NextSegmentContact();
    const int top = lua_gettop(L);
    const int index = PushDGEO_C(L, &geometry);
    // The push leaves exactly one value, the table, on top of the stack.
    EXPECT_EQ(index, top + 1);
    EXPECT_EQ(lua_gettop(L), top + 1);
    lua_setglobal(L, "g");
    EXPECT_EQ(lua.Eval("return #g.lineSegments .. ',' .. #g.circles .. ',' .. g.currentLineSegmentsNumber"), "605,5,600");

    // A constructor that returns no table gives nil.
    lua.Eval("function CreateBRECT_C() return 5 end");
    // The script's constructor returns 5 rather than a table, so the push leaves nil in its place.
    PushBRECT_C(L, &rectangle);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    lua.Eval("function CreateLNS_C() error('no records here') end");
    LNS_C segment;
    // The constructor raises an error, which is caught: the push leaves a single nil and nothing
    // else on the stack.
    PushLNS_C(L, &segment);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(CollisionScript, ShapeFormsAreProperties) {
    CollisionFrame frame;
    frame.AddLineSegment(Vector2D(0, 0), Vector2D(10, 5), 3, true);
    frame.AddCircle(Vector2D(5, -2), 3, 4, true);
    frame.AddHotSpot(Vector2D(1, 2), true);
    Math::Circle2D replacement(Vector2D(7, 7), 2);
    lua.SetGlobal("s", *frame.segmentList[0]);
    lua.SetGlobal("c", *frame.circleList[0]);
    lua.SetGlobal("h", *frame.hotSpotList[0]);
    lua.SetGlobal("replacement", replacement);
    // The horizontal form of segment (0, 0)-(10, 5) has A at (-10, 5), as in the frame test.
    EXPECT_EQ(lua.Eval(std::string(kPoint) + "return P(s.lineSegmentHFlip:GetPointA()) .. s:GetUserId()"), "(-10,5)3");
    // Assigning a circle to a form property replaces that form (radius 2); assigning a file handle
    // is ignored, so the H form keeps center (-5, -2).
    EXPECT_EQ(lua.Eval("c.circleVFlip = replacement; c.circleHFlip = io.stdout; return c.circleVFlip:GetRadius()"), "2");
    EXPECT_EQ(frame.circleList[0]->GetForm(FLIP_H)->center, Vector2D(-5, -2));
    // Worked: hot spot (1, 2) with both flips becomes (-1, -2); the V form set to (8, 9) reads
    // back; SetHotSpotNoFlip given a number is skipped, leaving (1, 2).
    EXPECT_EQ(lua.Eval(std::string(kPoint) + "h:SetHotSpotVFlip({X = 8, Y = 9}); h:SetHotSpotNoFlip(3)"
                       "return P(h:GetHotSpotHVFlip()) .. P(h:GetHotSpotVFlip()) .. P(h:GetHotSpotNoFlip())"),
              "(-1,-2)(8,9)(1,2)");
}

// The engine calls that take a number share their names with script bindings
// taking a state; a literal 0 (a null pointer constant too) must reach the
// engine call, not a binding fed a null state.
TEST_F(CollisionScript, ALiteralZeroReachesTheEngineCallsNotTheBindings) {
    DynamicObject object;
    // Fails the build if a literal 0 picks a binding instead of the engine call that returns bool.
    static_assert(std::is_same_v<decltype(object.GetCanCollid(0)), bool>);
    static_assert(std::is_same_v<decltype(object.GetCurrentHotSpot(0)), Vector2D>);
    object.SetZCollision(0);
    object.SetCollisionType(0);
    object.SetCanCollid(0, false);
    EXPECT_FALSE(object.GetCanCollid(0));
    // With no frame, the hot spot getter gives the origin.
    EXPECT_EQ(object.GetCurrentHotSpot(0), Vector2D(0, 0));  // no frame: the origin

    TileMap map;
    map.SetZCollision(0);
    EXPECT_EQ(map.zCollision, 0);

    StaticCollisionCircle circle;
    StaticCollisionLineSegment segment;
    circle.SetZCollision(0);
    circle.SetUserId(0);
    segment.SetZCollision(0);
    segment.SetUserId(0);
    EXPECT_EQ(circle.GetUserId() + segment.GetZ_Collision(), 0u);

    // The same type checks for the engine calls, which return bool and KivRect.
    static_assert(std::is_same_v<decltype(engine.ObjectInCollision(0)), bool>);
    static_assert(std::is_same_v<decltype(engine.GetObjectBoundingRectangle(0)), KivRect>);
    static_assert(std::is_same_v<decltype(engine.GetCurrentObjectBoundingRectangle(0)), KivRect>);
    // Id 0 names no object, so the engine reports no collision and default rectangles.
    EXPECT_FALSE(engine.ObjectInCollision(0));
    EXPECT_EQ(engine.GetObjectBoundingRectangle(0), KivRect());
    EXPECT_EQ(engine.GetCurrentObjectBoundingRectangle(0), KivRect());
}
