#pragma once
// The game executable run as a child process of a test, the way a user
// starts it, through the test kit's child process.

#include "support/TestSupport_ChildProcess.h"

namespace GameTest {

using GameProcess = TestSupport::ChildProcess;
using TestSupport::PollFor;
using TestSupport::ProcessOptions;
using TestSupport::Shell;

}  // namespace GameTest
