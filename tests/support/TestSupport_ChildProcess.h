#pragma once
// A program (the game executable, a test's helper) run as a child process of
// a test, the way a user starts it, and the small tools its tests drive it
// with: a bounded wait and a bounded shell command.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport_TempFolder.h"

namespace TestSupport {

// Polls until the condition holds or the time is up; answers whether it held.
template <class Condition>
bool PollFor(std::chrono::seconds limit, Condition condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Runs a shell command and gives its output; the command is ended when it
// runs past a few seconds, so a stuck tool cannot stall the test.
inline std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(("timeout -k 2 10 " + command).c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// What the child starts with; by default the test's own environment and
// streams, as a program started from the test's terminal would have.
struct ProcessOptions {
    // The child's whole environment, "NAME=value" each; unset: the test's.
    std::optional<std::vector<std::string>> environment;
    // Standard error kept in a file of the process's own (read back with
    // Errors()) rather than mixed into the test's output.
    bool keepErrors = false;
    // Standard input and output on /dev/null.
    bool quiet = false;
    // Standard error on this descriptor of the test's (a pipe's end, say)
    // rather than the test's own; ignored where keepErrors is set.
    int errorsTo = -1;
    // Arguments after the program's name.
    std::vector<std::string> arguments;
    // The child leads a session of its own, so that every process it starts
    // can be found (SessionMembers) even once it has ended; they are killed
    // with it.
    bool ownSession = false;
};

// The test's own environment for a child on another display: DISPLAY set to
// display, or removed where it is null; SDL_VIDEODRIVER removed (the test
// kit's other programs may set it); OpenAL Soft's null backend.
inline std::vector<std::string> EnvironmentOnDisplay(const char* display) {
    std::vector<std::string> env;
    for (char** entry = ::environ; *entry; ++entry) {
        const std::string e(*entry);
        if (e.rfind("DISPLAY=", 0) == 0 || e.rfind("SDL_VIDEODRIVER=", 0) == 0 || e.rfind("ALSOFT_DRIVERS=", 0) == 0)
            continue;
        env.push_back(e);
    }
    if (display) env.push_back(std::string("DISPLAY=") + display);
    env.push_back("ALSOFT_DRIVERS=null");
    return env;
}

// The session of the process whose /proc stat file fd is open on; none
// when it cannot be read. A process that ends after its file was opened
// fails the read with "no such process", which a file stream throws on:
// the file is read here with plain reads.
inline std::optional<pid_t> SessionOfStat(int fd) {
    std::string stat;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        stat.append(buffer, static_cast<size_t>(got));
    }
    // "pid (name) state ppid pgrp session ...": the name may hold anything.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    if (!(fields >> state >> parent >> group >> session)) return std::nullopt;
    return static_cast<pid_t>(session);
}

// The processes of a session, by their ids (read from /proc). Processes
// come and go while the folder is read: one that is gone is not a member.
inline std::vector<pid_t> SessionMembers(pid_t session) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (!proc) return members;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || !end || *end != '\0') continue;
        const int fd = ::open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const std::optional<pid_t> sid = SessionOfStat(fd);
        ::close(fd);
        if (sid == session) members.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return members;
}

// A child process. However the test ends (a failed assertion, an exception,
// the test program dying), the child does not outlive it: the guard kills and
// reaps it, and the kernel kills it when the test program goes first, so no
// orphan keeps running or holds the test's output open.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& program, const ProcessOptions& options = {})
        : m_ownSession(options.ownSession) {
        // Everything the child needs is made before the fork: the test
        // program may run other threads, and the child only calls the system.
        std::vector<const char*> argv{program.c_str()};
        for (const std::string& a : options.arguments) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        std::vector<const char*> envp;
        if (options.environment) {
            for (const std::string& e : *options.environment) envp.push_back(e.c_str());
            envp.push_back(nullptr);
        }
        if (options.keepErrors) {
            m_folder.emplace();
            m_errors = m_folder->File("stderr.txt");
        }
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid != 0) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the test ended before the request took hold
        if (options.ownSession && ::setsid() < 0) ::_exit(127);
        if (options.keepErrors) {
            const int errors = ::open(m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors < 0) ::_exit(127);
            ::dup2(errors, 2);
        } else if (options.errorsTo >= 0) {
            ::dup2(options.errorsTo, 2);
        }
        if (options.quiet) {
            const int quiet = ::open("/dev/null", O_RDWR);
            if (quiet < 0) ::_exit(127);
            ::dup2(quiet, 0);
            ::dup2(quiet, 1);
        }
        char* const* args = const_cast<char* const*>(argv.data());
        if (options.environment)
            ::execve(program.c_str(), args, const_cast<char* const*>(envp.data()));
        else
            ::execv(program.c_str(), args);
        ::_exit(127);
    }
    ~ChildProcess() {
        if (m_pid <= 0) return;
        // What the child left in its session goes with it.
        if (m_ownSession)
            for (pid_t member : SessionMembers(m_pid))
                if (member != m_pid) ::kill(member, SIGKILL);
        if (m_ended) return;
        ::kill(m_pid, SIGKILL);
        // Bounded: a process stuck in the kernel is left rather than waited for.
        for (int i = 0; i < 100 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Id() const { return m_pid; }
    // Whether the child has ended (reaping it when it has).
    bool HasEnded() {
        if (!m_ended && m_pid > 0 && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
        return m_ended;
    }
    // The same, with the wait status going to status.
    bool HasEnded(int& status) {
        const bool ended = HasEnded();
        status = m_status;
        return ended;
    }
    bool EndsWithin(std::chrono::seconds limit) {
        return PollFor(limit, [&] { return HasEnded(); });
    }
    // The wait status of a child that has ended.
    int Status() const { return m_status; }
    // The exit code of a child that ended by exiting, -1 otherwise (a signal).
    int ExitCode() const { return m_ended && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    // What the child wrote to its standard error so far (kept errors only).
    std::string Errors() const {
        std::ifstream in(m_errors, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Only to a child not yet reaped: a failed fork's -1 would reach every
    // process the user may signal, a reaped one's number may be another's.
    void Signal(int number) {
        if (m_pid > 0 && !m_ended) ::kill(m_pid, number);
    }

private:
    bool m_ownSession = false;
    std::optional<TempFolder> m_folder;
    std::string m_errors;
    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = 0;
};

}  // namespace TestSupport
