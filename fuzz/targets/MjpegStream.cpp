// The webcam's MJPEG frame parser on arbitrary stream bytes, split into blocks at places the
// input itself chooses; every split must give the same frames, each from a start marker to an
// end marker.

#include "fuzz/FuzzTarget.h"
#include "media/MjpegFrameParser.h"

#include <cstdlib>
#include <vector>

HMI_FUZZ_TARGET(mjpeg_stream)
{
    using KTN::Controls::Webcam::MjpegFrameParser;
    if (size < 1) {
        return;
    }
    const size_t step = data[0] % 64 + 1;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    MjpegFrameParser whole(4096);
    whole.Push(body, length);
    MjpegFrameParser split(4096);
    for (size_t at = 0; at < length; at += step) {
        split.Push(body + at, length - at < step ? length - at : step);
    }
    while (auto frame = whole.TakeFrame()) {
        const auto other = split.TakeFrame();
        if (!other || *other != *frame || frame->size() < 4 || (*frame)[0] != 0xFF || (*frame)[1] != 0xD8 ||
            frame->back() != 0xD9 || (*frame)[frame->size() - 2] != 0xFF) {
            std::abort();
        }
    }
    if (split.HasFrame()) {
        std::abort();
    }
}
