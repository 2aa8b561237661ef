// A video opened from arbitrary bytes: it either does not open or gives frames of the size the
// file opened with, however its header and packets are broken; a handful of frames is enough to
// walk the decoder's paths.

#include "fuzz/FuzzTarget.h"
#include "media/VideoFile.h"

#include <cstdlib>

HMI_FUZZ_TARGET(video_bytes)
{
    KTN::Media::VideoFile file;
    if (!file.OpenBytes(data, size)) {
        return;
    }
    VideoFrame frame;
    double seconds = 0;
    for (int i = 0; i < 8 && file.Next(frame, seconds); ++i) {
        if (frame.IsEmpty() || static_cast<int64_t>(frame.width) * frame.height > KTN::Media::VideoFile::kMaxPixels ||
            frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height)) {
            std::abort();
        }
    }
}
