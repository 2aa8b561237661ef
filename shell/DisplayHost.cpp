/*
 * Makes at most one attempt to create the display window until Close, and shares the result by
 * shared_ptr. Open, Get and Close take the same mutex, so they may be called from different
 * threads.
 */
#include "shell/DisplayHost.h"

#include "platform/hwservices/FakeDevice.h"

#include <cstdio>
#include <exception>

namespace Wnd {

DisplayHost& DisplayHost::Instance()
{
    static DisplayHost host;
    return host;
}

std::shared_ptr<KitDisplay::DisplayWindow> DisplayHost::Open(int width, int height, const std::string& title)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_display || m_tried) {
        return m_display;
    }
    // Set before the attempt, so a headless or failed one counts too: the next Open returns null
    // without trying or printing again.
    m_tried = true;
    KitDisplay::DisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.title = title;
    if (KitDisplay::ChooseBackend(settings) == KitDisplay::Backend::Headless) {
        return nullptr;
    }
    try {
        m_display = KitDisplay::CreateDisplay(settings);
        // The device reports the depth of the surface that is really shown.
        HwApi::FakeDevice::SetColorDepth(kSurfaceBitsPerPixel);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "No display available (%s); the runtime runs without a screen.\n", error.what());
        std::fflush(stderr);
    }
    return m_display;
}

std::shared_ptr<KitDisplay::DisplayWindow> DisplayHost::Get()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_display;
}

void DisplayHost::Close()
{
    // Declared outside the locked block, so if this is the last reference the window is destroyed
    // after the mutex is released.
    std::shared_ptr<KitDisplay::DisplayWindow> display;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        display = std::move(m_display);
        m_tried = false;
    }
}

} // namespace Wnd
