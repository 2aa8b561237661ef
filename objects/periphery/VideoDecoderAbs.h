#pragma once
// What a video player plays through: a decoder that opens a video file, decodes its frames on a
// thread of its own at the video's pace and keeps the newest one for the GUI thread to draw, and
// plays the video's sound beside them where there is a sound device. The
// player (GUI thread) only opens, starts, pauses and stops it and takes frames; the decoder tells
// it that a frame is waiting through the callback, which runs on the decoding thread and must do
// no more than post work to the GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One decoded picture: opaque pixels, 0xAARRGGBB in native byte order, row after row.
struct VideoFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class VideoDecoderAbs {
public:
    virtual ~VideoDecoderAbs() = default;

    // Opens the file and decodes its first frame (taken by the next TakeFrame); false when it is
    // no video that can be read. Stops what played before.
    virtual bool Open(const std::string& path) = 0;
    // Plays from where it stands; at the end it stops on the last frame, and the next Play starts
    // again from the beginning.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Back to the beginning, showing the first frame.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // GUI thread: copies the newest frame into frame when one came since the last call.
    virtual bool TakeFrame(VideoFrame& frame) = 0;
    // Called on the decoding thread after each new frame and when playing ends; set before Open.
    virtual void SetFrameReady(std::function<void()> ready) = 0;
    // The sound's volume in percent (0-100), for the sound decoded from now on.
    virtual void SetVolume(int percent) = 0;
};

// Makes the decoder of each player; an empty maker leaves the player without one (it then shows
// its background colour).
using VideoDecoderMaker = std::function<std::unique_ptr<VideoDecoderAbs>()>;
