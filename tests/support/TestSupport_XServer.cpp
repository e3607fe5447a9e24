/*
 * Starts a private Xvfb server in a child process and reports the display number the server itself
 * picks, then looks up windows on that display with shell tools. The constructor forks and execs
 * Xvfb with a pipe's write end passed as its display descriptor, and reads the number back until a
 * newline, end of file or the time bound. The destructor asks the child to stop, waits up to about
 * five seconds, then kills it. Both queries return nothing when the server never reported a
 * display.
 */
#include "support/TestSupport_XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "support/TestSupport_ChildProcess.h"

namespace TestSupport {

XServer::XServer(const std::string& screen, bool withOpenGL, std::chrono::seconds bound) {
    int ready[2];
    // A failed pipe leaves m_pid at -1 and the name empty, so the destructor and both queries do
    // nothing.
    if (::pipe(ready) != 0) return;
    // Made before the fork: the test program may run other threads.
    std::vector<std::string> words = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                      "-nolisten", "tcp"};
    if (!withOpenGL) {
        words.push_back("-extension");
        words.push_back("GLX");
    }
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died before prctl took effect; then the child is already reparented
        // and would never get the signal, so it quits.
        if (::getppid() != parent) ::_exit(127);
        ::close(ready[0]);
        // Xvfb's own output would otherwise mix into the test's; the write end of the pipe is left
        // open so that Xvfb inherits it under the number given after -displayfd.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        ::execvp("Xvfb", const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + bound;
    while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
        // Polling in 200 ms slices lets the loop notice the deadline even when nothing arrives.
        if (::poll(&wait, 1, 200) <= 0) continue;
        char c = 0;
        // Closing the write end above makes read return 0 once Xvfb exits, which ends the wait
        // early.
        if (::read(ready[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    ::close(ready[0]);
    // For example "99\n" from Xvfb gives ":99".
    if (!number.empty()) m_name = ":" + number;
}

XServer::~XServer() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // Up to 100 polls of 50 ms, about five seconds, before SIGKILL.
    for (int i = 0; i < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, WNOHANG);
}

uint64_t XServer::FindWindow(const std::string& namePattern, pid_t owner) const {
    if (m_name.empty()) return 0;
    const std::string ofOwner = owner > 0 ? " --pid " + std::to_string(owner) : "";
    const std::string window = Shell("env DISPLAY=" + m_name + " xdotool search --all --onlyvisible" + ofOwner +
                                     " --name '" + namePattern + "' 2>/dev/null | head -n 1");
    char* end = nullptr;
    const uint64_t id = std::strtoull(window.c_str(), &end, 10);
    // The id is taken only when the whole output parses as a decimal number; any other text gives
    // 0.
    return end && end != window.c_str() && *end == '\0' ? id : 0;
}

bool XServer::HasWindowNamed(const std::string& name) const {
    if (m_name.empty()) return false;
    // Each window on a line of its own: 0x1200002 "name": (...) ...
    const std::string tree = Shell("env DISPLAY=" + m_name + " xwininfo -root -tree 2>/dev/null");
    // The quotes and following colon bound the match, so "Game" does not match a window named
    // "Game Over".
    return tree.find(" \"" + name + "\": ") != std::string::npos;
}

}  // namespace TestSupport
