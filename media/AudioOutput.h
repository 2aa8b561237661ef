#pragma once
// Where a video's sound goes. The runtime has one audio output; each opened video that has sound
// asks it for a sink in the video's sample rate and channel count (1 or 2). Samples are signed
// 16 bits, channels interleaved. A sink is made on the GUI thread and then used by the video's
// decoding thread alone.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace KTN::Media {

class AudioSinkAbs {
public:
    virtual ~AudioSinkAbs() = default;
    // Appends samples (frames times channels values) behind those still waiting to be played.
    virtual void Queue(const int16_t* samples, std::size_t frames) = 0;
    // Seconds of sound queued and not played yet.
    virtual double QueuedSeconds() const = 0;
    // Holds (true) or resumes the playing of what is queued; a new sink is held.
    virtual void Hold(bool held) = 0;
    // Drops what is queued.
    virtual void Clear() = 0;
};

class AudioOutputAbs {
public:
    virtual ~AudioOutputAbs() = default;
    // A sink for that format, or null when sound cannot be played (the video then plays silently).
    virtual std::unique_ptr<AudioSinkAbs> OpenSink(int rate, int channels) = 0;
};

} // namespace KTN::Media
