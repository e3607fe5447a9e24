#pragma once
// Included by one source of each network test program, since they weigh the
// memory the code under test keeps by what the process holds resident.
//
// The address sanitizer keeps freed blocks aside (256 MiB of them by
// default) before it gives them out again: resident memory would measure
// that, not what the code keeps. A few MiB still catch a block used soon
// after it was freed.

#if defined(__SANITIZE_ADDRESS__)
#define NETWORK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NETWORK_TEST_UNDER_ASAN 1
#endif
#endif

#if defined(NETWORK_TEST_UNDER_ASAN)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }
#endif
