// Sprites in a running game: the collision displays and their lifetime,
// saved blocks and saved contacts, clones, and the "Sprite" rows in real Lua.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "collision/Collision_CollisionRecords.h"
#include "core/Core_File.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "engine/Engine_TransformationGroup.h"
#include "framework/Brimwork_Circle.h"
#include "framework/Brimwork_Line.h"
#include "renderer/Renderer_ITexture.h"
#include "script/Lua_ScriptTable.h"
#include "support/TestSupport_LuaState.h"
#include "support/TestSupport_Streams.h"

namespace {

using Brimwork::Circle;
using Brimwork::Line;
using Brimwork::Sprite;
using Brimwork::SpriteAnimation;
using Core::SmartPointer;

using TestSupport::Bytes;

// Each axis is compared within 1e-4 rather than exactly, because points reach the display objects
// through position and frame transforms; `what` labels whichever axis fails.
void ExpectPoint(const Math::Vector2D& actual, const Math::Vector2D& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Unlike ExpectPoint, every channel must match exactly, so a colour passed to a setter has to come
// back through the getter, a clone or a save and load without any change.
void ExpectColour(const Math::Color& actual, const Math::Color& expected, const std::string& what) {
    EXPECT_EQ(actual.r, expected.r) << what;
    EXPECT_EQ(actual.g, expected.g) << what;
    EXPECT_EQ(actual.b, expected.b) << what;
    EXPECT_EQ(actual.a, expected.a) << what;
}

// Adds helpers on top of the shared sprite world for building the two-cell animations, for sprites
// inside or outside the layer, and for save and reload round trips; sprites outside the layer are
// kept in `loose` until TearDown.
class Brimwork_SpriteInGame : public SpriteTest::SpriteWorld {
protected:
    // A sheet of two 16-pixel cells; the animation names "A" (frames 0 and
    // 1) and, with two, "B" (its one frame).
    std::vector<SmartPointer<SpriteAnimation>> Animations(int count) {
        // The engine's own form of the path, as the game's builders give it.
        const std::string path = folder.EnginePath("two.png");
        // The file is written under its plain path while the animation is given the engine's form
        // of that path. The red channel is 100 times the column, so cell 0 gives (0, 50, 50) and
        // cell 1 gives (100, 50, 50) and the two frames can be told apart.
        SpriteTest::WriteSheet(folder.File("two.png"), 2, 1, 16, [](int32_t c, int32_t) {
            return SpriteTest::Colour{static_cast<uint8_t>(100 * c), 50, 50, 255};
        });
        std::vector<SmartPointer<SpriteAnimation>> list;
        // Two delays on a 2 x 1 grid give frames 0 and 1 with delays 0.5 and 0.25. The script rows
        // rely on this: GetFrameDelay(0, 1) is 0.25 and GetCurrentFrameDelay on frame 0 is 0.5.
        list.emplace_back(new SpriteAnimation(Core::String(path), 2, 1, {0.5f, 0.25f}));
        list.back()->SetAnimationName("A");
        if (count > 1) {
            // Only one delay is given, so "B" has a single frame (cell 0). That is why
            // GetFramesCount(1) is 1 and why selecting "B" leaves the frame index at 0.
            list.emplace_back(new SpriteAnimation(Core::String(path), 2, 1, {2.0f}));
            list.back()->SetAnimationName("B");
        }
        // The smart pointers go back to the caller, and the caller keeps the list alive while it
        // builds the Sprite from the raw pointers.
        return list;
    }

    // A sprite in no layer: its saved block then carries no layer, and
    // the test runs its update itself.
    Sprite* LooseSprite(int animations = 1) {
        std::vector<SmartPointer<SpriteAnimation>> list = Animations(animations);
        std::vector<SpriteAnimation*> raw;
        for (const auto& a : list) raw.push_back(a.Get());
        // No layer holds this sprite, so the `loose` list keeps it alive and hands back a raw
        // pointer that stays valid until TearDown.
        loose.emplace_back(new Sprite(raw));
        return loose.back().Get();
    }
    void Step(Sprite& sprite) {
        // A loose sprite gets no update from the layer, so its own update runs here with a 0.03
        // step before Frame runs the world's collision pass and drawing.
        sprite.UpdateInternal(0.03f);
        Frame();
    }

    // Reads a saved sprite back into a new one of the same game, where its
    // collision object is the saved sprite's own.
    static SmartPointer<Sprite> Reload(const Core::MemoryFile& saved) {
        // The reader gets its own view of the saved bytes, so `saved` can still be compared or
        // read again after this load.
        Core::MemoryFile reader(saved.GetBuffer().GetData(), saved.GetBuffer().GetSize());
        SmartPointer<Sprite> loaded(Core::ReadObjectOf<Sprite>(reader));
        // No failure and no bytes left over means the reader consumed exactly what the writer
        // produced; any field read twice or skipped would show up here.
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(reader.GetRemaining(), 0);
        return loaded;
    }
    // Hands the collision object back to the original before the copy goes,
    // so the copy neither removes it nor stays its owner.
    static void Forget(SmartPointer<Sprite>& loaded, Sprite& original) {
        // A read that failed gives a null pointer, which has nothing to hand back.
        if (!loaded) return;
        if (Collision2D::DynamicObject* dynamic = loaded->GetDynamicObject()) dynamic->SetOwner(&original);
        // These steps all come before Release so that when the copy is destroyed it holds no
        // collision id and is attached to nothing.
        loaded->SetCollisionId(0);
        loaded->Detach();
        loaded.Release();
    }

    void TearDown() override {
        // Loose sprites are detached and dropped before the base TearDown runs, so they go while
        // the world they were built in still exists.
        for (auto& sprite : loose) sprite->Detach();
        loose.clear();
        SpriteWorld::TearDown();
    }

    std::vector<SmartPointer<Sprite>> loose;

    // Unlike LooseSprite, the layer takes the sprite, and the returned pointer stays valid for as
    // long as the layer keeps it.
    Sprite* AddSprite(int animations = 1) {
        std::vector<SmartPointer<SpriteAnimation>> list = Animations(animations);
        std::vector<SpriteAnimation*> raw;
        for (const auto& a : list) raw.push_back(a.Get());
        auto* sprite = new Sprite(raw);
        layer->AddGameObject(sprite);
        return sprite;
    }
};

// ---------------------------------------------------------- collision display

TEST_F(Brimwork_SpriteInGame, DisplayObjectsFollowTheCollisionFrameAndLeaveWithTheirSprite) {
    // Two different colours let each check tell a segment line apart from a bounding-rectangle
    // edge.
    const Math::Color geometryColour(1.0f, 0.5f, 0.0f, 1.0f);
    const Math::Color rectangleColour(0.0f, 0.5f, 1.0f, 1.0f);
    Sprite* sprite = AddSprite();
    // Frame 0: three segments and a circle; frame 1: two segments, two circles.
    Collision2D::DynamicObject* dynamic = GiveCollision(*sprite, AddActor(SpriteTest::MakeActor({3, 2}, {1, 2})));
    ASSERT_NE(dynamic, nullptr);
    // A z order of 0.5 lets every display line be checked at 0.5 + DISPLAY_Z_OFFSET.
    sprite->SetZOrder(0.5f);
    sprite->SetCollisionDataColor(geometryColour);
    sprite->SetBoundingRectangleColor(rectangleColour);
    sprite->SetVisibleCollisionData(true);
    sprite->SetVisibleBoundingRectangle(true);
    // The displays show the shapes that the last collision pass placed.
    for (int i = 0; i < 3; ++i) Frame();

    // ASSERT_GE is used instead of equality because line objects left over from an earlier frame
    // can outnumber the segments shown now, as happens after the move below. Only the first
    // `segments` lines and the first `circles` circles are compared with the dynamic object's
    // world shapes.
    auto expectShown = [&](size_t segments, size_t circles, const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_GE(sprite->GetLineObjects().size(), segments);
        EXPECT_EQ(sprite->GetLineCount(), static_cast<int32_t>(segments));
        EXPECT_EQ(sprite->GetCircleCount(), static_cast<int32_t>(circles));
        for (size_t i = 0; i < segments; ++i) {
            const Line& line = *sprite->GetLineObjects()[i];
            ExpectPoint(line.GetStart(), dynamic->currentWorldLineSegments[i].A, "segment start");
            ExpectPoint(line.GetEnd(), dynamic->currentWorldLineSegments[i].B, "segment end");
            ExpectColour(line.GetModulationColor(), geometryColour, "segment colour");
            EXPECT_EQ(line.GetZOrder(), 0.5f + Sprite::DISPLAY_Z_OFFSET);
            EXPECT_EQ(line.GetLayer(), layer);
            EXPECT_TRUE(line.GetVisible());
        }
        for (size_t i = 0; i < circles; ++i) {
            const Circle& circle = *sprite->GetCircleObjects()[i];
            EXPECT_EQ(circle.GetRadius(), dynamic->currentWorldCircles[i].radius);
            ExpectPoint(circle.GetPosition(), dynamic->currentWorldCircles[i].center, "circle centre");
            EXPECT_EQ(circle.GetLayer(), layer);
        }
        const Collision2D::KivRect r = dynamic->GetCurrentBoundingRectangle();
        // The four edges run clockwise (top, right, bottom, left), and each edge starts where the
        // one before it ends, so GetRectangleLine(0..3) must follow that order.
        const Math::Vector2D corners[4][2] = {{{r.left, r.top}, {r.right, r.top}},
                                              {{r.right, r.top}, {r.right, r.bottom}},
                                              {{r.right, r.bottom}, {r.left, r.bottom}},
                                              {{r.left, r.bottom}, {r.left, r.top}}};
        for (int32_t edge = 0; edge < 4; ++edge) {
            Line* line = sprite->GetRectangleLine(edge);
            ASSERT_NE(line, nullptr) << "edge " << edge;
            ExpectPoint(line->GetStart(), corners[edge][0], "edge start " + std::to_string(edge));
            ExpectPoint(line->GetEnd(), corners[edge][1], "edge end " + std::to_string(edge));
            ExpectColour(line->GetModulationColor(), rectangleColour, "edge colour");
        }
    };
    // Frame 0 of the actor has three segments and one circle, so three lines, one circle and four
    // edges are expected.
    expectShown(3, 1, "frame 0 at the origin");
    EXPECT_EQ(sprite->GetLineObjects().size(), 3u);
    // 2 is the camera plus the sprite, followed by three segment lines, one circle and four
    // rectangle edges, for ten objects in the layer.
    EXPECT_EQ(layer->GetGameObjectsCount(), 2 + 3 + 1 + 4);

    // Another place and a frame with fewer segments: the first two lines
    // move, the third keeps its last placement; a second circle is made.
    const Math::Vector2D thirdStart = sprite->GetLineObjects()[2]->GetStart();
    sprite->SetPositionXY(40.0f, -20.0f);
    // Frame 1 of the actor has two segments and two circles, which are placed at the new position
    // once the frames below have run.
    sprite->SetCurrentFrameIndex(1, true);
    for (int i = 0; i < 3; ++i) Frame();
    expectShown(2, 2, "frame 1 moved");
    // The third line object is kept rather than destroyed, so the list stays at three while only
    // two segments are shown.
    EXPECT_EQ(sprite->GetLineObjects().size(), 3u);
    ExpectPoint(sprite->GetLineObjects()[2]->GetStart(), thirdStart, "left-over segment");
    // The only change is one more circle: 2 + 3 + 2 + 4 = 11 objects.
    EXPECT_EQ(layer->GetGameObjectsCount(), 2 + 3 + 2 + 4);

    // Off destroys the geometry display at once; the objects leave the
    // layer at its next update.
    const SmartPointer<Line> firstLine = sprite->GetLineObjects()[0];
    sprite->SetVisibleCollisionData(false);
    EXPECT_TRUE(sprite->GetLineObjects().empty());
    EXPECT_TRUE(sprite->GetCircleObjects().empty());
    EXPECT_EQ(sprite->GetLineCount(), 0);
    // The line is only marked for destruction here, so holding `firstLine` keeps it readable after
    // the sprite drops it.
    EXPECT_TRUE(firstLine->IsDestroyPending());
    Frame();
    // What remains is the camera, the sprite and the four rectangle edges, which do not depend on
    // the geometry switch.
    EXPECT_EQ(layer->GetGameObjectsCount(), 2 + 4);

    // The rectangle lines leave with their sprite.
    const SmartPointer<Line> edge = sprite->GetRectangleLine(0);
    // The edge is held in a SmartPointer so that it can still be asked whether it was destroyed
    // after the layer lets it go.
    sprite->Destroy();
    Frame();
    Frame();
    EXPECT_TRUE(edge->IsDestroyed());
    EXPECT_EQ(layer->GetGameObjectsCount(), 1);  // the camera
}

TEST_F(Brimwork_SpriteInGame, WithoutAnActorIndexNoDisplayIsShownButTheCollisionFrameIsStillSelected) {
    Sprite* sprite = AddSprite(2);
    // An actor index of -1 gives a collision object with no actor, so no shapes are available to
    // display.
    Collision2D::DynamicObject* dynamic = GiveCollision(*sprite, -1);
    ASSERT_NE(dynamic, nullptr);
    sprite->SetVisibleCollisionData(true);
    sprite->SetVisibleBoundingRectangle(true);
    // "B" has a single frame, so choosing animation 1 leaves the frame index at 0, which the
    // dynamic object has to mirror.
    sprite->SetCurrentAnimationIndex(1, false);
    sprite->SetFlipHorizontal(true);
    Frame();
    Frame();
    EXPECT_TRUE(sprite->GetLineObjects().empty());
    EXPECT_EQ(sprite->GetRectangleLine(0), nullptr);
    // Both displays were switched on, yet the layer still holds only the camera and the sprite.
    EXPECT_EQ(layer->GetGameObjectsCount(), 2);
    // The collision object still tracks the animation, frame and flips, even though there are no
    // shapes to draw for them.
    EXPECT_EQ(dynamic->animationIndex, 1);
    EXPECT_EQ(dynamic->frameIndex, 0);
    EXPECT_TRUE(dynamic->hFlip);
    EXPECT_FALSE(dynamic->vFlip);
}

TEST_F(Brimwork_SpriteInGame, AClonedSpriteStartsWithoutDisplayObjectsAndBuildsItsOwn) {
    Sprite* sprite = AddSprite();
    GiveCollision(*sprite, AddActor(SpriteTest::MakeActor({2})));
    sprite->SetVisibleCollisionData(true);
    sprite->SetVisibleBoundingRectangle(true);
    sprite->SetCollisionDataColor(Math::Color(0.25f, 0.5f, 0.75f, 1.0f));
    sprite->SetCurrentFrameIndex(1, true);
    sprite->SetLoop(false);
    sprite->SetLifeTime(3.0f);
    for (int i = 0; i < 2; ++i) Frame();
    ASSERT_EQ(sprite->GetLineObjects().size(), 2u);

    // CreateInstance returns a copy that is in no layer. It is added by hand below so the test can
    // check what it starts with first.
    auto* clone = static_cast<Sprite*>(sprite->CreateInstance());
    EXPECT_NE(clone->GetID(), sprite->GetID());
    // A nonzero id that differs from the original's means the clone got its own collision object
    // rather than sharing one.
    EXPECT_NE(clone->GetCollisionId(), 0u);
    EXPECT_NE(clone->GetCollisionId(), sprite->GetCollisionId());
    EXPECT_NE(clone->GetNode(), sprite->GetNode());
    EXPECT_EQ(clone->GetCollisionActorIndex(), sprite->GetCollisionActorIndex());
    EXPECT_TRUE(clone->GetVisibleCollisionData());
    EXPECT_TRUE(clone->GetVisibleBoundingRectangle());
    EXPECT_EQ(clone->GetCollisionDataColor().b, 0.75f);
    EXPECT_EQ(clone->GetCurrentFrameIndex(), 1u);
    EXPECT_FALSE(clone->GetLoop());
    // Display objects are not copied over; a clone that shared them would move the original's
    // lines.
    EXPECT_TRUE(clone->GetLineObjects().empty());
    EXPECT_EQ(clone->GetRectangleLine(0), nullptr);
    layer->AddGameObject(clone);
    // Once the clone is in the layer, two updates let it build two segment lines of its own,
    // separate from the original's.
    for (int i = 0; i < 2; ++i) Frame();
    ASSERT_EQ(clone->GetLineObjects().size(), 2u);
    EXPECT_NE(clone->GetLineObjects()[0].Get(), sprite->GetLineObjects()[0].Get());
    EXPECT_NE(clone->GetRectangleLine(0), sprite->GetRectangleLine(0));
}

// ---------------------------------------------------------------- saved blocks

TEST_F(Brimwork_SpriteInGame, ASpriteBlockComesBackFieldForFieldAndSavesTheSameBytes) {
    // A loose sprite with two animations, so the saved block carries no layer and the name "B" can
    // be checked after loading.
    Sprite* sprite = LooseSprite(2);
    const int32_t actor = AddActor(SpriteTest::MakeActor({2, 1}, {1, 1}));
    GiveCollision(*sprite, actor);
    sprite->SetVisibleCollisionData(true);
    sprite->SetVisibleBoundingRectangle(true);
    sprite->SetCollisionDataColor(Math::Color(0.125f, 0.25f, 0.5f, 0.75f));
    sprite->SetBoundingRectangleColor(Math::Color(1.0f, 1.0f, 0.0f, 1.0f));
    // Three steps on frame 0 build the displays from its two segments and one circle.
    for (int i = 0; i < 3; ++i) Step(*sprite);
    ASSERT_EQ(sprite->GetLineObjects().size(), 2u);
    // From here on every saved field is set away from its default, so any field lost in the round
    // trip would fail the checks below.
    sprite->SetCurrentAnimationIndex(0, false);
    // Frame 1 is chosen after the last step, so the displays still show frame 0's shapes; that is
    // why the loaded line count is 2 and the circle count is 1.
    sprite->SetCurrentFrameIndex(1, true);
    sprite->SetFlipHorizontal(true);
    sprite->SetFlipVertical(false);
    sprite->SetLoop(false);
    sprite->SetAnimationSpeed(1.5f);
    sprite->GetNode()->Pause();
    sprite->GetNode()->SetHUDObject(true);

    Core::MemoryFile first;
    first.WriteObject(sprite);
    ASSERT_FALSE(first.HasFailed());
    // Reload also checks that the whole block was consumed.
    SmartPointer<Sprite> loaded = Reload(first);
    ASSERT_TRUE(loaded);

    Engine::Sprite* node = loaded->GetNode();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->GetAnimationsCount(), 2);
    EXPECT_EQ(node->GetAnimation(1)->GetName(), "B");
    EXPECT_EQ(node->GetAnimation(0)->GetFramesCount(), 2);
    EXPECT_EQ(node->GetAnimation(0)->GetFrame(1).delay, 0.25f);
    EXPECT_EQ(node->GetAnimation(0)->GetFrameWidth(), 16);
    // Pictures come back by file name from the game's animations folder.
    ASSERT_TRUE(node->GetAnimation(0)->GetTexture());
    // The file name is rebuilt from the game directory, the animations folder and the file's base
    // name, not from the path that was saved.
    EXPECT_EQ(node->GetAnimation(0)->GetTexture()->GetFileName(),
              game->GetDirectory() + "\\Resources\\Animations\\two.png");
    // The loaded engine node hangs under the loaded sprite's transformation node.
    EXPECT_EQ(node->parent, static_cast<Engine::Node*>(loaded->GetTransformationNode()));
    EXPECT_EQ(loaded->GetCurrentAnimationIndex(), 0u);
    EXPECT_EQ(loaded->GetCurrentFrameIndex(), 1u);
    EXPECT_TRUE(loaded->GetFlipHorizontal());
    EXPECT_FALSE(loaded->GetFlipVertical());
    EXPECT_FALSE(loaded->GetLoop());
    EXPECT_EQ(loaded->GetAnimationSpeed(), 1.5f);
    EXPECT_TRUE(node->IsPaused());
    EXPECT_FALSE(node->IsPlaying());
    EXPECT_TRUE(node->IsHUDObject());
    EXPECT_EQ(loaded->GetCollisionActorIndex(), actor);
    EXPECT_TRUE(loaded->GetVisibleCollisionData());
    EXPECT_TRUE(loaded->GetVisibleBoundingRectangle());
    EXPECT_EQ(loaded->GetLineCount(), 2);
    EXPECT_EQ(loaded->GetCircleCount(), 1);
    ExpectColour(loaded->GetCollisionDataColor(), Math::Color(0.125f, 0.25f, 0.5f, 0.75f), "geometry colour");
    ASSERT_EQ(loaded->GetLineObjects().size(), 2u);
    ASSERT_EQ(loaded->GetCircleObjects().size(), 1u);
    ExpectPoint(loaded->GetLineObjects()[1]->GetEnd(), sprite->GetLineObjects()[1]->GetEnd(), "loaded segment");
    // The rectangle display is not saved: the initial colour, no lines.
    ExpectColour(loaded->GetBoundingRectangleColor(), Math::Color(0.0f, 0.0f, 0.0f, 1.0f), "rectangle colour");
    EXPECT_EQ(loaded->GetRectangleLine(0), nullptr);
    // The loaded sprite owns its collision object again, on the saved actor,
    // whose world shapes are not added a second time.
    Collision2D::DynamicObject* dynamic = loaded->GetDynamicObject();
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->GetOwner(), loaded.Get());
    // The actor is looked up again in the game's list by the saved index.
    EXPECT_EQ(dynamic->GetCollisionActor(), game->GetCollisionAssets()[static_cast<size_t>(actor)]);
    // Two segments and one circle match what was saved, not twice that number.
    EXPECT_EQ(dynamic->currentWorldLineSegments.size(), 2u);
    EXPECT_EQ(dynamic->currentWorldCircles.size(), 1u);

    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    // Saving the loaded sprite must give the same bytes as the first save, which shows that every
    // saved field was restored.
    EXPECT_EQ(Bytes(first), Bytes(second));
    // The loaded copy shares the original's collision object, so it is handed back before the copy
    // is released.
    Forget(loaded, *sprite);
}

TEST_F(Brimwork_SpriteInGame, LoadedBlocksAttachOnlyAnActorOfTheGamesList) {
    // There is one actor in the list, so 0 is the only valid index.
    AddActor(SpriteTest::MakeActor({1}));
    struct Case {
        int32_t index;
        bool attached;
    } cases[] = {{0, true}, {-1, false}, {1, false}, {1000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Sprite* sprite = LooseSprite();
        // The collision object starts with no actor, and the index set next is stored without
        // attaching anything.
        GiveCollision(*sprite, -1);
        sprite->SetCollisionActorIndex(c.index);
        Core::MemoryFile saved;
        saved.WriteObject(sprite);
        // The same collision object, without an actor, receives the load.
        SmartPointer<Sprite> loaded = Reload(saved);
        ASSERT_TRUE(loaded);
        // The index comes back as it was saved, even when the load could not attach that actor.
        EXPECT_EQ(loaded->GetCollisionActorIndex(), c.index);
        // The original's dynamic object is the one checked, since the load works on that shared
        // object.
        EXPECT_EQ(sprite->GetDynamicObject()->GetCollisionActor() != nullptr, c.attached);
        Forget(loaded, *sprite);
    }
}

TEST_F(Brimwork_SpriteInGame, DamagedSpriteBlocksFailTheStreamAndLeaveNoHalfSprite) {
    Sprite* sprite = LooseSprite(2);
    GiveCollision(*sprite, AddActor(SpriteTest::MakeActor({1}, {1})));
    sprite->SetVisibleCollisionData(true);
    for (int i = 0; i < 2; ++i) Step(*sprite);
    Core::MemoryFile saved;
    saved.WriteObject(sprite);
    const std::vector<uint8_t> bytes = Bytes(saved);
    // Every fifth prefix length from 0 up is tried; each cut block must fail the stream and give
    // back no sprite at all.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        Core::MemoryFile reader(bytes.data(), static_cast<int32_t>(cut));
        SmartPointer<Sprite> loaded(Core::ReadObjectOf<Sprite>(reader));
        EXPECT_TRUE(reader.HasFailed()) << cut;
        EXPECT_FALSE(loaded) << cut;
    }
    // Counts and indices out of range: whatever loads can be updated.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 11) {
        std::vector<uint8_t> damaged = bytes;
        // Three bytes are overwritten at each offset, so whatever count or index lies there
        // becomes a large value.
        damaged[at] = damaged[at + 1] = damaged[at + 2] = 0x7F;
        Core::MemoryFile reader(damaged.data(), static_cast<int32_t>(damaged.size()));
        SmartPointer<Sprite> loaded(Core::ReadObjectOf<Sprite>(reader));
        // Only loads that succeed are of interest here; a failed read is allowed.
        if (!loaded) continue;
        // Both the sprite's update and the engine node's update have to cope with the damaged
        // counts and indices.
        loaded->UpdateInternal(0.03f);
        loaded->GetNode()->Update(0.03f);
        Forget(loaded, *sprite);
    }
    // A negative speed in the stream is read as 0.
    sprite->GetNode()->SetAnimationSpeed(-3.0f);
    Core::MemoryFile negative;
    negative.WriteObject(sprite);
    SmartPointer<Sprite> loaded = Reload(negative);
    ASSERT_TRUE(loaded);
    // The value -3 was written to the node, and the loaded sprite reads it back as 0.
    EXPECT_EQ(loaded->GetAnimationSpeed(), 0.0f);
    Forget(loaded, *sprite);
}

// ------------------------------------------------------------ saved contacts

class Brimwork_SpriteContacts : public Brimwork_SpriteInGame {
protected:
    // Two rectangle-tested sprites overlapping at the origin and two
    // geometry-tested ones crossing further right; the first of each pair
    // shows its collision geometry.
    void SetUp() override {
        Brimwork_SpriteInGame::SetUp();
        // If the base SetUp skipped the test, no sprites are built and the array stays null.
        if (IsSkipped()) return;
        // The actor has one segment and one circle on frame 0, so geometry tests have shapes to
        // cross.
        const int32_t actor = AddActor(SpriteTest::MakeActor({1}, {1}));
        for (int i = 0; i < 4; ++i) {
            sprites[i] = AddSprite();
            Collision2D::DynamicObject* dynamic = GiveCollision(*sprites[i], actor);
            // Only the first pair is tested by rectangle; the other two use the actor's geometry.
            if (i < 2) dynamic->SetCollisionType(Collision2D::COLLISION_TYPE_RECTANGLE);
            // The positions are sprite 0 at (0, 0), sprite 1 at (2, 3), sprite 2 at (104, 0) and
            // sprite 3 at (106, 3), so each pair overlaps and is far from the other pair.
            sprites[i]->SetPositionXY(i < 2 ? 2.0f * static_cast<float>(i) : 100.0f + 2.0f * static_cast<float>(i),
                                      3.0f * static_cast<float>(i % 2));
        }
        sprites[0]->SetVisibleCollisionData(true);
        sprites[2]->SetVisibleCollisionData(true);
        // Three frames let the collision passes record contacts and let the displays be built.
        for (int i = 0; i < 3; ++i) Frame();
    }

    Sprite* sprites[4] = {};
};

TEST_F(Brimwork_SpriteContacts, ALevelOfSpritesWithContactsAndDisplaysSavesTheSameBytesAfterLoading) {
    // These preconditions make sure the saved level really holds a rectangle contact, a geometry
    // contact and display lines.
    const Brimwork::CollisionQuery query = sprites[0]->GetCollisionQuery();
    ASSERT_EQ(query.GetNumberOfCollidedSprites(false), 1);
    ASSERT_EQ(query.GetCollidedSprite(0, false), sprites[1]);
    ASSERT_GE(sprites[2]->GetCollisionQuery().GetNumberOfCollidedSprites(true), 1);
    ASSERT_FALSE(sprites[0]->GetLineObjects().empty());

    Core::MemoryFile first;
    // The whole level is saved, so contacts are written for every sprite in it.
    first.WriteObject(level);
    ASSERT_FALSE(first.HasFailed());
    Core::MemoryFile reader(first.GetBuffer().GetData(), first.GetBuffer().GetSize());
    SmartPointer<Brimwork::Level> loaded(Core::ReadObjectOf<Brimwork::Level>(reader));
    ASSERT_FALSE(reader.HasFailed());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(reader.GetRemaining(), 0);
    Core::MemoryFile second;
    second.WriteObject(loaded.Get());
    // Loading and saving again must give the same bytes, contacts and displays included.
    EXPECT_EQ(Bytes(first), Bytes(second));
    // The rectangle contact names its sprite again (the current level's).
    const Collision2D::CollisionBuffer* buffer = sprites[0]->GetCollisionQuery().GetBuffer();
    EXPECT_EQ(buffer->rectangleContacts[0].owner, sprites[1]);
    // The loaded level is unloaded so its objects do not outlive the test.
    loaded->Unload();
}

TEST_F(Brimwork_SpriteContacts, AContactWhoseSpriteIsGoneIsSavedAsNoneAndLoadsAsNone) {
    // The other sprite's collision object goes after the pass: the contact
    // stays in this frame's results, naming nothing.
    sprites[1]->RemoveCollision();
    Core::MemoryFile saved;
    sprites[0]->SaveCollisionContacts(saved);
    // The single rectangle contact, which now names nothing, is written as four 0xFF bytes.
    EXPECT_EQ(Bytes(saved), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));

    Collision2D::CollisionBuffer* buffer = sprites[0]->GetCollisionQuery().GetBuffer();
    ASSERT_EQ(buffer->rectangleContacts.used, 1);
    struct Case {
        const char* what;
        uint32_t id;
        Core::Object* owner;
    } cases[] = {
        {"none", Sprite::NO_SPRITE_ID, nullptr},
        {"a sprite of the level", sprites[1]->GetID(), sprites[1]},
        {"a camera, not a sprite", camera->GetID(), nullptr},
        {"an id no object has", 9999, nullptr},
    };
    for (const Case& c : cases) {
        // The owner is set to the camera before each load, so a load that writes nothing cannot
        // pass for an expected null.
        buffer->rectangleContacts[0].owner = camera;
        Core::MemoryFile file;
        // The stream holds just one id, the amount a block with one contact reads.
        Core::WriteUInt32(file, c.id);
        Core::MemoryFile reader(file.GetBuffer().GetData(), file.GetBuffer().GetSize());
        sprites[0]->LoadCollisionContacts(reader);
        EXPECT_FALSE(reader.HasFailed()) << c.what;
        EXPECT_EQ(buffer->rectangleContacts[0].owner, c.owner) << c.what;
    }
    // A short stream fails and sets nothing.
    buffer->rectangleContacts[0].owner = camera;
    Core::MemoryFile empty;
    sprites[0]->LoadCollisionContacts(empty);
    EXPECT_TRUE(empty.HasFailed());
}

// Ids are found by searching the layers in order; an object with the right id that is not a Sprite
// does not end the search.
TEST_F(Brimwork_SpriteContacts, FindSpriteByIdTakesTheFirstLayerWhoseObjectOfThatIdIsASprite) {
    EXPECT_EQ(Sprite::FindSpriteById(sprites[2]->GetID()), sprites[2]);
    EXPECT_EQ(Sprite::FindSpriteById(camera->GetID()), nullptr);
    EXPECT_EQ(Sprite::FindSpriteById(123456), nullptr);
    // A second layer whose sprite shares the id of the first layer's camera.
    auto* second = new Brimwork::Layer(0.0f);
    level->AddLayer(second);
    // The counter is saved here so the loop at the end can bring it back to where it was.
    const uint32_t counter = Brimwork::GameObject::GetIdCounter();
    Brimwork::GameObject::ResetIdCounter();
    // After the reset, creating and deleting plain objects uses up ids until the next one equals
    // the camera's.
    for (uint32_t i = 0; i < camera->GetID(); ++i) delete new Brimwork::GameObject();
    std::vector<SmartPointer<SpriteAnimation>> animations = Animations(1);
    auto* twin = new Sprite({animations[0].Get()});
    ASSERT_EQ(twin->GetID(), camera->GetID());
    second->AddGameObject(twin);
    // One frame lets the second layer take the twin before the lookup.
    Frame();
    // In the first layer the object with this id is the camera, which is not a sprite, so the
    // search moves on to the second layer and finds the twin.
    EXPECT_EQ(Sprite::FindSpriteById(camera->GetID()), twin);
    while (Brimwork::GameObject::GetIdCounter() < counter) delete new Brimwork::GameObject();
}

// --------------------------------------------------------------- script rows

TEST_F(Brimwork_SpriteInGame, ScriptRows) {
    Sprite* sprite = AddSprite(2);
    Frame();
    TestSupport::LuaState lua;
    sprite->PushToLua(lua);
    lua_setglobal(lua, "s");
    // The viewport is pushed as well, so IsInViewport can be called with a viewport object and not
    // only an index.
    level->GetViewport(0)->PushToLua(lua);
    lua_setglobal(lua, "view");
    struct Row {
        const char* chunk;
        const char* expected;
    } rows[] = {
        {"s:SetFlipHorizontal(true) s:SetFlipHorizontal() return tostring(s:GetFlipHorizontal())", "true"},
        {"s:SetFlipVertical(1) s:SetFlipVertical() return tostring(s:GetFlipVertical())", "true"},
        {"s:SetFlipVertical(nil) return tostring(s:GetFlipVertical())", "false"},
        {"return s:GetAnimationsCount() .. ' ' .. s:GetFramesCount(0) .. ' ' .. s:GetFramesCount(1)", "2 2 1"},
        {"return s:GetFrameWidth(1) .. ' ' .. s:GetFrameHeight(1)", "16 16"},
        {"return s:GetFrameDelay(0, 1) .. ' ' .. s:GetCurrentFrameDelay()", "0.25 0.5"},
        // Animations and frames the sprite does not have: nil; arguments
        // missing: no result.
        {"return tostring(s:GetFrameDelay(0, 2)) .. tostring(s:GetFrameDelay(2, 0))", "nilnil"},
        {"return tostring(s:GetFramesCount(2)) .. tostring(s:GetFrameWidth(-1))", "nilnil"},
        {"return select('#', s:GetFrameDelay(0)) .. select('#', s:GetFramesCount())", "00"},
        {"s:SetCurrentFrameIndex(1) return s:GetCurrentFrameIndex()", "1"},
        {"s:GoToFirstFrame() return s:GetCurrentFrameIndex()", "0"},
        {"s:GoToLastFrame(true) return s:GetCurrentFrameIndex()", "1"},
        {"s:SetLoop(false) return tostring(s:GetLoop())", "false"},
        {"s:SetAnimationSpeed(-2) return s:GetAnimationSpeed()", "0"},
        {"s:SetAnimationSpeed(2.5) return s:GetAnimationSpeed()", "2.5"},
        {"s:Play() return tostring(s:IsPlaying())", "true"},
        {"s:Pause() return tostring(s:IsPaused()) .. tostring(s:IsPlaying())", "truefalse"},
        {"s:Stop() return tostring(s:IsPlaying()) .. s:GetCurrentFrameIndex()", "false0"},
        {"s:Play(false) return tostring(s:IsPlaying())", "false"},
        {"return tostring(s:IsEndOfAnimation())", "false"},
        {"s:SetCurrentAnimationName('B') return s:GetCurrentAnimationName() .. s:GetCurrentAnimationIndex()", "B1"},
        {"s:SetCurrentAnimationName('nothing') return s:GetCurrentAnimationName()", "A"},
        {"s:SetCurrentAnimationIndex(1.7, true) return s:GetCurrentAnimationIndex()", "1"},
        {"s:SetCurrentAnimationIndex(5) return s:GetCurrentAnimationIndex()", "1"},
        {"return tostring(s:IsInViewport(0)) .. tostring(s:IsInViewport(view)) .. tostring(s:IsInViewport(3))",
         "truetruefalse"},
        {"return select('#', s:IsInViewport('main')) .. select('#', s:IsInViewport())", "00"},
        {"s:SetHUDObject(true) return tostring(s:IsHUDObject())", "true"},
        {"s:SetCollisionActorIndex(4.9) return 'ok'", "ok"},
        {"s:SetVisibleCollisionData(true) return tostring(s:GetVisibleCollisionData())", "true"},
        {"s:SetVisibleBoundingRectangle(1) return tostring(s:GetVisibleBoundingRectangle())", "true"},
        {"s:SetCollisionDataColor({R = 1, G = 0.5}) local c = s:GetCollisionDataColor() "
         "return c.R .. ' ' .. c.G .. ' ' .. c.B .. ' ' .. c.A",
         "1 0.5 0 0"},
        {"s:SetCollisionDataColor(7) return s:GetCollisionDataColor().R", "1"},
        {"s:SetBoundingRectangleColor({R = 0, G = 0, B = 1, A = 1}) return s:GetBoundingRectangleColor().B", "1"},
    };
    // All rows run in order on the same sprite, so each row starts from whatever the rows above it
    // left. For example, SetCurrentAnimationIndex(1.7) truncates to 1, and the next row's index 5
    // leaves it at 1.
    for (const Row& row : rows) EXPECT_EQ(lua.Eval(row.chunk), row.expected) << row.chunk;
    // The script passed 4.9, which is truncated to 4.
    EXPECT_EQ(sprite->GetCollisionActorIndex(), 4);
    EXPECT_TRUE(sprite->GetNode()->IsHUDObject());
}

// A sprite that counts its deaths, so a test can see a clone go.
class CountedSprite : public Sprite {
public:
    explicit CountedSprite(const std::vector<SpriteAnimation*>& animations) : Sprite(animations) {}
    CountedSprite(const CountedSprite& other) : Sprite(other) {}
    ~CountedSprite() override { ++deaths; }
    // Overriding CreateInstance makes Clone produce a CountedSprite, so the clone's destruction is
    // counted.
    Core::Object* CreateInstance() override { return new CountedSprite(*this); }
    static int deaths;
};
int CountedSprite::deaths = 0;

TEST_F(Brimwork_SpriteInGame, TheCloneRowHandsBackACloneThatLivesAsLongAsSomethingHoldsIt) {
    std::vector<SmartPointer<SpriteAnimation>> animations = Animations(1);
    // A CountedSprite rather than a Sprite, so that its clones count their deaths too.
    auto* sprite = new CountedSprite({animations[0].Get()});
    layer->AddGameObject(sprite);
    GiveCollision(*sprite, -1);
    Frame();
    TestSupport::LuaState lua;
    sprite->PushToLua(lua);
    lua_setglobal(lua, "s");
    layer->PushToLua(lua);
    lua_setglobal(lua, "layer");
    // The counter is reset after setup, so only clone deaths are counted.
    CountedSprite::deaths = 0;
    // The clone must take exactly this next id; the second clone below then gets nextId + 1.
    const uint32_t nextId = Brimwork::GameObject::GetIdCounter();
    EXPECT_EQ(lua.Eval("clone = s:Clone() return clone:GetAnimationsCount()"), "1");
    lua_getglobal(lua, "clone");
    // This reads the object behind the script value at the top of the stack, then pops it so the
    // stack is back as it was.
    const Sprite* clone = Script::ToObject<Sprite>(lua, -1);
    lua_pop(lua, 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetID(), nextId);
    // Clone returns an object in no layer; only the script value holds it.
    EXPECT_EQ(clone->GetLayer(), nullptr);
    EXPECT_NE(clone->GetCollisionId(), sprite->GetCollisionId());
    // Dropped by the script and not in any layer: freed with its value.
    EXPECT_EQ(lua.Run("clone = nil collectgarbage('collect')"), "");
    EXPECT_EQ(CountedSprite::deaths, 1);
    // Added to a layer, it lives on with the layer.
    EXPECT_EQ(lua.Run("kept = s:Clone() layer:AddGameObject(kept) kept = nil collectgarbage('collect')"), "");
    EXPECT_EQ(CountedSprite::deaths, 1);
    Frame();
    // The layer now holds three objects: the camera, the sprite and the kept clone.
    EXPECT_EQ(layer->GetGameObjectsCount(), 3);
    ASSERT_NE(Sprite::FindSpriteById(nextId + 1), nullptr);
}

}  // namespace
