// Sprites and their animations without drawing: choosing animations and
// frames, stepping through updates, and the stream records, including
// streams that name an animation or frame the sprite does not have.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_Sprite.h"
#include "engine/Engine_SpriteAnimation.h"
#include "support/TestSupport_Animations.h"
#include "support/TestSupport_Streams.h"

namespace {

using Engine::Sprite;
using Engine::SpriteAnimation;
using Engine::SpriteFrame;
using AnimationPointer = Core::SmartPointer<SpriteAnimation>;

using TestSupport::TexturelessAnimation;

// Copies the given pointers into a Sprite::AnimationList, so passing the same AnimationPointer to
// two calls gives two sprites holding one animation object. The record tests use this to build a
// shared animation.
Core::SmartPointer<Sprite> MakeSprite(const std::vector<AnimationPointer>& animations) {
    return Core::SmartPointer<Sprite>(new Sprite(Sprite::AnimationList(animations.begin(), animations.end())));
}

// A sprite built from the constructor and one built through the class registry start from
// different defaults. The constructed sprite has a white modulation colour, while the registered
// one has no animations and an opaque black colour.
TEST(Sprite, NewSpriteDefaultsAndUnitBox) {
    const auto sprite = MakeSprite({TexturelessAnimation("walk", 3)});
    EXPECT_FALSE(sprite->IsPlaying());
    EXPECT_TRUE(sprite->GetLoop());
    EXPECT_EQ(sprite->GetAnimationSpeed(), 1.0f);
    EXPECT_EQ(sprite->GetModulationColor(), Math::Color(1, 1, 1, 1));
    EXPECT_EQ(sprite->GetOpacity(), 1.0f);
    // The unit box, one unit deep behind z = 0, in the sprite's own order.
    const Math::BoundingVolume& box = sprite->GetBounds().GetLocalBox();
    // Corners 0 and 2 are opposite corners of the face at z = 0, and corner 7 lies on the face one
    // unit behind it. This fixes the order the bounds use for their eight corners.
    EXPECT_EQ(box.corners[0], Math::Vector3D(-0.5f, -0.5f, 0.0f));
    EXPECT_EQ(box.corners[2], Math::Vector3D(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(box.corners[7], Math::Vector3D(-0.5f, 0.5f, -1.0f));

    // The static_cast holds only because the registered name "Engine::Sprite" builds a Sprite,
    // which GetClassName confirms below.
    Core::SmartPointer<Sprite> registered(static_cast<Sprite*>(Core::CreateObjectByName("Engine::Sprite")));
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->GetAnimationsCount(), 0);
    EXPECT_EQ(registered->GetModulationColor(), Math::Color(0, 0, 0, 1));
    EXPECT_STREQ(registered->GetClassName(), "Engine::Sprite");
    Core::SmartPointer<Core::Object> animation(Core::CreateObjectByName("Engine::SpriteAnimation"));
    ASSERT_TRUE(animation);
    EXPECT_STREQ(animation->GetClassName(), "Engine::SpriteAnimation");
}

// Four frames with a loop range of 1 to 2. The expected string shows frame 0 played once at the
// start, then frames 1 and 2 repeating. The '*' marks the update on which IsEndOfAnimation turns
// true, at the step from frame 2 back to the loop start.
TEST(Sprite, UpdatesStepTheCurrentAnimationOverItsLoopRange) {
    AnimationPointer animation = TexturelessAnimation("spin", 4);
    animation->SetLoopStartingFrame(1);
    animation->SetLoopEndingFrame(2);
    const auto sprite = MakeSprite({animation});
    sprite->Play(true);
    std::string seen;
    for (int i = 0; i < 8; ++i) {
        sprite->Update(0.06f);
        seen += std::to_string(sprite->GetCurrentFrameIndex());
        if (sprite->IsEndOfAnimation()) seen += '*';
        seen += ' ';
    }
    EXPECT_EQ(seen, "0 1 1 2 2 1* 1 2 ");
    EXPECT_EQ(sprite->GetCurrentFrame(), (SpriteFrame{2, 0, 0.1f}));

    // A loop end beyond the frames is taken as the last frame.
    animation->SetLoopEndingFrame(10);
    // With the loop end at 10 and only frames 0 to 3, the end is taken as frame 3. One long update
    // from there wraps to loop start 1 and raises the end-of-animation flag.
    sprite->SetCurrentFrameIndex(3, true);
    sprite->Update(0.2f);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(sprite->IsEndOfAnimation());
}

TEST(Sprite, ChoosingAnimationsAndFrames) {
    // Two animations share the name "run", and "none" has no frames. Both are edge cases the
    // lookups and selections below depend on.
    const auto sprite = MakeSprite({TexturelessAnimation("idle", 2), TexturelessAnimation("run", 5), TexturelessAnimation("none", 0),
                                    TexturelessAnimation("run", 1)});
    EXPECT_EQ(sprite->FindAnimationIndex("run"), 1);  // the first of that name
    // A name that is not found gives 0, the same answer as a match on the first animation, so the
    // result alone cannot tell a miss from "idle".
    EXPECT_EQ(sprite->FindAnimationIndex("jump"), 0);
    sprite->SetCurrentAnimationByName("run", false);
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "run");

    // Frame 4 is the last of the five frames of "run".
    sprite->SetCurrentFrameIndex(4, false);
    sprite->Play(true);
    sprite->Update(0.05f);
    // The later checks that a switch keeps the timer depend on this 0.05, so a mismatch here stops
    // the test.
    ASSERT_EQ(sprite->GetFrameTimer(), 0.05f);
    // Already current without force: nothing changes.
    sprite->SetCurrentAnimationIndex(1, false);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 4);
    // Forced: back to the start.
    sprite->SetCurrentAnimationIndex(1, true);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0);
    EXPECT_EQ(sprite->GetFrameTimer(), 0.0f);

    // An animation without frames becomes current but keeps frame and timer.
    sprite->GoToLastFrame(false);
    // After the forced switch reset the timer to 0, GoToLastFrame puts the sprite on frame 4 of
    // "run", and this update brings the timer back to 0.05. The switch to the frameless animation
    // must leave both the frame and the timer unchanged.
    sprite->Update(0.05f);
    sprite->SetCurrentAnimationIndex(2, false);
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 2);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 4);
    EXPECT_EQ(sprite->GetFrameTimer(), 0.05f);
    // Frame 4 does not exist in "none", so GetCurrentFrame gives a default-built SpriteFrame.
    EXPECT_EQ(sprite->GetCurrentFrame(), SpriteFrame{});  // no such frame: a zero record
    sprite->Update(1.0f);                                   // nothing to step
    // Even a forced move to the first frame leaves index 4 while the current animation has no
    // frames.
    sprite->GoToFirstFrame(true);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 4);

    // Out of range: ignored.
    sprite->SetCurrentAnimationIndex(4, true);
    // There are four animations (0 to 3), so 4 is one past the end. Both indices are ignored and
    // animation 2 stays current.
    sprite->SetCurrentAnimationIndex(-1, true);
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 2);
    // An unknown name selects animation 0.
    sprite->SetCurrentAnimationByName("jump", false);
    // "jump" is unknown, so the sprite falls back to animation 0, "idle", and its frame is reset
    // to 0.
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 0);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0);
    // "idle" has only frames 0 and 1, so frame 2 is refused even with force, and the frame stays
    // at 0.
    sprite->SetCurrentFrameIndex(2, true);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0);
}

// With an empty animation list, each of these calls leaves the sprite unchanged. It has no current
// animation, its name is empty and its current frame is a default record.
TEST(Sprite, WithoutAnimationsNothingHappens) {
    const auto sprite = MakeSprite({});
    sprite->Play(true);
    sprite->Update(1.0f);
    sprite->SetCurrentFrameIndex(0, true);
    sprite->GoToLastFrame(true);
    sprite->SetCurrentAnimationByName("x", true);
    sprite->Draw();
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0);
    EXPECT_FALSE(sprite->GetCurrentAnimation());
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "");
    EXPECT_EQ(sprite->GetCurrentFrame(), SpriteFrame{});
}

// CreateInstance gives a copy that points at the same animation object, not a duplicate. The copy
// keeps the flip, opacity, frame and playing state of its source.
TEST(Sprite, CopiesShareAnimationsAndKeepState) {
    AnimationPointer animation = TexturelessAnimation("a", 3);
    const auto sprite = MakeSprite({animation});
    sprite->SetFlipHorizontal(true);
    sprite->SetOpacity(0.25f);
    sprite->SetCurrentFrameIndex(2, false);
    sprite->Play(true);
    Core::SmartPointer<Sprite> copy(static_cast<Sprite*>(sprite->CreateInstance()));
    EXPECT_EQ(copy->GetAnimation(0).Get(), animation.Get());
    EXPECT_TRUE(copy->GetFlipHorizontal());
    EXPECT_EQ(copy->GetOpacity(), 0.25f);
    EXPECT_EQ(copy->GetCurrentFrameIndex(), 2);
    EXPECT_TRUE(copy->IsPlaying());
}

// ------------------------------------------------------------------ records

using TestSupport::Bytes;

// Reads four bytes in host byte order through memcpy, so the offset does not need to be aligned.
// There is no bounds check: offset + 4 must lie within bytes.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Two sprites share one animation and are written into one stream. The shared animation must be
// written once and read back as a single object referenced by both sprites.
TEST(SpriteRecords, SpritesRoundTripWithSharedAnimationsWrittenOnce) {
    AnimationPointer shared = TexturelessAnimation("shared", 3);
    AnimationPointer own = TexturelessAnimation("own", 2);
    const auto a = MakeSprite({shared, own});
    const auto b = MakeSprite({shared});
    a->SetModulationColor(Math::Color(0.5f, 0.25f, 1.0f, 0.75f));
    a->SetOpacity(0.5f);
    a->SetAnimationSpeed(2.0f);
    a->SetCurrentAnimationIndex(1, false);
    a->SetCurrentFrameIndex(1, false);
    a->Play(true);
    // With an animation speed of 2, this 0.01 update leaves a frame timer of 0.02, which the
    // loaded sprite must report below.
    a->Update(0.01f);
    a->SetLoop(false);
    a->SetFlipVertical(true);
    a->SetName("first");

    Core::MemoryFile out;
    out.WriteObject(a.Get());
    out.WriteObject(b.Get());
    const std::vector<uint8_t> bytes = Bytes(out);
    // The shared animation's record (its name) appears once in the stream.
    const std::string text(bytes.begin(), bytes.end());
    // find and rfind agree only if "shared" occurs at most once. They would also agree at npos if
    // the name were missing, but the name check after loading rules that out.
    EXPECT_EQ(text.find("shared"), text.rfind("shared"));

    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Objects are read back in the order they were written, so la is a and lb is b.
    Core::SmartPointer<Sprite> la(dynamic_cast<Sprite*>(in.ReadObject()));
    Core::SmartPointer<Sprite> lb(dynamic_cast<Sprite*>(in.ReadObject()));
    ASSERT_FALSE(in.HasFailed());
    ASSERT_TRUE(la && lb);
    ASSERT_EQ(la->GetAnimationsCount(), 2);
    ASSERT_EQ(lb->GetAnimationsCount(), 1);
    // The same pointer in both loaded sprites shows the shared animation was restored as one
    // object.
    EXPECT_EQ(la->GetAnimation(0).Get(), lb->GetAnimation(0).Get());
    EXPECT_EQ(la->GetAnimation(0)->GetName(), "shared");
    EXPECT_EQ(la->GetAnimation(1)->GetFramesCount(), 2);
    EXPECT_EQ(la->GetModulationColor(), Math::Color(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(la->GetOpacity(), 0.5f);
    EXPECT_EQ(la->GetAnimationSpeed(), 2.0f);
    EXPECT_EQ(la->GetFrameTimer(), 0.02f);
    EXPECT_EQ(la->GetCurrentAnimationIndex(), 1);
    EXPECT_EQ(la->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(la->IsPlaying());
    EXPECT_FALSE(la->GetLoop());
    // Only the vertical flip was set on a, so the horizontal flip must come back false.
    EXPECT_FALSE(la->GetFlipHorizontal());
    EXPECT_TRUE(la->GetFlipVertical());
    EXPECT_EQ(la->GetName(), "first");

    // Saving the loaded pair gives the same bytes.
    Core::MemoryFile again;
    // Byte-identical output from the loaded pair shows that every saved field, and the sharing of
    // the animation, survives a round trip.
    again.WriteObject(la.Get());
    again.WriteObject(lb.Get());
    EXPECT_EQ(Bytes(again), bytes);
}

// A saved sprite with two animations of 3 and 0 frames, current animation 0 at
// frame 2; the last 14 bytes are frame, animation and the six state bytes.
std::vector<uint8_t> SavedSprite() {
    // The record ends with the frame index (4 bytes), the animation index (4 bytes) and six state
    // bytes. That puts the frame at size - 14 and the animation at size - 10.
    const auto sprite = MakeSprite({TexturelessAnimation("three", 3), TexturelessAnimation("empty", 0)});
    sprite->SetCurrentFrameIndex(2, false);
    Core::MemoryFile out;
    out.WriteObject(sprite.Get());
    return Bytes(out);
}

// Writes v in host byte order without a bounds check, matching Int32At.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

TEST(SpriteRecords, StreamsNamingMissingAnimationsOrFramesAreRefused) {
    struct Case {
        const char* name;
        int32_t frame;
        int32_t animation;
        bool accepted;
    };
    // Indices are valid only inside the saved lists: animations 0 and 1, and frames 0 to 2 of
    // animation 0. Animation 1 has no frames, so any frame index is accepted with it.
    const Case cases[] = {
        {"as saved", 2, 0, true},
        {"frame past the animation", 3, 0, false},
        {"negative frame", -1, 0, false},
        {"animation past the list", 0, 2, false},
        {"negative animation", 0, -1, false},
        {"huge animation", 0, 0x7fffffff, false},
        // An animation without frames shows nothing: its frame is not looked at.
        {"frameless animation", 5, 1, true},
    };
    // The stream is saved once, and each case patches its own copy of the bytes.
    const std::vector<uint8_t> saved = SavedSprite();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = saved;
        PutInt32(bytes, bytes.size() - 14, c.frame);
        PutInt32(bytes, bytes.size() - 10, c.animation);
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::SmartPointer<Core::Object> object(in.ReadObject());
        auto* sprite = dynamic_cast<Sprite*>(object.Get());
        // A case counts as accepted exactly when the read does not fail.
        EXPECT_EQ(!in.HasFailed(), c.accepted) << c.name;
        // A refused read may give no sprite at all, and then there is nothing further to check.
        if (!sprite) continue;
        if (c.accepted) {
            EXPECT_EQ(sprite->GetCurrentFrameIndex(), c.frame) << c.name;
            EXPECT_EQ(sprite->GetCurrentAnimationIndex(), c.animation) << c.name;
        } else {
            // Whatever the caller does with it, the sprite names a real frame.
            EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0) << c.name;
            EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 0) << c.name;
            sprite->Play(true);
            sprite->Update(1.0f);
            sprite->Draw();
        }
    }
}

TEST(SpriteRecords, DamagedAnimationListsAreRefused) {
    // A sprite claiming more animations than the stream holds, and one whose
    // animation reference is null.
    const auto sprite = MakeSprite({TexturelessAnimation("one", 1)});
    Core::MemoryFile out;
    out.WriteObject(sprite.Get());
    const std::vector<uint8_t> saved = Bytes(out);
    const std::string text(saved.begin(), saved.end());
    // The count sits just before the first animation reference (the byte 1 and
    // the class name's length).
    const size_t className = text.find("Engine::SpriteAnimation");
    ASSERT_NE(className, std::string::npos);
    // The offset is the name's position minus 4 bytes for its length, 1 for the reference byte and
    // 4 for the count itself. The assert that follows confirms that the count of 1 is found there.
    const size_t countOffset = className - 4 - 1 - 4;
    ASSERT_EQ(Int32At(saved, countOffset), 1);
    {
        // A count of 1 << 30 claims far more animation references than the stream holds, so the
        // read must fail.
        std::vector<uint8_t> bytes = saved;
        PutInt32(bytes, countOffset, 1 << 30);
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::SmartPointer<Core::Object> object(in.ReadObject());
        EXPECT_TRUE(in.HasFailed());
    }
    {
        // The stream is kept up to the end of the count, a 0 byte is written where the reference
        // byte 1 stood, and the stream continues with the saved stream's last 42 bytes.
        std::vector<uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(countOffset + 4));
        bytes.push_back(0);  // a null reference in place of the animation
        bytes.insert(bytes.end(), saved.end() - 42, saved.end());
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        Core::SmartPointer<Core::Object> object(in.ReadObject());
        EXPECT_TRUE(in.HasFailed());
        // A failed read may still give a sprite. If it does, the null reference must not be kept
        // as an animation.
        if (auto* loaded = dynamic_cast<Sprite*>(object.Get())) {
            EXPECT_EQ(loaded->GetAnimationsCount(), 0);
        }
    }
}

}  // namespace
