#pragma once
// Whether an action sent playback back to its start, told without assuming
// how soon the test gets to look.
//
// Right after a restart the sample offset is behind where playback stood
// before it. But the mixer goes on in a thread of its own: a test thread
// held back by a busy machine between the restart and its look finds
// playback that started over already past the old offset again. The time
// the restart and the look took bounds how far playback started over can
// have come; a look taken so late that this bound reaches the old offset
// tells nothing, and the check is made again.

#include <gtest/gtest.h>

#include <chrono>

namespace TestSupport {

// `prepare` gets playback under way and returns the offset it has reached
// (negative when it never got there); `restartAndLook` restarts it and
// returns the offset read right after (negative when there is none to read).
// Offsets count samples at `rate` per second.
template <class Prepare, class RestartAndLook>
::testing::AssertionResult StartsOver(Prepare prepare, RestartAndLook restartAndLook, long rate, int attempts = 20) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const long before = prepare();
        if (before < 0) return ::testing::AssertionFailure() << "playback did not get under way";
        const auto start = std::chrono::steady_clock::now();
        const long after = restartAndLook();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (after < 0) return ::testing::AssertionFailure() << "no offset to read after the restart";
        if (after < before) return ::testing::AssertionSuccess();
        // Started over, playback has come no further than the time taken,
        // give or take a mixing period of the device.
        const double reach = took * static_cast<double>(rate) + static_cast<double>(rate) / 20.0;
        if (reach < static_cast<double>(before))
            return ::testing::AssertionFailure() << "offset " << after << " after the restart, " << before
                                                 << " before it, looked at " << took << " s after the restart";
    }
    return ::testing::AssertionFailure() << "no look in " << attempts << " came soon enough to tell";
}

}  // namespace TestSupport
