#pragma once
// Kills this process at a chosen file-system call, to see what a crash (or a
// power cut, whose renames land in the same order) leaves at each moment of
// a save. The calls that change a folder's names (rename, renameat2, link,
// linkat, unlink, unlinkat) are interposed: each one on a path below the
// armed folder is counted, and the one numbered killAt dies with SIGKILL,
// before the real call or just after it. Unarmed (folder empty), every call
// goes straight to the C library.
//
// The definitions of the interposed calls are here: include this header in
// exactly one source file of a test program, and arm it only in a child
// process that is to die.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

namespace TestSupport {

struct FileCallKiller {
    // Calls on paths whose text begins with it, as given or as the system
    // spells it (links resolved), count; empty disarms.
    static inline std::string folder;
    static inline std::string resolved;
    // The number of the call that dies, from 0; -1 for none.
    static inline int killAt = -1;
    // Whether it dies after the real call rather than before it.
    static inline bool after = false;
    // Calls counted so far.
    static inline int count = 0;
    // Called before every rename (rename, renameat2) with the path it names
    // as the new one, armed or not: a test's own step at that moment (a
    // folder made read-only) instead of a kill. Null for none.
    static inline void (*beforeRenameTo)(const std::string& to) = nullptr;

    static void Arm(const std::string& below, int at, bool afterTheCall) {
        folder = below;
        char buffer[4096];
        resolved = !below.empty() && ::realpath(below.c_str(), buffer) ? std::string(buffer) : below;
        killAt = at;
        after = afterTheCall;
        count = 0;
    }

    // The path a call names, relative to a folder's descriptor or not.
    static std::string Named(int at, const char* path) {
        if (!path) return std::string();
        if (path[0] == '/' || at == AT_FDCWD) return path;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", at);
        char buffer[4096];
        const ssize_t n = ::readlink(link, buffer, sizeof buffer - 1);
        if (n <= 0) return path;
        return std::string(buffer, static_cast<size_t>(n)) + "/" + path;
    }

    // Counts a call on the path; dies when it is the chosen one and the
    // moment (before or after) has come.
    static bool Counts(int at, const char* path) {
        if (folder.empty() || killAt < 0) return false;
        const std::string named = Named(at, path);
        return named.rfind(folder, 0) == 0 || named.rfind(resolved, 0) == 0;
    }
    static void Before(bool counted) {
        if (counted && count == killAt && !after) ::raise(SIGKILL);
    }
    static void After(bool counted) {
        if (!counted) return;
        if (count == killAt && after) ::raise(SIGKILL);
        ++count;
    }
};

}  // namespace TestSupport

template <class F>
static F TestSupportNext(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

extern "C" {

int rename(const char* from, const char* to) noexcept {
    static const auto next = TestSupportNext<int (*)(const char*, const char*)>("rename");
    const bool counted = TestSupport::FileCallKiller::Counts(AT_FDCWD, from);
    if (TestSupport::FileCallKiller::beforeRenameTo)
        TestSupport::FileCallKiller::beforeRenameTo(TestSupport::FileCallKiller::Named(AT_FDCWD, to));
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(from, to);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned int flags) noexcept {
    static const auto next = TestSupportNext<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const bool counted = TestSupport::FileCallKiller::Counts(fromAt, from);
    if (TestSupport::FileCallKiller::beforeRenameTo)
        TestSupport::FileCallKiller::beforeRenameTo(TestSupport::FileCallKiller::Named(toAt, to));
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(fromAt, from, toAt, to, flags);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

int link(const char* from, const char* to) noexcept {
    static const auto next = TestSupportNext<int (*)(const char*, const char*)>("link");
    const bool counted = TestSupport::FileCallKiller::Counts(AT_FDCWD, to);
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(from, to);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

int linkat(int fromAt, const char* from, int toAt, const char* to, int flags) noexcept {
    static const auto next = TestSupportNext<int (*)(int, const char*, int, const char*, int)>("linkat");
    const bool counted = TestSupport::FileCallKiller::Counts(toAt, to);
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(fromAt, from, toAt, to, flags);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

int unlink(const char* path) noexcept {
    static const auto next = TestSupportNext<int (*)(const char*)>("unlink");
    const bool counted = TestSupport::FileCallKiller::Counts(AT_FDCWD, path);
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(path);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

int unlinkat(int at, const char* path, int flags) noexcept {
    static const auto next = TestSupportNext<int (*)(int, const char*, int)>("unlinkat");
    const bool counted = TestSupport::FileCallKiller::Counts(at, path);
    TestSupport::FileCallKiller::Before(counted);
    const int answer = next(at, path, flags);
    TestSupport::FileCallKiller::After(counted);
    return answer;
}

}  // extern "C"
