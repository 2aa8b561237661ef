#pragma once
// The video players' decoder: a VideoFile read on a thread of its own, each frame held back until
// its time has come (the clock restarts at every Play, so a pause loses no frame), the newest
// frame kept for the GUI thread. Open, Play, Pause and Stop come from the GUI thread; the thread
// is joined by Open (before it reads another file) and by the destructor, which never waits for
// more than one frame's decoding.

#include "media/VideoFile.h"
#include "objects/periphery/VideoDecoderAbs.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace KTN::Media {

class VideoDecoder final : public VideoDecoderAbs {
public:
    VideoDecoder() = default;
    ~VideoDecoder() override;
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    bool Open(const std::string& path) override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    bool IsPlaying() const override;
    bool TakeFrame(VideoFrame& frame) override;
    void SetFrameReady(std::function<void()> ready) override { m_ready = std::move(ready); }

private:
    using Clock = std::chrono::steady_clock;

    void EndThread();
    void Run();
    // With the lock held; false when the thread is to end.
    bool WaitUntilDue(std::unique_lock<std::mutex>& lock, double seconds);
    void Publish(VideoFrame frame);

    VideoFile m_file; // the thread's alone while it runs
    std::function<void()> m_ready;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_playing = false;
    bool m_ended = false;
    bool m_rewind = false;
    // Frame time that is due at m_clockStart; unset after every start of playing.
    bool m_clockSet = false;
    double m_clockSeconds = 0.0;
    Clock::time_point m_clockStart;
    VideoFrame m_latest;
    bool m_fresh = false;
};

} // namespace KTN::Media
