/*
 * Turns a line-based replay script into a list of recorded input frames plus settings for the run.
 * Parse strips # comments, handles the start, waits, saves, ends near and reach lines, and reads
 * every other line as a frame count, optionally followed by "at x y" and key or button names.
 * AddFrames then expands such a line into that many frames, passing key, button and pointer state
 * kept in the object from one line to the next. Parse stops at the first bad line with a message
 * beginning "line N: ".
 */
#include "Tools_ReplayScript.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <istream>
#include <sstream>

#include "input/Input_KeyTable.h"

namespace Tools {

namespace {

struct Name {
    const char* name;
    int32_t code;
};

// Engine key codes of the keys that are not a letter or a digit.
constexpr Name KEY_NAMES[] = {
    {"Backspace", 6},  {"Tab", Input::KEY_TAB},       {"Enter", Input::KEY_RETURN}, {"Shift", 10},
    {"Escape", Input::KEY_ESCAPE}, {"Space", Input::KEY_SPACE}, {"Left", Input::KEY_LEFT},
    {"Up", Input::KEY_UP}, {"Right", Input::KEY_RIGHT}, {"Down", Input::KEY_DOWN},
    {"NumpadPlus", 94}, {"NumpadMinus", 96},
};

constexpr Name BUTTON_NAMES[] = {{"LeftButton", 0}, {"MiddleButton", 1}, {"RightButton", 2}};

// Succeeds only when the whole text is a decimal integer; "", "12x" and "+3" all fail.
bool ToInteger(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end;
}

std::string Where(int line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

int32_t ReplayScript::KeyCode(const std::string& name) {
    // Single capital letters only, counted from KEY_A, so "C" gives KEY_A + 2 and "c" is unknown.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return Input::KEY_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return Input::KEY_0 + (name[0] - '0');
    for (const Name& n : KEY_NAMES)
        if (name == n.name) return n.code;
    // −1 marks an unknown name, since every listed code is at least 0.
    return -1;
}

int32_t ReplayScript::ButtonIndex(const std::string& name) {
    for (const Name& n : BUTTON_NAMES)
        if (name == n.name) return n.code;
    return -1;
}

bool ReplayScript::Parse(std::istream& in, std::string& error) {
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // Everything from the first # on is dropped, so a line holding only a comment is skipped
        // as empty.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> word;
        for (std::string w; words >> w;) word.push_back(w);
        if (word.empty()) continue;

        if (word[0] == "start") {
            // A second start line is an error even when it names the same level.
            if (word.size() != 2 || !m_start.empty()) {
                error = Where(line) + "\"start\" takes one level name, once";
                return false;
            }
            m_start = word[1];
            continue;
        }
        if (word[0] == "waits") {
            if (word.size() < 2) {
                error = Where(line) + "\"waits\" says on what";
                return false;
            }
            for (size_t i = 1; i < word.size(); ++i) m_waits += (i > 1 ? " " : "") + word[i];
            continue;
        }
        if (word[0] == "saves") {
            // Rejects both slash kinds, so a saved name cannot point into another folder.
            if (word.size() != 2 || word[1].find_first_of("/\\") != std::string::npos) {
                error = Where(line) + "\"saves\" takes one file name";
                return false;
            }
            m_saves.push_back(word[1]);
            continue;
        }
        if (word[0] == "ends") {
            int64_t x = 0, y = 0;
            // Needs exactly "ends near X Y", each within a million.
            if (word.size() != 4 || word[1] != "near" || !ToInteger(word[2], x) || !ToInteger(word[3], y) ||
                std::abs(x) > 1000000 || std::abs(y) > 1000000) {
                error = Where(line) + "\"ends near\" takes two whole world coordinates";
                return false;
            }
            m_hasEnd = true;
            m_endX = static_cast<float>(x);
            m_endY = static_cast<float>(y);
            continue;
        }
        if (word[0] == "reach") {
            if (word.size() < 2) {
                error = Where(line) + "\"reach\" takes one or more level names";
                return false;
            }
            m_reach.insert(m_reach.end(), word.begin() + 1, word.end());
            continue;
        }

        int64_t count = 0;
        // Any line that is not one of the directives above must begin with a frame count.
        if (!ToInteger(word[0], count) || count < 1 || count > MAX_FRAMES) {
            error = Where(line) + "expected \"start\", \"reach\" or a frame count from 1 to " +
                    std::to_string(MAX_FRAMES) + ", found \"" + word[0] + "\"";
            return false;
        }
        size_t next = 1;
        bool move = false;
        // Without "at", the pointer stays where the previous line left it.
        int32_t x = m_pointerX, y = m_pointerY;
        if (next < word.size() && word[next] == "at") {
            int64_t wx = 0, wy = 0;
            // A pointer far outside any window is a typing error.
            if (next + 2 >= word.size() || !ToInteger(word[next + 1], wx) || !ToInteger(word[next + 2], wy) ||
                std::abs(wx) > 100000 || std::abs(wy) > 100000) {
                error = Where(line) + "\"at\" takes two whole world coordinates";
                return false;
            }
            move = true;
            // World x is offset by HALF_WIDTH and world y is flipped, so world (0, 0) becomes
            // (HALF_WIDTH, HALF_HEIGHT_BELOW).
            x = static_cast<int32_t>(wx) + HALF_WIDTH;
            y = HALF_HEIGHT_BELOW - static_cast<int32_t>(wy);
            next += 3;
        }
        std::vector<int32_t> keys, buttons;
        for (; next < word.size(); ++next) {
            // Key names are tried before button names, and keys are stored as virtual keys.
            if (const int32_t key = KeyCode(word[next]); key >= 0) {
                keys.push_back(Input::EngineKeyToVirtualKey(key));
            } else if (const int32_t button = ButtonIndex(word[next]); button >= 0) {
                buttons.push_back(button);
            } else {
                error = Where(line) + "no key or button is named \"" + word[next] + "\"";
                return false;
            }
        }
        // Checked before adding, so a rejected line adds no frames.
        if (static_cast<int64_t>(m_frames.size()) + count > MAX_FRAMES) {
            error = Where(line) + "the script runs past " + std::to_string(MAX_FRAMES) + " frames";
            return false;
        }
        AddFrames(count, move, x, y, keys, buttons);
    }
    if (m_start.empty()) {
        error = "the script names no \"start\" level";
        return false;
    }
    if (m_frames.empty()) {
        error = "the script holds no frame";
        return false;
    }
    return true;
}

// Each of the count frames carries every listed key and button as held down, and any key or button
// not listed as up; a key held over several lines therefore stays down. Always returns true.
bool ReplayScript::AddFrames(int64_t count, bool move, int32_t x, int32_t y, const std::vector<int32_t>& keys,
                             const std::vector<int32_t>& buttons) {
    for (int64_t i = 0; i < count; ++i) {
        Brimwork::Game::ReplayFrame frame;
        // The keyboard exports every key that is down or went up in this
        // update, in key order, as its own update does.
        for (int32_t vk = 0; vk < 256; ++vk) {
            // Only virtual keys 0 to 255 are checked, so a key outside that range has no effect.
            const bool down = std::find(keys.begin(), keys.end(), vk) != keys.end();
            if (m_keys[vk].Step(down)) {
                frame.keys.push_back(static_cast<uint8_t>(vk));
                frame.keyStates.push_back(m_keys[vk]);
            }
        }
        // Set only when some key was exported for this frame.
        frame.keyboardChanged = !frame.keys.empty();
        for (int32_t b = 0; b < 3; ++b) {
            const bool down = std::find(buttons.begin(), buttons.end(), b) != buttons.end();
            if (m_buttons[b].Step(down)) {
                frame.buttons.push_back(static_cast<uint8_t>(b));
                frame.buttonStates.push_back(m_buttons[b]);
            }
        }
        // The pointer moves in the first frame of the line only.
        const bool moved = i == 0 && move && (x != m_pointerX || y != m_pointerY);
        // The previous position is taken before any move, so the first frame of an "at" line goes
        // from the old point to the new one.
        frame.mouse.previousX = m_pointerX;
        frame.mouse.previousY = m_pointerY;
        if (i == 0 && move) {
            m_pointerX = x;
            m_pointerY = y;
        }
        frame.mouse.x = m_pointerX;
        frame.mouse.y = m_pointerY;
        frame.mouse.moved = moved ? 1 : 0;
        // A frame in which a button was exported counts as a mouse change even if the pointer did
        // not move.
        frame.mouseChanged = moved || !frame.buttons.empty();
        frame.dt = FRAME_TIME;
        m_frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace Tools
