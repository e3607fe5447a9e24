#pragma once
// An input script: what a player holds down frame by frame, written as text
// so that a replay can be read, reviewed and changed in the repository. The
// script becomes the framework's replay records: per frame, the keyboard's
// and the mouse's change lists as the devices themselves would export them,
// the pointer position and a fixed frame time.
//
// The text, one statement a line ('#' starts a comment):
//   start <level>            the level the playback begins in, built afresh
//   reach <level>...         levels the playback must pass through, in order
//   saves <file>             a custom level file the playback must write
//   ends near <x> <y>        the agent stands within a cell of world (x, y)
//                            when the playback ends
//   waits <text>             the behaviour the script needs is not built
//                            yet: the replay is made but not played
//   <frames> [at <x> <y>] [<name>...]
//                            for that many frames hold the named keys and
//                            buttons (nothing else); "at" moves the pointer
//                            to world (x, y) with the camera at (0, 0), and
//                            the pointer stays there until moved again
// Names: A..Z, 0..9, Space, Escape, Enter, Backspace, Tab, Left, Up, Right,
// Down, NumpadPlus, NumpadMinus, Shift; LeftButton, MiddleButton,
// RightButton.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "framework/Brimwork_Game.h"

namespace Tools {

class ReplayScript {
public:
    // The frame time every record carries: the game's 60 frames a second.
    static constexpr float FRAME_TIME = 1.0f / 60.0f;
    // A script's frames are bounded: an hour of play.
    static constexpr int64_t MAX_FRAMES = 60 * 60 * 60;
    // The window the world is seen through: world (x, y) is the pixel
    // (x + 640, 359 - y) from the top-left corner.
    static constexpr int32_t HALF_WIDTH = 640;
    static constexpr int32_t HALF_HEIGHT_BELOW = 359;

    // Reads a script; false with a message naming the line on bad input.
    bool Parse(std::istream& in, std::string& error);

    const std::string& GetStartLevel() const { return m_start; }
    const std::vector<std::string>& GetLevelsToReach() const { return m_reach; }
    const std::string& GetWaitingOn() const { return m_waits; }
    const std::vector<std::string>& GetSavedFiles() const { return m_saves; }
    // Whether the script names where the agent ends, and where.
    bool HasEnd() const { return m_hasEnd; }
    float GetEndX() const { return m_endX; }
    float GetEndY() const { return m_endY; }
    const std::vector<Brimwork::Game::ReplayFrame>& GetFrames() const { return m_frames; }

    // The engine key code of a key name, or -1; the mouse button of a button
    // name, or -1.
    static int32_t KeyCode(const std::string& name);
    static int32_t ButtonIndex(const std::string& name);

private:
    bool AddFrames(int64_t count, bool move, int32_t x, int32_t y, const std::vector<int32_t>& keys,
                   const std::vector<int32_t>& buttons);

    std::string m_start;
    std::vector<std::string> m_reach;
    std::string m_waits;
    std::vector<std::string> m_saves;
    bool m_hasEnd = false;
    float m_endX = 0.0f;
    float m_endY = 0.0f;
    std::vector<Brimwork::Game::ReplayFrame> m_frames;
    // The devices' records as they stand after the last frame.
    Input::KeyRecord m_keys[256];
    Input::KeyRecord m_buttons[3];
    int32_t m_pointerX = HALF_WIDTH;
    int32_t m_pointerY = HALF_HEIGHT_BELOW;
};

}  // namespace Tools
