#pragma once
// The special functions' screen operations answered by the screen manager: the previous screen
// and the closing of dialogs. Keyboards and the help screen are not answered yet: those
// operations do what the do-nothing variant does.

#include "specialfunctions/ScreenOperations.h"

class ScreenManager;

namespace SF {

class ScreenOperationsOfManager final : public ScreenOperationsNull {
public:
    explicit ScreenOperationsOfManager(ScreenManager& manager) : m_manager(manager) {}

    // The change runs on the GUI thread's next frame step, `done` after it.
    void PostPreviousScreen(std::uint8_t flags, Completion done) override;
    void CloseTopDialog() override;
    void CloseAllPopups() override;

private:
    ScreenManager& m_manager;
};

} // namespace SF
