#pragma once
// Included by one source of each network test program, since they weigh the
// memory the code under test keeps by what the process holds resident, and
// its processor time by comparing two sizes of the same work.
//
// The address sanitizer keeps freed blocks aside (256 MiB of them by
// default) before it gives them out again: resident memory would measure
// that, not what the code keeps. A few MiB still catch a block used soon
// after it was freed.

#include "support/TestSupport_SanitizerOptions.h"

TEST_SUPPORT_ASAN_OPTIONS("quarantine_size_mb=8:" TEST_SUPPORT_ASAN_KEEPS_FREE_PAGES)
