// Turns an input script into the replay data file the framework plays:
//   pyrdon_make_replay <script.txt> <data file>
// A script that does not parse fails the build with its line.

#include <cstdio>
#include <fstream>
#include <string>

#include "Tools_ReplayScript.h"
#include "app/Engine_EngineMain.h"
#include "core/Core_File.h"

// The engine's main is linked with the framework but never runs here.
Core::SmartPointer<Engine::Application> CreateGame() { return {}; }

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <script.txt> <replay data file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the script\n", argv[1]);
        return 1;
    }
    Tools::ReplayScript script;
    std::string error;
    if (!script.Parse(in, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    Core::DiskFile file(argv[2], Core::DiskFile::WriteMode);
    if (!file.IsOpen()) {
        std::fprintf(stderr, "%s: cannot write the replay\n", argv[2]);
        return 1;
    }
    Brimwork::Game::WriteReplayRecords(file, script.GetFrames().data(), script.GetFrames().size());
    if (!file.Close()) {
        std::fprintf(stderr, "%s: writing the replay failed: %s\n", argv[2], file.GetFailureText().c_str());
        return 1;
    }
    return 0;
}
