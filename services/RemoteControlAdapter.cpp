/*
 * Carries state changes of the link into system values, and flag values back to the link. The
 * link's listener thread calls OnStateChange, which picks the value id and queues a command; the
 * GUI thread later runs it and sets the value. In the other direction RemoteControlFlagCommand
 * reads a number and forbids or allows accordingly. Failed link calls are posted as system
 * messages, except a failed open on a device without a remote-access side, which is at most
 * logged.
 */
#include "services/RemoteControlAdapter.h"

#include "platform/hwservices/FakeDevice.h"
#include "platform/kit/CGUICommand.h"
#include "services/DataNumber.h"
#include "services/RemoteControl.h"
#include "utility/Logging.h"
#include "utility/SystemMessagePosters.h"

#include <mutex>
#include <string>

namespace {

struct AdapterState {
    std::mutex lock;
    std::shared_ptr<TagAccessAbs> target; // null while no callback is registered
};

AdapterState& TheAdapter() {
    static AdapterState state;
    return state;
}

void PostLinkFailure(const char* what, uint32_t result) {
    SystemMessage::PostAccessFailed(what, std::to_string(result), SystemMessage::Action::None);
}

// Sets one system value on the GUI thread.
class SystemValueCommand final : public CGUICommand {
public:
    // The target must not be null, as Do uses it untested; OnStateChange checks it first.
    SystemValueCommand(uint32_t id, uint8_t value, std::shared_ptr<TagAccessAbs> target)
        : m_id(id), m_value(value), m_target(std::move(target)) {}

    void Do() override { m_target->SetSystemValue(m_id, m_value); }

private:
    uint32_t m_id;
    uint8_t m_value;
    std::shared_ptr<TagAccessAbs> m_target;
};

} // namespace

bool RemoteControlInitialize() {
    const uint32_t result = RemoteControlOpen();
    if (result == 0) {
        return true;
    }
    // A device configured without a remote-access side (a desktop) has nobody to link with: that
    // is how it is built, not a fault, and an operator who learns to ignore a red line at every
    // start would ignore the real ones too.
    if (!HwApi::FakeDevice::HasRemoteAccessService()) {
        if (IsLogLineEnabled(lq::Logger::Log::Info, "Setup")) {
            LogLine(lq::Logger::Log::Info, "Setup") << "RemoteControl: this device has no remote-access side; "
                                                       "the link did not open (" << result << ")\n";
        }
        return false;
    }
    PostLinkFailure("Initialize RemoteControl", result);
    return false;
}

void RemoteControlFinalize() {
    const uint32_t result = RemoteControlClose();
    if (result != 0) {
        PostLinkFailure("Finalize RemoteControl", result);
    }
}

void RemoteControlSetCallback(std::shared_ptr<TagAccessAbs> target) {
    {
        AdapterState& adapter = TheAdapter();
        std::lock_guard<std::mutex> guard(adapter.lock);
        // Stored before registering, so that the first reported change already finds its target.
        adapter.target = std::move(target);
    }
    const uint32_t result = RemoteControlRegisterCallback(&RemoteControlAdapter::OnStateChange);
    if (result != 0) {
        PostLinkFailure("RemoteControl Set callback function", result);
    }
}

void RemoteControlRemoveCallback() {
    AdapterState& adapter = TheAdapter();
    {
        // Released again before unregistering: a running callback holds the callback list's lock
        // and wants this one in OnStateChange, so keeping it would deadlock.
        std::lock_guard<std::mutex> guard(adapter.lock);
        if (!adapter.target) {
            return;
        }
    }
    const uint32_t result = RemoteControlUnregisterCallback(&RemoteControlAdapter::OnStateChange);
    if (result != 0) {
        PostLinkFailure("RemoteControl remove callback function", result);
    }
    // No callback is running any more at this point. Commands already queued hold their own
    // reference and can still set their value.
    std::lock_guard<std::mutex> guard(adapter.lock);
    adapter.target.reset();
}

void RemoteControlAdapter::OnStateChange(uint32_t type, uint32_t value) {
    uint32_t id = 0;
    switch (type) {
    case 0:
        id = ConnectedValue;
        break;
    case 1:
        id = ControlAllowedValue;
        break;
    case 2:
        id = InputAllowedValue;
        break;
    default:
        return;
    }
    // The reference is copied out so that the command is queued without holding the adapter's
    // lock.
    std::shared_ptr<TagAccessAbs> target;
    {
        AdapterState& adapter = TheAdapter();
        std::lock_guard<std::mutex> guard(adapter.lock);
        target = adapter.target;
    }
    if (target) {
        CGUICommandHandler::GetInstance().AddCommand(
            CGUICommandPtr(new SystemValueCommand(id, static_cast<uint8_t>(value), std::move(target))));
    }
}

void RemoteControlFlagCommand::OnUpdate(DataModel::DataAbs*) {
    // A value that yields no number counts as 0 and therefore forbids.
    const bool allowed = ReadDataNumber(m_value).value_or(0) != 0;
    const uint32_t result = RemoteControlSetControlFlag(m_variant, allowed);
    if (result != 0) {
        PostLinkFailure(m_variant == Control ? "RemoteControl Set Control Enabled"
                                             : "RemoteControl Set Control InputEnabled",
                        result);
    }
}
