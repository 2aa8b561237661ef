#pragma once
// The trends suites' fixture: a tag registry with one tag of each kind the blocks meet, settings
// kept in memory, a frozen tick and device clock, and a manager whose blocks are made from
// records built with the project writer.

#include "communication/TagSubscriber.h"
#include "objects/core/TagBinderAbs.h"
#include "platform/os/Clock.h"
#include "platform/os/Tick.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tools/projectwriter/GraphBlockRecords.h"
#include "trends/GraphBlockManager.h"
#include "trends/GraphBlockSettings.h"
#include "trends/GraphBlockThread.h"
#include "trends/GraphColumn.h"
#include "utility/GuiCallQueue.h"
#include "utility/SystemMessageDispatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TrendsTest {

// Tag ids of the fixture's registry.
enum TagId : std::uint32_t {
    Level = 1,       // int16
    Temperature = 2, // float
    Motor = 3,       // bool
    Text = 4,        // string
    Speed = 5,       // uint16
    Small = 6,       // int8
    Byte = 7,        // uint8
    Huge = 8,        // uint64
    Pressure = 9,    // double
    Count32 = 10,    // int32
    Count64 = 11,    // int64
    Word32 = 12,     // uint32
    Interval = 13,   // uint16: an interval in seconds
    Missing = 40,    // no tag
};

class FakeSettings : public GraphBlockSettingsAbs {
public:
    bool GetGraphsRunning(std::uint16_t index) const override { return running.count(index) != 0; }
    void SetGraphsRunning(std::uint16_t index, bool on) override
    {
        if (on) {
            running.insert(index);
        } else {
            running.erase(index);
        }
    }
    bool GetCreateGraphBufferOnDemand(std::uint16_t) const override { return onDemand; }
    std::string GetTagName(std::uint32_t id) const override
    {
        const auto at = names.find(id);
        return at == names.end() ? std::string() : at->second;
    }

    std::set<std::uint16_t> running;
    bool onDemand = false;
    std::map<std::uint32_t, std::string> names;
};

// The texts of the system messages posted while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        SystemMessage::Dispatcher::DestroyInstance();
        SystemMessage::Dispatcher::AddObserver(m_observer);
    }
    ~MessageRecorder() { SystemMessage::Dispatcher::DestroyInstance(); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<std::string> Texts() const { return m_observer->texts; }

private:
    struct Observer : SystemMessage::Observer {
        void OnMessage(std::uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
        {
            texts.push_back(text);
        }
        std::vector<std::string> texts;
    };
    std::shared_ptr<Observer> m_observer = std::make_shared<Observer>();
};

// An empty trend graph header that names no ruler save-time tag (0xFFFFFFFF at 240-243): a
// ruler tag the registry does not hold fails the graph.
inline std::array<std::uint8_t, 256> GraphHeader()
{
    std::array<std::uint8_t, 256> h{};
    for (std::size_t at = 240; at < 244; ++at) {
        h[at] = 0xFF;
    }
    return h;
}

// Sample times by age, newest first, as a block's time column gives them.
class TimesColumn final : public GraphColumn {
public:
    explicit TimesColumn(std::vector<double> times) : m_times(std::move(times)) {}
    double GetValue(std::uint32_t age) const override { return m_times.at(age); }
    std::uint32_t GetCount() const override { return static_cast<std::uint32_t>(m_times.size()); }
    std::uint32_t GetCapacity() const override { return GetCount(); }
    std::uint32_t AgeToSlot(std::uint32_t age) const override { return age; }

private:
    std::vector<double> m_times;
};

// 2026-12-15 06:00:07.430 UTC as Unix milliseconds: the fixture's frozen time.
inline constexpr std::int64_t kStart = 1797314407430;

template <class T>
NumericValue<T>& AddNumeric(std::uint32_t id, T initial = T{})
{
    auto value = std::make_unique<NumericValue<T>>(initial);
    NumericValue<T>& ref = *value;
    TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(value)));
    return ref;
}

// A binder that binds nothing: for graphs whose tags the test sets itself.
class NoBinder : public TagBinderAbs {
public:
    void AddTagObserver(TagValue*, UpdateObserver*) override {}
    void RemoveTagObserver(TagValue*, UpdateObserver*) override {}
};

class TrendsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        TagRegistry::Instance().AppendBucket(0, 32);
        level = &AddNumeric<std::int16_t>(Level);
        temperature = &AddNumeric<float>(Temperature);
        motor = &AddNumeric<bool>(Motor);
        TagRegistry::Instance().SetValue(
            Text, TagRegistry::ValueWord::Owned(std::make_unique<StringTagValue>(20, DataModel::StrEncoding::Utf8)));
        speed = &AddNumeric<std::uint16_t>(Speed);
        small = &AddNumeric<std::int8_t>(Small);
        byte = &AddNumeric<std::uint8_t>(Byte);
        huge = &AddNumeric<std::uint64_t>(Huge);
        pressure = &AddNumeric<double>(Pressure);
        AddNumeric<std::int32_t>(Count32);
        AddNumeric<std::int64_t>(Count64);
        AddNumeric<std::uint32_t>(Word32);
        interval = &AddNumeric<std::uint16_t>(Interval, 1);
        Os::DeviceClock::Instance().UseManualTime(kStart);
        Os::SetFakeTick(7430);
        manager->SetSettings(settings);
    }

    void TearDown() override
    {
        manager.reset();
        GuiCallQueue::Instance().Clear();
        TagRegistry::DestroyInstance();
        Os::DeviceClock::Instance().UseManualTime(std::nullopt);
        Os::SetFakeTick(std::nullopt);
    }

    static ProjectWriter::GraphBlockSpec Block(std::uint16_t id, std::vector<std::uint32_t> tags, std::uint32_t samples = 10)
    {
        ProjectWriter::GraphBlockSpec block;
        block.id = id;
        block.samples = samples;
        block.interval = 1;
        for (const std::uint32_t tag : tags) {
            block.tags.push_back({tag, 0xC0000 + tag});
        }
        return block;
    }

    // Makes one block from its description through the manager (the record as the project holds it).
    GraphBlock& Make(const ProjectWriter::GraphBlockSpec& spec) { return Make(spec, manager.get()); }
    // ... through another manager (a project root's).
    static GraphBlock& Make(const ProjectWriter::GraphBlockSpec& spec, GraphBlockManager* into)
    {
        const std::vector<std::uint8_t> bytes = spec.Bytes();
        GraphBlockRecord::Bytes record{};
        std::copy(bytes.begin(), bytes.begin() + GraphBlockRecord::Size, record.begin());
        const std::vector<std::uint8_t> tagBytes(bytes.begin() + GraphBlockRecord::Size, bytes.end());
        const std::size_t index = into->GetBlockCount();
        EXPECT_TRUE(into->CreateGraphBlock(GraphBlockRecord::Parse(record), GraphBlockRecord::ParseTags(tagBytes), index));
        return *into->GetBlock(index);
    }

    // Drives a block's loop by hand: commands the block queued come first, else the wait times out.
    static GraphBlockThread Driver(GraphBlock& block, std::vector<std::uint32_t>* waits = nullptr,
                                   std::vector<std::uint32_t>* sleeps = nullptr)
    {
        GraphBlockThread thread(block);
        thread.SetWait([&block, waits](std::uint32_t timeout) -> std::uint32_t {
            if (waits != nullptr) {
                waits->push_back(timeout);
            }
            const std::uint32_t queued = block.Queue().PopFront();
            return queued != 0 ? queued : 2u;
        });
        thread.SetSleep([sleeps](std::uint32_t ms) {
            if (sleeps != nullptr) {
                sleeps->push_back(ms);
            }
        });
        return thread;
    }

    // One second later on both clocks.
    static void NextSecond()
    {
        Os::DeviceClock::Instance().AdvanceManualTime(1000);
        Os::AdvanceFakeTick(1000);
    }

    // Delivers the tag changes posted to the GUI thread.
    static void RunGuiCalls() { GuiCallQueue::Instance().RunAll(); }

    std::shared_ptr<FakeSettings> settings = std::make_shared<FakeSettings>();
    // Goes before the tags its blocks observe.
    std::unique_ptr<GraphBlockManager> manager = std::make_unique<GraphBlockManager>();
    NumericValue<std::int16_t>* level = nullptr;
    NumericValue<float>* temperature = nullptr;
    NumericValue<bool>* motor = nullptr;
    NumericValue<std::uint16_t>* speed = nullptr;
    NumericValue<std::int8_t>* small = nullptr;
    NumericValue<std::uint8_t>* byte = nullptr;
    NumericValue<std::uint64_t>* huge = nullptr;
    NumericValue<double>* pressure = nullptr;
    NumericValue<std::uint16_t>* interval = nullptr;
};

} // namespace TrendsTest
