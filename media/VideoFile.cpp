/*
 * Loads the video plug-in's codec and passes each call on to the one stream it makes. The stream
 * pointer is the whole state: while it is null the file is closed, reads and rewinds return false,
 * and the size is 0 by 0.
 */
#include "media/VideoFile.h"

#include "utility/PluginModule.h"

namespace KTN::Media {

const VideoCodec* LoadVideoCodec()
{
    using Entry = const VideoCodec* (*)();
    auto entry = reinterpret_cast<Entry>(Utility::PluginEntry(kVideoPluginFile, kVideoPluginEntry, "Video playback"));
    return entry != nullptr ? entry() : nullptr;
}

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

void VideoFile::Close() { m_stream.reset(); }

bool VideoFile::IsOpen() const { return m_stream != nullptr; }

template <class Open>
bool VideoFile::OpenWith(Open&& open)
{
    // The old stream goes first, so a failed open leaves the file closed instead of still holding
    // the previous video.
    Close();
    const VideoCodec* codec = LoadVideoCodec();
    if (codec == nullptr) {
        return false;
    }
    m_stream = codec->makeVideo();
    // A stream that was made but could not open its source is dropped again, so IsOpen answers
    // false after a failure.
    if (!m_stream || !open(*m_stream)) {
        Close();
        return false;
    }
    return true;
}

bool VideoFile::OpenPath(const std::string& path)
{
    return OpenWith([&](VideoStreamAbs& stream) { return stream.OpenPath(path); });
}

bool VideoFile::OpenBytes(const uint8_t* data, std::size_t size)
{
    return OpenWith([&](VideoStreamAbs& stream) { return stream.OpenBytes(data, size); });
}

bool VideoFile::Next(VideoFrame& frame, double& seconds) { return m_stream && m_stream->Next(frame, seconds); }

bool VideoFile::Rewind() { return m_stream && m_stream->Rewind(); }

int32_t VideoFile::Width() const { return m_stream ? m_stream->Width() : 0; }

int32_t VideoFile::Height() const { return m_stream ? m_stream->Height() : 0; }

} // namespace KTN::Media
