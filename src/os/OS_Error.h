#pragma once
// The calling thread's last error of the OS layer, the stand-in for the
// platform's per-thread error code: OS calls that fail record a code and a
// one-line description, and the fatal-error check reads them.

#include <cstdint>
#include <string>

namespace OS {

// Code recorded for a failure of the windowing library, which has no codes of
// its own; its message becomes the description.
constexpr int32_t kPlatformErrorCode = 1;

// Records code and description. An empty text takes the C library's text for
// the code (an errno value); code 0 clears the error.
void SetLastError(int32_t code, const std::string& text = std::string());
int32_t GetLastError();
// The description recorded with the last error, on one line.
std::string GetLastErrorText();

// Records errno and its text.
void RecordErrno();

}  // namespace OS
