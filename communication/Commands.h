#pragma once
// The commands the runtime executes on communications, under the names the runtime uses. The
// communication library defines what each carries; switching on and off also completes a
// shared future that a caller may wait on.

#include "platform/lq/Command.h"
#include "platform/lq/CommunicationProxy.h"
#include "utility/Future.h"

#include <cstdint>
#include <memory>

class CommunicationOnCommand final : public lq::Core::Command::SwitchState {
public:
    explicit CommunicationOnCommand(std::uint32_t switchValue = 0, KTN::Utility::FutureBool future = KTN::Utility::MakeFutureBool())
        : SwitchState(true, switchValue, [future](bool ok) { future->Set(ok); }), m_future(future)
    {
    }
    const KTN::Utility::FutureBool& Future() const { return m_future; }

private:
    KTN::Utility::FutureBool m_future;
};

class CommunicationOffCommand final : public lq::Core::Command::SwitchState {
public:
    explicit CommunicationOffCommand(std::uint32_t switchValue = 0, KTN::Utility::FutureBool future = KTN::Utility::MakeFutureBool())
        : SwitchState(false, switchValue, [future](bool ok) { future->Set(ok); }), m_future(future)
    {
    }
    const KTN::Utility::FutureBool& Future() const { return m_future; }

private:
    KTN::Utility::FutureBool m_future;
};

// Executes an on or off command and waits until the communication has applied it. A handle
// that refuses the command (an empty one among them) completes the future itself with false,
// so that the wait never hangs.
template <class Command>
bool ExecuteAndWait(lq::CommunicationProxy handle, Command& command)
{
    if (!handle.Execute(command)) {
        command.Future()->Set(false);
    }
    return command.Future()->Wait();
}

using DisableErrorReportingCommand = lq::Core::Command::DisableErrorReporting;
using GetCommunicationNameCommand = lq::Core::Command::GetName;
using SetConnectionCallbackCommand = lq::Core::Command::SetConnectionCallback;
using ConnectionFailureQueryCommand = lq::Core::Command::ConnectionFailureQuery;
using CommunicationOkCheck = lq::Core::Command::OkCheck;
using DataSyncCommand = lq::Core::Command::DataSync;
using ScriptEnterCommand = lq::Core::Command::ScriptEnter;
using ScriptLeaveCommand = lq::Core::Command::ScriptLeave;
using WrittenDataCommand = lq::Core::Command::WrittenData;
using TagHoldCommand = lq::Core::Command::TagHold;
using CanSdoNodeCommand = lq::Core::Command::CanSdoNode;
using CanPdoCommand = lq::Core::Command::CanPdo;
using CommandHolder = lq::Core::Command::Holder;

inline std::unique_ptr<lq::Core::Command::Abs> MakeCanSdoNodeCommand(std::uint16_t node, bool on)
{
    return std::make_unique<CanSdoNodeCommand>(static_cast<std::uint8_t>(node), on ? 1 : 0);
}

inline std::unique_ptr<lq::Core::Command::Abs> MakeCanPdoCommand(bool on)
{
    return std::make_unique<CanPdoCommand>(on ? 1 : 0);
}

// The stateless commands of the communication special functions.
namespace CommunicationCommand {
inline std::unique_ptr<lq::Core::Command::Abs> QuietStart() { return std::make_unique<lq::Core::Command::Quiet>(true); }
inline std::unique_ptr<lq::Core::Command::Abs> QuietEnd() { return std::make_unique<lq::Core::Command::Quiet>(false); }
inline std::unique_ptr<lq::Core::Command::Abs> ResetCounters() { return std::make_unique<lq::Core::Command::ResetCounters>(); }
inline std::unique_ptr<lq::Core::Command::Abs> Flush() { return std::make_unique<lq::Core::Command::Flush>(); }
inline std::unique_ptr<lq::Core::Command::Abs> ModbusStation(std::uint8_t station, std::uint8_t state)
{
    return std::make_unique<lq::Core::Command::ModbusStation>(station, state);
}
} // namespace CommunicationCommand
