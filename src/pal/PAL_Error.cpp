/*
 * Records which platform call the engine is about to make and where, and turns a failure of that
 * call into a report; CheckWin32Error shows the report in a final message box and ends the
 * process. SetErrorContext has to run before the bracketed call, because it also clears the OS
 * layer's last error, so that a nonzero code afterwards belongs to that call. Message boxes go on
 * to the OS layer, with button sets and results mapped between the engine's codes and the OS
 * layer's.
 */
#include "pal/PAL_Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "os/OS_Error.h"

namespace PAL {

namespace {

// One record for the process, last writer wins: the calls it brackets are made
// on the main thread.
struct ErrorContext {
    std::string callName;
    std::string enclosingFunction;
    int32_t line = 0;
    std::string sourceFile;
};

// Never destroyed: windows and other objects with static storage may still
// record a context while the process exits.
ErrorContext& Context() {
    // Allocated on first use and never deleted, so it is still usable during static destruction.
    static ErrorContext* context = new ErrorContext();
    return *context;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures; it works on a copy because a va_list is used up once read.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length, which vsnprintf gives on failure, yields an empty string.
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace

void SetErrorContext(const char* callName, const char* enclosingFunction, int32_t line, const char* sourceFile) {
    ErrorContext& context = Context();
    context.callName = callName ? callName : "";
    context.enclosingFunction = enclosingFunction ? enclosingFunction : "";
    // The stored line is one more than the one passed, and that is the number FormatErrorReport
    // prints.
    context.line = line + 1;
    context.sourceFile = sourceFile ? sourceFile : "";
    OS::SetLastError(0);
}

std::string FormatErrorReport(int32_t code, const std::string& description) {
    const ErrorContext& context = Context();
    return Format("The \"%s\" function failed with error %d: %s\nEnclosing Function: %s\nFile: %s\nLine: %d",
                  context.callName.c_str(), code, description.c_str(), context.enclosingFunction.c_str(),
                  context.sourceFile.c_str(), context.line);
}

void CheckWin32Error(bool failed) {
    if (!failed) return;
    const int32_t code = OS::GetLastError();
    // A failure that set no error code is passed over without a report.
    if (code == 0) return;
    const std::string report = FormatErrorReport(code, OS::GetLastErrorText());
    // The exit status is the code's low byte, or 1 when that byte is 0: 0x102 exits with 2, 0x100
    // with 1. std::_Exit runs neither atexit handlers nor static destructors.
    const int low = code & 0xFF;
    const int status = low != 0 ? low : 1;
    OS::ShowFinalMessageBox("Error", report, MessageBoxIconError, status);
    std::_Exit(status);
}

int32_t ToNativeMessageBoxButtons(int32_t buttonSet) {
    switch (buttonSet) {
        case OS::kMessageBoxOKCancel:
        case OS::kMessageBoxRetryCancel:
        case OS::kMessageBoxAbortRetryIgnore:
        case OS::kMessageBoxYesNo:
        case OS::kMessageBoxYesNoCancel:
        case OS::kMessageBoxCancelTryContinue:
            return buttonSet;
        default:
            // Any button set the OS layer does not list falls back to a single OK button.
            return OS::kMessageBoxOK;
    }
}

int32_t NativeMessageBox(std::string_view caption, std::string_view text, int32_t iconKind, int32_t nativeButtons) {
    return OS::ShowMessageBox(std::string(caption), std::string(text), iconKind, nativeButtons);
}

int32_t ShowMessageBox(std::string_view caption, std::string_view text, int32_t iconKind, int32_t buttonSet) {
    switch (NativeMessageBox(caption, text, iconKind, ToNativeMessageBoxButtons(buttonSet))) {
        case OS::kMessageBoxCancel: return MessageBoxCancel;
        case OS::kMessageBoxAbort: return MessageBoxAbort;
        case OS::kMessageBoxRetry: return MessageBoxRetry;
        case OS::kMessageBoxIgnore: return MessageBoxIgnore;
        case OS::kMessageBoxYes: return MessageBoxYes;
        case OS::kMessageBoxNo: return MessageBoxNo;
        case OS::kMessageBoxTryAgain: return MessageBoxTryAgain;
        case OS::kMessageBoxContinue: return MessageBoxContinue;
        // Results with no mapping of their own, the OK result among them, come back as
        // MessageBoxOK.
        default: return MessageBoxOK;
    }
}

}  // namespace PAL
