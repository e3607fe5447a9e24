#pragma once
// An Xvfb server of a test's own, on a display number it picks itself, for
// tests that run programs on a display no other test draws on. Ended with
// the object, and by the kernel when the test program dies first.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace TestSupport {

class XServer {
public:
    // screen as Xvfb takes it ("1280x720x24"); without OpenGL the server
    // offers no GLX. Waits for the server within the bound (a hang guard).
    explicit XServer(const std::string& screen, bool withOpenGL = true,
                     std::chrono::seconds bound = std::chrono::seconds(120));
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return m_name; }

    // The first shown window on this server whose name matches the pattern
    // (xdotool's), of the process owner or, without one, of any process; 0
    // when there is none.
    uint64_t FindWindow(const std::string& namePattern, pid_t owner = 0) const;
    // Whether any window on this server has exactly this name, shown or not.
    // Read from the window tree, so names xdotool cannot read (SDL's boxes
    // give theirs as UTF-8 alone) are seen too.
    bool HasWindowNamed(const std::string& name) const;

private:
    pid_t m_pid = -1;
    std::string m_name;
};

}  // namespace TestSupport
