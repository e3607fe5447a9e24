/*
 * Builds an animation description in three steps: the frame list from the grid and the delays, the
 * picture loaded through the renderer to size the frames, and then the scene graph's animation
 * over that picture, size and frame list. The setters store each value here and also pass it to
 * the scene graph's animation when there is one.
 */
#include "framework/Brimwork_SpriteAnimation.h"

#include <algorithm>

#include "engine/Engine_SpriteAnimation.h"
#include "renderer/Renderer_IRenderer.h"

namespace Brimwork {

std::vector<Engine::SpriteFrame> SpriteAnimation::BuildFrames(int32_t columns, int32_t rows,
                                                              const std::vector<float>& delays) {
    // Clamping to 1 keeps the modulo and division below from dividing by zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    std::vector<Engine::SpriteFrame> frames;
    frames.reserve(delays.size());
    for (size_t i = 0; i < delays.size(); ++i) {
        const auto index = static_cast<int64_t>(i);
        Engine::SpriteFrame frame;
        // For 4 columns and 2 rows, frame 5 gets column 5 % 4 = 1 and row 2 - 1 - 5 / 4 = 0, and
        // frame 0 gets column 0 and row 1.
        frame.column = static_cast<int32_t>(index % columns);
        // The scene graph counts rows from the bottom of the picture.
        frame.row = static_cast<int32_t>(rows - 1 - index / columns);
        frame.delay = delays[i];
        frames.push_back(frame);
    }
    return frames;
}

SpriteAnimation::SpriteAnimation(const Core::String& imagePath, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
    : m_frames(BuildFrames(columns, rows, delays)) {
    // When no texture comes back, the frame size stays 0 and the given path is kept as the file
    // name.
    Core::SmartPointer<Renderer::ITexture> texture = Renderer::LoadTexture(imagePath, true);
    if (texture) {
        // A 256 by 128 picture cut into 4 columns and 2 rows gives 64 by 64 frames, and a width of
        // 100 over 3 columns gives 33.
        m_frameWidth = texture->GetWidth() / std::max(columns, 1);
        m_frameHeight = texture->GetHeight() / std::max(rows, 1);
        m_imageFileName = texture->GetFileName();
    } else {
        m_imageFileName = imagePath;
    }
    // The scene graph's animation is built even when loading failed, using a 0 by 0 frame size.
    m_engineAnimation = CORE_NEW Engine::SpriteAnimation(texture, m_frameWidth, m_frameHeight, m_frames);
}

SpriteAnimation::~SpriteAnimation() {
    m_name.clear();
    m_imageFileName.clear();
    m_frames.clear();
    // Releasing drops only this description's reference to the scene graph's animation.
    m_engineAnimation.Release();
}

void SpriteAnimation::SetAnimationName(const Core::String& name) {
    m_name = name;
    if (m_engineAnimation) m_engineAnimation->SetName(name);
}

void SpriteAnimation::SetLoopStartingFrame(int32_t frame) {
    m_loopStartingFrame = frame;
    if (m_engineAnimation) m_engineAnimation->SetLoopStartingFrame(frame);
}

void SpriteAnimation::SetLoopEndingFrame(int32_t frame) {
    m_loopEndingFrame = frame;
    if (m_engineAnimation) m_engineAnimation->SetLoopEndingFrame(frame);
}

}  // namespace Brimwork
