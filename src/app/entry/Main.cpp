// The game executable's entry: makes sure the game can run here at all (its
// Resources folder beside the program, a display to show it on), hands over
// to the engine main and reports an error that escaped it instead of
// aborting silently.

#include <cstdio>
#include <exception>
#include <string>

#include "app/Engine_EngineMain.h"
#include "pal/PAL_FileSystem.h"
#include "pal/PAL_Window.h"

namespace {

// What stops the game before anything is shown, as one line for the
// terminal; empty when nothing does. Without its pictures and sounds the game
// would be a grey screen of placeholders, and without a display it would run
// where no one can see it.
std::string ReasonNotToStart() {
    const std::string resources = PAL::GetExecutableDirectory().ToStd() + "\\Resources";
    if (!PAL::IsExistingDirectory(resources))
        return "the game's Resources folder was not found: " + PAL::GetPlatformPath(resources).ToStd() +
               " (it must stand beside the program)";
    std::string reason;
    if (!PAL::OpenDisplay(reason))
        return "no display could be opened (SDL: " + reason +
               "); the game needs an X display with OpenGL, and DISPLAY may be unset or name a display that is "
               "not running";
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        const std::string reason = ReasonNotToStart();
        if (!reason.empty()) {
            std::fprintf(stderr, "pyrdon: %s\n", reason.c_str());
            return 1;
        }
        return EngineMain(commandLine.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pyrdon: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pyrdon: unknown error\n");
    }
    return 1;
}
