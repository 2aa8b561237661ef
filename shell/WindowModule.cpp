/*
 * Creates the program's windows, keeps the runtime window and the touch-lock message id in
 * lock-guarded process-wide state, and turns a pending termination signal into a close message for
 * that window. BlockCloseSignals has to run before other threads start, so that the signals stay
 * pending for PollCloseRequest instead of ending the process. The posted message is meant for
 * RuntimeWindowProc, which answers it with a shut-down request.
 */
#include "shell/WindowModule.h"

#include <csignal>
#include <mutex>
#include <pthread.h>

namespace Wnd {

namespace {

// The module's process-wide state: the runtime window and the registered message id.
struct WindowModuleState {
    std::shared_ptr<WindowWin> runtimeWindow;
    uint32_t touchLockMessage = 0;
};

std::mutex g_stateLock;
WindowModuleState& State()
{
    static WindowModuleState state;
    return state;
}

// Blocking and taking share this one set, so a signal added here is covered by both.
sigset_t CloseSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

Module::~Module()
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    // Drops the kept reference. If it was the last one, the window is destroyed while the lock is
    // held, so its destruction must not call back into functions that take this lock.
    State() = WindowModuleState{};
}

std::shared_ptr<WindowWin> Module::CreateRuntimeWindow(int width, int height, const std::string& className,
                                                       const std::string& title, ProjectRoot&)
{
    auto window = std::make_shared<WindowWin>(width, height, className, title, 0, nullptr, false, true);
    WindowWin* raw = window.get();
    // The handler captures a raw pointer, since a shared one would let the window keep itself
    // alive through its own handler.
    window->Native().SetWindowProc([raw](const KitMsg& message) { RuntimeWindowProc(*raw, message); });
    std::lock_guard<std::mutex> lock(g_stateLock);
    // A second call replaces the kept window; the earlier one then lives only through its other
    // owners.
    State().runtimeWindow = window;
    State().touchLockMessage = KitWindow::RegisterWindowMessage(kTouchLockMessage);
    return window;
}

std::shared_ptr<WindowWin> Module::CreateHiddenWindow(int width, int height, const std::string& className,
                                                      const std::string& title, uint32_t extendedStyle)
{
    return std::make_shared<WindowWin>(width, height, className, title, extendedStyle, nullptr, false, false);
}

std::shared_ptr<WindowWin> Module::CreateChildWindow(int width, int height, const std::string& className,
                                                     const std::string& title, WindowHandle parent,
                                                     uint32_t extendedStyle)
{
    return std::make_shared<WindowWin>(width, height, className, title, extendedStyle, parent, false, true);
}

std::shared_ptr<WindowWin> Module::RuntimeWindow()
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    return State().runtimeWindow;
}

uint32_t Module::TouchLockMessageId()
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    return State().touchLockMessage;
}

void BlockCloseSignals()
{
    const sigset_t set = CloseSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool PollCloseRequest()
{
    // A request that comes before the window exists stays pending until there is a window to
    // close: taken now, it would be lost and the process would run on.
    auto window = Module::RuntimeWindow();
    if (!window) {
        return false;
    }
    const sigset_t set = CloseSignals();
    sigset_t pending;
    sigemptyset(&pending);
    // This only looks at the pending signals; the one to act on is taken below.
    if (sigpending(&pending) != 0 || (!sigismember(&pending, SIGTERM) && !sigismember(&pending, SIGINT))) {
        return false;
    }
    timespec zero{0, 0};
    // The zero timeout returns at once, even if another thread took the signal in between. One
    // call takes one signal, so with both pending the second waits for the next poll.
    if (sigtimedwait(&set, nullptr, &zero) < 0) {
        return false;
    }
    window->Native().PostMessage(Message::Close, 0, 0);
    return true;
}

} // namespace Wnd
