#pragma once
// Whether an action sent playback back to its start, told without assuming
// how soon the test gets to look, or how soon the mixer gets to run.
//
// Right after a restart the sample offset is behind where playback stood
// before it. But the mixer goes on in a thread of its own: a test thread
// held back between the restart and its look finds playback that started
// over already past the old offset again, and a mixer thread held back
// catches up in one burst, mixing in a moment what the wall clock let pass
// while it waited. So how far playback started over can have come is
// measured by the device's own clock, the time it has mixed, read before the
// restart and after the look: a look after which the device mixed as much as
// the old offset tells nothing, and the check is made again. The device's
// clock counts samples mixed, so no load on the machine changes what it says.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace TestSupport {

// Nanoseconds of sound the current context's device has mixed, or -1 where
// the device does not tell.
inline int64_t MixedNanoseconds() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1;
    const auto get = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
    if (!get) return -1;
    ALCint64SOFT clock = -1;
    get(device, ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return clock;
}

// `prepare` gets playback under way and returns the offset it has reached
// (negative when it never got there); `restartAndLook` restarts it and
// returns the offset read right after (negative when there is none to read).
// Offsets count samples at `rate` per second.
template <class Prepare, class RestartAndLook>
::testing::AssertionResult StartsOver(Prepare prepare, RestartAndLook restartAndLook, long rate, int attempts = 20) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const long before = prepare();
        if (before < 0) return ::testing::AssertionFailure() << "playback did not get under way";
        const int64_t mixedBefore = MixedNanoseconds();
        const long after = restartAndLook();
        const int64_t mixedAfter = MixedNanoseconds();
        if (mixedBefore < 0 || mixedAfter < 0) return ::testing::AssertionFailure() << "the device has no clock to read";
        if (after < 0) return ::testing::AssertionFailure() << "no offset to read after the restart";
        if (after < before) return ::testing::AssertionSuccess();
        // Started over, playback has come no further than the device mixed
        // meanwhile, give or take one mixing period of the device (a change
        // takes hold between two periods), counted in the device's time too.
        const double mixed = static_cast<double>(mixedAfter - mixedBefore) / 1e9;
        const double reach = (mixed + 0.05) * static_cast<double>(rate);
        if (reach < static_cast<double>(before))
            return ::testing::AssertionFailure() << "offset " << after << " after the restart, " << before
                                                 << " before it, with " << mixed
                                                 << " s of sound mixed between the restart and the look";
    }
    return ::testing::AssertionFailure() << "no look in " << attempts << " came soon enough to tell";
}

}  // namespace TestSupport
