#include "media/VideoDecoder.h"

#include <chrono>

namespace KTN::Media {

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
    }
    if (!opened) {
        m_file.Close();
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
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

void VideoDecoder::Publish(VideoFrame frame)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = std::move(frame);
        m_fresh = true;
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
    // A pause or a stop during the wait keeps the frame back until playing resumes.
    m_wake.wait_until(lock, due, [this] { return m_quit || m_rewind || !m_playing; });
    while (!m_quit && !m_rewind && !m_playing) {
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
            VideoFrame first;
            double seconds = 0.0;
            const bool ok = m_file.Rewind() && m_file.Next(first, seconds);
            if (ok) {
                Publish(std::move(first));
            }
            lock.lock();
            continue;
        }
        if (!m_playing) {
            m_wake.wait(lock, [this] { return m_quit || m_rewind || m_playing; });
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
        Publish(std::move(frame));
        lock.lock();
    }
}

} // namespace KTN::Media
