#pragma once
// One video file (or a video held in memory) read frame by frame: the container's first video
// stream is decoded and each frame converted into opaque 32-bit pixels of the kit's format. Not
// thread-safe: one thread reads it at a time. Anything that is no readable video fails Open or
// ends Next; nothing reads beyond what the container handed over.

#include "objects/periphery/VideoDecoderAbs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Media {

class VideoFile {
public:
    // Frames larger than this many pixels are refused (a broken header cannot claim gigabytes).
    static constexpr int64_t kMaxPixels = int64_t{4096} * 4096;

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
    struct State;
    bool OpenInput(const char* url);
    bool OpenDecoder();
    bool Convert(VideoFrame& frame);

    std::unique_ptr<State> m_state;
};

} // namespace KTN::Media
