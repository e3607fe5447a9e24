#pragma once
// A full disk without root: while one of these lives, this process cannot
// make a file grow past the given size (the system's file-size limit, with
// its signal ignored so that the write fails with EFBIG instead of ending
// the process). Files already larger stay as they are; only growing them
// fails. The limit and the signal's handling come back at the end.

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace TestSupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0) throw std::runtime_error("getrlimit(RLIMIT_FSIZE) failed");
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) {
            std::signal(SIGXFSZ, m_signal);
            throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
        }
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_previous {};
    void (*m_signal)(int) = SIG_DFL;
};

}  // namespace TestSupport
