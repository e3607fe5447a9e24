#pragma once
// Runs the network peer program (tests/network/peer) as a child process,
// sends it commands and collects the lines it reports. Every wait is bounded
// by a limit against a hang only: a peer started on a busy machine may take
// seconds to start or answer, never minutes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport_Loopback.h"
#include "support/TestSupport_PollUntil.h"

extern char** environ;

namespace NetworkTest {

// How long a test waits for a peer to start or answer: only a hang runs out.
constexpr double PEER_WAIT_SECONDS = 300.0;

class PeerProcess {
public:
    // role: "server" or "client"; settings: "key=value" arguments.
    PeerProcess(const std::string& role, std::vector<std::string> settings) {
        IgnoreBrokenPipes();
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        std::vector<std::string> args{NET_PEER_PATH, role};
        args.insert(args.end(), settings.begin(), settings.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The peer gets the default action back: it ends when the test that
        // reads its reports is gone.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&m_pid, NET_PEER_PATH, &actions, &attributes, argv.data(), environ) != 0) m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        m_input = toChild[1];
        m_output = fromChild[0];
        m_reader = std::thread([this] { ReadLines(); });
    }
    ~PeerProcess() {
        Send("quit");
        if (m_input >= 0) close(m_input);
        // A peer that does not end on its own within the bound is ended.
        if (m_pid > 0 && !WaitForExit(PEER_WAIT_SECONDS)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_reader.joinable()) m_reader.join();
        if (m_output >= 0) close(m_output);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // A peer that has ended takes no more commands: the write fails (the
    // test ignores SIGPIPE) and the wait for its answer runs out.
    void Send(const std::string& command) {
        if (m_input < 0) return;
        const std::string line = command + "\n";
        [[maybe_unused]] ssize_t written = write(m_input, line.data(), line.size());
    }

    // Whether the peer process ended within the bound (it is reaped then).
    bool WaitForExit(double seconds) {
        if (m_pid <= 0) return true;
        if (!m_exited) m_exited = TestSupport::PollUntil([this] { return waitpid(m_pid, nullptr, WNOHANG) == m_pid; }, seconds);
        return m_exited;
    }

    // The first line, from the one at index `from` on, that starts with
    // prefix; "" when none came within the bound. `at` receives its index.
    std::string WaitFor(const std::string& prefix, double seconds = PEER_WAIT_SECONDS, size_t from = 0,
                        size_t* at = nullptr) {
        std::string found;
        TestSupport::PollUntil(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                for (size_t i = from; i < m_lines.size(); ++i) {
                    if (m_lines[i].rfind(prefix, 0) == 0) {
                        found = m_lines[i];
                        if (at) *at = i;
                        return true;
                    }
                }
                return false;
            },
            seconds);
        return found;
    }
    // Sends a command and waits for its answer line.
    std::string Ask(const std::string& command, const std::string& answerPrefix) {
        const size_t from = LineCount();
        Send(command);
        return WaitFor(answerPrefix, PEER_WAIT_SECONDS, from);
    }
    size_t Count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_lines.begin(), m_lines.end(),
                                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    size_t LineCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.size();
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // When the line at index arrived.
    std::chrono::steady_clock::time_point TimeOf(size_t index) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return index < m_times.size() ? m_times[index] : std::chrono::steady_clock::time_point();
    }

private:
    // Writing to a peer that has ended must fail, not end the test program.
    static void IgnoreBrokenPipes() {
        static const bool ignored = [] {
            struct sigaction action {};
            action.sa_handler = SIG_IGN;
            sigemptyset(&action.sa_mask);
            return sigaction(SIGPIPE, &action, nullptr) == 0;
        }();
        (void)ignored;
    }

    void ReadLines() {
        std::string pending;
        char buffer[1024];
        ssize_t count;
        while ((count = read(m_output, buffer, sizeof(buffer))) > 0) {
            pending.append(buffer, static_cast<size_t>(count));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_lines.push_back(pending.substr(0, end));
                m_times.push_back(std::chrono::steady_clock::now());
                pending.erase(0, end + 1);
            }
        }
    }

    pid_t m_pid = -1;
    bool m_exited = false;
    int m_input = -1;
    int m_output = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::vector<std::chrono::steady_clock::time_point> m_times;
};

}  // namespace NetworkTest
