#pragma once
// What the alarm suites share: alarm tags in the tag registry, persistent blocks in a temporary
// folder of the device stand-in, and the system messages posted meanwhile (a message that would
// end the process is only recorded).

#include "tests/fixtures/TempDir.h"

#include "platform/hwservices/FakeDevice.h"
#include "platform/os/DeviceConfig.h"
#include "tags/BitTagValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageObserver.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace AlarmTest {

struct Message {
    uint32_t id;
    std::string text;
    SystemMessage::Action action;
};

class MessageLog : public SystemMessage::Observer {
public:
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action action) override
    {
        // Messages can be posted on one thread while the case reads them on another.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back({id, text, action});
    }
    std::vector<Message> Messages() const
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // A copy made under the lock, so callers go through it without holding the lock. Has
        // relies on this and must not lock m_lock itself: Messages locks it, and std::mutex is not
        // recursive.
        return m_messages;
    }
    bool Has(const std::string& text, SystemMessage::Action action) const
    {
        for (const Message& m : Messages()) {
            if (m.text == text && m.action == action) {
                return true;
            }
        }
        return false;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Message> m_messages;
};

// Alarm tag settings: class 0 error, 1 warning, 2 message.
struct AlarmSetup {
    uint8_t severity = 0;
    bool acknowledgement = false;
    bool persistent = true;
    bool valueFormatted = false;
    uint32_t textId = 0;
    uint32_t number = 0;
};

inline std::vector<AlarmSetup> Alarms(std::size_t count)
{
    return std::vector<AlarmSetup>(count);
}

// The tags (alarms first, from id 0), the blocks and the messages of one case.
class Environment {
public:
    // The extra tags take ids 1000 to 1015, above the alarms; with more than 1000 alarms the two
    // buckets would overlap.
    static constexpr uint32_t FirstExtraTag = 1000;

    explicit Environment(const std::vector<AlarmSetup>& alarms)
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        HwApi::FakeDevice::Reset();
        HwApi::FakeDevice::SetPersistentFolder(m_dir / "persistent");
        SystemMessage::Dispatcher::DestroyInstance();
        SystemMessage::Dispatcher::AddObserver(m_log);
        SystemMessage::Dispatcher::SetFatalHandler([this] { ++m_fatal; });
        TagRegistry::DestroyInstance();
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(0, static_cast<uint32_t>(alarms.size()));
        tags.AppendBucket(FirstExtraTag, 16);
        for (std::size_t i = 0; i < alarms.size(); ++i) {
            AddAlarm(static_cast<uint16_t>(i), alarms[i]);
        }
        GuiCallQueue::Instance().RunAll();
    }
    ~Environment()
    {
        // Queued calls may refer to tags, so they run while the registry still holds them.
        GuiCallQueue::Instance().RunAll();
        TagRegistry::DestroyInstance();
        // The handler captured this object, so it has to be taken out before the object ends.
        SystemMessage::Dispatcher::SetFatalHandler(nullptr);
        SystemMessage::Dispatcher::DestroyInstance();
        HwApi::FakeDevice::Reset();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    // The cast is unchecked: index has to be one of the alarms given to the constructor. An extra
    // tag's id would be read as a bit tag although it is none.
    BitTagValue& Alarm(uint32_t index) { return *static_cast<BitTagValue*>(TagRegistry::Instance().Find(index)); }
    // A tag that is no alarm, at FirstExtraTag + slot.
    template <class Value>
    Value& Extra(uint32_t slot, std::unique_ptr<Value> value)
    {
        // Taken before the move empties value. The registry owns the tag from then on, and the
        // returned reference lasts as long as the tag stays there. Slots run from 0 to 15.
        Value* raw = value.get();
        TagRegistry::Instance().SetValue(FirstExtraTag + slot, TagRegistry::ValueWord::Owned(std::move(value)));
        return *raw;
    }
    const MessageLog& Log() const { return *m_log; }
    int FatalCount() const { return m_fatal; }
    const std::filesystem::path& Dir() const { return m_dir.Path(); }
    std::filesystem::path BlockFile(uint32_t kind, std::size_t block) const
    {
        // block picks one of these four ids and has to be 0 to 3, as nothing checks it. With kind
        // 2 the file lies in persistent/type2.
        static const char* const ids[] = {
            "{1867FBD0-4FA8-11D7-8B9E-00485412653F}", "{1867FBD1-4FA8-11D7-8B9E-00485412653F}",
            "{1867FBD2-4FA8-11D7-8B9E-00485412653F}", "{704EA549-B148-4A34-8BAD-43194A705C6C}"};
        return m_dir / "persistent" / ("type" + std::to_string(kind)) / (std::string(ids[block]) + ".blk");
    }
    std::vector<uint8_t> ReadBlock(uint32_t kind, std::size_t block) const
    {
        std::ifstream in(BlockFile(kind, block), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteBlock(uint32_t kind, std::size_t block, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::create_directories(BlockFile(kind, block).parent_path());
        std::ofstream out(BlockFile(kind, block), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    void AddAlarm(uint16_t index, const AlarmSetup& setup)
    {
        BitExtension extension;
        extension.word1 = setup.textId;
        extension.word3 = setup.number;
        extension.flags = {1, setup.acknowledgement ? uint8_t{1} : uint8_t{0}, setup.persistent ? uint8_t{1} : uint8_t{0},
                           setup.valueFormatted ? uint8_t{1} : uint8_t{0}};
        extension.byte = setup.severity;
        TagRegistry::Instance().SetValue(index,
                                         TagRegistry::ValueWord::Owned(std::make_unique<BitTagValue>(extension, index)));
    }

    TestSupport::TempDir m_dir;
    std::shared_ptr<MessageLog> m_log = std::make_shared<MessageLog>();
    int m_fatal = 0;
};

// One 8-byte record as the persistent memory holds it.
inline std::array<uint8_t, 8> Record(uint16_t number, uint8_t flags, uint8_t state, uint32_t time)
{
    // Bytes 0 and 1 hold the number, 2 the flags, 3 the state and 4 to 7 the time, lowest byte
    // first. Number 300 (0x012C) becomes 2C 01, and time 0x01020304 becomes 04 03 02 01.
    return {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), flags, state,
            static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time >> 16),
            static_cast<uint8_t>(time >> 24)};
}

inline void PutRecord(std::vector<uint8_t>& block, uint32_t index, const std::array<uint8_t, 8>& record)
{
    // Records lie end to end, so index 3 covers bytes 24 to 31. The copy does not grow the block,
    // which has to hold at least (index + 1) * 8 bytes already.
    std::copy(record.begin(), record.end(), block.begin() + static_cast<std::ptrdiff_t>(index) * 8);
}

} // namespace AlarmTest

#include "alarms/AlarmTextService.h"
#include "alarms/FileSaver.h"
#include "alarms/FlashHistory.h"
#include "alarms/History.h"
#include "alarms/ServiceBackend.h"
#include "alarms/ServiceVRN.h"
#include "alarms/VrnFlash.h"
#include "project/EventManagerAbs.h"
#include "project/ProjectRoot.h"

#include <map>
#include <utility>

namespace AlarmTest {

class RecordingEvents : public EventManagerNull {
public:
    bool RaiseEvent(bool deliverNow, std::uint8_t eventId, std::uint32_t value) override
    {
        raised.push_back({deliverNow, eventId, static_cast<int>(value)});
        return true;
    }
    struct Raised {
        bool deliverNow;
        int id;
        int value;
    };
    std::vector<Raised> raised;
};

// A service as the factory builds it, over the environment's tags and blocks, with its own clock
// and texts.
struct Service {
    // The last of the 16 extra slots, which leaves the lower ones to the cases.
    static constexpr uint32_t PendingSlot = 15;

    Service(Environment& env, uint32_t alarmCount, uint32_t capacity, bool activeAcknowledgement = false)
    {
        pending = &env.Extra(PendingSlot, MakeNumericValueBool(false));
        Open(alarmCount, capacity, activeAcknowledgement);
    }
    // Builds the whole stack anew from the flash store up. A second call on the same object plays
    // a restart: tags, texts, clock and the pending tag stay, while the history comes from what
    // the blocks hold. Alarm count, capacity and active acknowledgement are not remembered from
    // the first call.
    void Open(uint32_t alarmCount, uint32_t capacity, bool activeAcknowledgement = false)
    {
        // The old service goes first, so that it no longer follows the tags when its successor is
        // built on them.
        service.reset();
        flash = std::make_shared<Alarm::FlashHistory>(std::make_shared<VrnFlash>(), TagRegistry::Instance(), 0);
        history = std::make_shared<Alarm::History>(flash, alarmCount, capacity);
        Alarm::AlarmTexts sources;
        // The map is searched at each call, so a case can add texts after the service was built;
        // an id without a text gives an empty string. The lambdas keep this pointer, so the
        // Service object has to stay where it is.
        sources.alarm = [this](uint32_t id) { return alarmTexts.count(id) ? alarmTexts.at(id) : std::string(); };
        sources.project = [this](uint32_t id) { return projectTexts.count(id) ? projectTexts.at(id) : std::string(); };
        texts = std::make_shared<Alarm::AlarmTextService>(&formats, nullptr, sources);
        Alarm::ServiceBackend::Settings settings;
        settings.events = &events;
        settings.activeAcknowledgement = activeAcknowledgement;
        settings.pendingTag = pending;
        backend = std::make_shared<Alarm::ServiceBackend>(history, std::make_shared<Alarm::FileSaver>(texts), settings);
        service = std::make_shared<Alarm::ServiceVRN>(backend, texts, TagRegistry::Instance(), [this] { return now; });
    }
    // The PLC writes the alarm bit; the change reaches the service on the GUI thread.
    void Set(BitTagValue& tag, bool on)
    {
        tag.SetFromBool(on);
        // Writing the bit leaves the change in the queue; this delivers it. A case that needs a
        // change still on its way calls SetFromBool itself and runs the queue later.
        GuiCallQueue::Instance().RunAll();
    }
    std::string Letters() const
    {
        std::string letters;
        for (const Alarm::HistoryEntry* e = service->Begin(); e != service->End(); ++e) {
            letters += e->GetStateLetter();
        }
        return letters;
    }

    uint32_t now = 836000000; // some day in 2023
    std::map<uint32_t, std::string> alarmTexts;
    std::map<uint32_t, std::string> projectTexts;
    std::map<const TagValue*, TagDisplayFormat> formats;
    RecordingEvents events;
    TagValue* pending = nullptr;
    std::shared_ptr<Alarm::FlashHistory> flash;
    std::shared_ptr<Alarm::History> history;
    std::shared_ptr<Alarm::AlarmTextService> texts;
    std::shared_ptr<Alarm::ServiceBackend> backend;
    // Declared last and so destroyed first, while the clock, texts, events and backend it uses
    // still exist.
    std::shared_ptr<Alarm::ServiceVRN> service;
};

} // namespace AlarmTest
