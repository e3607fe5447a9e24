// Replay data files: the input is read as the records of a playback into a
// real game (window on SDL's offscreen driver); the records read are written
// out and read back unchanged, and fed to the keyboard and the mouse as a
// playback feeds them, to its end. The seeds are data files of input
// recorded by the game from the test input source and written by its own
// writer.

#include "fuzz/Fuzz_Harness.h"

#include <cstdlib>
#include <vector>

#include "app/Engine_ApplicationSettings.h"
#include "app/Engine_EngineMain.h"
#include "core/Core_File.h"
#include "framework/Brimwork_Game.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "support/TestSupport_InputSource.h"

// No main loop runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

namespace {

using Frames = std::vector<Brimwork::Game::ReplayFrame>;

Brimwork::Game* g_game = nullptr;

void MakeGame() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    g_game = new Brimwork::Game(nullptr, Engine::ApplicationSettings{64, 64, 60, 0, false, false}, 0);
    g_game->AddReference();  // held for the whole process
}

// The records as the data file keeps them: the mouse's previous position
// and moved flag are not stored.
bool SameRecords(const Frames& a, const Frames& b, size_t count) {
    if (a.size() < count || b.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
        const auto& x = a[i];
        const auto& y = b[i];
        if (x.keyboardChanged != y.keyboardChanged || x.mouseChanged != y.mouseChanged || x.keys != y.keys ||
            x.buttons != y.buttons || x.keyStates.size() != y.keyStates.size() ||
            x.buttonStates.size() != y.buttonStates.size() || x.mouse.x != y.mouse.x || x.mouse.y != y.mouse.y)
            return false;
    }
    return true;
}

}  // namespace

void FuzzInitialize() { MakeGame(); }

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    MakeGame();
    TestSupport::FakeInputSource input;
    Input::Keyboard* keyboard = g_game->GetKeyboard();
    Input::Mouse* mouse = g_game->GetMouse();
    // Per frame: the keys and mouse buttons held and the cursor.
    struct Held {
        std::vector<int> keys;
        int32_t x, y;
    };
    const std::vector<std::vector<Held>> recordings = {
        {},
        {{{}, 0, 0}},
        {{{}, 0, 0}, {{0x27}, 0, 0}, {{0x27, 0x20}, 5, 7}, {{0x01}, 40, 7}, {{}, 40, 7}},
        {{{}, 0, 0}, {{0x41, 0x42, 0x43, 0x01, 0x02, 0x04}, 300, 200}, {{0x1B}, -20, 9999}, {{0x02}, 640, 360}, {}},
    };
    int n = 0;
    for (const auto& recording : recordings) {
        g_game->ClearReplayFrames();
        float dt = 0.016f;
        for (const Held& held : recording) {
            input.ReleaseAll();
            for (int key : held.keys) input.SetKey(key, true);
            input.cursorX = held.x;
            input.cursorY = held.y;
            keyboard->Update();
            mouse->Update();
            g_game->RecordReplayFrame(dt);
            dt += 0.001f;
        }
        Core::MemoryFile file;
        g_game->WriteReplayData(file);
        seeds.Add("recording-" + std::to_string(n++), file);
    }
}

void FuzzOne(const uint8_t* data, size_t size) {
    // StartReplay empties the records and rewinds the player; its requests
    // are never carried out here, since no frame runs.
    g_game->StartReplay("fuzz");
    Core::MemoryFile in(data, static_cast<int32_t>(size));
    g_game->ReadReplayData(in);
    const Frames read = g_game->GetReplayFrames();
    // Every record takes at least fourteen bytes of the input.
    if (read.size() * 14 > size) std::abort();

    // Written out (all but the last) and read back, the records stay.
    Core::MemoryFile out;
    g_game->WriteReplayData(out);
    g_game->StartReplay("fuzz");
    Core::MemoryFile back(out.GetBuffer().GetData(), out.GetBuffer().GetSize());
    const size_t kept = read.empty() ? 0 : read.size() - 1;
    if (!g_game->ReadReplayData(back) || g_game->GetReplayFrames().size() != kept ||
        !SameRecords(g_game->GetReplayFrames(), read, kept))
        std::abort();

    // Played as a playback plays them, to the end.
    for (size_t frame = 0; frame <= kept && g_game->IsReplaying(); ++frame) {
        float dt = 0.016f;
        g_game->PlayReplayFrame(dt);
    }
    if (g_game->IsReplaying()) std::abort();
}
