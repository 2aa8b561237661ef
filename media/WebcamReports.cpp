/*
 * Turns each report into a call on the control's target by wrapping it in a command and queuing
 * that with the GUI command handler. The poster never touches the target itself; the command looks
 * it up only when it runs.
 */
#include "media/WebcamReports.h"

#include "platform/kit/CGUICommand.h"

#include <functional>
#include <utility>

namespace KTN::Controls::Webcam {

namespace {

class WebcamCommand final : public CGUICommand {
public:
    WebcamCommand(SharedStateHandle state, std::function<void(WebcamTargetAbs&)> action)
        : m_state(std::move(state)), m_action(std::move(action))
    {
    }
    void Do() override
    {
        // The locked pointer keeps the shared state alive until the action returns. A null target
        // drops the report just as an expired handle does.
        const std::shared_ptr<SharedState> state = m_state.lock();
        if (state && state->target != nullptr) {
            m_action(*state->target);
        }
    }

private:
    SharedStateHandle m_state;
    std::function<void(WebcamTargetAbs&)> m_action;
};

void Post(const SharedStateHandle& state, std::function<void(WebcamTargetAbs&)> action)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new WebcamCommand(state, std::move(action))));
}

} // namespace

void PostClosedReport(const SharedStateHandle& state)
{
    Post(state, [](WebcamTargetAbs& target) { target.OnRequestDone(false, false, true, std::string()); });
}

void PostRequestDoneReport(const SharedStateHandle& state, bool newImage, bool failed, const std::string& fileName)
{
    // The name is captured by value, because the caller's string may be gone when the command
    // runs.
    Post(state, [newImage, failed, fileName](WebcamTargetAbs& target) {
        target.OnRequestDone(newImage, failed, false, fileName);
    });
}

void PostImageFileReport(const SharedStateHandle& state, const std::string& fileName)
{
    Post(state, [fileName](WebcamTargetAbs& target) { target.OnImageFile(fileName); });
}

void PostFailureStop(const SharedStateHandle& state)
{
    Post(state, [](WebcamTargetAbs& target) { target.OnFailureStop(); });
}

} // namespace KTN::Controls::Webcam
