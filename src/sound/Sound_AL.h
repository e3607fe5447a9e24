#pragma once
// Private to the sound subsystem's .cpp files: OpenAL calls bracketed by
// alGetError (a pending error is cleared first and the error after the call
// decides whether the call succeeded), and the checks that the plain integers
// the public headers keep are OpenAL's own types.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <type_traits>

static_assert(std::is_same_v<ALuint, uint32_t> && std::is_same_v<ALenum, int32_t>,
              "sound headers keep OpenAL names as uint32_t and formats as int32_t");

namespace SoundAL {

template <class Call>
inline bool Checked(Call&& call) {
    alGetError();
    call();
    return alGetError() == AL_NO_ERROR;
}

inline bool GetSourceInt(ALuint source, ALenum parameter, ALint& value) {
    value = 0;
    return Checked([&] { alGetSourcei(source, parameter, &value); });
}

// The playback state, or false when it cannot be read.
inline bool GetState(ALuint source, ALint& state) { return GetSourceInt(source, AL_SOURCE_STATE, state); }

inline bool IsPlayingOrPaused(ALuint source) {
    ALint state = 0;
    return GetState(source, state) && (state == AL_PLAYING || state == AL_PAUSED);
}

}  // namespace SoundAL
