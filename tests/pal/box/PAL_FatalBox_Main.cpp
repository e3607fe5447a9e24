// A game's last moments, for the tests of the error box on a real X server:
// starts the events and the video as the game does, then a platform call
// fails with error 7, so that the report's box shows until something ends
// the process. Given "quit-first", the process is sent SIGTERM just before
// the failure (as in a shut-down that a quit started and a failure cut
// short); given "hang-up-first", SIGHUP.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "os/OS_Error.h"
#include "os/OS_Window.h"
#include "pal/PAL_Error.h"

int main(int argc, char** argv) {
    if (!OS::InitializeVideo()) {
        std::fprintf(stderr, "no video: %s\n", OS::GetLastErrorText().c_str());
        return 120;
    }
    if (argc > 1 && std::strcmp(argv[1], "quit-first") == 0) ::kill(::getpid(), SIGTERM);
    if (argc > 1 && std::strcmp(argv[1], "hang-up-first") == 0) ::kill(::getpid(), SIGHUP);
    PAL::SetErrorContext("glXCreateContext", "Renderer::Test", 9, "Internal_Test");
    OS::SetLastError(7, "no visual");
    PAL::CheckWin32Error(true);
    return 121;
}
