#pragma once
// The sound of a video file read piece by piece: the container's best audio stream (the one that
// belongs to its video) decoded into signed 16-bit samples, channels interleaved, mono and stereo
// staying as they are and more channels mixed down to stereo by their places (centre to both
// sides at -3 dB, surround to its side at -3 dB, low frequencies left out). It reads the
// file on its own, beside the picture's reader, so that the sound can be read ahead of the
// picture by as much as the sound device needs. Not thread-safe: one thread reads it at a time.
// The decoding is done by the video plug-in module (media/VideoCodecAbs.h); without it no file
// opens.

#include "media/VideoCodecAbs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Media {

// The samples scaled by a volume in percent (0 silent, 100 as decoded; outside that clamped).
void ScaleSamples(int16_t* samples, std::size_t count, int percent);

class AudioTrack {
public:
    // Rates beyond this are refused (a broken header cannot ask for a giant device buffer).
    static constexpr int kMaxRate = kMaxSoundRate;

    AudioTrack();
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // False when the file has no sound that can be decoded.
    bool OpenPath(const std::string& path);
    void Close();
    bool IsOpen() const;

    // Samples per second and channels (1 or 2) of what Next hands out.
    int Rate() const;
    int Channels() const;

    // The next piece; false at the end or on an error.
    bool Next(AudioChunk& chunk);
    // Back to the beginning.
    bool Rewind();

private:
    std::unique_ptr<SoundStreamAbs> m_stream;
};

} // namespace KTN::Media
