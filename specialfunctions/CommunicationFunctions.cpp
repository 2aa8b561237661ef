/*
 * Switches communications, CAN nodes and Modbus stations, and starts flushes, counter resets and
 * synchronisations. A switching function first finds its state tag and answers 0 without sending
 * anything when there is none. It then derives the new state from the tag, sends the command and,
 * where it has a configuration to keep it in, stores the setting. The tag is what the next toggle
 * starts from, so it must be written with every switch. Tags hold the "on" sense while the stored
 * settings hold the opposite, which is why the values are inverted on their way to the
 * configuration.
 */
#include "specialfunctions/CommunicationFunctions.h"

#include "communication/CommunicationDirectory.h"
#include "communication/Commands.h"
#include "communication/ConnectionStatus.h"
#include "platform/lq/Manager.h"
#include "shell/ConfigAbs.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/GuiCallQueue.h"

#include <memory>

namespace SF {

namespace {

// Value of m_can that stands for no CAN communication; the CAN functions then answer 0.
constexpr std::uint8_t NoCanCommunication = 255;
// The node tags end right below PdoOn: 0x1000012 + 126 = 0x1000090. Node 127 would switch the PDO
// tag instead.
constexpr std::uint8_t HighestSdoNode = 126;
constexpr std::uint8_t CommunicationCount = 8;

TagValue* FindTag(std::uint32_t id)
{
    return TagRegistry::Instance().Find(id);
}

lq::CommunicationProxy Communication(std::uint32_t index)
{
    return lq::Manager::Instance().GetCommunication(index);
}

// -1 (the operator) toggles, 1 switches on, anything else off; the value as the tag keeps it.
bool SwitchTo(TagValue& state, std::int16_t parameter)
{
    const bool on = parameter == -1 ? !state.AsBool() : parameter == 1;
    state.SetFromBool(on);
    return state.AsBool();
}

// Sets or clears one bit and keeps the others: mask 5 with bit 1 set gives 7, and 7 with bit 2
// cleared gives 3. A shift by 32 or more is undefined, so such a bit leaves the mask as it is. The
// work is done unsigned so that bit 31 is an ordinary bit.
int WithBit(int mask, unsigned bit, bool set)
{
    if (bit >= 32) {
        return mask;
    }
    const auto flag = static_cast<std::uint32_t>(1) << bit;
    const auto bits = static_cast<std::uint32_t>(mask);
    return static_cast<int>(set ? (bits | flag) : (bits & ~flag));
}

void Execute(std::uint32_t index, std::unique_ptr<lq::Core::Command::Abs> command)
{
    Communication(index).Execute(*command);
}

UserLoggerAbs* Log()
{
    return UserLoggerAbs::Instance();
}

} // namespace

std::int32_t SetCommunicationOff::operator()(const Call& call) const
{
    // One tag per communication: number 3 has 0x1000003. The number must stay within 0-7, because
    // 0x1000008 already belongs to the quiet tags.
    TagValue* state = FindTag(CommunicationTag::On + m_communication);
    if (state == nullptr) {
        return 0;
    }
    const bool on = SwitchTo(*state, call.parameter);
    // A command the library refuses completes at once: the wait ends with it.
    if (on) {
        // The command lives on the stack, so the wait must end before it goes out of scope.
        CommunicationOnCommand command;
        ExecuteAndWait(Communication(m_communication), command);
    } else {
        CommunicationOffCommand command;
        ExecuteAndWait(Communication(m_communication), command);
        // Comes after the wait, so the state is set once the off command has ended.
        MarkSwitchedOff();
    }
    if (m_persist) {
        if (m_configuration != nullptr) {
            // A set bit means off: switching communication 2 off turns mask 0 into 4, switching it
            // on again gives 0.
            m_configuration->SetCommunicationOff(WithBit(m_configuration->GetCommunicationOff(), m_communication, !on));
        }
        if (UserLoggerAbs* log = Log()) {
            log->LogPersistentOnConnection(m_communication, on);
        }
    } else if (UserLoggerAbs* log = Log()) {
        log->LogCommunicationOnOff(m_communication, on);
    }
    return 1;
}

void SetCommunicationOff::MarkSwitchedOff() const
{
    if (m_states != nullptr && m_communication < m_states->GetEntryCount()) {
        m_states->GetEntry(m_communication).SetFromBool(true);
    }
}

std::int32_t SetCommunicationQuiet::operator()(const Call& call) const
{
    TagValue* state = FindTag(CommunicationTag::NotQuiet + m_communication);
    if (state == nullptr) {
        return 0;
    }
    // The tag is true while the communication is not quiet, so parameter 1 ends the quiet mode and
    // 0 starts it. The stored mask has the bit set for quiet.
    const bool notQuiet = SwitchTo(*state, call.parameter);
    Execute(m_communication, notQuiet ? CommunicationCommand::QuietEnd() : CommunicationCommand::QuietStart());
    if (m_configuration != nullptr) {
        m_configuration->SetCommunicationQuiet(
            WithBit(m_configuration->GetCommunicationQuiet(), m_communication, !notQuiet));
    }
    if (UserLoggerAbs* log = Log()) {
        log->LogQuietOnOff(m_communication, notQuiet);
    }
    return 1;
}

std::int32_t ResetCounter::operator()(const Call&) const
{
    Execute(m_communication, CommunicationCommand::ResetCounters());
    return 1;
}

std::int32_t SetOnOffCanSdoNode::operator()(const Call& call) const
{
    // Only the low byte selects the tag and the setting, while the command gets the whole word:
    // 0x0205 uses the tag of node 5 and sends 0x0205.
    const std::uint8_t node = call.first.LowByte();
    if (m_can == NoCanCommunication || node > HighestSdoNode) {
        return 0;
    }
    TagValue* state = FindTag(CommunicationTag::SdoNodeOn + node);
    if (state == nullptr) {
        return 0;
    }
    // A pure toggle; the call's parameter plays no part.
    const bool on = !state->AsBool();
    Execute(m_can, MakeCanSdoNodeCommand(call.first.Word(), on));
    state->SetFromBool(on);
    if (m_persist && m_configuration != nullptr) {
        // The setting counts "off", so 1 is stored for a node switched off.
        m_configuration->SetSdoNodeOff(node, on ? 0 : 1);
    }
    return 1;
}

std::int32_t SetOnOffCanPdo::operator()(const Call&) const
{
    if (m_can == NoCanCommunication) {
        return 0;
    }
    TagValue* state = FindTag(CommunicationTag::PdoOn);
    if (state == nullptr) {
        return 0;
    }
    const bool on = !state->AsBool();
    Execute(m_can, MakeCanPdoCommand(on));
    state->SetFromBool(on);
    if (m_persist && m_configuration != nullptr) {
        m_configuration->SetPdoOff(on ? 0 : 1);
    }
    return 1;
}

std::int32_t SetOnOffModbusStation::operator()(const Call& call) const
{
    const std::uint8_t communication = call.first.LowByte();
    const std::uint16_t station = call.second.Word();
    if (communication >= CommunicationCount) {
        return 0;
    }
    // Each tag holds 32 stations and each communication has 8 tags. Communication 2 with station
    // 70 gives word 8 * 2 + 2 = 18, tag 0x10000A4 and bit 70 % 32 = 6. The highest pair, 7 and
    // 255, gives word 63 and so exactly LastModbusStations. Station numbers above 255 wrap around:
    // 256 acts on station 0.
    const std::uint32_t word = (8u * communication + ((station >> 5) & 7u)) & 0x7FFu;
    const std::uint32_t id = CommunicationTag::ModbusStations + word;
    if (id > CommunicationTag::LastModbusStations) {
        return 0;
    }
    TagValue* flags = FindTag(id);
    if (flags == nullptr) {
        return 0;
    }
    const std::uint32_t bit = static_cast<std::uint32_t>(1) << (station % 32u);
    const std::uint32_t bits = flags->AsUInt32();
    const bool switchOn = (bits & bit) == 0;
    Execute(communication, CommunicationCommand::ModbusStation(static_cast<std::uint8_t>(station & 0xFFu),
                                                               switchOn ? 1 : 0));
    // Writes the whole word back, so the other 31 stations keep their bits.
    flags->SetFromUInt32(switchOn ? (bits | bit) : (bits & ~bit));
    return 1;
}

std::int32_t FlushPtsValue::operator()(const Call&) const
{
    const std::uint32_t count = lq::Manager::Instance().GetNumCommunications();
    for (std::uint32_t index = 0; index < count; ++index) {
        Execute(index, CommunicationCommand::Flush());
    }
    return 1;
}

std::int32_t StartSync::operator()(const Call& call) const
{
    const std::uint8_t communication = call.first.LowByte();
    // Checked before the completion is taken: on a refusal it stays with the call and the registry
    // runs it on return.
    if (communication >= StartupReadSlots::Count) {
        return 0;
    }
    // The caller's completion (the PLC's status reset) waits for the end of the
    // synchronisation, which comes on the syncing thread and is handed to the GUI thread.
    Completion done = call.TakeCompletion();
    // Both lambdas hold the completion by value, since this function may have returned long before
    // they run. It is empty unless the PLC waits, and calling an empty std::function would throw,
    // hence the test.
    const int result = CommunicationDirectory::Instance().GetStartupReadSlots().StartSync(
        communication, [done](bool) {
            GuiCallQueue::Instance().Post([done] {
                if (done) {
                    done();
                }
            });
        });
    // Logged whatever StartSync answered.
    if (UserLoggerAbs* log = Log()) {
        log->LogStartSyncToConnection(communication);
    }
    return result;
}

} // namespace SF
