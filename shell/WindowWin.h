#pragma once
// The runtime's native windows. The runtime window is the one real window of the display
// back-end (or a window without a screen when the runtime runs headless); the boot error log
// and other additional windows are records with a size and a message queue. Handles are opaque
// ids. The runtime window's procedure turns a close request (the window's close button, or
// SIGTERM from "-quit") into the shut-down command, and a destroy into the quit message.

#include "platform/kit/KitWindow.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cstdint>
#include <memory>
#include <string>

class ProjectRoot;

namespace Wnd {

using WindowHandle = KitWindow*;

// Window messages of the runtime window procedure.
namespace Message {
inline constexpr uint32_t Destroy = 2;
inline constexpr uint32_t Paint = 15;
inline constexpr uint32_t Close = 16;
inline constexpr uint32_t WindowPosChanged = 71;
inline constexpr uint32_t NcActivate = 134;
} // namespace Message

class PureInterfaceWindow {
public:
    virtual ~PureInterfaceWindow() = default;
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void BringToTop() = 0;
    virtual void ShowAndActivate(int showCommand) = 0;
    virtual void RequestShutdown() = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void ApplySecureTouch() = 0;
    virtual WindowHandle GetHandle() const = 0;
    virtual int GetLeft() const = 0;
    virtual int GetTop() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual bool GetReservedFlag() const = 0;
    virtual std::string GetName() const = 0;
};

// A window that shows nothing: a size and a message queue that waits on a condition.
class RecordWindow : public KitWindow {
public:
    RecordWindow(int32_t width, int32_t height) : m_width(width), m_height(height) {}
    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    void Present(const KitFrame&, const KitPixelRect*, size_t) override {}

protected:
    void PumpNativeInput() override {}
    bool WaitNativeInput(uint32_t ms) override;
    void WakeNativeWait() override;

private:
    int32_t m_width;
    int32_t m_height;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    bool m_woken = false;
};

class WindowWin : public PureInterfaceWindow {
public:
    // Window::Initialize. The native window comes from the display back-end when one is
    // installed and the window is the visible top-level one; otherwise it is a record. Throws
    // Exception("Window::Initialize: Windows initialization failed") when it cannot be made.
    WindowWin(int width, int height, const std::string& className, const std::string& title, uint32_t extendedStyle,
              WindowHandle parent, bool ignored, bool visible);
    ~WindowWin() override;

    void BringToTop() override;
    void ShowAndActivate(int showCommand) override;
    void RequestShutdown() override;
    void MoveTo(int x, int y) override;
    void ApplySecureTouch() override {}
    WindowHandle GetHandle() const override { return m_window.get(); }
    int GetLeft() const override { return 0; }
    int GetTop() const override { return 0; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    bool GetReservedFlag() const override { return m_reservedFlag; }
    std::string GetName() const override { return {}; }

    const std::string& ClassName() const { return m_className; }
    const std::string& Title() const { return m_title; }
    uint32_t ExtendedStyle() const { return m_extendedStyle; }
    bool IsVisible() const { return m_visible.load(); }
    int ShowCommand() const { return m_showCommand; }
    int X() const { return m_x; }
    int Y() const { return m_y; }
    // The native window, for the GUI runtime's message pump and drawing.
    KitWindow& Native() { return *m_window; }

private:
    int m_width;
    int m_height;
    std::string m_className;
    std::string m_title;
    uint32_t m_extendedStyle;
    std::shared_ptr<KitWindow> m_window;
    bool m_reservedFlag = false;
    std::atomic<bool> m_visible{false};
    int m_showCommand = 0;
    int m_x = 0;
    int m_y = 0;
};

// The window procedure of the runtime window class.
void RuntimeWindowProc(WindowWin& window, const KitMsg& message);

// Set by the runtime window's procedure on WM_DESTROY; the GUI loop ends when it sees it.
bool IsQuitPosted();
void PostQuitMessage(int exitCode);
void ClearQuitMessage();

// The display back-end makes the real window: a factory installed by it (or by tests) that
// gives the native window for the runtime window; without one the runtime window is a record.
using NativeWindowFactory = std::function<std::shared_ptr<KitWindow>(int width, int height, const std::string& title)>;
NativeWindowFactory SetNativeWindowFactory(NativeWindowFactory factory);

// The screen size the back-end reports (the runtime window's size without a web mode).
struct ScreenSize {
    int width = 800;
    int height = 480;
};
ScreenSize GetScreenSize();
void SetScreenSize(ScreenSize size);

} // namespace Wnd
