#pragma once
// The video players' decoder: a VideoFile read on a thread of its own, each frame held back until
// its time has come (the clock restarts at every Play, so a pause loses no frame), the newest
// frame kept for the GUI thread. Open, Play, Pause and Stop come from the GUI thread; the thread
// is joined by Open (before it reads another file) and by the destructor, which never waits for
// more than one frame's decoding.
//
// The sound: with an audio output, a file's sound (AudioTrack) goes to a sink of its own. The
// same thread keeps the sink's queue filled to kAudioBuffer seconds while it waits for the next
// frame, never with sound more than kAudioLead seconds ahead of the picture's clock; sound that
// fell behind the picture by more than that is dropped, so the two stay together. A pause holds
// the sink, a stop or the start of playing again empties it, and at the end of the picture the
// sound that is queued plays out. The volume scales the samples as they are queued.

#include "media/AudioOutput.h"
#include "media/AudioTrack.h"
#include "media/VideoFile.h"
#include "objects/periphery/VideoDecoderAbs.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace KTN::Media {

class VideoDecoder final : public VideoDecoderAbs {
public:
    static constexpr double kAudioBuffer = 0.3;
    static constexpr double kAudioLead = 0.5;

    // audio: where the sound goes; null: videos play silently.
    explicit VideoDecoder(std::shared_ptr<AudioOutputAbs> audio = nullptr) : m_audio(std::move(audio)) {}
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
    void SetVolume(int percent) override;
    int GetVolume() const { return m_volume.load(); }
    // Whether the opened video's sound is played.
    bool HasSound() const { return m_sink != nullptr; }

private:
    using Clock = std::chrono::steady_clock;

    void EndThread();
    void Run();
    // With the lock held; false when the thread is to end.
    bool WaitUntilDue(std::unique_lock<std::mutex>& lock, double seconds);
    void Publish(VideoFrame frame, double seconds);
    // With the lock held (released while sound is read and queued).
    void FeedSound(std::unique_lock<std::mutex>& lock);
    void HoldSound(bool held);
    void RewindSound();
    // The picture's clock: the time in the video that is due now.
    double PictureTime() const;

    VideoFile m_file; // the thread's alone while it runs
    std::function<void()> m_ready;
    std::thread m_thread;

    std::shared_ptr<AudioOutputAbs> m_audio;
    std::atomic<int> m_volume{100};
    // The thread's alone while it runs, like the file.
    AudioTrack m_track;
    std::unique_ptr<AudioSinkAbs> m_sink;
    AudioChunk m_chunk;
    bool m_chunkRead = false;
    bool m_soundEnded = false;
    bool m_soundHeld = true;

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
    // Time of the last frame published.
    double m_shownSeconds = 0.0;
};

} // namespace KTN::Media
