#pragma once
// Commands handed to lq::CommunicationProxy::Execute. Each kind calls its own operation of the
// command visitor; the communication reads the fields and fills the answers before Execute
// returns. Commands with a completion (switching on or off, data synchronisation) complete
// exactly once on a library thread when Execute accepted them (returned true), and never when
// it refused them.

#include "platform/lq/DataList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace DataModel {
class DataAbs;
}

namespace lq::Core::Command {

class VisitorAbs;

class Abs {
public:
    virtual ~Abs() = default;
    virtual bool Accept(VisitorAbs& visitor) = 0;
    // A short name for logs and call records.
    virtual const char* Name() const = 0;
};

// Switches a communication on (true) or off. The completion runs once the change is applied;
// the communication keeps its own copy, so the command may be dropped right after Execute.
class SwitchState : public Abs {
public:
    SwitchState(bool turnOn, std::uint32_t switchValue, std::function<void(bool)> onApplied = {})
        : on(turnOn), value(switchValue), completion(std::move(onApplied))
    {
    }
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return on ? "On" : "Off"; }

    const bool on;
    const std::uint32_t value;
    std::function<void(bool)> completion;
};

class DisableErrorReporting : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "DisableErrorReporting"; }
};

class EnableErrorReporting : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "EnableErrorReporting"; }
};

// Answers the communication's name (at most 255 characters).
class GetName : public Abs {
public:
    GetName() { name.reserve(255); }
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "GetName"; }

    std::string name;
};

// Installs a callable that the communication calls with true when a connection has been
// established and with false when an attempt failed, on its own thread.
class SetConnectionCallback : public Abs {
public:
    explicit SetConnectionCallback(std::function<void(bool)> onConnection) : callback(std::move(onConnection)) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "SetConnectionCallback"; }

    std::function<void(bool)> callback;
};

// Answers true once failed connection attempts are confirmed (several in a row).
class ConnectionFailureQuery : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "ConnectionFailureQuery"; }

    bool answer = false;
};

// Answers true while the communication is on, connected and its last transfer succeeded.
class OkCheck : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "OkCheck"; }

    std::uint8_t result = 0;
};

// Reads every subscribed data object again, then completes once with the overall success.
class DataSync : public Abs {
public:
    explicit DataSync(std::function<void(bool)> onSynced) : completion(std::move(onSynced)) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "DataSync"; }

    std::function<void(bool)> completion;
};

// Bracket a script run: while entered, read results are kept and stored at the leave.
class ScriptEnter : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "ScriptEnter"; }
};

class ScriptLeave : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "ScriptLeave"; }
};

// The data objects were just written: read them back soon.
class WrittenData : public Abs {
public:
    explicit WrittenData(DataList written) : list(std::move(written)) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "WrittenData"; }

    DataList list;
};

// While held (1), reads do not overwrite the data object; released with 0.
class TagHold : public Abs {
public:
    TagHold(DataModel::DataAbs* held, std::uint8_t holdState) : data(held), hold(holdState) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "TagHold"; }

    DataModel::DataAbs* data;
    std::uint8_t hold;
};

class CanSdoNode : public Abs {
public:
    CanSdoNode(std::uint8_t nodeId, std::uint8_t nodeOn) : node(nodeId), on(nodeOn) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "CanSdoNode"; }

    std::uint8_t node;
    std::uint8_t on;
};

class CanPdo : public Abs {
public:
    explicit CanPdo(std::uint8_t pdoOn) : on(pdoOn) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "CanPdo"; }

    std::uint8_t on;
};

// Quiet: no cyclic reads, no life-sign writes, no error reports, no requests.
class Quiet : public Abs {
public:
    explicit Quiet(bool enter) : quiet(enter) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return quiet ? "QuietStart" : "QuietEnd"; }

    const bool quiet;
};

class ResetCounters : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "ResetCounters"; }
};

// Returns once every transfer queued before it has ended.
class Flush : public Abs {
public:
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "Flush"; }
};

// Enables (state 1) or disables (0) a Modbus station (unit id).
class ModbusStation : public Abs {
public:
    ModbusStation(std::uint8_t unitId, std::uint8_t enabled) : station(unitId), state(enabled) {}
    bool Accept(VisitorAbs& visitor) override;
    const char* Name() const override { return "ModbusStation"; }

    std::uint8_t station;
    std::uint8_t state;
};

// Owns another command and executes it.
class Holder : public Abs {
public:
    explicit Holder(std::unique_ptr<Abs> command) : m_command(std::move(command)) {}
    bool Accept(VisitorAbs& visitor) override { return m_command && m_command->Accept(visitor); }
    const char* Name() const override { return m_command ? m_command->Name() : "Empty"; }
    Abs* Get() const { return m_command.get(); }

private:
    std::unique_ptr<Abs> m_command;
};

class VisitorAbs {
public:
    virtual ~VisitorAbs() = default;
    virtual bool Visit(SwitchState& command) = 0;
    virtual bool Visit(DisableErrorReporting& command) = 0;
    virtual bool Visit(EnableErrorReporting& command) = 0;
    virtual bool Visit(GetName& command) = 0;
    virtual bool Visit(SetConnectionCallback& command) = 0;
    virtual bool Visit(ConnectionFailureQuery& command) = 0;
    virtual bool Visit(OkCheck& command) = 0;
    virtual bool Visit(DataSync& command) = 0;
    virtual bool Visit(ScriptEnter& command) = 0;
    virtual bool Visit(ScriptLeave& command) = 0;
    virtual bool Visit(WrittenData& command) = 0;
    virtual bool Visit(TagHold& command) = 0;
    virtual bool Visit(CanSdoNode& command) = 0;
    virtual bool Visit(CanPdo& command) = 0;
    virtual bool Visit(Quiet& command) = 0;
    virtual bool Visit(ResetCounters& command) = 0;
    virtual bool Visit(Flush& command) = 0;
    virtual bool Visit(ModbusStation& command) = 0;
};

#define HMI_LQ_COMMAND_ACCEPT(Class) \
    inline bool Class::Accept(VisitorAbs& visitor) { return visitor.Visit(*this); }
HMI_LQ_COMMAND_ACCEPT(SwitchState)
HMI_LQ_COMMAND_ACCEPT(DisableErrorReporting)
HMI_LQ_COMMAND_ACCEPT(EnableErrorReporting)
HMI_LQ_COMMAND_ACCEPT(GetName)
HMI_LQ_COMMAND_ACCEPT(SetConnectionCallback)
HMI_LQ_COMMAND_ACCEPT(ConnectionFailureQuery)
HMI_LQ_COMMAND_ACCEPT(OkCheck)
HMI_LQ_COMMAND_ACCEPT(DataSync)
HMI_LQ_COMMAND_ACCEPT(ScriptEnter)
HMI_LQ_COMMAND_ACCEPT(ScriptLeave)
HMI_LQ_COMMAND_ACCEPT(WrittenData)
HMI_LQ_COMMAND_ACCEPT(TagHold)
HMI_LQ_COMMAND_ACCEPT(CanSdoNode)
HMI_LQ_COMMAND_ACCEPT(CanPdo)
HMI_LQ_COMMAND_ACCEPT(Quiet)
HMI_LQ_COMMAND_ACCEPT(ResetCounters)
HMI_LQ_COMMAND_ACCEPT(Flush)
HMI_LQ_COMMAND_ACCEPT(ModbusStation)
#undef HMI_LQ_COMMAND_ACCEPT

} // namespace lq::Core::Command
