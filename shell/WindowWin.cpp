/*
 * Gives each window either a native surface from the installed factory or a RecordWindow, and
 * holds the process-wide factory, screen size and quit flag. For the runtime window, a close
 * message leads to the shut-down command, while a destroy message sets the quit flag. That flag
 * stays set until ClearQuitMessage resets it.
 */
#include "shell/WindowWin.h"

#include "shell/ShutdownCommand.h"
#include "utility/Logging.h"
#include "utility/Exceptions.h"

#include <chrono>

namespace Wnd {

namespace {

std::mutex g_lock;
NativeWindowFactory g_nativeFactory;
ScreenSize g_screenSize;
std::atomic<bool> g_quitPosted{false};

} // namespace

bool RecordWindow::WaitNativeInput(uint32_t ms)
{
    std::unique_lock<std::mutex> lock(m_waitLock);
    // A wake that came before the wait is remembered in the flag and ends it at once; the
    // condition also absorbs spurious wake-ups.
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_woken; });
    // Uses up the wake, so several wakes before one wait count as one.
    m_woken = false;
    return true;
}

void RecordWindow::WakeNativeWait()
{
    {
        // Setting the flag under the lock keeps a wake from slipping between the waiter's check
        // and its sleep.
        std::lock_guard<std::mutex> lock(m_waitLock);
        m_woken = true;
    }
    m_wake.notify_all();
}

NativeWindowFactory SetNativeWindowFactory(NativeWindowFactory factory)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return std::exchange(g_nativeFactory, std::move(factory));
}

ScreenSize GetScreenSize()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_screenSize;
}

void SetScreenSize(ScreenSize size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_screenSize = size;
}

bool IsQuitPosted()
{
    return g_quitPosted.load();
}

void PostQuitMessage(int)
{
    g_quitPosted.store(true);
}

void ClearQuitMessage()
{
    g_quitPosted.store(false);
}

WindowWin::WindowWin(int width, int height, const std::string& className, const std::string& title,
                     uint32_t extendedStyle, WindowHandle parent, bool, bool visible)
    : m_width(width), m_height(height), m_className(className), m_title(title), m_extendedStyle(extendedStyle)
{
    NativeWindowFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        // Copied so that the factory runs without g_lock held; otherwise a factory that calls
        // GetScreenSize would block on the same mutex.
        factory = g_nativeFactory;
    }
    // Only the visible top-level window is a real window of the display; the others are records.
    if (factory && visible && parent == nullptr) {
        m_window = factory(width, height, title);
    }
    // Also steps in when the factory returned nothing. A zero or negative size gets no record, so
    // construction then fails with the exception below.
    if (!m_window && width > 0 && height > 0) {
        m_window = std::make_shared<RecordWindow>(width, height);
    }
    if (!m_window) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "Window")) {
            LogLine(lq::Logger::Log::Error, "Window") << "Window::Initialize: Windows initialization failed";
        }
        throw Exception("Window::Initialize: Windows initialization failed");
    }
    m_visible.store(visible);
}

WindowWin::~WindowWin() = default;

void WindowWin::BringToTop()
{
    m_visible.store(true);
}

void WindowWin::ShowAndActivate(int showCommand)
{
    m_showCommand = showCommand;
    // Command 0 hides the window; any other value counts as visible.
    m_visible.store(showCommand != 0);
}

void WindowWin::RequestShutdown()
{
    ShutdownCommand::Do();
}

void WindowWin::MoveTo(int x, int y)
{
    m_x = x;
    m_y = y;
}

void RuntimeWindowProc(WindowWin& window, const KitMsg& message)
{
    switch (message.message) {
    case Message::Destroy:
        PostQuitMessage(0);
        break;
    case Message::Close:
        // Closing does not destroy the window here; it starts the shut-down command.
        window.RequestShutdown();
        break;
    default:
        // Paint goes to the GUI kit once it draws into this window; the rest needs nothing.
        break;
    }
}

} // namespace Wnd
