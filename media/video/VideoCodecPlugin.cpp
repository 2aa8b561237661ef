// The entry of the video plug-in module: the only symbol it exports.

#include "media/VideoCodecAbs.h"

namespace KTN::Media {
std::unique_ptr<VideoStreamAbs> MakeFfmpegVideo();
std::unique_ptr<SoundStreamAbs> MakeFfmpegSound();
} // namespace KTN::Media

extern "C" __attribute__((visibility("default"))) const KTN::Media::VideoCodec* hmi_video_codec_1()
{
    static const KTN::Media::VideoCodec codec{&KTN::Media::MakeFfmpegVideo, &KTN::Media::MakeFfmpegSound};
    return &codec;
}
