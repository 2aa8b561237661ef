#pragma once
// The special functions' screen operations answered by the screen manager. Pop-ups, keyboards,
// dialogs and the help screen are not shown by the screen manager yet: those operations do what
// the do-nothing variant does.

#include "specialfunctions/ScreenOperations.h"

class ScreenManager;

namespace SF {

class ScreenOperationsOfManager final : public ScreenOperationsNull {
public:
    explicit ScreenOperationsOfManager(ScreenManager& manager) : m_manager(manager) {}

    // The change runs on the GUI thread's next frame step, `done` after it.
    void PostPreviousScreen(std::uint8_t flags, Completion done) override;

private:
    ScreenManager& m_manager;
};

} // namespace SF
