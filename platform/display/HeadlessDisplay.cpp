/*
 * Keeps presented frames in memory and feeds injected input into the window's message queue.
 * Present copies the visible parts of the given rectangles into one pixel vector, from which the
 * read-back methods take their data. Injected touches, keys and gestures share one helper that
 * queues the message and then wakes a waiting thread.
 */
#include "platform/display/HeadlessDisplay.h"

#include "platform/kit/CGUIEvent.h"
#include "platform/kit/KitClock.h"
#include "platform/kit/eGML/eGML_Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace KitDisplay {

// Sizes below 1 become 1, so the surface has at least one pixel. m_pixels is sized from m_width
// and m_height, which must stay declared before it.
HeadlessDisplay::HeadlessDisplay(int32_t width, int32_t height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0xFF000000u) {}

HeadlessDisplay::~HeadlessDisplay() = default;

void HeadlessDisplay::Present(const KitFrame& frame, const KitPixelRect* rects, size_t count) {
    ++m_presentCount;
    m_lastRects.assign(rects, rects + count);
    for (size_t i = 0; i < count; ++i) {
        // Clipping example: x = -10 with width 30 becomes x = 0 with width 20. m_lastRects keeps
        // the rectangles unclipped.
        const KitPixelRect r = VisiblePart(rects[i], frame, m_width, m_height);
        if (r.width <= 0 || r.height <= 0) {
            continue;
        }
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            std::memcpy(&m_pixels[static_cast<size_t>(y) * m_width + r.x],
                        frame.pixels + static_cast<size_t>(y) * frame.stride + static_cast<size_t>(r.x) * 4,
                        static_cast<size_t>(r.width) * 4);
        }
        m_presentedPixels += static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height);
    }
}

uint32_t HeadlessDisplay::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    return eGML_Pixel::Unpremultiply(m_pixels[static_cast<size_t>(y) * m_width + x]);
}

bool HeadlessDisplay::SavePng(const std::string& path) const {
    // Cairo wants a writable buffer and does not take ownership of it, so the copy must live until
    // the surface is destroyed.
    std::vector<uint32_t> copy = m_pixels;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                                   CAIRO_FORMAT_ARGB32, m_width, m_height, m_width * 4);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

void HeadlessDisplay::Input(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Queued first, so that a thread woken by the next call finds the message.
    QueueInput(message, wParam, lParam);
    WakeNativeWait();
}

void HeadlessDisplay::TouchDown(int32_t x, int32_t y) {
    Input(KitMsgId::LButtonDown, KitMsgId::LeftButtonFlag, KitMsgId::MakePointParam(x, y));
}

void HeadlessDisplay::TouchMove(int32_t x, int32_t y) {
    Input(KitMsgId::MouseMove, KitMsgId::LeftButtonFlag, KitMsgId::MakePointParam(x, y));
}

void HeadlessDisplay::TouchUp(int32_t x, int32_t y) { Input(KitMsgId::LButtonUp, 0, KitMsgId::MakePointParam(x, y)); }

void HeadlessDisplay::Hover(int32_t x, int32_t y) { Input(KitMsgId::MouseMove, 0, KitMsgId::MakePointParam(x, y)); }

void HeadlessDisplay::KeyDown(uintptr_t virtualKey) { Input(KitMsgId::KeyDown, virtualKey, 0); }

void HeadlessDisplay::KeyUp(uintptr_t virtualKey) { Input(KitMsgId::KeyUp, virtualKey, 0); }

void HeadlessDisplay::Char(char32_t character) { Input(KitMsgId::Char, character, 0); }

void HeadlessDisplay::Gesture(const CGUIGestureRecord& record) {
    Input(KitWindow::RegisterWindowMessage("TouchGestureMessage"), 0, m_gestures.Keep(record));
}

void HeadlessDisplay::RequestClose() {
    m_closeRequested = true;
    PostMessage(KitMsgId::Close, 0, 0);
}

bool HeadlessDisplay::WaitNativeInput(uint32_t ms) {
    if (KitClock::IsFake() || !m_blockingWaits.load()) {
        return false;
    }
    std::unique_lock lock(m_waitMutex);
    // A wake that came before the wait is still held in m_woken and ends the wait at once.
    // Clearing the flag uses it up; the result is true after a wake and after a timeout alike.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_woken; });
    m_woken = false;
    return true;
}

void HeadlessDisplay::WakeNativeWait() {
    {
        std::lock_guard lock(m_waitMutex);
        // Set under the mutex, or the notify could fall between the waiter's check and its sleep
        // and be lost.
        m_woken = true;
    }
    m_wake.notify_all();
}

} // namespace KitDisplay
