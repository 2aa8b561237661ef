#pragma once
// What the video plug-in module (media/video/, built on the video library) offers the runtime:
// readers of a video's picture and of its sound. The module is loaded when the first video is
// opened (utility/PluginModule.h), so a start that shows no video never loads the video library
// and the many libraries it brings. Both sides are built from this header in the same build; the
// entry's name carries the version of this interface.

#include "objects/periphery/VideoDecoderAbs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KTN::Media {

// Frames larger than this many pixels are refused (a broken header cannot claim gigabytes).
inline constexpr int64_t kMaxVideoPixels = int64_t{4096} * 4096;
// Sound rates beyond this are refused (a broken header cannot ask for a giant device buffer).
inline constexpr int kMaxSoundRate = 192000;

// A piece of decoded sound and the time of its first sample in seconds from the file's start.
struct AudioChunk {
    double seconds = 0.0;
    std::vector<int16_t> samples;
};

// The picture of one video (see VideoFile); closed by destroying it.
class VideoStreamAbs {
public:
    virtual ~VideoStreamAbs() = default;
    virtual bool OpenPath(const std::string& path) = 0;
    virtual bool OpenBytes(const uint8_t* data, std::size_t size) = 0;
    virtual bool Next(VideoFrame& frame, double& seconds) = 0;
    virtual bool Rewind() = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
};

// The sound of one video file (see AudioTrack); closed by destroying it.
class SoundStreamAbs {
public:
    virtual ~SoundStreamAbs() = default;
    virtual bool OpenPath(const std::string& path) = 0;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    virtual bool Next(AudioChunk& chunk) = 0;
    virtual bool Rewind() = 0;
};

struct VideoCodec {
    std::unique_ptr<VideoStreamAbs> (*makeVideo)();
    std::unique_ptr<SoundStreamAbs> (*makeSound)();
};

inline constexpr const char* kVideoPluginFile = "vrn-video.so";
// extern "C" const VideoCodec* hmi_video_codec_1();
inline constexpr const char* kVideoPluginEntry = "hmi_video_codec_1";

// The module's codec, loaded at the first call; null (with a system message the first time) when
// the module is missing.
const VideoCodec* LoadVideoCodec();

} // namespace KTN::Media
