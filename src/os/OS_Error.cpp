/*
 * Keeps each thread's last OS-layer error as a code and a one-line text. SetLastError takes the C
 * library's text when none is given, and RecordErrno records errno, or kPlatformErrorCode with
 * "Unknown error" when errno is 0.
 */
#include "os/OS_Error.h"

#include <cerrno>
#include <cstring>

namespace OS {

namespace {

struct LastError {
    int32_t code = 0;
    std::string text;
};

LastError& Current() {
    thread_local LastError error;
    return error;
}

// Line breaks become spaces and trailing spaces go, so "No such file\n" becomes "No such file".
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

void SetLastError(int32_t code, const std::string& text) {
    LastError& error = Current();
    error.code = code;
    if (code == 0)
        error.text.clear();
    else if (text.empty())
        error.text = OneLine(std::strerror(code));
    else
        error.text = OneLine(text);
}

int32_t GetLastError() { return Current().code; }

std::string GetLastErrorText() { return Current().text; }

void RecordErrno() {
    const int code = errno;
    SetLastError(code != 0 ? code : kPlatformErrorCode, code != 0 ? std::string() : "Unknown error");
}

}  // namespace OS
