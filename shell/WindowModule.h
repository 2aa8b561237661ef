#pragma once
// The window module: it makes the runtime window and the additional windows, and while it
// lives it keeps the runtime window and the touch-lock message id. The runtime window maps the
// close request of the process (SIGTERM, as "-quit" sends it, and SIGINT) to its close message.

#include "shell/WindowWin.h"

#include <memory>
#include <string>

namespace Wnd {

class Module {
public:
    static constexpr const char* kTouchLockMessage = "WM_TOUCHLOCK_EVENT{FC6463E7-088A-41d0-B33A-126C6029DAB2}";

    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    static std::shared_ptr<WindowWin> CreateRuntimeWindow(int width, int height, const std::string& className,
                                                   const std::string& title, ProjectRoot& root);
    static std::shared_ptr<WindowWin> CreateHiddenWindow(int width, int height, const std::string& className,
                                                  const std::string& title, uint32_t extendedStyle);
    static std::shared_ptr<WindowWin> CreateChildWindow(int width, int height, const std::string& className,
                                                 const std::string& title, WindowHandle parent, uint32_t extendedStyle);

    // The runtime window the module keeps (null before CreateRuntimeWindow).
    static std::shared_ptr<WindowWin> RuntimeWindow();
    static uint32_t TouchLockMessageId();
};

// Blocks SIGTERM and SIGINT in the calling thread and every thread it starts later, so that
// they are taken only by PollCloseRequest. Call at the start of the process.
void BlockCloseSignals();
// Takes a pending SIGTERM or SIGINT and posts the close message to the runtime window; true
// when one was pending.
bool PollCloseRequest();

} // namespace Wnd
