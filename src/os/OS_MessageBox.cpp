#include "os/OS_MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace OS {

namespace {

std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

bool HasDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

MessageBoxRequest MakeRequest(const std::string& caption, const std::string& text, int32_t iconKind,
                              int32_t buttonSet) {
    MessageBoxRequest request;
    request.caption = caption;
    request.text = text;
    request.iconKind = iconKind;
    request.icon = GetMessageBoxIcon(iconKind);
    request.buttons = GetMessageBoxButtons(buttonSet);
    request.defaultButton = 0;
    for (size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].code == kMessageBoxCancel) request.escapeButton = static_cast<int>(i);
    if (request.escapeButton < 0 && request.buttons.size() == 1) request.escapeButton = 0;
    return request;
}

int32_t AnswerOnStandardError(const MessageBoxRequest& request) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    return request.buttons[request.defaultButton].code;
}

int32_t ShowWithSDL(const MessageBoxRequest& request) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (size_t i = 0; i < request.buttons.size(); ++i) {
        SDL_MessageBoxButtonData data{};
        if (i == request.defaultButton) data.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == request.escapeButton) data.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.buttonid = request.buttons[i].code;
        data.text = request.buttons[i].label;
        buttons.push_back(data);
    }
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (request.icon) {
        case MessageBoxIcon::Information: flags |= SDL_MESSAGEBOX_INFORMATION; break;
        case MessageBoxIcon::Warning: flags |= SDL_MESSAGEBOX_WARNING; break;
        case MessageBoxIcon::Error: flags |= SDL_MESSAGEBOX_ERROR; break;
        case MessageBoxIcon::None: break;
    }
    SDL_MessageBoxData data{};
    data.flags = flags;
    data.window = nullptr;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) return AnswerOnStandardError(request);
    return chosen;  // -1 when the box was closed without a button
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> lock(HookMutex());
    Hook() = std::move(hook);
}

std::vector<MessageBoxButton> GetMessageBoxButtons(int32_t buttonSet) {
    static const MessageBoxButton ok{kMessageBoxOK, "OK"}, cancel{kMessageBoxCancel, "Cancel"},
        retry{kMessageBoxRetry, "Retry"}, ignore{kMessageBoxIgnore, "Ignore"}, yes{kMessageBoxYes, "Yes"},
        no{kMessageBoxNo, "No"}, tryAgain{kMessageBoxTryAgain, "Try Again"},
        proceed{kMessageBoxContinue, "Continue"}, abort{kMessageBoxAbort, "Abort"};
    switch (buttonSet) {
        case kMessageBoxOKCancel: return {ok, cancel};
        case kMessageBoxRetryCancel: return {retry, cancel};
        case kMessageBoxAbortRetryIgnore: return {abort, retry, ignore};
        case kMessageBoxYesNo: return {yes, no};
        case kMessageBoxYesNoCancel: return {yes, no, cancel};
        case kMessageBoxCancelTryContinue: return {cancel, tryAgain, proceed};
        default: return {ok};
    }
}

MessageBoxIcon GetMessageBoxIcon(int32_t iconKind) {
    switch (iconKind) {
        case 1: return MessageBoxIcon::Information;
        case 2: return MessageBoxIcon::Warning;
        case 3: return MessageBoxIcon::Error;
        case 4: return MessageBoxIcon::Information;
        default: return MessageBoxIcon::None;
    }
}

int32_t ShowMessageBox(const std::string& caption, const std::string& text, int32_t iconKind, int32_t buttonSet) {
    const MessageBoxRequest request = MakeRequest(caption, text, iconKind, buttonSet);
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (hook) {
        const int32_t answer = hook(request);
        for (const MessageBoxButton& button : request.buttons)
            if (button.code == answer) return answer;
        return kMessageBoxFailed;
    }
    if (!HasDisplay()) return AnswerOnStandardError(request);
    return ShowWithSDL(request);
}

}  // namespace OS
