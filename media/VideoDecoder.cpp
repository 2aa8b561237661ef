#include "media/VideoDecoder.h"

#include <algorithm>
#include <chrono>

namespace KTN::Media {

namespace {

// How often the thread looks at the sound's queue while it waits for a frame.
constexpr auto kSoundSlice = std::chrono::milliseconds(20);
// Pieces of sound read at most in one go, so that a file whose sound lies far behind its picture
// does not keep the thread from a stop.
constexpr int kSoundPiecesPerFeed = 256;

} // namespace

VideoDecoder::~VideoDecoder() { EndThread(); }

void VideoDecoder::EndThread()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool VideoDecoder::Open(const std::string& path)
{
    EndThread();
    m_sink.reset();
    m_track.Close();
    VideoFrame first;
    double seconds = 0.0;
    const bool opened = m_file.OpenPath(path) && m_file.Next(first, seconds);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = false;
        m_playing = false;
        m_ended = false;
        m_rewind = false;
        m_clockSet = false;
        m_latest = opened ? std::move(first) : VideoFrame{};
        m_fresh = opened;
        m_shownSeconds = opened ? seconds : 0.0;
    }
    if (!opened) {
        m_file.Close();
        return false;
    }
    // A video without sound, or without a device for it, plays silently.
    if (m_audio && m_track.OpenPath(path)) {
        m_sink = m_audio->OpenSink(m_track.Rate(), m_track.Channels());
    }
    if (!m_sink) {
        m_track.Close();
    }
    m_chunkRead = false;
    m_soundEnded = false;
    m_soundHeld = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void VideoDecoder::SetVolume(int percent) { m_volume.store(std::clamp(percent, 0, 100)); }

double VideoDecoder::PictureTime() const
{
    if (!m_clockSet) {
        return m_shownSeconds;
    }
    return m_clockSeconds + std::chrono::duration<double>(Clock::now() - m_clockStart).count();
}

void VideoDecoder::HoldSound(bool held)
{
    if (m_sink && m_soundHeld != held) {
        m_sink->Hold(held);
        m_soundHeld = held;
    }
}

void VideoDecoder::RewindSound()
{
    if (!m_sink) {
        return;
    }
    m_sink->Clear();
    m_chunkRead = false;
    m_soundEnded = !m_track.Rewind();
}

void VideoDecoder::FeedSound(std::unique_lock<std::mutex>& lock)
{
    if (!m_sink) {
        return;
    }
    const double now = PictureTime();
    lock.unlock();
    const int channels = m_track.Channels();
    const double rate = m_track.Rate();
    for (int pieces = 0; pieces < kSoundPiecesPerFeed && !m_soundEnded && m_sink->QueuedSeconds() < kAudioBuffer;
         ++pieces) {
        if (!m_chunkRead) {
            if (!m_track.Next(m_chunk)) {
                m_soundEnded = true;
                break;
            }
            m_chunkRead = true;
        }
        const std::size_t frames = m_chunk.samples.size() / static_cast<std::size_t>(channels);
        if (m_chunk.seconds > now + kAudioLead) {
            break; // ahead of the picture: queued later
        }
        m_chunkRead = false;
        if (m_chunk.seconds + static_cast<double>(frames) / rate < now - kAudioLead) {
            continue; // behind the picture: left out
        }
        ScaleSamples(m_chunk.samples.data(), m_chunk.samples.size(), m_volume.load());
        m_sink->Queue(m_chunk.samples.data(), frames);
    }
    HoldSound(false);
    lock.lock();
}

void VideoDecoder::Play()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable()) {
            return; // nothing opened
        }
        if (m_ended) {
            m_ended = false;
            m_rewind = true;
        }
        m_playing = true;
        m_clockSet = false;
    }
    m_wake.notify_all();
}

void VideoDecoder::Pause()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_playing = false;
    }
    m_wake.notify_all();
}

void VideoDecoder::Stop()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_playing = false;
        m_ended = false;
        m_rewind = true;
    }
    m_wake.notify_all();
}

bool VideoDecoder::IsPlaying() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

bool VideoDecoder::TakeFrame(VideoFrame& frame)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_fresh) {
        return false;
    }
    m_fresh = false;
    frame = m_latest;
    return true;
}

void VideoDecoder::Publish(VideoFrame frame, double seconds)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = std::move(frame);
        m_fresh = true;
        m_shownSeconds = seconds;
    }
    if (m_ready) {
        m_ready();
    }
}

bool VideoDecoder::WaitUntilDue(std::unique_lock<std::mutex>& lock, double seconds)
{
    if (!m_clockSet) {
        m_clockSet = true;
        m_clockSeconds = seconds;
        m_clockStart = Clock::now();
        return !m_quit;
    }
    const auto due = m_clockStart + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds - m_clockSeconds));
    const auto interrupted = [this] { return m_quit || m_rewind || !m_playing; };
    // The sound is kept flowing in slices of the wait.
    for (;;) {
        FeedSound(lock);
        if (interrupted()) {
            break;
        }
        const auto wake = m_sink ? std::min<Clock::time_point>(due, Clock::now() + kSoundSlice) : due;
        if (m_wake.wait_until(lock, wake, interrupted) || Clock::now() >= due) {
            break;
        }
    }
    // A pause or a stop during the wait keeps the frame back until playing resumes.
    while (!m_quit && !m_rewind && !m_playing) {
        HoldSound(true);
        m_wake.wait(lock);
    }
    return !m_quit;
}

void VideoDecoder::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_rewind) {
            m_rewind = false;
            m_clockSet = false;
            lock.unlock();
            RewindSound();
            VideoFrame first;
            double seconds = 0.0;
            const bool ok = m_file.Rewind() && m_file.Next(first, seconds);
            if (ok) {
                Publish(std::move(first), seconds);
            }
            lock.lock();
            continue;
        }
        if (!m_playing) {
            // At the end the sound that is queued plays out; a pause or a stop holds it.
            if (!m_ended) {
                HoldSound(true);
            }
            m_wake.wait(lock, [this] { return m_quit || m_rewind || m_playing; });
            continue;
        }
        FeedSound(lock);
        if (m_quit || m_rewind || !m_playing) {
            continue;
        }
        lock.unlock();
        VideoFrame frame;
        double seconds = 0.0;
        const bool decoded = m_file.Next(frame, seconds);
        lock.lock();
        if (!decoded) {
            // The end, or a file cut short: the last good frame stays shown; the player hears of
            // it like of a frame.
            m_playing = false;
            m_ended = true;
            lock.unlock();
            if (m_ready) {
                m_ready();
            }
            lock.lock();
            continue;
        }
        if (!WaitUntilDue(lock, seconds)) {
            break;
        }
        if (m_rewind) {
            continue; // a stop during the wait: this frame is not shown
        }
        lock.unlock();
        Publish(std::move(frame), seconds);
        lock.lock();
    }
}

} // namespace KTN::Media
