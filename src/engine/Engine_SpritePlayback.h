#pragma once
// How a sprite steps through the frames of its current animation: the frame
// record, the playing state with its timer, and the two matrices that place a
// frame (the quad's scale with its flips, and the frame's cell as texture
// window). Kept apart from the node so the stepping rules stand on their own.

#include <cstdint>

#include "math/Math_Matrix4x4.h"

namespace Engine {

// One frame of an animation: its cell in the texture grid and how long it
// stays (in the unit of the update time, before the speed factor). 12 bytes
// in byte streams.
struct SpriteFrame {
    int32_t column = 0;
    int32_t row = 0;
    float delay = 0.0f;

    bool operator==(const SpriteFrame& o) const { return column == o.column && row == o.row && delay == o.delay; }
};

// The frame-stepping state of a sprite.
struct SpritePlayback {
    float frameTimer = 0.0f;      // scaled time spent on the current frame
    float animationSpeed = 1.0f;  // factor on dt
    int32_t currentFrame = 0;     // compared as unsigned
    bool endOfAnimation = false;  // set in the update that passed the last frame or the loop end
    bool loop = true;
    bool playing = false;
    bool paused = false;

    // One update of dt over an animation of frameCount frames with the given
    // loop range. At most one frame is stepped per update and time beyond the
    // delay is dropped. The loop range is taken only as far as the frames
    // reach, so a loop end past the last frame, or a negative loop start,
    // can never step the frame outside the animation.
    void Advance(float dt, const SpriteFrame* frames, int32_t frameCount, int32_t loopStart, int32_t loopEnd);

    // Play(true) restarts from frame 0 a stopped animation that has ended,
    // and otherwise continues where it stands; Play(false) stops at frame 0.
    void Play(bool play);
    void Pause();

    // Ignored for a frame outside 0..frameCount - 1. Otherwise the frame and
    // the timer are set when force is given or the frame changes; the
    // end-of-animation flag is cleared in either case.
    void SetCurrentFrameIndex(int32_t index, bool force, int32_t frameCount);
    // A new animation starts at frame 0 with a fresh timer.
    void Restart();

    // Whether the current frame names one of frameCount frames.
    bool HasFrame(int32_t frameCount) const {
        return frameCount > 0 && static_cast<uint32_t>(currentFrame) < static_cast<uint32_t>(frameCount);
    }
};

// The quad's scale: the frame size, negated on a flipped axis, so a flip
// mirrors the picture in place.
Math::Matrix4x4 SpriteFrameScaling(int32_t frameWidth, int32_t frameHeight, bool flipHorizontal, bool flipVertical);

// The texture matrix that maps the quad's 0..1 coordinates onto the cell
// (column, row) of a grid of frameWidth x frameHeight cells, row 0 at v = 0.
// Only the low 8 bits of column and row address the texture. A texture
// without size gives an empty window.
Math::Matrix4x4 SpriteTextureWindow(int32_t column, int32_t row, int32_t frameWidth, int32_t frameHeight,
                                    int32_t textureWidth, int32_t textureHeight);

}  // namespace Engine
