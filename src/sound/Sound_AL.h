#pragma once
// OpenAL calls bracketed by alGetError: a pending error is cleared first and
// the error after the call decides whether the call succeeded.

#include <AL/al.h>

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
