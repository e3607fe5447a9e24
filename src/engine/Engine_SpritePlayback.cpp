/*
 * Implements the frame timer. Advance adds scaled time and steps at most one frame once the shown
 * frame's delay is exceeded. It then wraps within the clamped loop range, or stops on the last
 * frame. Play, Pause, SetCurrentFrameIndex and Restart set the same fields that Advance reads. The
 * two free functions build the quad scale and the texture window that the sprite draws with.
 */
#include "engine/Engine_SpritePlayback.h"

#include <algorithm>

namespace Engine {

void SpritePlayback::Advance(float dt, const SpriteFrame* frames, int32_t frameCount, int32_t loopStart,
                             int32_t loopEnd) {
    if (frameCount <= 0 || !frames) return;
    if (!playing) return;
    // This flag is cleared on every playing update, so it stays true only until the next one.
    endOfAnimation = false;
    frameTimer = frameTimer + animationSpeed * dt;
    // A frame index that no longer names a frame is taken as the last one, so
    // the step below brings it back into the animation.
    const uint32_t count = static_cast<uint32_t>(frameCount);
    // A negative frame becomes a huge unsigned value here and is clamped to the last frame too.
    const uint32_t shown = std::min(static_cast<uint32_t>(currentFrame), count - 1);
    // The delay must be strictly exceeded, and the reset below drops any spare time.
    if (!(frames[shown].delay < frameTimer)) return;

    frameTimer = 0.0f;
    currentFrame = static_cast<int32_t>(shown) + 1;
    int64_t limit;
    int64_t wrap;
    if (loop) {
        // The sum is computed in 64 bits so loopEnd + 1 cannot overflow. With 5 frames and loop
        // 1..3, leaving frame 3 gives 4, which reaches limit 4 and wraps to 1. A loop end of 9 is
        // cut to limit 5.
        limit = std::clamp<int64_t>(static_cast<int64_t>(loopEnd) + 1, 0, frameCount);
        wrap = std::clamp<int64_t>(loopStart, 0, frameCount - 1);
    } else {
        limit = frameCount;
        // Without looping, stepping past frame 4 of 5 holds frame 4 and stops playing.
        wrap = frameCount - 1;
    }
    if (static_cast<int64_t>(currentFrame) >= limit) {
        currentFrame = static_cast<int32_t>(wrap);
        endOfAnimation = true;
        if (!loop) playing = false;
    }
}

void SpritePlayback::Play(bool play) {
    if (play) {
        // A paused animation resumes where it stands, even after an end.
        if (!playing && !paused && endOfAnimation) currentFrame = 0;
        playing = true;
        paused = false;
    } else {
        playing = false;
        paused = false;
        currentFrame = 0;
    }
}

void SpritePlayback::Pause() {
    playing = false;
    paused = true;
}

void SpritePlayback::SetCurrentFrameIndex(int32_t index, bool force, int32_t frameCount) {
    if (frameCount <= 0 || static_cast<uint32_t>(index) >= static_cast<uint32_t>(frameCount)) return;
    if (force || index != currentFrame) {
        currentFrame = index;
        frameTimer = 0.0f;
    }
    endOfAnimation = false;
}

void SpritePlayback::Restart() {
    currentFrame = 0;
    frameTimer = 0.0f;
    endOfAnimation = false;
}

Math::Matrix4x4 SpriteFrameScaling(int32_t frameWidth, int32_t frameHeight, bool flipHorizontal, bool flipVertical) {
    const float sx = static_cast<float>(frameWidth) * (flipHorizontal ? -1.0f : 1.0f);
    const float sy = static_cast<float>(frameHeight) * (flipVertical ? -1.0f : 1.0f);
    return Math::Matrix4x4::Scaling(sx, sy, 1.0f);
}

Math::Matrix4x4 SpriteTextureWindow(int32_t column, int32_t row, int32_t frameWidth, int32_t frameHeight,
                                    int32_t textureWidth, int32_t textureHeight) {
    // The division is done in double. For example, 32 px frames on a 256 px texture give us =
    // 0.125, so column 3 covers u 0.375 to 0.5.
    const float us = textureWidth > 0 ? static_cast<float>(static_cast<double>(frameWidth) / textureWidth) : 0.0f;
    const float vs = textureHeight > 0 ? static_cast<float>(static_cast<double>(frameHeight) / textureHeight) : 0.0f;
    // Because of the mask, column 259 addresses the same cell as column 3.
    const float c = static_cast<float>(column & 0xFF);
    const float r = static_cast<float>(row & 0xFF);
    return Math::Matrix4x4::Translation(us * c, vs * r, 0.0f).TimesScaling(us, vs, 1.0f);
}

}  // namespace Engine
