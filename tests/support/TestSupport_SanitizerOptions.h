#pragma once
// The address sanitizer's options for a test program that weighs what the
// code under test costs. One source of the program writes
//
//     TEST_SUPPORT_ASAN_OPTIONS("option=value:...")
//
// at namespace level; the line is nothing in a build without the sanitizer.

#if defined(__SANITIZE_ADDRESS__)
#define TEST_SUPPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_SUPPORT_UNDER_ASAN 1
#endif
#endif

#if defined(TEST_SUPPORT_UNDER_ASAN)
#define TEST_SUPPORT_ASAN_OPTIONS(options) \
    extern "C" const char* __asan_default_options() { return options; }
#else
#define TEST_SUPPORT_ASAN_OPTIONS(options)
#endif

// For a program that compares the processor time of two sizes of the same
// work. The sanitizer hands free pages back to the system every five
// seconds, from whichever thread frees a block then. Each time, the kernel
// has every processor the program ran on drop its stale page mappings and
// waits for all of them: on a busy machine a network step that happened to
// free a block then took 10 to 20 ms of processor time for work of 0.1 ms.
// Those come by the clock, not by the work, so a round ten times as long as
// another meets them and the short one mostly does not. The pages are kept.
#define TEST_SUPPORT_ASAN_KEEPS_FREE_PAGES "allocator_release_to_os_interval_ms=-1"
