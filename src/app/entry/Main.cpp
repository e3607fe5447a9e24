// The game executable's entry: hands over to the engine main and reports an
// error that escaped it instead of aborting silently.

#include <cstdio>
#include <exception>
#include <string>

#include "app/Engine_EngineMain.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    try {
        return EngineMain(commandLine.c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pyrdon: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "pyrdon: unknown error\n");
    }
    return 1;
}
