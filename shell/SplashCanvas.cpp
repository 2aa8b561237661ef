/*
 * Keeps a lock-guarded record of drawing calls, so one thread can draw while another reads, and
 * holds the process-wide settings that give new splash windows their canvas and screen size. The
 * readers return copies, so a caller's result does not change with later drawing. Texts and
 * picture ids accumulate, while the window rectangle and the visibility hold only the latest
 * state.
 */
#include "shell/SplashCanvas.h"

#include <utility>

namespace {

std::mutex g_environmentLock;
SplashEnvironment& Environment()
{
    // Built on first use, so it does not depend on the order in which files initialise their
    // globals.
    static SplashEnvironment environment;
    return environment;
}

} // namespace

void RecordingSplashCanvas::Show(const SplashRect& window, uint32_t bitmapId)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = window;
    m_bitmaps.push_back(bitmapId);
    m_visible = true;
}

void RecordingSplashCanvas::FillRect(const SplashRect&, uint32_t)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_fills;
}

void RecordingSplashCanvas::DrawText(int32_t x, int32_t y, const std::string& text, uint32_t argb, bool splashFont)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_texts.push_back({x, y, text, argb, splashFont});
}

void RecordingSplashCanvas::Hide()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The recorded pictures, texts and fill count stay readable after hiding.
    m_visible = false;
}

SplashRect RecordingSplashCanvas::Window() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_window;
}

std::vector<uint32_t> RecordingSplashCanvas::Bitmaps() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bitmaps;
}

std::vector<RecordingSplashCanvas::Text> RecordingSplashCanvas::Texts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_texts;
}

std::size_t RecordingSplashCanvas::FillCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_fills;
}

bool RecordingSplashCanvas::IsVisible() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_visible;
}

SplashEnvironment SetSplashEnvironment(SplashEnvironment environment)
{
    std::lock_guard<std::mutex> lock(g_environmentLock);
    // Swapped in one step under the lock; the caller can keep the former settings and restore them
    // later.
    return std::exchange(Environment(), std::move(environment));
}

SplashEnvironment GetSplashEnvironment()
{
    std::lock_guard<std::mutex> lock(g_environmentLock);
    return Environment();
}
