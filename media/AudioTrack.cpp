/*
 * Passes every call on to a sound stream made by the video plug-in. The stream is kept only after
 * a successful open, so without one the getters answer 0 and the readers false.
 */
#include "media/AudioTrack.h"

#include <algorithm>

namespace KTN::Media {

void ScaleSamples(int16_t* samples, std::size_t count, int percent)
{
    const int32_t gain = std::clamp(percent, 0, 100);
    if (gain == 100) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // The product is formed in 32 bits because it can exceed 16; the division truncates toward
        // zero, so -5 at 50 percent becomes -2.
        samples[i] = static_cast<int16_t>(int32_t{samples[i]} * gain / 100);
    }
}

AudioTrack::AudioTrack() = default;
AudioTrack::~AudioTrack() = default;

void AudioTrack::Close() { m_stream.reset(); }

bool AudioTrack::IsOpen() const { return m_stream != nullptr; }

int AudioTrack::Rate() const { return m_stream ? m_stream->Rate() : 0; }

int AudioTrack::Channels() const { return m_stream ? m_stream->Channels() : 0; }

bool AudioTrack::OpenPath(const std::string& path)
{
    Close();
    const VideoCodec* codec = LoadVideoCodec();
    if (codec == nullptr) {
        return false;
    }
    m_stream = codec->makeSound();
    // A stream that refuses the path is dropped again, so IsOpen answers false after a failed
    // open.
    if (!m_stream || !m_stream->OpenPath(path)) {
        Close();
        return false;
    }
    return true;
}

bool AudioTrack::Next(AudioChunk& chunk) { return m_stream && m_stream->Next(chunk); }

bool AudioTrack::Rewind() { return m_stream && m_stream->Rewind(); }

} // namespace KTN::Media
