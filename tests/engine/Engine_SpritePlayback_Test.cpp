// Frame stepping of sprites over delays and loop ranges, playback state
// changes, and the placement and texture-window matrices.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine_SpritePlayback.h"

namespace {

using Engine::SpriteFrame;
using Engine::SpritePlayback;

struct SequenceCase {
    const char* name;
    std::vector<float> delays;
    bool loop;
    int32_t loopStart;
    int32_t loopEnd;
    float speed;
    float dt;
    int32_t startFrame;
    // Frame after each update; a '*' after a frame marks the end-of-animation
    // flag set in that update.
    std::string expected;
    bool playingAtEnd;
};

// Runs the updates and writes the frames in the form of SequenceCase::expected.
std::string RunUpdates(const SequenceCase& c, SpritePlayback& p) {
    std::vector<SpriteFrame> frames;
    for (float d : c.delays) frames.push_back(SpriteFrame{0, 0, d});
    std::string seen;
    std::istringstream tokens(c.expected);
    size_t updates = 0;
    for (std::string token; tokens >> token;) ++updates;
    for (size_t i = 0; i < updates; ++i) {
        p.Advance(c.dt, frames.data(), static_cast<int32_t>(frames.size()), c.loopStart, c.loopEnd);
        if (!seen.empty()) seen += ' ';
        seen += std::to_string(p.currentFrame);
        if (p.endOfAnimation) seen += '*';
    }
    return seen;
}

TEST(SpritePlayback, FrameSequencesOverDelaysAndLoopRanges) {
    const std::vector<SequenceCase> cases = {
        // Steps in the 2nd update (0.12 > 0.1), the 4th, and the 6th, where
        // frame 3 passes the loop end and wraps to the loop start.
        {"loop 1..2 of 4", {0.1f, 0.1f, 0.1f, 0.1f}, true, 1, 2, 1.0f, 0.06f, 0, "0 1 1 2 2 1* 1 2 2 1*", true},
        {"whole loop", {0.1f, 0.1f, 0.1f}, true, 0, 2, 1.0f, 0.2f, 0, "1 2 0* 1 2 0*", true},
        // Without loop the animation stops on its last frame and stays there;
    // the end flag stays up while it is stopped.
        {"no loop stops", {0.1f, 0.1f, 0.1f}, false, 0, 2, 1.0f, 0.2f, 0, "1 2 2* 2* 2*", false},
        // A delay equal to the timer does not step (0.05 + 0.05 == 0.1 exactly).
        {"equal delay waits", {0.1f, 0.1f}, true, 0, 1, 1.0f, 0.05f, 0, "0 0 1 1 1 0*", true},
        // A huge dt steps one frame only; the rest of the time is dropped.
        {"large dt one step", {0.1f, 0.1f, 0.1f, 0.1f}, true, 0, 3, 1.0f, 100.0f, 0, "1 2 3 0*", true},
        {"speed 0 freezes", {0.1f, 0.1f}, true, 0, 1, 0.0f, 1.0f, 0, "0 0 0", true},
        {"negative speed never steps", {0.1f, 0.1f}, true, 0, 1, -1.0f, 1.0f, 0, "0 0 0", true},
        {"speed doubles", {0.1f, 0.1f, 0.1f}, true, 0, 2, 2.0f, 0.03f, 0, "0 1 1 2", true},
        {"per-frame delays", {0.0f, 0.25f, 0.1f}, true, 0, 2, 1.0f, 0.1f, 0, "1 1 1 2 2 0* 1", true},
        // A loop end beyond the frames ends at the last frame.
        {"loop end past frames", {0.1f, 0.1f, 0.1f}, true, 1, 7, 1.0f, 0.2f, 0, "1 2 1* 2 1*", true},
        // A loop start beyond the frames wraps to the last frame.
        {"loop start past frames", {0.1f, 0.1f, 0.1f}, true, 9, 1, 1.0f, 0.2f, 0, "1 2* 2* 2*", true},
        {"negative loop start", {0.1f, 0.1f, 0.1f}, true, -4, 1, 1.0f, 0.2f, 0, "1 0* 1 0*", true},
        // A negative loop end makes every step wrap to the loop start.
        {"negative loop end", {0.1f, 0.1f, 0.1f}, true, 1, -3, 1.0f, 0.2f, 0, "1* 1* 1*", true},
        // Starting beyond the loop end wraps at the first step.
        {"start after loop range", {0.1f, 0.1f, 0.1f, 0.1f}, true, 0, 1, 1.0f, 0.2f, 3, "0* 1 0*", true},
        // A frame index outside the animation steps back into it.
        {"start outside frames", {0.1f, 0.1f, 0.1f}, false, 0, 2, 1.0f, 0.2f, 40, "2* 2*", false},
    };
    for (const SequenceCase& c : cases) {
        SpritePlayback p;
        p.loop = c.loop;
        p.animationSpeed = c.speed;
        p.currentFrame = c.startFrame;
        p.Play(true);
        EXPECT_EQ(RunUpdates(c, p), c.expected) << c.name;
        EXPECT_EQ(p.playing, c.playingAtEnd) << c.name;
    }
}

TEST(SpritePlayback, NothingMovesWithoutFramesOrWhileStopped) {
    SpriteFrame frame{0, 0, 0.1f};
    SpritePlayback p;
    p.Play(true);
    p.endOfAnimation = true;
    p.Advance(1.0f, &frame, 0, 0, 0);
    EXPECT_EQ(p.frameTimer, 0.0f);
    EXPECT_TRUE(p.endOfAnimation);

    SpritePlayback stopped;
    stopped.endOfAnimation = true;
    stopped.Advance(1.0f, &frame, 1, 0, 0);
    EXPECT_EQ(stopped.frameTimer, 0.0f);
    EXPECT_TRUE(stopped.endOfAnimation);
}

TEST(SpritePlayback, PlayPauseAndStop) {
    std::vector<SpriteFrame> frames(3, SpriteFrame{0, 0, 0.1f});
    SpritePlayback p;
    p.loop = false;
    p.Play(true);
    for (int i = 0; i < 3; ++i) p.Advance(0.2f, frames.data(), 3, 0, 2);
    ASSERT_EQ(p.currentFrame, 2);
    ASSERT_TRUE(p.endOfAnimation);
    ASSERT_FALSE(p.playing);

    // An ended, stopped animation restarts from frame 0.
    p.frameTimer = 0.05f;
    p.Play(true);
    EXPECT_EQ(p.currentFrame, 0);
    EXPECT_TRUE(p.playing);
    EXPECT_FALSE(p.paused);
    EXPECT_EQ(p.frameTimer, 0.05f);  // the timer stays

    // A pause keeps the frame; playing on continues there even after the end.
    p.Advance(0.2f, frames.data(), 3, 0, 2);
    p.Pause();
    EXPECT_FALSE(p.playing);
    EXPECT_TRUE(p.paused);
    p.endOfAnimation = true;
    p.Play(true);
    EXPECT_EQ(p.currentFrame, 1);

    // Stopping goes back to frame 0 and keeps timer and end flag.
    p.Advance(0.05f, frames.data(), 3, 0, 2);
    p.endOfAnimation = true;
    p.Play(false);
    EXPECT_EQ(p.currentFrame, 0);
    EXPECT_FALSE(p.playing);
    EXPECT_FALSE(p.paused);
    EXPECT_EQ(p.frameTimer, 0.05f);
    EXPECT_TRUE(p.endOfAnimation);
}

TEST(SpritePlayback, SetCurrentFrameIndex) {
    struct Case {
        int32_t from;
        int32_t index;
        bool force;
        int32_t frame;
        float timer;
    };
    // 3 frames; timer 0.5 and the end flag set before each call.
    const Case cases[] = {
        {0, 2, false, 2, 0.0f}, {2, 2, false, 2, 0.5f}, {2, 2, true, 2, 0.0f},
        {1, 3, true, 1, 0.5f},  {1, -1, true, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SpritePlayback p;
        p.currentFrame = c.from;
        p.frameTimer = 0.5f;
        p.endOfAnimation = true;
        p.SetCurrentFrameIndex(c.index, c.force, 3);
        EXPECT_EQ(p.currentFrame, c.frame) << c.from << "->" << c.index;
        EXPECT_EQ(p.frameTimer, c.timer) << c.from << "->" << c.index;
        const bool applies = c.index >= 0 && c.index < 3;
        EXPECT_EQ(p.endOfAnimation, !applies) << c.from << "->" << c.index;
    }
}

Math::Vector3D Apply(const Math::Matrix4x4& m, float x, float y) { return m.TransformPoint(Math::Vector3D(x, y, 0.0f)); }

TEST(SpritePlayback, TextureWindowCoversTheCell) {
    struct Case {
        int32_t column, row;
        float u0, v0, u1, v1;
    };
    // 32 x 16 cells on a 128 x 64 texture: 4 columns, 4 rows.
    const Case cases[] = {
        {0, 0, 0.0f, 0.0f, 0.25f, 0.25f},
        {1, 2, 0.25f, 0.5f, 0.5f, 0.75f},
        {3, 3, 0.75f, 0.75f, 1.0f, 1.0f},
        {256 + 1, 512 + 2, 0.25f, 0.5f, 0.5f, 0.75f},  // only the low 8 bits count
    };
    for (const Case& c : cases) {
        const Math::Matrix4x4 w = Engine::SpriteTextureWindow(c.column, c.row, 32, 16, 128, 64);
        const Math::Vector3D lo = Apply(w, 0.0f, 0.0f);
        const Math::Vector3D hi = Apply(w, 1.0f, 1.0f);
        EXPECT_FLOAT_EQ(lo.x, c.u0) << c.column << "," << c.row;
        EXPECT_FLOAT_EQ(lo.y, c.v0) << c.column << "," << c.row;
        EXPECT_FLOAT_EQ(hi.x, c.u1) << c.column << "," << c.row;
        EXPECT_FLOAT_EQ(hi.y, c.v1) << c.column << "," << c.row;
    }
    // The quotient is taken in double precision: 1/3 rounds once.
    const Math::Matrix4x4 third = Engine::SpriteTextureWindow(0, 0, 1, 1, 3, 3);
    EXPECT_EQ(third.m[0], static_cast<float>(1.0 / 3.0));
    // A texture without size gives an empty window rather than infinities.
    const Math::Matrix4x4 empty = Engine::SpriteTextureWindow(1, 1, 32, 32, 0, 0);
    EXPECT_EQ(Apply(empty, 1.0f, 1.0f), Math::Vector3D(0.0f, 0.0f, 0.0f));
}

TEST(SpritePlayback, FlipsMirrorTheQuadInPlace) {
    struct Case {
        bool h, v;
        float x, y;  // where the quad's (0.5, 0.5) corner lands
    };
    const Case cases[] = {
        {false, false, 16.0f, 8.0f}, {true, false, -16.0f, 8.0f}, {false, true, 16.0f, -8.0f}, {true, true, -16.0f, -8.0f}};
    for (const Case& c : cases) {
        const Math::Matrix4x4 s = Engine::SpriteFrameScaling(32, 16, c.h, c.v);
        const Math::Vector3D p = Apply(s, 0.5f, 0.5f);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        // The mirrored quad covers the same rectangle.
        const Math::Vector3D q = Apply(s, -0.5f, -0.5f);
        EXPECT_EQ(q.x, -c.x);
        EXPECT_EQ(q.y, -c.y);
    }
}

}  // namespace
