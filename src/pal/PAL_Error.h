#pragma once
// The bracket around platform calls that must not fail, and the engine's
// portable message box. A caller records what it is about to call and where,
// makes the call, and hands the outcome to CheckWin32Error, which on failure
// shows the platform's description of the error and ends the process.

#include <cstdint>
#include <string>
#include <string_view>

#include "os/OS_MessageBox.h"

namespace PAL {

// Buttons and answers share one set of codes; a button set is their sum.
enum MessageBoxCode : int32_t {
    MessageBoxAbort = OS::kMessageBoxAbort,
    MessageBoxCancel = OS::kMessageBoxCancel,
    MessageBoxContinue = OS::kMessageBoxContinue,
    MessageBoxIgnore = OS::kMessageBoxIgnore,
    MessageBoxNo = OS::kMessageBoxNo,
    MessageBoxOK = OS::kMessageBoxOK,
    MessageBoxRetry = OS::kMessageBoxRetry,
    MessageBoxTryAgain = OS::kMessageBoxTryAgain,
    MessageBoxYes = OS::kMessageBoxYes,
};

enum MessageBoxIconKind : int32_t {
    MessageBoxIconNone = 0,
    MessageBoxIconInformation = 1,
    MessageBoxIconWarning = 2,
    MessageBoxIconError = 3,
    MessageBoxIconQuestion = 4,
};

// Records the call about to be made (its name, the enclosing function, the
// line, stored as line + 1, and the source file) and clears the last error.
void SetErrorContext(const char* callName, const char* enclosingFunction, int32_t line, const char* sourceFile);

// Nothing when failed is false, or when the failed call set no error code.
// Otherwise writes the report to standard error, shows it in an "Error" box
// and ends the process at once (no destructors) with the error code's low 8
// bits as exit status, 1 when those are 0, so that a failure never exits as
// success; SIGTERM, SIGINT and SIGHUP end it with that status while the box
// is shown, and where one came before, no box is shown.
void CheckWin32Error(bool failed);

// The report CheckWin32Error shows for an error code and its description,
// from the recorded context.
std::string FormatErrorReport(int32_t code, const std::string& description);

// Shows a modal box with no owner window; returns the answer code of the chosen
// button (OK, 32, when the box could not be shown).
int32_t ShowMessageBox(std::string_view caption, std::string_view text, int32_t iconKind, int32_t buttonSet);

// The two steps of ShowMessageBox: the platform's button set for an engine
// button set (any unknown set becomes OK), and the platform box's answer.
int32_t ToNativeMessageBoxButtons(int32_t buttonSet);
int32_t NativeMessageBox(std::string_view caption, std::string_view text, int32_t iconKind, int32_t nativeButtons);

}  // namespace PAL
