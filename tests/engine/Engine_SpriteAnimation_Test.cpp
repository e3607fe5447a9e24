// Sprite animations without drawing: the stream record, damaged counts, and
// the texture names a stream may give.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Core_File.h"
#include "engine/Engine_SpriteAnimation.h"
#include "support/TestSupport_Animations.h"
#include "support/TestSupport_Streams.h"

namespace {

using Engine::SpriteAnimation;
using Engine::SpriteFrame;
using AnimationPointer = Core::SmartPointer<SpriteAnimation>;

using TestSupport::TexturelessAnimation;

using TestSupport::Bytes;

// Reads four bytes at the offset as an int32 in the machine's byte order, as the stream record
// stores them.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Overwrites four bytes at the offset with the int32, in the same byte order.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t v) { std::memcpy(bytes.data() + offset, &v, 4); }

TEST(SpriteAnimation, ConstructionLoopsOverEveryFrame) {
    AnimationPointer animation = TexturelessAnimation("walk", 5);
    EXPECT_EQ(animation->GetLoopStartingFrame(), 0);
    EXPECT_EQ(animation->GetLoopEndingFrame(), 4);
    EXPECT_EQ(animation->GetFrame(4), (SpriteFrame{0, 1, 0.1f}));
    // Indices past either end return a default frame rather than failing.
    EXPECT_EQ(animation->GetFrame(5), SpriteFrame{});
    EXPECT_EQ(animation->GetFrame(-1), SpriteFrame{});
    // With no frames, the loop end is 0 as well.
    EXPECT_EQ(TexturelessAnimation("none", 0)->GetLoopEndingFrame(), 0);
    // The class can be created by its registered name. The default-constructed object has no
    // frames.
    Core::SmartPointer<Core::Object> registered(Core::CreateObjectByName("Engine::SpriteAnimation"));
    ASSERT_TRUE(registered);
    EXPECT_STREQ(registered->GetClassName(), "Engine::SpriteAnimation");
    EXPECT_EQ(static_cast<SpriteAnimation*>(registered.Get())->GetFramesCount(), 0);
}

TEST(SpriteAnimation, RecordLayoutAndRoundTrip) {
    AnimationPointer animation = TexturelessAnimation("go", 2, 0.5f);
    animation->SetLoopStartingFrame(1);
    Core::MemoryFile file;
    animation->Save(file);
    const std::vector<uint8_t> bytes = Bytes(file);
    // count, 2 frames of 12, name "go", empty texture name, four int32.
    ASSERT_EQ(bytes.size(), 4u + 24u + 6u + 4u + 16u);
    EXPECT_EQ(Int32At(bytes, 0), 2);
    // Offset 16 is 4 bytes of count plus one 12-byte frame: the first field of frame 1.
    EXPECT_EQ(Int32At(bytes, 16), 1);  // frame 1: column 1
    float delay;
    // Frame 1's delay is its third field, at 24.
    std::memcpy(&delay, bytes.data() + 24, 4);
    EXPECT_EQ(delay, 0.5f);
    EXPECT_EQ(Int32At(bytes, 28), 2);
    EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 34), "go");
    // The texture name's length is 0, with no bytes after it.
    EXPECT_EQ(Int32At(bytes, 34), 0);
    EXPECT_EQ(Int32At(bytes, 38), 1);   // loop start
    EXPECT_EQ(Int32At(bytes, 42), 1);   // loop end
    EXPECT_EQ(Int32At(bytes, 46), 32);  // frame width
    EXPECT_EQ(Int32At(bytes, 50), 16);  // frame height

    SpriteAnimation loaded;
    Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
    loaded.Load(in);
    EXPECT_FALSE(in.HasFailed());
    // Loading consumed the whole record.
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(loaded.GetFramesCount(), 2);
    EXPECT_EQ(loaded.GetFrame(1), (SpriteFrame{1, 0, 0.5f}));
    EXPECT_EQ(loaded.GetName(), "go");
    EXPECT_EQ(loaded.GetLoopStartingFrame(), 1);
    EXPECT_EQ(loaded.GetLoopEndingFrame(), 1);
    EXPECT_EQ(loaded.GetFrameWidth(), 32);
    EXPECT_EQ(loaded.GetFrameHeight(), 16);
}

TEST(SpriteAnimation, FrameCountsBeyondTheStreamAreRefused) {
    // The last: 6 frames need 72 bytes where 60 remain.
    for (int32_t count : {0x7ffffff0, -1, 6}) {
        std::vector<uint8_t> bytes(64, 0);
        PutInt32(bytes, 0, count);
        Core::MemoryFile in(bytes.data(), static_cast<int32_t>(bytes.size()));
        SpriteAnimation animation;
        animation.Load(in);
        EXPECT_TRUE(in.HasFailed()) << count;
        // The failed load leaves the animation without frames.
        EXPECT_EQ(animation.GetFramesCount(), 0) << count;
    }
}

TEST(SpriteAnimation, StoredTextureNamesKeepOnlyTheirLastComponent) {
    struct Case {
        const char* stored;
        const char* used;
    };
    // Both slash kinds separate components. A last component of ".." or nothing gives an empty
    // name.
    const Case cases[] = {
        {"walk.png", "walk.png"},     {"..\\..\\etc\\passwd", "passwd"}, {"../../x.png", "x.png"},
        {"dir\\sub/y.png", "y.png"}, {"..", ""},                        {"a\\..", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Engine::StoredFileNameComponent(c.stored), c.used) << c.stored;
}

}  // namespace
