#pragma once
// Modal message boxes in the engine's own codes for icons, button sets and
// answers, shown through SDL. A test installs an answer hook so that nothing
// blocks; without a display the text goes to standard error and the default
// button answers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OS {

// Buttons and answers share one set of codes; a button set is the sum of its
// buttons' codes.
constexpr int32_t kMessageBoxAbort = 0;
constexpr int32_t kMessageBoxCancel = 2;
constexpr int32_t kMessageBoxContinue = 4;
constexpr int32_t kMessageBoxIgnore = 8;
constexpr int32_t kMessageBoxNo = 16;
constexpr int32_t kMessageBoxOK = 32;
constexpr int32_t kMessageBoxRetry = 64;
constexpr int32_t kMessageBoxTryAgain = 128;
constexpr int32_t kMessageBoxYes = 256;

// The sets with more than one button; any other value shows OK alone.
constexpr int32_t kMessageBoxOKCancel = 34;
constexpr int32_t kMessageBoxRetryCancel = 66;
constexpr int32_t kMessageBoxAbortRetryIgnore = 72;
constexpr int32_t kMessageBoxYesNo = 272;
constexpr int32_t kMessageBoxYesNoCancel = 274;
constexpr int32_t kMessageBoxCancelTryContinue = 134;

// Icon kinds: 1 information, 2 warning, 3 error, 4 question; any other value
// shows no icon. SDL has no question icon, so kind 4 shows the information icon.
enum class MessageBoxIcon { None, Information, Warning, Error };

struct MessageBoxButton {
    int32_t code;
    const char* label;
};

// What a box shows: the hook sees exactly what SDL would be given.
struct MessageBoxRequest {
    std::string caption;
    std::string text;
    int32_t iconKind = 0;
    MessageBoxIcon icon = MessageBoxIcon::None;
    std::vector<MessageBoxButton> buttons;  // in display order
    size_t defaultButton = 0;               // answered by Return, and when there is no display
    int escapeButton = -1;                  // answered by Escape; -1: none
};

// Answer of a box that could not be shown and had no default to give.
constexpr int32_t kMessageBoxFailed = -1;

// The hook returns the code of the chosen button; a code that is not among the
// shown buttons counts as a failure of the box. An empty hook shows real boxes.
using MessageBoxHook = std::function<int32_t(const MessageBoxRequest& request)>;
void SetMessageBoxHook(MessageBoxHook hook);

// The buttons of a button set and the icon of an icon kind.
std::vector<MessageBoxButton> GetMessageBoxButtons(int32_t buttonSet);
MessageBoxIcon GetMessageBoxIcon(int32_t iconKind);

// Shows a modal box with no owner window; the code of the chosen button, or
// kMessageBoxFailed.
int32_t ShowMessageBox(const std::string& caption, const std::string& text, int32_t iconKind, int32_t buttonSet);

// The box of a report after which the process ends (with an OK button).
// First, SIGTERM, SIGINT and SIGHUP are made to end the process at once with
// exitStatus (those it was started to ignore stay ignored), so that neither
// a box no one answers nor a report no one reads can keep it alive. The text
// goes to standard error as well, once, whether or not the box can be shown;
// a standard error that has no room for it within a few seconds (a pipe no
// one reads) is given up. Where a quit signal came before (since the events
// started), no box is shown: the process ends with exitStatus once the
// report is written. No box outlives the process.
void ShowFinalMessageBox(const std::string& caption, const std::string& text, int32_t iconKind, int exitStatus);

}  // namespace OS
