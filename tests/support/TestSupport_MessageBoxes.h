#pragma once
// Message boxes answered without a dialog: while the recorder lives, every
// box is recorded and answered with `answer`; afterwards boxes fail at once,
// so that no real box can block a test run.

#include <cstdint>
#include <vector>

#include "os/OS_MessageBox.h"

namespace TestSupport {

class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        OS::SetMessageBoxHook([this](const OS::MessageBoxRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    ~MessageBoxRecorder() {
        OS::SetMessageBoxHook([](const OS::MessageBoxRequest&) { return OS::kMessageBoxFailed; });
    }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<OS::MessageBoxRequest> requests;
    int32_t answer = OS::kMessageBoxOK;
};

}  // namespace TestSupport
