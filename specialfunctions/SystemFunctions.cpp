/*
 * Carries out screen navigation and the ending of the runtime. Closing dialogs or the help screen
 * is queued as a command that takes the caller's completion along, so the caller is told only
 * after the screen has changed. The restart, reboot and shutdown functions act directly and write
 * to the user action log first.
 */
#include "specialfunctions/SystemFunctions.h"

#include "shell/ShutdownCommand.h"
#include "platform/kit/CGUICommand.h"
#include "shell/ShutdownManager.h"

#include <functional>
#include <utility>

namespace SF {

namespace {

constexpr std::uint16_t CloseTopDialogId = 0x00DA;

// Runs a screen manager operation in the next frame step, then completes the call.
class ScreenCommand : public CGUICommand {
public:
    ScreenCommand(std::function<void()> action, Completion done) : m_action(std::move(action)), m_done(std::move(done))
    {
    }
    void Do() override
    {
        m_action();
        if (Completion done = std::exchange(m_done, Completion{})) {
            done();
        }
    }

private:
    std::function<void()> m_action;
    Completion m_done;
};

// The completion is taken while posting, since the call is over when the command runs.
// ExecuteFromPlc then finds its own copy empty and leaves the acknowledgement to the command.
void PostScreenCommand(std::function<void()> action, const Call& call)
{
    CGUICommandHandler::GetInstance().AddCommand(
        CGUICommandPtr(new ScreenCommand(std::move(action), call.TakeCompletion())));
}

} // namespace

std::int32_t PreviousScreen::operator()(const Call& call) const
{
    m_screens->PostPreviousScreen(call.first.LowByte(), call.TakeCompletion());
    return 1;
}

std::int32_t RestartVRN::operator()(const Call& call) const
{
    m_userLog->LogRestartRuntime();
    return KTN::Core::ShutdownManager::Instance().StartRestartCoordinator(call.first.Text()) ? 1 : 0;
}

std::int32_t Reboot::operator()(const Call&) const
{
    m_userLog->LogBootSystem();
    return KTN::Core::ShutdownManager::Instance().RequestShutdown() ? 1 : 0;
}

std::int32_t ShutDown::operator()(const Call&) const
{
    // Has to come first: the log must be closed while the runtime is still up.
    m_userLog->CloseForShutDown();
    ShutdownCommand::Do();
    return 1;
}

std::int32_t CloseDialog::operator()(const Call& call) const
{
    // A local copy lets the lambda hold the pointer itself and not the functor.
    ScreenOperations* screens = m_screens;
    if (call.id == CloseTopDialogId) {
        PostScreenCommand([screens] { screens->CloseTopDialog(); }, call);
    } else {
        PostScreenCommand([screens] { screens->CloseAllPopups(); }, call);
    }
    return 1;
}

std::int32_t CloseHelpScreen::operator()(const Call& call) const
{
    ScreenOperations* screens = m_screens;
    PostScreenCommand([screens] { screens->CloseHelp(); }, call);
    return 1;
}

} // namespace SF
