/*
 * Creates the values that the runtime itself feeds and keeps their content current, with the id
 * deciding the source. FactoryVRN builds a value and, for some ids, puts an observer on its data
 * object, so that later changes travel out to the control status or the system value sources.
 * Refresh works the other way: it reads the source chosen by the id and stores the result through
 * the value's own setter. Values 113-120 share one CommunicationSyncStatus and write their joint
 * result to value 112, which must therefore be registered before they are created.
 * SystemValueSetup keeps that order for values a project lacks.
 */
#include "communication/SystemValueFactory.h"

#include "communication/ConnectionStatus.h"
#include "communication/ControlStatusService.h"
#include "communication/ProjectAbs.h"
#include "communication/StatusBitForwarder.h"
#include "utility/UpdateObserver.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SpecialTag.h"
#include "utility/SystemMessagePosters.h"
#include "utility/Logging.h"
#include "utility/RuntimeVersion.h"
#include "tags/SystemValueHelpers.h"
#include "tags/SystemValueSources.h"
#include "tags/TagRegistry.h"
#include "utility/DateTime.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"
#include "utility/SystemInformation.h"

#include <boost/ptr_container/exception.hpp>

#include <ctime>
#include <stdexcept>

namespace {

// Text without `c` comes back whole, so a bare file name passes unchanged; "/a/b/start.x" with '/'
// gives "start.x".
std::string AfterLast(const std::string& text, char c)
{
    const auto at = text.rfind(c);
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Cuts at the last `c` only: "main.v2.x" with '.' gives "main.v2". Text without `c` comes back
// whole.
std::string BeforeLast(const std::string& text, char c)
{
    const auto at = text.rfind(c);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string FormatTime(std::time_t time, const std::string& pattern)
{
    std::tm parts{};
    // localtime_r fills the local `parts`, whereas localtime would use a buffer shared by the
    // whole process.
    localtime_r(&time, &parts);
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets: 0 and 124 become month 1 of
    // year 2024.
    const auto date = KTN::Utility::DateTime::ConstructFromParts(
        static_cast<std::uint8_t>(parts.tm_sec), static_cast<std::uint8_t>(parts.tm_min),
        static_cast<std::uint8_t>(parts.tm_hour), static_cast<std::uint8_t>(parts.tm_mday),
        static_cast<std::uint8_t>(parts.tm_mon + 1), static_cast<std::uint16_t>(parts.tm_year + 1900));
    std::string out;
    date.FormatByPattern(out, pattern, false);
    return out;
}

// No log line is opened while Info is disabled, but callers have built their text by then in
// either case.
void Trace(const std::string& text)
{
    if (IsLogLineEnabled(lq::Logger::Log::Info, "SystemValue")) {
        LogLine(lq::Logger::Log::Info, "SystemValue") << text << "\n";
    }
}

std::string DeviceString(ProjectAbs& project, int index)
{
    std::string text;
    return project.GetSystemValueSources().GetInfoString(index, text) == 0 ? text : "???";
}

using Tag::CS::StatusBitForwarder;

// Passes a change of one of the values 113-120 to the control status and to the shared start-up
// state. It holds plain references to its own value and to value 112, so both must live as long as
// it can be called.
class CommunicationSyncObserver final : public DataModel::ObserverAbs {
public:
    CommunicationSyncObserver(ProjectAbs& project,
                              std::shared_ptr<Tag::SystemValue::detail::CommunicationSyncStatus> status,
                              TagValue& allSynchronised, unsigned index, TagValue& value)
        : m_project(project), m_status(std::move(status)), m_all(allSynchronised), m_index(index), m_value(value)
    {
    }
    void PostUpdate(DataModel::DataAbs*) override
    {
        const bool done = m_value.AsBool();
        // Without a control status service only the bit is skipped; the synchronisation is still
        // tracked below.
        if (Tag::CS::ServiceVRN* service = m_project.GetControlStatusService()) {
            service->SetSW6BitAll(m_index, done);
        }
        if (done) {
            m_status->MarkDone(m_index);
        }
        // Checked after MarkDone, so the update that sets the last missing bit also writes true to
        // value 112 in the same call.
        if (m_status->IsComplete()) {
            m_all.SetFromBool(done);
        }
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    ProjectAbs& m_project;
    std::shared_ptr<Tag::SystemValue::detail::CommunicationSyncStatus> m_status;
    TagValue& m_all;
    unsigned m_index;
    TagValue& m_value;
};

// Sends a changed value to the remote control as flag 1 (control) or 2 (input), with any non-zero
// value counting as on. A refusal is posted as a system message with the result code; the value is
// not set back here.
class RemoteControlFlagObserver final : public UpdateObserver {
public:
    RemoteControlFlagObserver(TagValue& value, ProjectAbs& project, int flag)
        : m_value(value), m_project(project), m_flag(flag)
    {
    }
    void OnUpdate(DataModel::DataAbs*) override
    {
        const int result = m_project.GetSystemValueSources().SetRemoteControlFlag(m_flag, m_value.AsUInt32() != 0);
        if (result != 0) {
            SystemMessage::PostAccessFailed(m_flag == 1 ? "RemoteControl Set Control Enabled"
                                                        : "RemoteControl Set Control InputEnabled",
                                            std::to_string(result), SystemMessage::Action::None);
        }
    }

private:
    TagValue& m_value;
    ProjectAbs& m_project;
    int m_flag;
};

class BacklightLevelObserver final : public DataModel::ObserverAbs {
public:
    BacklightLevelObserver(TagValue& value, ProjectAbs& project) : m_value(value), m_project(project) {}
    void PostUpdate(DataModel::DataAbs*) override
    {
        // Value 25 gets the limits 0 and 100 in CreateUInt32Value, which fit the byte read here.
        m_project.GetSystemValueSources().ApplyBacklightLevel(m_value.AsUInt8());
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    TagValue& m_value;
    ProjectAbs& m_project;
};

// Moves the observer into the value's data object, so the caller gives up ownership. The value and
// project that the observer refers to must stay valid while that object can still notify it.
void Observe(TagValue& value, std::unique_ptr<DataModel::ObserverAbs> observer)
{
    value.GetData()->AddObserver(DataModel::ObserverWord::Owned(std::move(observer)));
}

// Rounds down, so 1535 bytes give 1, and stops at the largest 32-bit number. Without that limit a
// volume of 4 TiB, exactly 2^32 KiB, would be cast to 0.
std::uint32_t KiB(std::uint64_t bytes)
{
    const std::uint64_t kib = bytes >> 10;
    return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kib);
}

} // namespace

// An id without a case keeps what it holds; 23 and 24, for example, are filled once in
// CreateUInt32Value.
void SystemUInt32Value::Refresh()
{
    if (!m_project) {
        return;
    }
    ProjectAbs& p = *m_project;
    switch (m_id) {
    case 0: SetFromUInt32(KiB(KTN::Utility::GetDiskCapacity(p.GetProjectDirectory()))); break;
    case 6: SetFromUInt32(p.GetHeaderValue16()); break;
    case 10: SetFromUInt32(KiB(p.GetApplicationFilesSize())); break;
    case 14: SetFromUInt32(p.GetHeaderByte69Times100()); break;
    case 15: SetFromUInt32(p.GetHeaderByte71Times100()); break;
    // Uses the 64-bit setter and leaves the narrowing to it, while ids 0 and 10 are limited by KiB
    // first.
    case 16: SetFromUInt64(KTN::Utility::GetFreeDiskSpace(p.GetProjectDirectory()) >> 10); break;
    case 17: {
        const std::uint64_t kib = KTN::Utility::GetAvailableMemory() >> 10;
        Trace("Unused RAM:" + std::to_string(kib));
        SetFromUInt64(kib);
        break;
    }
    case 29: SetFromInt32(p.GetHeaderWord72()); break;
    case 30: SetFromInt32(p.GetHeaderWord74()); break;
    case 133:
    case 134: SetFromUInt32(0xFFFFFFFFu); break;
    case 143: SetFromUInt32(KTN::Utility::GetCurrentProcessInfo() / 1024); break;
    case 147:
    case 148: SetFromInt32(p.GetCurrentScreenId()); break;
    case 150: SetFromBool(false); break;
    case 243: SetFromUInt8(p.GetLanguageIndex()); break;
    default: break;
    }
}

// Ids outside the cases and the two ranges under default keep their text, as does a value without
// a project.
void SystemTextValue::Refresh()
{
    if (!m_project) {
        return;
    }
    ProjectAbs& p = *m_project;
    switch (m_id) {
    case 1: {
        const std::uint32_t v = p.GetProjectVersion();
        // The last two decimal digits are the minor part and are padded: 1205 becomes "12.05" and
        // 1203 "12.03", while 7 becomes "0.07".
        const std::uint32_t minor = v % 100;
        SetText(std::to_string(v / 100) + "." + (minor < 10 ? "0" : "") + std::to_string(minor));
        break;
    }
    case 2: SetText(KTN::Core::RuntimeVersionText); break;
    case 3: SetText(DeviceString(p, 4)); break;
    case 4: SetText(AfterLast(p.GetCurrentScreenFilePath(), '/')); break;
    // The directory goes first, so that a dot in a folder name cannot be taken for the extension:
    // "/a.b/start" gives "start", where the reverse order would give "a".
    case 5: SetText(BeforeLast(AfterLast(p.GetCurrentScreenFilePath(), '/'), '.')); break;
    case 7: SetText(DeviceString(p, 6)); break;
    case 8: SetText(AfterLast(p.GetCurrentLanguageTextFilePath(), '/')); break;
    case 9: SetText(p.GetProjectFileBaseName()); break;
    case 11: SetText(FormatTime(p.GetProjectFileTime(), p.GetDateTimePattern())); break;
    case 12: SetText(DeviceString(p, 1)); break;
    case 13: {
        std::string text;
        SetText(p.GetSystemValueSources().GetDeviceText(text) == 0 ? text : "-.--");
        break;
    }
    case 26: SetText(Tag::SystemValue::GetPlatformName(p.GetPlatformType())); break;
    case 27: SetText(p.GetDeviceTypeText()); break;
    case 28: SetText(p.GetPanelTypeText()); break;
    case 31: SetText(BeforeLast(KTN::Utility::GetExecutablePath(), '/')); break;
    case 142: {
        // The same name as id 5, but with underscores shown as blanks: "main_menu.x" becomes "main
        // menu".
        std::string name = BeforeLast(AfterLast(p.GetCurrentScreenFilePath(), '/'), '.');
        for (char& c : name) {
            c = c == '_' ? ' ' : c;
        }
        SetText(name);
        break;
    }
    case 144: {
        const std::string host = KTN::Utility::GetNetworkHostName();
        Trace("Device name (hostname):" + host);
        SetText(host);
        break;
    }
    case 145: {
        const auto adapters = KTN::Utility::GetNetworkAdapters();
        if (adapters.empty() || adapters[0].empty()) {
            Trace("Eth1 is not available");
        } else {
            SetText(adapters[0]);
        }
        break;
    }
    case 146: {
        const auto adapters = KTN::Utility::GetNetworkAdapters();
        // The size test has to come first, because adapters[1] exists only when there are at least
        // two entries.
        if (adapters.size() < 2 || adapters[1].empty()) {
            Trace("Eth2 is not available");
            SetText("---");
        } else {
            SetText(adapters[1]);
        }
        break;
    }
    case 149: SetText(FormatTime(p.GetStartTime(), p.GetDateTimePattern())); break;
    case 151: SetText(p.GetProjectName()); break;
    case 152: SetText(p.GetProjectInfoText()); break;
    default:
        if (m_id >= 32 && m_id <= 39) {
            SetText("");
        } else if (m_id >= 48 && m_id <= 55) {
            // No text is written here. The data object is handed to communication id - 48, so id
            // 50 goes to communication 2, and this happens again on every refresh.
            Tag::SystemValue::RegisterCommunicationSpecialTag(m_id, GetData());
        }
        break;
    }
}

namespace Tag::SystemValue {

// The three creators are virtual and FactoryVRN calls them through its shared pointer, so a
// derived factory can supply other observers without a change to FactoryVRN.
std::unique_ptr<DataModel::ObserverAbs> Observer::Factory::CreateBacklightLevelObserver(TagValue& value)
{
    return std::make_unique<BacklightLevelObserver>(value, m_project);
}

std::unique_ptr<DataModel::ObserverAbs> Observer::Factory::CreateControlEnabledObserver(TagValue& value)
{
    return std::make_unique<RemoteControlFlagObserver>(value, m_project, 1);
}

std::unique_ptr<DataModel::ObserverAbs> Observer::Factory::CreateInputEnabledObserver(TagValue& value)
{
    return std::make_unique<RemoteControlFlagObserver>(value, m_project, 2);
}

// The marks live in one byte with a bit per communication, so a count above 8 is refused.
detail::CommunicationSyncStatus::CommunicationSyncStatus(std::uint8_t count) : m_count(count)
{
    if (count > 8) {
        throw std::logic_error("CommunicationSyncStatus: there is not enough space!");
    }
}

// An index above 7 has no bit and is ignored. Bits are only ever set, so marking twice changes
// nothing.
void detail::CommunicationSyncStatus::MarkDone(unsigned index)
{
    if (index < 8) {
        m_doneMask = static_cast<std::uint8_t>(m_doneMask | (1u << index));
    }
}

bool detail::CommunicationSyncStatus::IsComplete() const
{
    // A count of 3 needs mask 7. For 8 the shift gives 256 in unsigned arithmetic, and minus 1
    // that is 255, which still fits the byte. A count of 0 is complete from the start.
    return m_count == 0 || m_doneMask == static_cast<std::uint8_t>((1u << m_count) - 1u);
}

bool RegisterCommunicationSpecialTag(std::uint8_t id, DataModel::DataAbs* data)
{
    // base + 8 is computed as int, so it cannot wrap. Id 66 lies in 64-71 and leads to
    // communication 66 - 64 = 2.
    const auto kind = [id](std::uint8_t base) { return id >= base && id < base + 8; };
    lq::CommunicationProxy handle;
    if (kind(48)) {
        handle = lq::Manager::Instance().GetCommunication(id - 48u);
        if (handle.IsEmpty()) {
            return false;
        }
        lq::Core::Tag::Special::NameTag tag(data);
        return handle.RegisterTag(tag);
    }
    if (kind(64)) {
        lq::Core::Tag::Special::FailureCounterTag tag(data);
        handle = lq::Manager::Instance().GetCommunication(id - 64u);
        return handle.RegisterTag(tag);
    }
    if (kind(80)) {
        lq::Core::Tag::Special::LastErrorTag tag(data);
        handle = lq::Manager::Instance().GetCommunication(id - 80u);
        return handle.RegisterTag(tag);
    }
    return false;
}

// The communication count is read once, here; more than 8 make the constructor throw
// std::logic_error.
FactoryVRN::FactoryVRN(ProjectAbs& project, std::shared_ptr<Observer::Factory> observers)
    : m_project(project),
      m_observers(std::move(observers)),
      m_syncStatus(std::make_shared<detail::CommunicationSyncStatus>(project.GetCommunicationCount()))
{
}

FactoryVRN::~FactoryVRN() = default;

// Called for id 139 while the value is being created; a derived factory can override it to start
// differently.
void FactoryVRN::ResetBoolValue(TagValue& value)
{
    value.SetFromBool(false);
}

// The matching hook for id 140, which leaves the new value at its initial 0.
void FactoryVRN::OnUInt32ValueCreated(TagValue&) {}

std::unique_ptr<TagValue> FactoryVRN::CreateBoolValue(std::uint8_t id)
{
    if (id >= 96 && id <= 103) {
        Tag::ConnectionStatus* status = m_project.GetConnectionStatus();
        try {
            if (status) {
                // The new value borrows the entry's data object instead of copying its state, so
                // it follows the connection directly. The entry must hold bool data, since the
                // cast is unchecked, and must outlive the value.
                auto* entry = static_cast<DataModel::Data<bool>*>(status->GetEntry(id - 96u).GetData());
                return std::make_unique<SystemBoolValue>(id, &m_project, entry);
            }
        } catch (const boost::bad_index&) {
        }
        return std::make_unique<SystemBoolValue>(id, &m_project); // a placeholder that stays false
    }
    auto value = std::make_unique<SystemBoolValue>(id, &m_project);
    auto& sources = m_project.GetSystemValueSources();
    // A failed read stores 0, so the value starts as false.
    const auto readRemote = [&](int state) {
        std::uint8_t byte = 0;
        value->SetFromUInt8(sources.ReadRemoteControlState(state, byte) == 0 ? byte : 0);
    };
    switch (id) {
    case 18: readRemote(0); break;
    case 19: readRemote(1); break;
    case 21: readRemote(2); break;
    case 20:
        // The state is read before the observer is attached; otherwise storing it would send the
        // same flag straight back to the remote control.
        readRemote(1);
        Observe(*value, m_observers->CreateControlEnabledObserver(*value));
        break;
    case 22:
        readRemote(2);
        Observe(*value, m_observers->CreateInputEnabledObserver(*value));
        break;
    case 112: value->SetFromBool(false); break;
    // Ids and bits do not run in parallel: 128, 129, 130 and 131 drive bits 2, 4, 5 and 1.
    case 128: Observe(*value, std::make_unique<StatusBitForwarder>(*value, m_project, &CS::ServiceVRN::SetSW2Bit2All)); break;
    case 129: Observe(*value, std::make_unique<StatusBitForwarder>(*value, m_project, &CS::ServiceVRN::SetSW2Bit4All)); break;
    case 130: Observe(*value, std::make_unique<StatusBitForwarder>(*value, m_project, &CS::ServiceVRN::SetSW2Bit5All)); break;
    case 131: Observe(*value, std::make_unique<StatusBitForwarder>(*value, m_project, &CS::ServiceVRN::SetSW2Bit1All)); break;
    case 139: ResetBoolValue(*value); break;
    default:
        if (id >= 113 && id <= 120) {
            // Value 112 must be registered by now, because the observer keeps a reference to it.
            // Id 115 gets index 2.
            TagValue* all = m_project.GetSystemValue(112);
            Observe(*value, std::make_unique<CommunicationSyncObserver>(m_project, m_syncStatus, *all, id - 113u, *value));
        }
        break;
    }
    return value;
}

std::unique_ptr<TagValue> FactoryVRN::CreateUInt32Value(std::uint8_t id)
{
    auto value = std::make_unique<SystemUInt32Value>(id, &m_project);
    auto& sources = m_project.GetSystemValueSources();
    std::uint32_t word = 0;
    switch (id) {
    case 23: value->SetFromUInt32(sources.GetPowerFailStatus(3, word) == 0 ? word : 0); break;
    case 24: value->SetFromUInt32(sources.GetPowerFailStatus(0, word) == 0 ? word : 0); break;
    case 25:
        value->SetMinimum(0);
        value->SetMaximum(100);
        break;
    case 140: OnUInt32ValueCreated(*value); break;
    default:
        if ((id >= 64 && id <= 71) || (id >= 80 && id <= 87)) {
            // The result is not used: the value is created even if the communication does not
            // accept the tag.
            RegisterCommunicationSpecialTag(id, value->GetData());
        }
        break;
    }
    return value;
}

std::unique_ptr<TagValue> FactoryVRN::CreateTextValue(std::uint8_t id)
{
    return std::make_unique<SystemTextValue>(id, &m_project);
}

// Only 240-242 exist as 16-bit function values; any other id throws instead of yielding a value
// that nothing feeds.
std::unique_ptr<TagValue> FactoryVRN::CreateFunctionValue(std::uint8_t id)
{
    if (id < 240 || id > 242) {
        throw std::logic_error("unknown system value function ID " + std::to_string(id));
    }
    return std::make_unique<SystemUInt16Value>(id, &m_project);
}

// Call it once, after value 25 is registered, since each call adds another observer. The level is
// stored before the observer is attached, so that reading it does not apply it to the panel again.
void FactoryVRN::AttachBacklightLevel()
{
    if (m_project.GetSystemValueList(25).empty()) {
        return; // a project without the value still starts
    }
    TagValue* level = m_project.GetSystemValue(25);
    std::uint8_t current = 0;
    m_project.GetSystemValueSources().ReadBacklightLevel(current);
    level->SetFromUInt32(current);
    Observe(*level, m_observers->CreateBacklightLevelObserver(*level));
}

void SystemValueSetup::CreateAll()
{
    // 112 stands before 113-120 because their creation looks it up.
    for (const int id : {132, 136, 112, 113, 114, 115, 116, 117, 118, 119, 120}) {
        const auto systemId = static_cast<std::uint8_t>(id);
        if (!m_project.GetSystemValueList(systemId).empty()) {
            continue;
        }
        std::unique_ptr<TagValue> value = id == 132 ? m_factory.CreateUInt32Value(systemId)
            : id == 136                             ? m_factory.CreateTextValue(systemId)
                                                    : m_factory.CreateBoolValue(systemId);
        // The pointer is taken before the move empties `value`. The registry becomes the owner and
        // the project only gets the address.
        TagValue* raw = value.get();
        m_registry.Adopt(std::move(value));
        m_project.RegisterSystemValue(systemId, raw);
    }
}

} // namespace Tag::SystemValue
