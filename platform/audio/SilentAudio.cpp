/*
 * Gives the silent device its clock, using real time since startup when the caller passes none.
 */
#include "platform/audio/SilentAudio.h"

#include "platform/core/Time.h"

namespace platform::audio {

SilentAudio::SilentAudio(int effectChannels, TimeSource now)
    : AudioDevice(effectChannels), m_now(std::move(now)) {
    if (!m_now) m_now = [] { return static_cast<double>(Time::realtimeSinceStartup()); };
}

}  // namespace platform::audio
