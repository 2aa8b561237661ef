#pragma once
// The boot error log window: a full-screen, top-most window that lists the errors of start-up
// under a header line. It stays hidden until the first line; every line also goes to stderr, so
// that a runtime without a screen reports the same.

#include "shell/ModuleFactory.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Wnd {
class WindowWin;
}

class SystemMessagesErrorWindow {
public:
    static constexpr const char* kClassName = "SysMsgErrWnd";
    static constexpr const char* kTitle = "VRNBootErrLog";
    static constexpr uint32_t kTopmostStyle = 8;

    explicit SystemMessagesErrorWindow(Factory::ModuleFactoryAbs& factory);
    // When the window was shown on a screen, it stays four seconds so that the lines can be read.
    ~SystemMessagesErrorWindow();

    // Stores the window as the current one; the start-up observer draws into it from now on.
    static void SetCurrent(std::shared_ptr<SystemMessagesErrorWindow> window);
    static std::shared_ptr<SystemMessagesErrorWindow> Current();
    static void ReleaseCurrent();
    // Set when a window was stored; never cleared.
    static bool IsPresent();

    // On the first call: shows the window and draws the header.
    void ShowOnce();
    void AddLine(const std::string& text);
    void PaintHeader();

    bool IsShown() const { return m_shown; }
    std::vector<std::string> Lines() const;
    static std::string HeaderText();

private:
    std::shared_ptr<Wnd::WindowWin> m_window;
    int m_screenRight = 0;
    int m_screenBottom = 0;
    bool m_shown = false;
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};
