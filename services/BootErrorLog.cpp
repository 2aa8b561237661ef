/*
 * Collects the start-up error lines in memory, copies each to stderr and keeps one window in a
 * process-wide slot. Current hands out shared ownership, so a window lives until the slot and all
 * other holders let it go; the last release runs the destructor and its possible wait. AddLine
 * does not show the window, so callers use ShowOnce for that.
 */
#include "services/BootErrorLog.h"

#include "utility/RuntimeVersion.h"
#include "shell/WindowWin.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace {

std::mutex g_currentLock;
std::shared_ptr<SystemMessagesErrorWindow> g_current;
bool g_present = false;

} // namespace

SystemMessagesErrorWindow::SystemMessagesErrorWindow(Factory::ModuleFactoryAbs& factory)
{
    const Wnd::ScreenSize screen = Wnd::GetScreenSize();
    // The last pixel inside the screen: a width of 800 gives 799.
    m_screenRight = screen.width - 1;
    m_screenBottom = screen.height - 1;
    m_window = factory.CreateHiddenWindow(screen.width, screen.height, kClassName, kTitle, kTopmostStyle);
}

SystemMessagesErrorWindow::~SystemMessagesErrorWindow()
{
    // A window without a screen has no reader to wait for.
    const bool onScreen = m_window && dynamic_cast<Wnd::RecordWindow*>(&m_window->Native()) == nullptr;
    if (m_shown && onScreen) {
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    }
    m_window.reset();
}

void SystemMessagesErrorWindow::SetCurrent(std::shared_ptr<SystemMessagesErrorWindow> window)
{
    // Declared outside the locked block so that a replaced window is destroyed after the lock is
    // free. Otherwise its wait would hold up Current and IsPresent.
    std::shared_ptr<SystemMessagesErrorWindow> previous;
    {
        std::lock_guard<std::mutex> lock(g_currentLock);
        previous = std::exchange(g_current, std::move(window));
        g_present = true;
    }
}

std::shared_ptr<SystemMessagesErrorWindow> SystemMessagesErrorWindow::Current()
{
    std::lock_guard<std::mutex> lock(g_currentLock);
    return g_current;
}

void SystemMessagesErrorWindow::ReleaseCurrent()
{
    std::shared_ptr<SystemMessagesErrorWindow> previous;
    {
        std::lock_guard<std::mutex> lock(g_currentLock);
        // Leaves the slot null, so Current returns null from here on, while IsPresent stays true.
        previous = std::move(g_current);
    }
    // The window goes here, outside the lock, with its wait.
}

bool SystemMessagesErrorWindow::IsPresent()
{
    std::lock_guard<std::mutex> lock(g_currentLock);
    return g_present;
}

std::string SystemMessagesErrorWindow::HeaderText()
{
    return std::string("VRN v") + KTN::Core::RuntimeVersionText + " - Bootup Error Log";
}

void SystemMessagesErrorWindow::ShowOnce()
{
    if (m_shown) {
        return;
    }
    if (m_window) {
        m_window->ShowAndActivate(5);
    }
    PaintHeader();
    // Also set when there is no window, so the header is still written only once.
    m_shown = true;
}

void SystemMessagesErrorWindow::PaintHeader()
{
    AddLine(HeaderText());
}

void SystemMessagesErrorWindow::AddLine(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lines.push_back(text);
    }
    // Written after the lock is released, so slow output does not block Lines.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::vector<std::string> SystemMessagesErrorWindow::Lines() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Returns a copy, since a reference would be read after the lock is gone.
    return m_lines;
}
