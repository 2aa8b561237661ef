#pragma once
// One video file (or a video held in memory) read frame by frame: the container's first video
// stream is decoded and each frame converted into opaque 32-bit pixels of the kit's format. Not
// thread-safe: one thread reads it at a time. Anything that is no readable video fails Open or
// ends Next; nothing reads beyond what the container handed over. The decoding itself is done by
// the video plug-in module (media/VideoCodecAbs.h), loaded by the first Open; without it every
// Open fails.

#include "media/VideoCodecAbs.h"
#include "objects/periphery/VideoDecoderAbs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace KTN::Media {

class VideoFile {
public:
    static constexpr int64_t kMaxPixels = kMaxVideoPixels;

    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    bool OpenPath(const std::string& path);
    // The bytes are copied; the file reads them as it would read a file.
    bool OpenBytes(const uint8_t* data, std::size_t size);
    void Close();
    bool IsOpen() const;

    // The next frame and its time in seconds from the start; false at the end or on an error.
    bool Next(VideoFrame& frame, double& seconds);
    // Back to the first frame.
    bool Rewind();

    int32_t Width() const;
    int32_t Height() const;

private:
    // Opens a fresh stream through `open`; false (and closed) when that fails or there is no
    // plug-in.
    template <class Open>
    bool OpenWith(Open&& open);

    std::unique_ptr<VideoStreamAbs> m_stream;
};

} // namespace KTN::Media
